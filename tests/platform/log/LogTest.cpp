#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/log/Log.h"

namespace {

TEST(Log, EveryLineStaysOneLineWithControlCharactersEscaped) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        // Ordinary lines, non-ASCII text and trailing blanks pass letter for letter.
        {"CountryDetection.Locate: Located! - DE, Germany, Europe",
         "CountryDetection.Locate: Located! - DE, Germany, Europe"},
        {"Country: \xC3\x96sterreich  ", "Country: \xC3\x96sterreich  "},
        {"back\\slash \\n", "back\\slash \\n"},
        {"", ""},
        // A stored code with a line break must not forge a second line.
        {"CountryCode: DE\nFAKE line", "CountryCode: DE\\nFAKE line"},
        {"a\r\tb", "a\\r\\tb"},
        {"nul\0byte"s, "nul\\x00byte"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        // C1 controls as UTF-8 (NEL, CSI); other two-byte characters stay.
        {"x\xC2\x85y\xC2\x9b"
         "z\xC2\xA0",
         "x\\u0085y\\u009bz\xC2\xA0"},
        {"cut \xC2", "cut \xC2"},
        // Characters that show text in another order or on another line: a name that reads
        // "txt.exe" backwards, isolates, marks, separators; a dash, a word joiner and a cut
        // sequence stay.
        {"a\xE2\x80\xAE"
         "exe.txt",
         "a\\u202eexe.txt"},
        {"\xE2\x81\xA6x\xE2\x81\xA9 \xE2\x80\x8F\xD8\x9C", "\\u2066x\\u2069 \\u200f\\u061c"},
        {"one\xE2\x80\xA8two\xE2\x80\xA9", "one\\u2028two\\u2029"},
        {"\xE2\x80\x94 \xE2\x81\xA0 \xE2\x80", "\xE2\x80\x94 \xE2\x81\xA0 \xE2\x80"},
    };
    host::Log log;
    auto capture = std::make_shared<host::CaptureLogSink>();
    std::ostringstream stream;
    log.addSink(capture);
    log.addSink(std::make_shared<host::StreamLogSink>(stream));
    std::string expectedStream;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        capture->clear();
        log.warning(c.text);
        ASSERT_EQ(capture->lines().size(), 1u);
        EXPECT_EQ(capture->lines()[0].text, c.written);
        expectedStream += c.written + "\n";
    }
    EXPECT_EQ(stream.str(), expectedStream);
}

}  // namespace
