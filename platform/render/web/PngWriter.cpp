#include "platform/render/PngWriter.h"

namespace host::render {

// Pictures are written on the desktop; the browser shows them on its canvas.
bool PngWriter::write(const std::string& path, const unsigned char*, int, int, int, std::string& error) {
    error = "cannot write " + path + ": this build writes no picture files";
    return false;
}

}  // namespace host::render
