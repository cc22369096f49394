#pragma once

#include <memory>
#include <vector>

using cairo_surface_t = struct _cairo_surface;

namespace host {
class Texture2D;
}

namespace host::render {

/// Textures as cairo image surfaces (premultiplied), converted once per texture and dropped
/// once the texture is gone.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The surface of the texture; nullptr for an empty or malformed one.
    cairo_surface_t* surface(const std::shared_ptr<const Texture2D>& texture);

private:
    struct Entry {
        std::weak_ptr<const Texture2D> texture;
        const Texture2D* key = nullptr;
        cairo_surface_t* surface = nullptr;
    };
    void prune();

    std::vector<Entry> entries_;
};

}  // namespace host::render
