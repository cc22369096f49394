/*
 * Runs the preferences store against real SQLite files and checks what is on disk after saves,
 * crashes, locks and damage. Most tests write through one store and then open a second one on the
 * same path, because only a fresh load proves what was saved. Helpers make damaged files, run SQL
 * behind the store's back or hold a lock from another connection. The expected outcomes differ by
 * cause: a corrupt file is moved aside and the store starts empty, a busy or unreadable one
 * refuses to save, and a read-only open changes nothing. Warnings are counted through the capture
 * sink, so many tests clear it between steps.
 */
#include "platform/prefs/SqlitePreferencesBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "tests/support/TempDirectory.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Map = PreferencesBackend::Map;

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file; truncation matters where a shorter content goes over an existing
// database.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Runs SQL on a database file directly, as another program (or an old version) would.
void execSql(const fs::path& path, const std::string& sql) {
    // ASSERT macros return from the function they are in, so this helper has to return void, and a
    // failure here does not stop the calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied out before sqlite3_free() releases it, and the connection is closed
    // before the result is asserted, so a failing statement does not leave the file open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

/// Holds the file locked from another connection, as another program would, until destroyed.
class Lock {
public:
    // The SQL has to leave a transaction open, since that is what holds the lock after the
    // constructor returns. EXPECT is used because fatal assertions cannot be used in a
    // constructor.
    Lock(const fs::path& path, const std::string& sql) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    // Closing the connection rolls back the open transaction and so releases the lock.
    ~Lock() { sqlite3_close_v2(db_); }
    // A copy would close the same connection a second time.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

/// A good file with enough rows to span several pages, built beside `path`.
std::string goodFileBytes(const fs::path& path) {
    // The file is built in a directory of its own, so the log files SQLite puts beside it never
    // mix with those of `path`. The directory is removed once the bytes are read.
    const fs::path scratch = path.parent_path() / "scratch" / "good.db";
    Log quiet;
    {
        // The inner scope closes this connection before the journal mode is changed below; SQLite
        // cannot leave write-ahead logging while another connection has the file open.
        SqlitePreferencesBackend backend(scratch.string());
        Map values;
        // 300 values of 40 characters are 12000 bytes before keys and overhead, which cannot fit
        // in two pages of 4096.
        for (int i = 0; i < 300; ++i)
            values["key" + std::to_string(i)] = std::string(40, static_cast<char>('a' + i % 26));
        EXPECT_TRUE(backend.save(values, quiet));
    }
    // The store keeps its log; leaving it folds every row into the file itself.
    execSql(scratch, "PRAGMA journal_mode=DELETE");
    std::string bytes = readBytes(scratch);
    fs::remove_all(scratch.parent_path());
    return bytes;
}

std::string randomBytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

/// A good file with garbage over part of a page that holds rows.
std::string damagedDataPage(const fs::path& path) {
    std::string good = goodFileBytes(path);
    // SQLite's default page size, which the offsets below rely on.
    const std::size_t page = 4096;
    const std::size_t row = good.find("key150");
    EXPECT_NE(row, std::string::npos);
    EXPECT_GT(good.size(), 3 * page);
    // Integer division rounds down to the start of the page that holds the row. With the row at
    // 9000, 9000 / 4096 is 2, so bytes 8292 to 8891 are overwritten. The length stays the same, so
    // the damage lies in the content and not in the file size.
    good.replace(row / page * page + 100, 600, randomBytes(600));
    return good;
}

// Names each parameterised test after its case instead of its index. GoogleTest needs such names
// to be unique and made of letters, digits or underscores.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class SqlitePreferencesTest : public ::testing::Test {
protected:
    SqlitePreferencesTest() { log_.addSink(capture_); }

    fs::path dbPath() const { return dir_.path() / "prefs.db"; }

    // The 100 ms limit keeps tests short when another connection holds the file locked. No pointer
    // to the backend is kept; tests look at the disk itself or open the path again.
    std::unique_ptr<PreferencesStore> open(
        const fs::path& path, SqlitePreferencesBackend::Access access = SqlitePreferencesBackend::Access::ReadWrite) {
        return std::make_unique<PreferencesStore>(
            std::make_unique<SqlitePreferencesBackend>(path.string(), access, std::chrono::milliseconds(100)), log_);
    }
    std::unique_ptr<PreferencesStore> open() { return open(dbPath()); }

    // Messages of other levels are left out, so tests can demand an exact number of warnings.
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
        // Directory iteration has no defined order, hence the sort. Only the top level is listed,
        // with a subdirectory appearing as a single name.
        for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            // rfind() with position 0 can match only at the start, so this is a prefix test.
            // Companions such as a moved -wal match too. After sorting, a main file comes before
            // its own companions, because a name sorts ahead of longer names that begin with it.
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
    // Neither "a" nor "b" exists yet. The load must accept that without a warning, and the save
    // has to create both.
    const fs::path nested = dir_.path() / "a" / "b" / "prefs.db";
    auto store = open(nested);
    EXPECT_THAT(store->keys(), IsEmpty());
    store->setInt("NPA", 1);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(open(nested)->getInt("NPA"), 1);
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, RoundTripsEveryValueExactly) {
    // Values that a careless conversion would change: both integer limits, text made of digits, an
    // embedded NUL (its length is passed, or the literal would end at the NUL), quotes that would
    // break SQL put together from strings, and an empty key.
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
            // The type stored in the variant picks the setter, so "0042" goes in as text and has
            // to come back as text for the maps to be equal.
            if (const auto* n = std::get_if<std::int32_t>(&value))
                store->setInt(key, *n);
            else
                store->setString(key, std::get<std::string>(value));
        }
        ASSERT_TRUE(store->save());
    }
    EXPECT_EQ(open()->values(), values);
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, ANewStoreSeesOnlyWhatWasSaved) {
    auto first = open();
    first->setInt("NPA", 1);
    first->setString("CountryCode", "FR");
    ASSERT_TRUE(first->save());
    first->setInt("NPA", 2);
    first->setInt("AGEGROUP", 3);

    // Opened while `first` still holds two unsaved changes: it must see NPA as 1 and no AGEGROUP.
    auto second = open();
    EXPECT_EQ(second->getInt("NPA"), 1);
    EXPECT_FALSE(second->hasKey("AGEGROUP"));

    // A save replaces the whole content: deleted keys and changed types do not linger.
    first->deleteKey("CountryCode");
    // NPA goes from a number to text in the same save that deletes a key and writes the still
    // pending AGEGROUP=3. Reading the text back shows that the row's type changed along with its
    // value.
    first->setString("NPA", "text now");
    ASSERT_TRUE(first->save());
    EXPECT_EQ(open()->values(), (Map{{"AGEGROUP", 3}, {"NPA", std::string("text now")}}));
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, SavesOfManyKeysKeepEachKeyWithItsOwnValue) {
    // A save's whole-number rows, text rows and deletions each go in statements of up to 1024
    // rows; counts around that (a third of the keys are text) catch a row bound to the wrong
    // place or left out of the last statement.
    for (const int count : {1, 2, 17, 300, 1023, 1024, 1025, 2100, 3070, 3075}) {
        SCOPED_TRACE(count);
        // A separate directory for each count, so that no rows are left over from the round
        // before.
        const fs::path path = dir_.path() / ("many-" + std::to_string(count)) / "prefs.db";
        auto store = open(path);
        for (int i = 0; i < count; ++i) {
            // Keys 0, 3, 6 and so on are text. A count of 3070 gives 1024 text rows, which just
            // fill one statement, and 3075 gives 1025, which need a second.
            if (i % 3 == 0)
                store->setString("k" + std::to_string(i), "text " + std::to_string(i));
            else
                store->setInt("k" + std::to_string(i), i);
        }
        ASSERT_TRUE(store->save());
        // Then types flip, values change and deletions fall among the written rows.
        for (int i = 0; i < count; i += 2) {
            // Key 10 is deleted, key 6 turns from text into -6, key 2 turns from a number into
            // "vv", and key 14 becomes an empty string because 14 % 7 is 0. Odd keys are not
            // touched, so they must keep their first value.
            if (i % 5 == 0)
                store->deleteKey("k" + std::to_string(i));
            else if (i % 3 == 0)
                store->setInt("k" + std::to_string(i), -i);
            else
                store->setString("k" + std::to_string(i), std::string(static_cast<std::size_t>(i % 7), 'v'));
        }
        ASSERT_TRUE(store->save());
        EXPECT_EQ(open(path)->values(), store->values());
    }
    // More different numbers of changed keys than statements are kept, back and forth.
    auto store = open();
    for (const int changed : {3, 1, 9, 4, 12, 7, 2, 11, 3, 9, 1}) {
        SCOPED_TRACE(changed);
        // The value depends on the round, so every key set here really changes: k0 is 300 in the
        // first round and 100 in the second. An unchanged value could be left out of the save and
        // spoil the intended row count.
        for (int i = 0; i < changed; ++i) store->setInt("k" + std::to_string(i), changed * 100 + i);
        // The two keys after the changed ones are deleted, whether or not they exist: the first
        // round deletes k3 and k4, which were never set, and the second deletes k1 and k2, which
        // were.
        for (int i = changed; i < changed + 2; ++i) store->deleteKey("k" + std::to_string(i));
        ASSERT_TRUE(store->save());
        EXPECT_EQ(open()->values(), store->values());
    }
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, TheLogStaysBetweenRunsAndEverySaveInItIsReadBack) {
    const Map values = {{"NPA", 1}, {"CountryCode", std::string("DE")}, {"LEVEL", 3}};
    {
        auto store = open();
        // A first save with NPA=0 puts an older value into the log, so reading back 1 later shows
        // that the latest save wins.
        store->setInt("NPA", 0);
        ASSERT_TRUE(store->save());
        store->setInt("NPA", 1);
        store->setString("CountryCode", "DE");
        store->setInt("LEVEL", 3);
        ASSERT_TRUE(store->save());
    }
    // Kept, not folded back: the saves are in the log and no journal is left.
    EXPECT_THAT(entries(), ::testing::ElementsAre("prefs.db", "prefs.db-shm", "prefs.db-wal"));
    EXPECT_GT(fs::file_size(dir_.path() / "prefs.db-wal"), 0U);
    EXPECT_EQ(open()->values(), values);

    // The file and its log alone, as a copy or a machine that lost the shared index has them.
    const fs::path copy = dir_.path() / "copy" / "prefs.db";
    fs::create_directories(copy.parent_path());
    fs::copy_file(dbPath(), copy);
    // The -shm file is left out on purpose; SQLite has to rebuild that index from the log. No
    // store is open during the copy, so the two files match.
    fs::copy_file(dbPath().string() + "-wal", copy.string() + "-wal");
    EXPECT_EQ(open(copy)->values(), values);
    EXPECT_EQ(open(copy, SqlitePreferencesBackend::Access::ReadOnly)->values(), values);

    // A run killed after its saves leaves them in the log for the next one to replay.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log quiet;
        auto* store = new PreferencesStore(std::make_unique<SqlitePreferencesBackend>(dbPath().string()), quiet);
        store->setInt("LEVEL", 4);
        const bool saved = store->save();
        // Set after the last save, so it must be missing from what the parent reads.
        store->setInt("AfterTheLastSave", 1);
        _exit(saved ? 0 : 1);  // never closed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Map afterKill = values;
    afterKill["LEVEL"] = 4;
    // The read-only open goes first, while the log is still as the killed child left it.
    EXPECT_EQ(open(dbPath(), SqlitePreferencesBackend::Access::ReadOnly)->values(), afterKill);
    EXPECT_EQ(open()->values(), afterKill);
    EXPECT_THAT(movedAside(), IsEmpty());
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, EmptyFileIsAnEmptyStoreWithoutWarning) {
    // What a crash right after the first save created the file leaves behind.
    writeBytes(dbPath(), "");
    // SQLite takes a zero-length file as an empty database, so this must not be treated as damage.
    auto store = open();
    EXPECT_THAT(store->keys(), IsEmpty());
    EXPECT_THAT(warnings(), IsEmpty());
    EXPECT_THAT(movedAside(), IsEmpty());
    store->setInt("a", 1);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(open()->getInt("a"), 1);
}

