#include "platform/log/Log.h"

#include <algorithm>
#include <ostream>

namespace host {

void Log::write(LogLevel level, std::string_view text) {
    // Index loop: a sink may be added while lines are written.
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        sinks_[i]->write(level, text);
    }
}

void Log::addSink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void CaptureLogSink::write(LogLevel level, std::string_view text) {
    lines_.push_back(LogLine{level, std::string(text)});
}

std::vector<std::string> CaptureLogSink::texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& line : lines_) out.push_back(line.text);
    return out;
}

bool CaptureLogSink::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

void StreamLogSink::write(LogLevel, std::string_view text) {
    out_ << text << '\n';
    out_.flush();
}

}  // namespace host
