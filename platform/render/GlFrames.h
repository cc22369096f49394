#pragma once

// Copies of whole frames between framebuffers, and the byte order of pixels read from or given
// to OpenGL ES, for the gl backend and the window that shows pictures with it.

#include <GLES3/gl3.h>

#include <cstddef>
#include <utility>

namespace host::render {

/// Copies the rectangle `x0`, `y0` to `x1`, `y1` (rows as the framebuffers keep them) from one
/// framebuffer into the same place of another. Both stay bound, for reading and drawing.
inline void copyArea(GLuint from, GLuint to, int x0, int y0, int x1, int y1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

/// Copies a frame of `width` x `height` from one framebuffer into another row for row, as it
/// stands: also how a multisampled frame is resolved. Both stay bound, for reading and drawing.
inline void copyFrame(GLuint from, GLuint to, int width, int height) { copyArea(from, to, 0, 0, width, height); }

/// Copies a picture of `width` x `height` kept top row first in `picture` into the rectangle
/// `x`, `y` (from the top left), `shownWidth` x `shownHeight` of the surface, whose first row is
/// its bottom; a scaled picture is filtered, not sampled, so text stays readable. The surface
/// stays bound; false on an OpenGL ES error.
inline bool showFrame(GLuint picture, int width, int height, int x, int y, int shownWidth, int shownHeight,
                      int surfaceHeight) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    const GLenum filter = shownWidth == width && shownHeight == height ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width, height, x, surfaceHeight - y, x + shownWidth, surfaceHeight - y - shownHeight,
                      GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

/// Turns R, G, B, A bytes (OpenGL ES's order) into B, G, R, A (native-endian ARGB words on the
/// little-endian machines this runs on), and back.
inline void swapRedAndBlue(unsigned char* pixels, std::size_t bytes) {
    for (std::size_t i = 0; i + 3 < bytes; i += 4) std::swap(pixels[i], pixels[i + 2]);
}

}  // namespace host::render
