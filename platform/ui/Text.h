#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/gui/GuiStyle.h"
#include "platform/ui/UiFieldCodecs.h"

namespace host {

/// A retained-UI text label.
class Text : public Component {
public:
    /// The English text (the scene's, or a message filled in): what logs and tools see.
    const std::string& text() const { return text_; }
    void setText(std::string text) {
        text_ = std::move(text);
        message_.clear();
        numbers_.clear();
    }
    /// An English message with "{name}" placeholders and their whole numbers: text() is the
    /// English filled in, shown() the player's language filled in.
    void setMessage(std::string message, std::vector<std::pair<std::string, long>> numbers);
    /// The text as the player reads it, in the language shown. Cheap: a catalogue lookup, and for a
    /// message a fill only when the language changed.
    std::string_view shown() const;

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
    std::string message_;
    std::vector<std::pair<std::string, long>> numbers_;
    mutable std::string shown_;
    mutable std::uint64_t shownVersion_ = 0;
    mutable bool shownValid_ = false;
};

}  // namespace host
