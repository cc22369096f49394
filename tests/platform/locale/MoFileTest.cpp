/*
 * Loads the same catalogue through MoFile and through Catalogue, the Boost.Locale side, and asks
 * both the same questions. The shipped catalogues supply real messages and plural rules. Further
 * files are built in memory by moBytes: the fixture writes them to a temporary folder for the
 * plural comparison, while the damage test hands its bytes straight to MoFile::parse. Malformed
 * rules and files must be refused with a non-empty error, whereas a rule that parses but gives no
 * usable form falls back to form 0. The build has to define GAME_RESOURCE_DIR and
 * GAME_LOCALE_SOURCE_DIR.
 */
#include "platform/locale/MoFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/locale/Catalogue.h"
#include "platform/locale/PluralRule.h"

// The browser reads catalogues with MoFile and PluralRule, the desktop with Boost.Locale: both
// must give every message and every plural form alike.

namespace fs = std::filesystem;

namespace host {
namespace {

// Keeps only entries for which Catalogue::fileOf names a regular file, so stray files in the
// folder are skipped. A missing folder throws from directory_iterator.
std::vector<std::string> shippedCatalogues() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(std::string(GAME_RESOURCE_DIR) + "/locale"))
        if (fs::is_regular_file(Catalogue::fileOf(entry.path().parent_path(), entry.path().filename().string())))
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the rule numbers and failure traces the same
    // from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The Plural-Forms value of a catalogue's source.
std::string pluralFormsOf(const std::string& name) {
    std::ifstream in(fs::path(GAME_LOCALE_SOURCE_DIR) / (name + ".po"));
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("Plural-Forms:");
        if (at == std::string::npos) continue;
        // 13 is the length of "Plural-Forms:", so the value keeps its leading space, which the
        // rule parser has to accept.
        std::string value = line.substr(at + 13);
        // A .po source spells the line end as a backslash and an n, two characters, hence the
        // escaped search; the closing quote after them is cut off too.
        value = value.substr(0, value.find("\\n"));
        return value;
    }
    // Empty stands for an unreadable source or one without the header; the plural test asserts
    // against it.
    return {};
}

