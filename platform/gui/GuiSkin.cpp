/*
 * Seeds a map of named styles and keeps direct pointers into it for the five standard names, so
 * lookup by name and the quick accessors read the same entries. Both constructors and the
 * assignment finish with bindStandard, because those pointers fit one map only.
 */
#include "platform/gui/GuiSkin.h"

namespace host {

namespace {
GuiStyle makeStyle(TextAnchor alignment, bool wordWrap, float padding, float margin) {
    GuiStyle s;
    s.alignment = alignment;
    s.wordWrap = wordWrap;
    s.padding = padding;
    s.margin = margin;
    return s;
}
}  // namespace

GuiSkin::GuiSkin() {
    styles_["box"] = makeStyle(TextAnchor::UpperCenter, true, 4.0f, 4.0f);
    styles_["button"] = makeStyle(TextAnchor::MiddleCenter, false, 4.0f, 4.0f);
    styles_["label"] = makeStyle(TextAnchor::UpperLeft, true, 2.0f, 4.0f);
    styles_["toggle"] = makeStyle(TextAnchor::MiddleLeft, false, 2.0f, 4.0f);
    styles_["textfield"] = makeStyle(TextAnchor::MiddleLeft, false, 3.0f, 4.0f);
    fallback_ = styles_["label"];
    bindStandard();
}

GuiSkin::GuiSkin(const GuiSkin& other) : styles_(other.styles_), fallback_(other.fallback_) { bindStandard(); }

GuiSkin& GuiSkin::operator=(const GuiSkin& other) {
    if (this != &other) {
        // Assigning the map may free the nodes standard_ points to, so the pointers are stale
        // until bindStandard runs.
        styles_ = other.styles_;
        fallback_ = other.fallback_;
        bindStandard();
    }
    return *this;
}

void GuiSkin::bindStandard() {
    const char* names[5] = {"box", "button", "label", "toggle", "textfield"};
    // The order must match the accessors' indexes, such as 1 for button; operator[] adds a default
    // style for a missing name.
    for (int i = 0; i < 5; ++i) standard_[i] = &styles_[names[i]];
}

const GuiStyle& GuiSkin::style(std::string_view name) const {
    const auto it = styles_.find(name);
    return it != styles_.end() ? it->second : fallback_;
}

}  // namespace host
