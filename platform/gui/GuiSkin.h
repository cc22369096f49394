#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/gui/GuiStyle.h"

namespace host {

/// Named styles the controls draw with: "box", "button", "label", "toggle", "textfield".
class GuiSkin {
public:
    /// The built-in skin with the five standard styles.
    GuiSkin();

    /// The style of that name, or the "label" style when the skin has none of that name.
    const GuiStyle& style(std::string_view name) const;
    bool has(std::string_view name) const { return styles_.find(name) != styles_.end(); }
    void set(std::string name, const GuiStyle& style) { styles_[std::move(name)] = style; }

    const GuiStyle& box() const { return style("box"); }
    const GuiStyle& button() const { return style("button"); }
    const GuiStyle& label() const { return style("label"); }
    const GuiStyle& toggle() const { return style("toggle"); }
    const GuiStyle& textField() const { return style("textfield"); }

private:
    std::map<std::string, GuiStyle, std::less<>> styles_;
    GuiStyle fallback_;
};

}  // namespace host
