/*
 * Checks how preferences survive in an SQLite file: exact round trips, damaged files that are
 * moved aside, bad rows that are skipped, and saves that fail. The fixture gives each test its own
 * directory and a captured log, and opens stores through the real backend. Tests then compare the
 * loaded values, the warnings and the names left in the directory. Free helpers write raw bytes or
 * run SQL past the store, which is how the damage is made. Corrupt files and bad rows are
 * parameterised suites, with one test per case.
 */
#include "platform/prefs/SqlitePreferencesBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "tests/prefs/TempDirectory.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Map = PreferencesBackend::Map;

// A file that cannot be opened reads as an empty string, just like an empty file, so tests that
// care check existence separately.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Runs SQL on a database file directly, as another program (or an old version) would.
void execSql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it; freeing null, as after a success, does
    // nothing.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked last because a failing ASSERT returns at once, which would skip the close above.
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

/// A good file with enough rows to span several pages, built beside `path`.
std::string goodFileBytes(const fs::path& path) {
    // A subdirectory of its own lets the file and anything beside it be removed in one step, so
    // that later directory listings see only the damaged file.
    const fs::path scratch = path.parent_path() / "scratch" / "good.db";
    // A log without sinks, so nothing from this save is counted among the fixture's warnings.
    Log quiet;
    SqlitePreferencesBackend backend(scratch.string());
    Map values;
    // The values take 300 * 40 = 12,000 bytes and the keys 1,690 more. That is over three pages of
    // 4096 bytes (12,288), which the case that damages the third page needs.
    for (int i = 0; i < 300; ++i) values["key" + std::to_string(i)] = std::string(40, static_cast<char>('a' + i % 26));
    EXPECT_TRUE(backend.save(values, quiet));
    std::string bytes = readBytes(scratch);
    fs::remove_all(scratch.parent_path());
    return bytes;
}

// The generator is seeded anew on each call, so runs are repeatable and a shorter result equals
// the start of a longer one.
std::string randomBytes(std::size_t size) {
    std::mt19937 rng(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// GoogleTest makes the name part of the test's name, so each case in a suite needs a unique one of
// letters, digits and underscores.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class SqlitePreferencesTest : public ::testing::Test {
protected:
    SqlitePreferencesTest() { log_.addSink(capture_); }

    fs::path dbPath() const { return dir_.path() / "prefs.db"; }

    // Each call makes a new store with its own backend. Tests use a second one to see what is
    // really in the file, not what the first holds in memory.
    std::unique_ptr<PreferencesStore> open(const fs::path& path) {
        return std::make_unique<PreferencesStore>(std::make_unique<SqlitePreferencesBackend>(path.string()), log_);
    }
    std::unique_ptr<PreferencesStore> open() { return open(dbPath()); }

    // Looks at the lines captured since the last capture_->clear(); other levels are left out, so
    // they cannot upset the counts.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& line : capture_->lines()) {
            if (line.level == LogLevel::Warning) out.push_back(line.text);
        }
        return out;
    }

    /// Names in the test directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sorting puts a moved file ahead of its companions, because a name sorts before the same name
    // with "-journal" or "-wal" added. Tests rely on this when they take front() as the main file.
    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0) out.push_back(entry.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    TempDirectory dir_;
    Log log_;
    std::shared_ptr<CaptureLogSink> capture_ = std::make_shared<CaptureLogSink>();
};

