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
    GuiSkin(const GuiSkin& other);
    GuiSkin& operator=(const GuiSkin& other);

    /// The style of that name, or the "label" style when the skin has none of that name.
    const GuiStyle& style(std::string_view name) const;
    bool has(std::string_view name) const { return styles_.find(name) != styles_.end(); }
    void set(std::string name, const GuiStyle& style) { styles_[std::move(name)] = style; }

    // The standard styles without a lookup by name: controls ask for them on every pass.
    const GuiStyle& box() const { return *standard_[0]; }
    const GuiStyle& button() const { return *standard_[1]; }
    const GuiStyle& label() const { return *standard_[2]; }
    const GuiStyle& toggle() const { return *standard_[3]; }
    const GuiStyle& textField() const { return *standard_[4]; }

private:
    void bindStandard();

    std::map<std::string, GuiStyle, std::less<>> styles_;
    GuiStyle fallback_;
    // Map nodes stay put and are never erased, so these stay valid as styles are set.
    const GuiStyle* standard_[5] = {};
};

}  // namespace host
