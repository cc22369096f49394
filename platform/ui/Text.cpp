#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

namespace host {

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text_)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("developerLabel", &Text::developerLabel);
    t.state([](const Text& c, nlohmann::json& out) { out["text"] = c.text(); });
}

}  // namespace host