// Shifting gives the low byte first whatever the host's byte order: 28 becomes 1c 00 00 00.
void putWord(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A catalogue file as msgfmt writes one: little-endian, sorted keys, each string zero-ended.
std::string moBytes(std::vector<std::pair<std::string, std::string>> messages) {
    // Pairs compare by key first, so the header, whose key is empty, lands in front.
    std::sort(messages.begin(), messages.end());
    const auto n = static_cast<std::uint32_t>(messages.size());
    std::string out;
    putWord(out, 0x950412de);
    putWord(out, 0);
    putWord(out, n);
    putWord(out, 28);
    // Each table entry takes 8 bytes, a length and an offset. With two messages the keys' table
    // starts at 28, the translations' table at 44 and the strings at 60.
    putWord(out, 28 + 8 * n);
    putWord(out, 0);
    putWord(out, 0);
    std::uint32_t at = 28 + 16 * n;
    std::string strings;
    // Pass 0 writes the keys' table and pass 1 the translations', while both append to one string
    // block, so every offset counts from the start of the file.
    for (int table = 0; table < 2; ++table) {
        for (const auto& [key, value] : messages) {
            const std::string& s = table == 0 ? key : value;
            // The length leaves out the closing zero but counts zeros inside the string, which is
            // how plural forms stay together in one entry.
            putWord(out, static_cast<std::uint32_t>(s.size()));
            putWord(out, at + static_cast<std::uint32_t>(strings.size()));
            strings += s;
            strings.push_back('\0');
        }
    }
    return out + strings;
}

// The process id in the folder name keeps test processes running side by side apart. The
// constructor clears what an earlier process with the same id may have left, and the destructor
// takes the error_code overload so that a failed removal does not throw.
class MoFileTest : public ::testing::Test {
protected:
    MoFileTest() : folder_(fs::temp_directory_path() / ("mofile-test-" + std::to_string(getpid()))) {
        fs::remove_all(folder_);
    }
    ~MoFileTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void write(const std::string& name, const std::string& bytes) {
        const fs::path file = Catalogue::fileOf(folder_, name);
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before a test loads the file.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    fs::path folder_;
};

TEST(MoFile, EveryShippedMessageReadsAsBoostReadsIt) {
    const std::string folder = std::string(GAME_RESOURCE_DIR) + "/locale";
    const std::vector<std::string> names = shippedCatalogues();
    // These lower bounds keep the test from passing on an empty folder or an empty message list.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        const auto mo = MoFile::load(Catalogue::fileOf(folder, name).string(), error);
        ASSERT_TRUE(mo) << error;
        const auto boost = Catalogue::load(folder, name, error);
        ASSERT_TRUE(boost) << error;
        const std::vector<std::string_view> messages = mo->messages();
        ASSERT_GT(messages.size(), 50u);
        for (std::string_view english : messages) {
            // Catalogue's find takes a C string, and a string_view promises no closing zero, so
            // the key is copied.
            const std::string key(english);
            const char* reference = boost->find(key.c_str());
            ASSERT_NE(reference, nullptr) << key;
            EXPECT_STREQ(mo->find(english), reference) << key;
        }
        EXPECT_EQ(mo->find("a message no catalogue has"), nullptr);
        EXPECT_EQ(boost->find("a message no catalogue has"), nullptr);
    }
}

// Each shipped language's rule, and rules that use what they do not: every operator, right-
// associative choices, division.
TEST_F(MoFileTest, PluralFormsFollowEveryRuleAsBoostFollowsIt) {
    std::vector<std::string> rules;
    for (const std::string& name : shippedCatalogues()) rules.push_back(pluralFormsOf(name));
    rules.push_back("nplurals=1; plural=0;");
    // Division and remainder bind equally and run left to right: 57 gives 5, then 1.
    rules.push_back("nplurals=4; plural=n/10%4;");
    // Without parentheses the choices nest to the right: 2 gives 2, 100 gives 2-1 = 1, and 50
    // gives 0+2-0 = 2.
    rules.push_back("nplurals=3; plural=n<3?n:n>=100?2-1:!n+2-(n-n);");
    rules.push_back(
        "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;");
    for (std::size_t r = 0; r < rules.size(); ++r) {
        SCOPED_TRACE(rules[r]);
        ASSERT_FALSE(rules[r].empty());
        std::string error;
        const auto rule = PluralRule::parse(rules[r], error);
        ASSERT_TRUE(rule) << error;
        std::string forms;
        // The zero is added as a counted string, since a literal "\0" would append nothing.
        for (int i = 0; i < rule->count(); ++i) forms += "form " + std::to_string(i) + std::string(1, '\0');
        // The last form's zero goes, because moBytes ends each string itself.
        forms.pop_back();
        const std::string name = "rule" + std::to_string(r);
        write(name, moBytes({{"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + rules[r] + "\n"},
                             {std::string("One apple") + '\0' + "{n} apples", forms}}));
        const auto boost = Catalogue::load(folder_, name, error);
        ASSERT_TRUE(boost) << error;
        const auto mo = MoFile::load(Catalogue::fileOf(folder_, name).string(), error);
        ASSERT_TRUE(mo) << error;
        std::vector<long> counts;
        for (long n = 0; n <= 1200; ++n) counts.push_back(n);
        // The last value is the largest that a 32-bit long can hold.
        for (long n : {10001L, 100011L, 1000000L, 2147483647L}) counts.push_back(n);
        for (long n : counts) {
            const char* reference = boost->findPlural("One apple", n);
            ASSERT_NE(reference, nullptr);
            ASSERT_STREQ(mo->findPlural("One apple", static_cast<unsigned long>(n)), reference) << n;
        }
    }
}

TEST(PluralRule, MalformedRulesAreRefusedWithWhere) {
    const char* bad[] = {
        "",
        "plural=(n != 1);",
        "nplurals=2;",
        "nplurals=0; plural=0;",
        "nplurals=99; plural=0;",
        "nplurals=2; plural=(n != 1;",
        "nplurals=2; plural=n ? 1;",
        "nplurals=2; plural=n +;",
        "nplurals=2; plural=x;",
        "nplurals=2; plural=n 1;",
        "nplurals=2; plural=99999999999999999999999;",
    };
    for (const char* text : bad) {
        std::string error;
        // Beyond the syntax errors, a count of 0 or 99 and a number too large for an integer must
        // be refused as well.
        EXPECT_FALSE(PluralRule::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Nesting that would run the reader's stack dry.
    std::string deep = "nplurals=2; plural=" + std::string(100000, '(') + "n" + std::string(100000, ')') + ";";
    std::string error;
    EXPECT_FALSE(PluralRule::parse(deep, error));
    // Prefix operators nest without any parenthesis, so a limit on bracket depth alone would not
    // stop this one.
    deep = "nplurals=2; plural=" + std::string(100000, '!') + "n;";
    EXPECT_FALSE(PluralRule::parse(deep, error));
}

TEST(PluralRule, FormsOutsideTheCountAndDivisionByZeroTakeTheFirst) {
    // With two forms, n = 2 asks for form 2, outside 0 to 1, and gets 0. In the n%(n-n) == 0 case,
    // a remainder by zero that merely counted as 0 would make the comparison true and give 1; the
    // expected 0 shows that it decides the whole rule.
    const struct {
        const char* rule;
        unsigned long n;
        int form;
    } cases[] = {
        {"nplurals=2; plural=n;", 1, 1},        {"nplurals=2; plural=n;", 2, 0},
        {"nplurals=2; plural=1/n;", 0, 0},      {"nplurals=2; plural=n%(n-n) == 0;", 5, 0},
        {"nplurals=3; plural=n==1?1:2;", 1, 1}, {"nplurals = 3 ; plural = ( n == 1 ? 1 : 2 ) ;", 7, 2},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto rule = PluralRule::parse(c.rule, error);
        ASSERT_TRUE(rule) << c.rule << ": " << error;
        EXPECT_EQ(rule->formFor(c.n), c.form) << c.rule << " for " << c.n;
    }
}

TEST(MoFile, DamagedFilesAreRefused) {
    const std::string good = moBytes({{"", "Plural-Forms: nplurals=2; plural=(n != 1);\n"}, {"Accept", "Akzeptieren"}});
    std::string badOffset = good;
    // Byte 40 is the low byte of the offset of the key "Accept", which moves from 61 to 127 in a
    // file of 124 bytes.
    badOffset[28 + 8 + 4] = '\x7f';  // the first translation's offset, far past the end
    std::string unterminated = good.substr(0, good.size() - 1);
    std::string manyMessages = good;
    // Byte 8 is the low byte of the message count: 2 becomes 255, whose tables alone would need
    // 4080 bytes.
    manyMessages[8] = '\xff';
    std::string newRevision = good;
    // Bytes 6 and 7 hold the major revision, the upper half of the second word.
    newRevision[6] = 2;
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a catalogue", "hello world, this is no catalogue"},
        {"header cut short", good.substr(0, 12)},
        {"offset past the end", badOffset},
        {"last string not ended", unterminated},
        {"more messages than bytes", manyMessages},
        {"unknown revision", newRevision},
        {"broken plural rule", moBytes({{"", "Plural-Forms: nplurals=2; plural=(n !=;\n"}})},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(MoFile::parse(std::vector<char>(c.bytes.begin(), c.bytes.end()), error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
    }
    std::string error;
    // The undamaged bytes must load, which ties the refusals above to the damage done.
    const auto file = MoFile::parse(std::vector<char>(good.begin(), good.end()), error);
    ASSERT_TRUE(file) << error;
    EXPECT_STREQ(file->find("Accept"), "Akzeptieren");
    // A big-endian file reads the same.
    std::string swapped = good;
    // Only the seven header words and the two tables, 60 bytes in all, are numbers to swap; the
    // strings stay as they are.
    for (std::size_t at = 0; at < 28 + 16 * 2; at += 4)
        std::reverse(swapped.begin() + static_cast<long>(at), swapped.begin() + static_cast<long>(at) + 4);
    const auto big = MoFile::parse(std::vector<char>(swapped.begin(), swapped.end()), error);
    ASSERT_TRUE(big) << error;
    EXPECT_STREQ(big->find("Accept"), "Akzeptieren");
}

}  // namespace
}  // namespace host
