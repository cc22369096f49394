#include "platform/ui/Image.h"

#include "platform/resources/Texture2D.h"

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
}

}  // namespace host
