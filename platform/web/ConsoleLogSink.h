#pragma once

#include <string_view>

#include "platform/log/Log.h"

namespace host::web {

/// The debug log on the browser's console: each line as one console.log (a warning as one
/// console.warn), the text exactly as the desktop prints it, nothing added.
class ConsoleLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
};

}  // namespace host::web
