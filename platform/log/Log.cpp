/*
 * Passes log lines to the registered sinks, after rewriting characters that could split, reorder
 * or hide text. `Log::write` first scans the line with `hasControlCharacters` and calls
 * `escapeControlCharacters` only on a hit. Both rest on the same three tests, `isC0`, `isC1Lead`
 * and `formattingAt`, so a character added to one of the functions must be handled in the other as
 * well. Sinks are called in the order they were added and get a view that they must copy to keep.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <ostream>

namespace host {

namespace {

bool isC1Lead(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

bool isC0(unsigned char c) { return c < 0x20 || c == 0x7F; }

/// The code point of a character that reorders or breaks the text around it when shown: the
/// bidirectional marks, embeddings, overrides and isolates, and the line and paragraph
/// separators (U+061C, U+200E-U+200F, U+2028-U+202E, U+2066-U+2069); 0 for anything else.
char32_t formattingAt(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (b(0) == 0xD8 && i + 1 < text.size() && b(1) == 0x9C) return 0x061C;
    // The length test must come before `b(1)` and `b(2)` are read below, as a text may end in the
    // middle of a character.
    if (b(0) != 0xE2 || i + 2 >= text.size()) return 0;
    // Rebuilds the code point of a three-byte character starting with E2: E2 80 AE gives 0x2000 +
    // 0 + 0x2E = 0x202E, and E2 81 A6 gives 0x2000 + 0x40 + 0x26 = 0x2066.
    const char32_t cp = 0x2000 + ((b(1) & 0x3Fu) << 6) + (b(2) & 0x3Fu);
    if ((b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) return 0;
    if (cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) return cp;
    return 0;
}

}  // namespace

bool hasControlCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isC0(static_cast<unsigned char>(text[i])) || isC1Lead(text, i) || formattingAt(text, i) != 0) return true;
    }
    return false;
}

std::string escapeControlCharacters(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Bytes that may start something to escape; runs of any other byte are copied whole.
    const auto plain = [](unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0xC2 && c != 0xD8 && c != 0xE2; };
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (plain(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
            out.append(text, i, end - i);
            // One short of the run's end, because the loop's own increment follows.
            i = end - 1;
        } else if (const char32_t cp = formattingAt(text, i); cp != 0) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
            // Skips the rest of the character, one byte for D8 9C and two for those starting with
            // E2; otherwise its continuation bytes would be copied after the escape.
            i += cp == 0x061C ? 1 : 2;
        } else if (isC1Lead(text, i)) {
            const auto next = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[next >> 4];
            out += kHex[next & 0xF];
        } else if (!isC0(c)) {
            // Reached by C2, D8 or E2 when it starts an ordinary character; the bytes after it are
            // handled in the next rounds.
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            // Two digits even for small values: NUL becomes \x00 and ESC \x1b.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

void Log::write(LogLevel level, std::string_view text) {
    // Only a line with control characters pays for a copy.
    std::string escaped;
    if (hasControlCharacters(text)) {
        escaped = escapeControlCharacters(text);
        // `text` now points into `escaped`, which is declared outside this block so that it lasts
        // until the sinks have been called.
        text = escaped;
    }
    // Index loop: a sink may be added while lines are written.
    for (std::size_t i = 0; i < sinks_.size(); ++i) { sinks_[i]->write(level, text); }
}

void Log::addSink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    // Drops every entry for this sink, so one added twice is gone after a single call; an unknown
    // sink changes nothing.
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
    // Compares whole lines, not parts of them. A line that came through `Log` is held in its
    // escaped form, so that is the text to ask for.
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

void StreamLogSink::write(LogLevel, std::string_view text) {
    out_ << text << '\n';
    // Flushed after each line, so that lines already written do not wait in the stream's buffer if
    // the program ends abruptly.
    out_.flush();
}

}  // namespace host
