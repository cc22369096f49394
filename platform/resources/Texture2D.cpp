/*
 * Holds a decoded image; the name and pixel buffer are moved in, not copied.
 */
#include "platform/resources/Texture2D.h"

#include <utility>

namespace host {

Texture2D::Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {}

}  // namespace host
