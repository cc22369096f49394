/*
 * Registers an image's scene fields and reports its size in the state output.
 */
#include "platform/ui/Image.h"

#include <nlohmann/json.hpp>

#include "platform/resources/Texture2D.h"
#include "platform/text/Numbers.h"

namespace host {

void Image::describe(TypeBuilder<Image>& t) {
    t.field("sizeDelta", &Image::sizeDelta_)
        .field("anchorMin", &Image::anchorMin)
        .field("anchorMax", &Image::anchorMax)
        .field("pivot", &Image::pivot)
        .field("anchoredPosition", &Image::anchoredPosition)
        .field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("cornerRadius", &Image::cornerRadius);
    // The braces make a JSON array, so the default size comes out as [100, 100], with each part
    // passed through plainNumber.
    t.state([](const Image& c, nlohmann::json& out) {
        out["sizeDelta"] = {plainNumber(c.sizeDelta().x), plainNumber(c.sizeDelta().y)};
    });
}

}  // namespace host
