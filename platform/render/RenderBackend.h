#pragma once

#include <memory>
#include <string>

namespace host::render {

class FrameDrawData;
class GlContext;
class TextMeasure;

/// Which backend turns a frame's draw data into pixels.
enum class Backend { Cairo, Gl };

/// Turns one frame's draw data into a picture. The game and the host above it only build the
/// draw data; nothing there knows which backend draws it.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Widths of text as this backend sets it.
    virtual TextMeasure& measure() = 0;
    /// Draws the frame at its size; false with a message on failure.
    virtual bool draw(const FrameDrawData& frame, std::string& error) = 0;
    /// The last picture: premultiplied native-endian 32-bit ARGB pixels, top row first; nullptr
    /// before the first picture.
    virtual const unsigned char* pixels() const = 0;
    /// Row stride in bytes.
    virtual int stride() const = 0;
    /// Copies the last picture, scaled, into the rectangle (x, y from the top left, in surface
    /// pixels) of the current GL surface whose height is `surfaceHeight`, without reading it
    /// back; false when the picture is not on the GPU.
    virtual bool showOnSurface(int /*x*/, int /*y*/, int /*width*/, int /*height*/, int /*surfaceHeight*/) {
        return false;
    }
};

/// Makes the cairo backend; false with the reason in a build without cairo (the browser's).
bool makeCairoBackend(std::unique_ptr<RenderBackend>& out, std::string& error);

/// Makes the OpenGL ES 3 backend on `context` (null: a headless one, EGL without a display);
/// false with the reason when the machine or the build has none.
bool makeGlBackend(std::unique_ptr<RenderBackend>& out, const std::string& atlasFile, int samples,
                   std::shared_ptr<GlContext> context, std::string& error);

}  // namespace host::render
