/*
 * Converts RGBA textures to cairo surfaces and reuses them while the texture lives. On a miss,
 * surface first prunes entries of expired textures, then converts and stores the new one. Entries
 * refer to textures weakly but own their surfaces, so callers must not destroy what they get.
 */
#include "platform/render/TextureCache.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "platform/resources/Texture2D.h"

namespace host::render {

TextureCache::~TextureCache() {
    for (Entry& e : entries_) cairo_surface_destroy(e.surface);
}

void TextureCache::prune() {
    std::erase_if(entries_, [](Entry& e) {
        if (!e.texture.expired()) return false;
        cairo_surface_destroy(e.surface);
        return true;
    });
}

cairo_surface_t* TextureCache::surface(const std::shared_ptr<const Texture2D>& texture) {
    if (!texture) return nullptr;
    for (Entry& e : entries_) {
        // A new texture may reuse a dead one's address, so a matching pointer counts only while
        // the entry's texture is alive.
        if (e.key == texture.get() && !e.texture.expired()) return e.surface;
    }
    prune();
    const int w = texture->width();
    const int h = texture->height();
    if (w <= 0 || h <= 0 || texture->pixels().size() != static_cast<std::size_t>(w) * h * 4) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::uint8_t* src = texture->pixels().data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = src + (static_cast<std::size_t>(y) * w + x) * 4;
            const std::uint32_t a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // ARGB32 is a native-endian 32-bit word with alpha on top, hence the shifts and
            // whole-word copy.
            const std::uint32_t pixel = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
            std::memcpy(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    entries_.push_back(Entry{texture, texture.get(), s});
    return s;
}

}  // namespace host::render
