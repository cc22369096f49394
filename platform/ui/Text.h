#pragma once

#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace host {

/// A retained-UI text label.
class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    /// Scene field "text".
    static void describe(TypeBuilder<Text>& t) {
        t.field("text", &Text::text_);
        t.state([](const Text& c, nlohmann::json& out) { out["text"] = c.text(); });
    }

private:
    std::string text_;
};

}  // namespace host
