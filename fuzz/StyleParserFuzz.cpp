// The text of a GUI style file, then a layout size with the style read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/GuiStyle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto style = host::GuiStyle::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (style) (void)style->calcSize("Germany");
    return 0;
}