TEST_F(SqlitePreferencesTest, MissingFileIsAnEmptyStoreAndSaveCreatesTheDirectories) {
    const fs::path nested = dir_.path() / "a" / "b" / "prefs.db";
    auto store = open(nested);
    EXPECT_THAT(store->keys(), IsEmpty());
    store->setInt("NPA", 1);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(open(nested)->getInt("NPA"), 1);
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, RoundTripsEveryValueExactly) {
    // Covers the edges of both types: the ends of the 32-bit range, an empty string and an empty
    // key, SQL in a key and in a value, and a NUL inside a string, which needs the explicit length
    // 3.
    const Map values = {
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"zero", 0},
        {"empty", std::string()},
        {"digits", std::string("0042")},  // must stay a string, not become 42
        {"nul", std::string("a\0b", 3)},
        {"utf8", std::string("\xc3\xb1\xc3\xa9 \xe2\x82\xac")},
        {"quote'); DROP TABLE preferences; --", std::string("'; DELETE FROM preferences; --")},
        {"", std::string("empty key")},
        {"long", std::string(100000, 'x')},
    };
    {
        auto store = open();
        for (const auto& [key, value] : values) {
            // The setter follows the type held, because the comparison below is on variants: the
            // string "0042" and the number 42 are not equal.
            if (const auto* n = std::get_if<std::int32_t>(&value)) store->setInt(key, *n);
            else store->setString(key, std::get<std::string>(value));
        }
        ASSERT_TRUE(store->save());
    }
    // Comparing whole maps also catches extra keys, not only lost or changed ones.
    EXPECT_EQ(open()->values(), values);
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, ANewStoreSeesOnlyWhatWasSaved) {
    auto first = open();
    first->setInt("NPA", 1);
    first->setString("CountryCode", "FR");
    ASSERT_TRUE(first->save());
    // From here the first store is ahead of the file: the second must still see NPA as 1 and no
    // AGEGROUP.
    first->setInt("NPA", 2);
    first->setInt("AGEGROUP", 3);

    auto second = open();
    EXPECT_EQ(second->getInt("NPA"), 1);
    EXPECT_FALSE(second->hasKey("AGEGROUP"));

    // A save replaces the whole content: deleted keys and changed types do not linger.
    first->deleteKey("CountryCode");
    first->setString("NPA", "text now");
    ASSERT_TRUE(first->save());
    // AGEGROUP was set before the second store opened but reaches the file only with this save.
    EXPECT_EQ(open()->values(), (Map{{"AGEGROUP", 3}, {"NPA", std::string("text now")}}));
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, SaveLeavesNoJournalOrStateOutsideTheFile) {
    auto store = open();
    store->setInt("NPA", 1);
    ASSERT_TRUE(store->save());
    // The store is still alive here, so the journal has to be gone after the save itself and not
    // just after closing.
    EXPECT_THAT(entries(), ::testing::ElementsAre("prefs.db"));
}

TEST_F(SqlitePreferencesTest, EmptyFileIsAnEmptyStoreWithoutWarning) {
    // What a crash right after the first save created the file leaves behind.
    writeBytes(dbPath(), "");
    // SQLite takes a zero-length file for a valid empty database, so it must not be treated as
    // corrupt.
    auto store = open();
    EXPECT_THAT(store->keys(), IsEmpty());
    EXPECT_THAT(warnings(), IsEmpty());
    EXPECT_THAT(movedAside(), IsEmpty());
    store->setInt("a", 1);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(open()->getInt("a"), 1);
}

// One way of damaging a file. The make function gets the path where the store will look, and name
// becomes the test's suffix.
struct CorruptCase {
    const char* name;
    /// Writes the damaged file at `path`.
    std::function<void(const fs::path& path)> make;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the case as
// raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }

class CorruptFileTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsMovedAsideIntactAndTheStoreStartsEmpty) {
    GetParam().make(dbPath());
    // Read before the store opens, because opening moves the file away.
    const std::string original = readBytes(dbPath());