struct CorruptCase {
    const char* name;
    /// Writes the damaged file at `path`.
    std::function<void(const fs::path& path)> make;
};

// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }

class CorruptFileTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<CorruptCase> {};

// Each case goes through the whole recovery: the load moves the file aside with one warning naming
// both paths, the next save creates a new file, and a later open reads that file without touching
// the one moved aside.
TEST_P(CorruptFileTest, IsMovedAsideIntactAndTheStoreStartsEmpty) {
    GetParam().make(dbPath());
    // Read before open(), which moves the file away.
    const std::string original = readBytes(dbPath());

    auto store = open();
    EXPECT_THAT(store->keys(), IsEmpty());
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr(dbPath().string()));
    // Loading creates no replacement; a file appears at this path again only with the save below.
    EXPECT_FALSE(fs::exists(dbPath()));
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(1));
    // Compared inside EXPECT_TRUE so that a mismatch does not print kilobytes of binary data.
    EXPECT_TRUE(readBytes(aside.front()) == original) << "moved-aside bytes differ";
    EXPECT_THAT(warnings().front(), HasSubstr(aside.front().string()));

    store->setInt("NPA", 1);
    ASSERT_TRUE(store->save());
    capture_->clear();
    EXPECT_EQ(open()->values(), (Map{{"NPA", 1}}));
    EXPECT_THAT(warnings(), IsEmpty());
    EXPECT_TRUE(readBytes(aside.front()) == original);
}

