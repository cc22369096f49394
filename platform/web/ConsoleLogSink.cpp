#include "platform/web/ConsoleLogSink.h"

#include <emscripten/emscripten.h>

namespace {

// The text by pointer and length: a line may hold an escaped NUL but never a raw one, and the
// length keeps the decoder from reading past it either way.
EM_JS(void, consoleWrite, (int warning, const char* text, int length), {
    const line = UTF8ToString(text, length);
    if (warning) {
        console.warn(line);
    } else {
        console.log(line);
    }
});

}  // namespace

namespace host::web {

void ConsoleLogSink::write(LogLevel level, std::string_view text) {
    consoleWrite(level == LogLevel::Warning ? 1 : 0, text.data(), static_cast<int>(text.size()));
}

}  // namespace host::web