    auto store = open();
    EXPECT_THAT(store->keys(), IsEmpty());
    // This has to be an ASSERT: front() on an empty vector below would be undefined. The single
    // warning must name both the old path and the new one.
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr(dbPath().string()));
    EXPECT_FALSE(fs::exists(dbPath()));
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_TRUE(readBytes(aside.front()) == original) << "moved-aside bytes differ";
    EXPECT_THAT(warnings().front(), HasSubstr(aside.front().string()));

    store->setInt("NPA", 1);
    ASSERT_TRUE(store->save());
    // Drops the expected warning, so the last check covers only the second opening.
    capture_->clear();
    EXPECT_EQ(open()->values(), (Map{{"NPA", 1}}));
    EXPECT_THAT(warnings(), IsEmpty());
    // Saving a new file and opening it must leave the moved one untouched.
    EXPECT_TRUE(readBytes(aside.front()) == original);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CorruptFileTest,
    ::testing::Values(
        CorruptCase{"PlainText", [](const fs::path& p) { writeBytes(p, "CountryCode=DE\nNPA=1\n"); }},
        CorruptCase{"RandomBytes", [](const fs::path& p) { writeBytes(p, randomBytes(8192)); }},
        CorruptCase{"ShorterThanAHeader", [](const fs::path& p) { writeBytes(p, "SQLite"); }},
        CorruptCase{"HeaderThenGarbage",
                    [](const fs::path& p) {
                        // The length 16 keeps the NUL that ends SQLite's header string. With 4080
                        // bytes of filler the file is exactly 4096 bytes long.
                        writeBytes(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\xab'));
                    }},
        CorruptCase{"TruncatedToHalf",
                    [](const fs::path& p) {
                        const std::string good = goodFileBytes(p);
                        writeBytes(p, good.substr(0, good.size() / 2));
                    }},
        CorruptCase{"TruncatedInsideTheHeader",
                    [](const fs::path& p) { writeBytes(p, goodFileBytes(p).substr(0, 50)); }},
        CorruptCase{"TruncatedToOnePage",
                    [](const fs::path& p) { writeBytes(p, goodFileBytes(p).substr(0, 4096)); }},
        CorruptCase{"GarbageOverADataPage",
                    [](const fs::path& p) {
                        std::string good = goodFileBytes(p);
                        const std::size_t page = 4096;
                        // Makes sure the file has a third page for the damage to land in.
                        ASSERT_GT(good.size(), 3 * page);
                        // Overwrites bytes 8292 to 8891, inside the third page (8192 to 12287).
                        // The size and the file header stay intact, so the damage shows only when
                        // that page is read.
                        good.replace(2 * page + 100, 600, randomBytes(600));
                        writeBytes(p, good);
                    }},
        CorruptCase{"OtherProgramsDatabase",
                    [](const fs::path& p) { execSql(p, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
        CorruptCase{"PreferencesTableWithOtherColumns",
                    [](const fs::path& p) {
                        // A sound SQLite file with the right table name but without the kind,
                        // int_value and text_value columns; it is moved aside like a damaged one.
                        execSql(p, "CREATE TABLE preferences (key TEXT PRIMARY KEY, value);"
                                   "INSERT INTO preferences VALUES ('NPA', 1);");
                    }}),
    caseName<CorruptCase>);

TEST_F(SqlitePreferencesTest, JournalCompanionsOfACorruptFileMoveAsideWithIt) {
    const std::string main = randomBytes(4096);
    const std::string journal = "not a journal";
    const std::string wal = "not a wal";
    writeBytes(dbPath(), main);
    // SQLite finds these companions by the database's name plus a suffix. Left behind, they would
    // be next to a new prefs.db they do not belong to, so they move under the new name with their
    // suffixes kept.
    writeBytes(dbPath().string() + "-journal", journal);
    writeBytes(dbPath().string() + "-wal", wal);

    auto store = open();
    EXPECT_THAT(warnings(), SizeIs(1));
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(3));  // the file, its -journal and its -wal
    const fs::path moved = aside.front();
    EXPECT_TRUE(readBytes(moved) == main);
    EXPECT_EQ(readBytes(moved.string() + "-journal"), journal);
    EXPECT_EQ(readBytes(moved.string() + "-wal"), wal);
    EXPECT_FALSE(fs::exists(dbPath().string() + "-journal"));
    EXPECT_FALSE(fs::exists(dbPath().string() + "-wal"));
}

TEST_F(SqlitePreferencesTest, RepeatedCorruptionGetsDistinctAsideNames) {
    for (int i = 0; i < 3; ++i) {
        writeBytes(dbPath(), "garbage " + std::to_string(i));
        // The store is destroyed at once. The rounds follow each other closely, so a name built
        // from a coarse clock alone would repeat.
        open();
    }
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(3));
    std::vector<std::string> contents;
    for (const auto& path : aside) contents.push_back(readBytes(path));
    // The order of the names need not follow the rounds, so the contents are sorted before
    // comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_THAT(contents, ::testing::ElementsAre("garbage 0", "garbage 1", "garbage 2"));
}

TEST_F(SqlitePreferencesTest, ADirectoryInPlaceOfTheFileIsMovedAside) {
    // The inner directory makes this one non-empty and shows later that it was moved whole.
    fs::create_directories(dbPath() / "inside");
    auto store = open();
    EXPECT_THAT(store->keys(), IsEmpty());
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr(dbPath().string()));
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_TRUE(fs::is_directory(aside.front() / "inside"));
    store->setInt("a", 1);
    EXPECT_TRUE(store->save());
}