// The cases run from files that are no database, through good files cut short or overwritten, to
// intact databases whose tables are not the store's. SQLite's header takes 100 bytes, so the cut
// at 50 falls inside it, while the cut at 4096 leaves a whole first page and loses the others.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CorruptFileTest,
    ::testing::Values(
        CorruptCase{"PlainText", [](const fs::path& p) { writeBytes(p, "CountryCode=DE\nNPA=1\n"); }},
        CorruptCase{"RandomBytes", [](const fs::path& p) { writeBytes(p, randomBytes(8192)); }},
        CorruptCase{"ShorterThanAHeader", [](const fs::path& p) { writeBytes(p, "SQLite"); }},
        CorruptCase{
            "HeaderThenGarbage",
            [](const fs::path& p) { writeBytes(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\xab')); }},
        CorruptCase{"TruncatedToHalf",
                    [](const fs::path& p) {
                        const std::string good = goodFileBytes(p);
                        // The header still describes the full database, while half of its pages
                        // are gone.
                        writeBytes(p, good.substr(0, good.size() / 2));
                    }},
        CorruptCase{"TruncatedInsideTheHeader",
                    [](const fs::path& p) { writeBytes(p, goodFileBytes(p).substr(0, 50)); }},
        CorruptCase{"TruncatedToOnePage", [](const fs::path& p) { writeBytes(p, goodFileBytes(p).substr(0, 4096)); }},
        CorruptCase{"GarbageOverADataPage", [](const fs::path& p) { writeBytes(p, damagedDataPage(p)); }},
        CorruptCase{"OtherProgramsDatabase",
                    [](const fs::path& p) { execSql(p, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
        CorruptCase{"PreferencesTableWithOtherColumns",
                    [](const fs::path& p) {
                        // The table name matches but the columns for kind, integer and text do
                        // not, so the name alone must not be enough to accept a file.
                        execSql(p,
                                "CREATE TABLE preferences (key TEXT PRIMARY KEY, value);"
                                "INSERT INTO preferences VALUES ('NPA', 1);");
                    }}),
    caseName<CorruptCase>);

TEST_F(SqlitePreferencesTest, JournalCompanionsOfACorruptFileMoveAsideWithIt) {
    const std::string main = randomBytes(4096);
    const std::string journal = "not a journal";
    const std::string wal = "not a wal";
    writeBytes(dbPath(), main);
    writeBytes(dbPath().string() + "-journal", journal);
    writeBytes(dbPath().string() + "-wal", wal);

    auto store = open();
    EXPECT_THAT(warnings(), SizeIs(1));
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(3));  // the file, its -journal and its -wal
    // The main file sorts first. Its companions must keep the same stem plus their suffix, since
    // SQLite finds them by that name and the set would otherwise no longer belong together.
    const fs::path moved = aside.front();
    EXPECT_TRUE(readBytes(moved) == main);
    EXPECT_EQ(readBytes(moved.string() + "-journal"), journal);
    EXPECT_EQ(readBytes(moved.string() + "-wal"), wal);
    EXPECT_FALSE(fs::exists(dbPath().string() + "-journal"));
    EXPECT_FALSE(fs::exists(dbPath().string() + "-wal"));
}

TEST_F(SqlitePreferencesTest, AFileThatIsNoDatabaseBesideAKeptLogMovesAsideWithTheLog) {
    {
        auto store = open();
        store->setInt("NPA", 1);
        ASSERT_TRUE(store->save());
    }
    // Taken while no store is open, to show below that the log was moved with its bytes unchanged.
    const std::string wal = readBytes(dbPath().string() + "-wal");
    ASSERT_FALSE(wal.empty());
    // The log alone could rebuild the small file; a file that is not a database is still damage.
    writeBytes(dbPath(), "NPA=1\n");
    auto store = open();
    EXPECT_THAT(store->keys(), IsEmpty());
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr("not a database"));
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(3));  // the file, its -wal and its -shm
    EXPECT_EQ(readBytes(aside.front()), "NPA=1\n");
    EXPECT_TRUE(readBytes(aside.front().string() + "-wal") == wal);
}

TEST_F(SqlitePreferencesTest, RepeatedCorruptionGetsDistinctAsideNames) {
    for (int i = 0; i < 3; ++i) {
        writeBytes(dbPath(), "garbage " + std::to_string(i));
        // The returned store is destroyed at once and nothing is saved, so the path is free for
        // the next round. The rounds follow each other quickly, so the aside name has to differ
        // even then.
        open();
    }
    const auto aside = movedAside();
    ASSERT_THAT(aside, SizeIs(3));
    std::vector<std::string> contents;
    for (const auto& path : aside) contents.push_back(readBytes(path));
    // Compared by content, so the test does not depend on aside names sorting in the order of the
    // rounds.
    std::sort(contents.begin(), contents.end());
    EXPECT_THAT(contents, ::testing::ElementsAre("garbage 0", "garbage 1", "garbage 2"));
}

TEST_F(SqlitePreferencesTest, AnythingButARegularFileInPlaceOfTheFileIsLeftAlone) {
    // A folder, a device or a FIFO is no damaged store: moved aside, it would be replaced by a file.
    fs::create_directories(dbPath() / "inside");
    auto store = open();
    EXPECT_FALSE(store->loaded());
    EXPECT_THAT(store->loadError(), HasSubstr("not a regular file"));
    EXPECT_THAT(movedAside(), IsEmpty());
    EXPECT_TRUE(fs::is_directory(dbPath() / "inside"));
    // After a failed load even a new value must not be written, and the folder with its content
    // stays where it was.
    store->setInt("a", 1);
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(fs::is_directory(dbPath() / "inside"));
}

struct BadRowCase {
    const char* name;
    /// Values for (kind, int_value, text_value) as SQL literals.
    const char* row;
    // Text the warning must contain, so that a row skipped for a different reason fails the test.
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
    // The row goes in through plain SQL because the store's own setters cannot produce such a
    // combination. The table already exists from the save above.
    execSql(dbPath(), std::string("INSERT INTO preferences (key, kind, int_value, text_value) VALUES ('bad', ") +
                          GetParam().row + ");");

    auto store = open();
    EXPECT_EQ(store->values(), (Map{{"also good", std::string("yes")}, {"good", 5}}));
    // One bad row gives one warning naming its key. It does not count as corruption, so the file
    // stays in place.
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr("\"bad\""));
    EXPECT_THAT(warnings().front(), HasSubstr(GetParam().why));
    EXPECT_THAT(movedAside(), IsEmpty());
}

// 4294967296 is 2 to the power of 32, whose low 32 bits are all zero: a read that only cut it down
// would return 0 instead of rejecting it. The last case has a number in the integer column, which
// must not stand in for the missing text.
INSTANTIATE_TEST_SUITE_P(Rows, BadRowTest,
                         ::testing::Values(BadRowCase{"UnknownKind", "'blob', NULL, 'x'", "unknown kind \"blob\""},
                                           BadRowCase{"IntHoldingText", "'int', 'abc', NULL", "not a 32-bit integer"},
                                           BadRowCase{"IntHoldingReal", "'int', 1.5, NULL", "not a 32-bit integer"},
                                           BadRowCase{"IntBeyond32Bits", "'int', 4294967296, NULL",
                                                      "not a 32-bit integer"},
                                           BadRowCase{"IntMissing", "'int', NULL, NULL", "not a 32-bit integer"},
                                           BadRowCase{"StringMissing", "'string', 7, NULL", "string value is missing"}),
                         caseName<BadRowCase>);

TEST_F(SqlitePreferencesTest, SaveIntoAnImpossiblePathFailsWithAWarning) {
    writeBytes(dir_.path() / "plainfile", "x");
    // The first path needs a directory where a plain file stands; the second is itself a
    // directory.
    const fs::path paths[] = {dir_.path() / "plainfile" / "prefs.db", dir_.path()};
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        capture_->clear();
        // The backend is used without a store, so no load comes first and the single warning can
        // only be from the save.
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

    // Another program keeps the file locked for writing longer than the store waits.
    {
        // BEGIN IMMEDIATE takes the write lock before anything is written. The lock ends with this
        // scope, so the later open meets no obstacle.
        Lock lock(dbPath(), "BEGIN IMMEDIATE");
        store->setInt("NPA", 2);
        EXPECT_FALSE(store->save());
    }
    ASSERT_THAT(warnings(), SizeIs(1));
    EXPECT_THAT(warnings().front(), HasSubstr(dbPath().string()));
    EXPECT_THAT(warnings().front(), HasSubstr("locked"));
    // The working copy keeps the new value, while the fresh open below still finds 1 on disk.
    EXPECT_EQ(store->getInt("NPA"), 2);

    capture_->clear();
    EXPECT_EQ(open()->getInt("NPA"), 1);
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, SavesWriteOnlyChangedKeysSoConcurrentStoresKeepEachOthersWrites) {
    {
        auto seed = open();
        seed->setInt("LEVEL", 1);
        seed->setString("CountryCode", "DE");
        seed->setInt("Shared", 0);
        ASSERT_TRUE(seed->save());
    }
    // A game runs while a second program edits the store.
    auto game = open();
    auto editor = open();
    editor->setInt("BANDERA", 1);
    editor->deleteKey("CountryCode");
    editor->setInt("Shared", 1);
    ASSERT_TRUE(editor->save());
    game->setInt("AGEGROUP", 4);
    game->setInt("Shared", 2);
    // The game's working copy still holds CountryCode and has no BANDERA. Writing all of it would
    // bring back the deleted key; writing just AGEGROUP and Shared keeps the editor's work.
    ASSERT_TRUE(game->save());
    EXPECT_EQ(open()->values(), (Map{{"AGEGROUP", 4}, {"BANDERA", 1}, {"LEVEL", 1}, {"Shared", 2}}))
        << "different keys both stay; one key: the last save wins";

    // Clearing removes what others saved meanwhile too.
    auto clearer = open();
    // Saved after `clearer` has loaded, so that store does not know this key. A clear that deleted
    // only the keys it knew would leave Late behind.
    editor->setInt("Late", 1);
    ASSERT_TRUE(editor->save());
    clearer->clear();
    clearer->setInt("After", 1);
    ASSERT_TRUE(clearer->save());
    EXPECT_EQ(open()->values(), (Map{{"After", 1}}));
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, ABusyStoreIsNeitherReadAsEmptyNorOverwritten) {
    {
        auto store = open();
        store->setInt("NPA", 1);
        store->setString("CountryCode", "FR");
        ASSERT_TRUE(store->save());
    }
    // The other program folds the kept log into the file when it closes; fold it now so that
    // the file's bytes show whether anything else wrote.
    execSql(dbPath(), "PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string before = readBytes(dbPath());
    for (const auto access :
         {SqlitePreferencesBackend::Access::ReadWrite, SqlitePreferencesBackend::Access::ReadOnly}) {
        SCOPED_TRACE(access == SqlitePreferencesBackend::Access::ReadOnly ? "read-only" : "read-write");
        capture_->clear();
        // With a write-ahead log, BEGIN EXCLUSIVE alone still lets others read. Exclusive locking
        // mode, together with a query that really accesses the file, keeps readers out too.
        Lock lock(dbPath(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM preferences");
        // Declared after the lock and so destroyed before it: even closing the store happens while
        // the file is still held.
        auto store = open(dbPath(), access);
        EXPECT_FALSE(store->loaded());
        EXPECT_THAT(store->loadError(), HasSubstr("locked"));
        EXPECT_THAT(store->keys(), IsEmpty());
        store->setInt("AGEGROUP", 2);
        EXPECT_FALSE(store->save()) << "a store that was not read must not write";
        EXPECT_THAT(store->saveReport().lastError, HasSubstr("could not be read"));
        // One warning for the failed load and one for the refused save.
        EXPECT_THAT(warnings(), SizeIs(2));
        EXPECT_THAT(movedAside(), IsEmpty());
    }
    // The same bytes after both rounds show that neither kind of access wrote to the file or
    // replaced it with an empty one.
    EXPECT_TRUE(readBytes(dbPath()) == before);
    capture_->clear();
    EXPECT_EQ(open()->values(), (Map{{"CountryCode", std::string("FR")}, {"NPA", 1}}));
}

struct ReadOnlyCase {
    const char* name;
    /// Makes the store at `path`; may keep a writer open in `writer` while the read happens.
    std::function<void(const fs::path& path, std::unique_ptr<PreferencesStore>& writer, Log& log)> make;
    // What loaded() must report. An absent file counts as loaded and empty, while a corrupt one
    // does not, since a read-only store may not move it aside.
    bool loads;
    Map values;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlyTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Returns the store still open. A caller that drops the result closes it at once; one that keeps
// it leaves a writer connected to the file.
std::unique_ptr<PreferencesStore> savedStore(const fs::path& path, Log& log) {
    auto store = std::make_unique<PreferencesStore>(std::make_unique<SqlitePreferencesBackend>(path.string()), log);
    store->setInt("NPA", 1);
    store->appendRecord("consent", "{\"n\":1}");
    EXPECT_TRUE(store->save());
    return store;
}

TEST_P(ReadOnlyTest, ReadsWithoutChangingAnyFile) {
    std::unique_ptr<PreferencesStore> writer;
    // Runs before the snapshot, and a writer the case leaves open stays connected through the
    // whole read.
    GetParam().make(dbPath(), writer, log_);
    // The shared-memory index of a file in use is scratch space that every reader takes part in.
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        // The -shm file still counts by name, with empty content, so its appearing or vanishing
        // would show up as a difference.
        for (const std::string& name : entries())
            files[name] = name.ends_with("-shm") ? "" : readBytes(dir_.path() / name);
        return files;
    };
    const auto before = snapshot();

    auto store = open(dbPath(), SqlitePreferencesBackend::Access::ReadOnly);
    EXPECT_EQ(store->loaded(), GetParam().loads) << store->loadError();
    EXPECT_EQ(store->values(), GetParam().values);
    // Only the cases made by savedStore() load with values, and those also have its consent
    // record.
    if (GetParam().loads && !GetParam().values.empty()) {
        EXPECT_THAT(store->records("consent"), ::testing::ElementsAre("{\"n\":1}"));
    }
    store->setInt("NPA", 2);
    EXPECT_FALSE(store->save());
    // Closed before the second snapshot, so that anything closing does to the files is compared
    // too.
    store.reset();

    EXPECT_TRUE(snapshot() == before) << "files differ after a read-only open";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ReadOnlyTest,
    ::testing::Values(
        ReadOnlyCase{"Absent", [](const fs::path&, auto&, Log&) {}, true, {}},
        ReadOnlyCase{"Quiet", [](const fs::path& p, auto&, Log& log) { savedStore(p, log); }, true, {{"NPA", 1}}},
        ReadOnlyCase{"InUseByAWriter",
                     [](const fs::path& p, auto& writer, Log& log) { writer = savedStore(p, log); },
                     true,
                     {{"NPA", 1}}},
        ReadOnlyCase{"Corrupt", [](const fs::path& p, auto&, Log&) { writeBytes(p, randomBytes(4096)); }, false, {}},
        ReadOnlyCase{
            "DamagedPage", [](const fs::path& p, auto&, Log&) { writeBytes(p, damagedDataPage(p)); }, false, {}}),
    caseName<ReadOnlyCase>);

TEST_F(SqlitePreferencesTest, AReadOnlyOpenOfAStoreCutOffMidSaveReadsItsLastCompletedSave) {
    // The returned store is dropped and so closed here, which lets the child switch the journal
    // mode.
    savedStore(dbPath(), log_);
    // A writer dies in the middle of a transaction big enough to reach the file itself, leaving
    // a hot journal behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(dbPath().c_str(), &db) != SQLITE_OK) _exit(1);
        // Leaving write-ahead logging makes SQLite save old pages in a rollback journal. A cache
        // of one page cannot hold about 1 MB of new rows (2000 of 500 characters), so changed
        // pages reach the main file before any commit. There is no COMMIT, so NPA=2 and the new
        // records must never be seen.
        const char* sql =
            "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN;"
            "UPDATE preferences SET int_value = 2;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            "  INSERT INTO records (stream, json) SELECT 'consent', printf('%0500d', i) FROM n;";
        // Exits with the transaction open and the connection not closed, so no rollback runs and
        // the journal stays. Code 1 stands for a failed open, 2 for failed SQL.
        _exit(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A precondition: without a leftover journal the read below would show nothing about recovery.
    ASSERT_TRUE(fs::exists(dir_.path() / "prefs.db-journal"));

    auto store = open(dbPath(), SqlitePreferencesBackend::Access::ReadOnly);
    ASSERT_TRUE(store->loaded()) << store->loadError();
    EXPECT_EQ(store->values(), (Map{{"NPA", 1}}));
    EXPECT_THAT(store->records("consent"), ::testing::ElementsAre("{\"n\":1}"));
}

TEST_F(SqlitePreferencesTest, RecordsComeWithTheirSaveAndBackInOrder) {
    auto store = open();
    EXPECT_THAT(store->records("consent"), IsEmpty()) << "no file yet";
    store->appendRecord("consent", R"({"npa":1})");
    store->appendRecord("other", R"({"x":true})");
    // The two streams are interleaved on purpose: each must come back by itself, in the order of
    // its appends.
    store->appendRecord("consent", R"({"npa":0})");
    EXPECT_THAT(store->records("consent"), IsEmpty()) << "queued records are not saved yet";
    ASSERT_TRUE(store->save());
    store->appendRecord("consent", R"({"npa":2})");
    store->setInt("NPA", 2);
    ASSERT_TRUE(store->save());
    // Nothing is queued or changed by now; if the queue were not emptied by the previous save,
    // this one would add the records again.
    ASSERT_TRUE(store->save()) << "a record is written once";

    const std::vector<std::string> expected = {R"({"npa":1})", R"({"npa":0})", R"({"npa":2})"};
    EXPECT_EQ(store->records("consent"), expected);
    auto reader = open(dbPath(), SqlitePreferencesBackend::Access::ReadOnly);
    EXPECT_EQ(reader->records("consent"), expected);
    EXPECT_THAT(reader->records("other"), ::testing::ElementsAre(R"({"x":true})"));
    EXPECT_THAT(reader->records("none"), IsEmpty());
    // A clear removes keys, never the history.
    store->clear();
    // The clear takes NPA away, but the history in all its order must still be there for the next
    // open.
    ASSERT_TRUE(store->save());
    EXPECT_EQ(open()->records("consent"), expected);
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(SqlitePreferencesTest, AStoreOfAnEarlierVersionIsReadAndUpgradedInPlace) {
    // This file has a preferences table and no records table, so the load must accept it as it is
    // and the save has to add what is missing before it can write a record.
    execSql(dbPath(),
            "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, int_value INTEGER,"
            " text_value TEXT) WITHOUT ROWID; INSERT INTO preferences VALUES ('NPA', 'int', 1, NULL);");
    auto store = open();
    EXPECT_EQ(store->getInt("NPA"), 1);
    store->appendRecord("consent", "{}");
    store->setInt("AGEGROUP", 4);
    ASSERT_TRUE(store->save());
    // Closes the store first, so the opens below depend only on what is on disk: the old row, the
    // new key and the one record.
    store.reset();
    EXPECT_EQ(open()->values(), (Map{{"AGEGROUP", 4}, {"NPA", 1}}));
    EXPECT_THAT(open()->records("consent"), SizeIs(1));
    EXPECT_THAT(warnings(), IsEmpty());
}

}  // namespace
}  // namespace host
