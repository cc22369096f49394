// A compiled catalogue as the browser build reads it, and a plural rule as its header gives one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/MoFile.h"
#include "platform/locale/PluralRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::string error;
    if (const auto file = host::MoFile::parse(std::vector<char>(text, text + size), error)) {
        // Every message it lists is found, its plural forms too, within the file.
        for (std::string_view english : file->messages()) {
            if (file->find(english) == nullptr) __builtin_trap();
            for (unsigned long n : {0ul, 1ul, 2ul, 11ul, 101ul}) {
                if (file->findPlural(english, n) == nullptr) __builtin_trap();
            }
        }
    }
    if (const auto rule = host::PluralRule::parse(std::string_view(text, size), error)) {
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 11ul, 21ul, 111ul, 1000000ul, ~0ul}) {
            const int form = rule->formFor(n);
            if (form < 0 || form >= rule->count()) __builtin_trap();
        }
    }
    return 0;
}