struct BadRowCase {
    const char* name;
    /// Values for (kind, int_value, text_value) as SQL literals.
    const char* row;
    // Text the warning has to contain besides the key.
    const char* why;
};

void PrintTo(const BadRowCase& c, std::ostream* out) { *out << c.name; }

class BadRowTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<BadRowCase> {};

TEST_P(BadRowTest, IsSkippedWithAWarningAndTheRestLoads) {
    {
        auto store = open();
        store->setInt("good", 5);
        store->setString("also good", "yes");
        ASSERT_TRUE(store->save());
    }
    // Inserted past the store, whose setters write matching kinds and values and so could not make
    // such a row.
    execSql(dbPath(), std::string("INSERT INTO preferences (key, kind, int_value, text_value) VALUES ('bad', ") +
                          GetParam().row + ");");

    auto store = open();
    EXPECT_EQ(store->values(), (Map{{"also good", std::string("yes")}, {"good", 5}}));
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr("\"bad\""));
    EXPECT_THAT(warnings().front(), HasSubstr(GetParam().why));
    // A bad row costs only itself: the file stays in place and is not taken for corrupt.
    EXPECT_THAT(movedAside(), IsEmpty());
}

// A value must fit its kind exactly. 4294967296 is 2 to the power 32, whose low 32 bits are zero,
// so plain narrowing would load it as 0 unnoticed; 1.5 is not rounded. In the last case the 7 in
// int_value does not stand in for the missing text.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadRowTest,
    ::testing::Values(BadRowCase{"UnknownKind", "'blob', NULL, 'x'", "unknown kind \"blob\""},
                      BadRowCase{"IntHoldingText", "'int', 'abc', NULL", "not a 32-bit integer"},
                      BadRowCase{"IntHoldingReal", "'int', 1.5, NULL", "not a 32-bit integer"},
                      BadRowCase{"IntBeyond32Bits", "'int', 4294967296, NULL", "not a 32-bit integer"},
                      BadRowCase{"IntMissing", "'int', NULL, NULL", "not a 32-bit integer"},
                      BadRowCase{"StringMissing", "'string', 7, NULL", "string value is missing"}),
    caseName<BadRowCase>);

TEST_F(SqlitePreferencesTest, SaveIntoAnImpossiblePathFailsWithAWarning) {
    writeBytes(dir_.path() / "plainfile", "x");
    // Two obstacles: a parent that is a plain file, so no directory can be made there, and a path
    // that is itself a directory.
    const fs::path paths[] = {dir_.path() / "plainfile" / "prefs.db", dir_.path()};
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        // Cleared in each round so that the count of one warning holds per path.
        capture_->clear();
        SqlitePreferencesBackend backend(path.string());
        EXPECT_FALSE(backend.save(Map{{"a", 1}}, log_));
        ASSERT_THAT(warnings(), SizeIs(1));
        EXPECT_THAT(warnings().front(), HasSubstr(path.string()));
    }
}

TEST_F(SqlitePreferencesTest, FailedSaveKeepsThePreviousState) {
    auto store = open();
    store->setInt("NPA", 1);
    ASSERT_TRUE(store->save());

    // The journal cannot be created, as in a directory that turned read-only.
    const fs::path journal = dbPath().string() + "-journal";
    // A directory under the journal's name stops SQLite from creating its rollback journal, which
    // it needs before it changes the database.
    fs::create_directory(journal);
    store->setInt("NPA", 2);
    EXPECT_FALSE(store->save());
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr(dbPath().string()));
    // The failed save leaves the new value in memory, while the file still holds 1, as the
    // reopened store shows below.
    EXPECT_EQ(store->getInt("NPA"), 2);
    // The obstacle has to go before the file is opened again, so that the last check sees only
    // what the failed save left.
    fs::remove(journal);

    capture_->clear();
    EXPECT_EQ(open()->getInt("NPA"), 1);
    EXPECT_THAT(warnings(), IsEmpty());
}

}  // namespace
}  // namespace host
