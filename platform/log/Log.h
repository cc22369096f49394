#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Info, Warning };

/// True when `text` holds a control character: C0 (NUL included), DEL, C1 encoded as UTF-8, or a
/// character that reorders or breaks the text when shown (bidirectional overrides, isolates and
/// marks; the line and paragraph separators).
bool hasControlCharacters(std::string_view text);
/// `text` with every such character written as an escape (\n, \r, \t, \xNN, \u00NN, \u202e),
/// so that outside text can never start a line of its own, reach a terminal raw, or show in
/// another order than it is.
std::string escapeControlCharacters(std::string_view text);

/// One line of the debug log, exactly as a component wrote it.
struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

/// The engine's debug log: plain lines, no prefixes, fanned out to sinks. Control characters
/// in a line are escaped before any sink sees it: every line stays one line.
class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void write(LogLevel level, std::string_view text);

    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const std::shared_ptr<LogSink>& sink);

private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

/// Keeps every line in memory; tests read it.
class CaptureLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
    const std::vector<LogLine>& lines() const { return lines_; }
    /// Texts only, in order.
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

/// Writes each line followed by a newline, nothing else, to a stream.
class StreamLogSink final : public LogSink {
public:
    explicit StreamLogSink(std::ostream& out) : out_(out) {}
    void write(LogLevel level, std::string_view text) override;

private:
    std::ostream& out_;
};

}  // namespace host
