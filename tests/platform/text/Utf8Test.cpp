/*
 * Exercises the functions in host::utf8 on well-formed and malformed text. One table holds inputs
 * with their expected repair and the position of the first bad byte, and a single test runs each
 * of them through the checking, repairing and counting functions so that these agree with one
 * another. The other tests cover decoding, encoding, cutting by code point, and the text shown in
 * error messages.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace utf8 = host::utf8;

// Has to be defined before kCases, which builds its strings from it during static initialisation.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* what;
    std::string input;
    std::string sanitized;  // what a strict reader makes of it
    std::size_t firstInvalid;
};

// A malformed stretch gives one U+FFFD for the longest start of a sequence that could still have
// become valid. E2 82 could, so it gives one. E0 80 AF gives three: E0 must be followed by A0 to
// BF, so E0 stands alone, and 80 and AF are stray continuations.
const Case kCases[] = {
    {"ascii", "abc", "abc", std::string::npos},
    {"two bytes", "\xC3\xA9", "\xC3\xA9", std::string::npos},
    {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC", std::string::npos},
    {"four bytes, highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", std::string::npos},
    {"last before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF", std::string::npos},
    {"first after surrogates", "\xEE\x80\x80", "\xEE\x80\x80", std::string::npos},
    {"overlong slash", "\xC0\xAF", R + R, 0},
    {"overlong slash, C1", "\xC1\xBF", R + R, 0},
    {"overlong three-byte slash", "\xE0\x80\xAF", R + R + R, 0},
    {"overlong four-byte slash", "\xF0\x80\x80\xAF", R + R + R + R, 0},
    {"overlong NUL", "a\xC0\x80", "a" + R + R, 1},
    {"high surrogate", "\xED\xA0\x80", R + R + R, 0},
    {"low surrogate", "\xED\xBF\xBF", R + R + R, 0},
    {"surrogate pair as CESU", "\xED\xA0\xBD\xED\xB2\xA9", R + R + R + R + R + R, 0},
    {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, 0},
    {"lead F5", "\xF5\x80\x80\x80", R + R + R + R, 0},
    {"lead FF", "x\xFF", "x" + R, 1},
    {"stray continuation", "\x80z", R + "z", 0},
    {"truncated two-byte at end", "ab\xC3", "ab" + R, 2},
    {"truncated three-byte at end", "\xE2\x82", R, 0},
    {"truncated four-byte before ascii",
     "\xF0\x9F\x98"
     "a",
     R + "a", 0},
    {"lead followed by lead", "\xC3\xC3\xA9", R + "\xC3\xA9", 0},
    {"valid after invalid", "\xFE\xC3\xA9", R + "\xC3\xA9", 0},
};

TEST(Utf8, StrictDecodingOfWellFormedAndMalformedText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8::firstInvalid(c.input), c.firstInvalid);
        EXPECT_EQ(utf8::isValid(c.input), c.firstInvalid == std::string::npos);
        EXPECT_EQ(utf8::sanitized(c.input), c.sanitized);
        EXPECT_TRUE(utf8::isValid(utf8::sanitized(c.input)));
        // Each malformed stretch counts as one character, which is why the length does not change
        // through the repair.
        EXPECT_EQ(utf8::length(c.input), utf8::length(c.sanitized));
        EXPECT_EQ(utf8::invalidReason(c.input).empty(), c.firstInvalid == std::string::npos);
    }
}

TEST(Utf8, DecodeGivesTheCodePointAndItsLength) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const char32_t expected[] = {U'a', 0xE9, 0x20AC, 0x1F600};
    std::size_t pos = 0;
    for (char32_t cp : expected) {
        const utf8::Decoded d = utf8::decode(text, pos);
        EXPECT_TRUE(d.valid);
        EXPECT_EQ(d.codePoint, cp);
        // Stepping by the decoded length must land on the start of the next character: 0, 1, 3, 6,
        // and 10 at the end.
        pos += d.length;
    }
    EXPECT_EQ(pos, text.size());
}

TEST(Utf8, AppendEncodesAndReplacesWhatIsNoCharacter) {
    std::string out;
    for (char32_t cp : {char32_t{0x41}, char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F600}}) utf8::append(out, cp);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::string bad;
    // A surrogate and a value above U+10FFFF have no UTF-8 form, so each is written as U+FFFD.
    utf8::append(bad, 0xD800);
    utf8::append(bad, 0x110000);
    EXPECT_EQ(bad, R + R);
}

TEST(Utf8, PrefixesAndBackspaceWorkByCodePoint) {
    const std::string text = "\xC3\xA9t\xE2\x82\xAC";
    EXPECT_EQ(utf8::length(text), 3u);
    EXPECT_EQ(utf8::prefixBytes(text, 0), 0u);
    // Two code points, of 2 and 1 bytes. Asking for more than the text has, as in the next check,
    // gives the whole length.
    EXPECT_EQ(utf8::prefixBytes(text, 2), 3u);
    EXPECT_EQ(utf8::prefixBytes(text, 9), text.size());

    struct Pop {
        std::string before;
        std::string after;
    };
    const Pop pops[] = {
        {"", ""},
        {"ab", "a"},
        {"a\xE2\x82\xAC", "a"},
        {"a\xF0\x9F\x98\x80", "a"},
        {"a\xE2\x82", "a"},      // a truncated sequence goes as one
        {"a\xC0\xAF", "a\xC0"},  // two malformed bytes are two stretches
        {"\xE2\x82\xAC\x80\x80\x80\x80\x80", "\xE2\x82\xAC\x80\x80\x80\x80"},
    };
    // One call removes one character or one malformed stretch. With five stray 80 bytes after a
    // euro sign only the last goes, and the whole character before them stays.
    for (const Pop& p : pops) {
        std::string s = p.before;
        utf8::popBack(s);
        EXPECT_EQ(s, p.after) << utf8::escapedForMessage(p.before);
    }
}

TEST(Utf8, MessagesShowMalformedBytesAsEscapes) {
    EXPECT_EQ(utf8::escapedForMessage("caf\xC3\xA9 \xFF\xFE!"), "caf\xC3\xA9 \\xFF\\xFE!");
    EXPECT_EQ(utf8::escapedForMessage("\xE2\x82"), "\\xE2\\x82");
    // The position in the message counts from 1: the bad byte is at index 2 and is reported as
    // byte 3.
    EXPECT_EQ(utf8::invalidReason("ab\xFF"), "not valid UTF-8 (byte 3)");
}

}  // namespace
