/*
 * Holds a label's English text and works out what the player reads. Plain text is looked up in the
 * current language at each call. A message keeps its pattern and numbers beside the filled
 * English, so that shown() can fill it again when the language changes.
 */
#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/locale/Localization.h"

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

namespace {
std::string filled(std::string_view pattern, const std::vector<std::pair<std::string, long>>& numbers,
                   const Localization* language) {
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(numbers.size());
    for (const auto& [name, n] : numbers)
        values.emplace_back(name, language != nullptr ? language->number(n) : std::to_string(n));
    return Localization::fill(pattern, values);
}
}  // namespace

void Text::setMessage(std::string message, std::vector<std::pair<std::string, long>> numbers) {
    // Filled before the moves below, which take the contents of both arguments. With no language
    // given, std::to_string writes the numbers.
    text_ = filled(message, numbers, nullptr);
    message_ = std::move(message);
    numbers_ = std::move(numbers);
    shownValid_ = false;
}

std::string_view Text::shown() const {
    const Localization& language = world().localization();
    if (message_.empty()) return language.text(text_);
    // Refilled after a new message or a change of the language's version; a view returned before
    // that must not be used afterwards.
    if (!shownValid_ || shownVersion_ != language.version()) {
        shown_ = filled(language.text(message_), numbers_, &language);
        shownVersion_ = language.version();
        shownValid_ = true;
    }
    return shown_;
}

}  // namespace host
