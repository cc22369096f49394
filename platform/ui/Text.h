#pragma once

#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/gui/GuiStyle.h"
#include "platform/ui/UiFieldCodecs.h"

namespace host {

/// A retained-UI text label.
class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    // How it is drawn: size in canvas units, wrapped to its rectangle's width.
    int fontSize = 14;
    Color color{0.92f, 0.94f, 0.97f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    /// A label for the game's developer (a stored value, say): written as any text, so state
    /// snapshots and scripts read it, but drawn only when the run asks for developer labels.
    bool developerLabel = false;

    /// Scene fields "text", "fontSize", "color", "alignment", "bold", "developerLabel".
    static void describe(TypeBuilder<Text>& t);

private:
    std::string text_;
};

}  // namespace host
