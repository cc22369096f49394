// The preferences store from the outside: the prefs subcommand, and what a run does with the store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Holds the store locked from another connection, as another program would, until destroyed.
class Lock {
public:
    // The SQL decides what is held: a transaction left open keeps its lock until the connection
    // closes, while a plain statement is committed at once. SQLite creates a missing file, so the
    // store should exist before this is used.
    Lock(const std::string& path, const std::string& sql) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    // Closing the connection rolls back an open transaction and gives up its locks.
    ~Lock() { sqlite3_close_v2(db_); }
    // A copy would close the same connection a second time.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// Runs the real program as a child process on a store in a temporary folder and looks at its exit
// status, its output and the files left behind. In these tests status 2 goes with arguments that
// are refused, and 1 with a missing key or a store that cannot be used.
class PrefsCommand : public ::testing::Test {
protected:
    std::string prefs() const { return (dir_ / "prefs.db").string(); }
    app_test::ProcessResult run(const std::vector<std::string>& args) {
        return app_test::runProcess(SCENEPLAY_PATH, args);
    }
    // Turns {"set", "A", "1"} into prefs set A 1 --prefs followed by the store's path, so the
    // option comes after the action.
    app_test::ProcessResult prefsCmd(std::vector<std::string> args) {
        args.insert(args.begin(), "prefs");
        args.insert(args.end(), {"--prefs", prefs()});
        return run(args);
    }

    /// Every file of the test's folder with its bytes; the log's shared index is scratch space that
    /// every reader of the store takes part in, so only its name counts.
    std::map<std::string, std::string> files() const {
        // The map is sorted by name, so two snapshots compare equal whatever order the folder is
        // listed in.
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            out[name] = name.ends_with("-shm") ? "" : readBytes(entry.path());
        }
        return out;
    }

    // Must stay declared before dir_, which is initialised from it.
    TempDirectory temp_{"prefs-command-test"};
    const fs::path dir_ = temp_.path();
};

TEST_F(PrefsCommand, EditsWithTheStoreOptionAfterTheAction) {
    struct Step {
        std::vector<std::string> args;
        int status;
        const char* out;
    };
    // The rows share one store and run in order, so each builds on those before: the second delete
    // of CountryCode fails because the first one worked. 3000000000 is above 2147483647, the
    // largest 32-bit integer, while the same digits in quotes are text. A listing shows text in
    // quotes and integers bare.
    const Step steps[] = {
        {{"set", "LEVEL", "3"}, 0, ""},
        {{"set", "CountryCode", "FR"}, 0, ""},
        {{"set", "Note", "two words"}, 0, ""},
        // A whole number too large for the store's integers is not quietly kept as text.
        {{"set", "Big", "3000000000"}, 2, ""},
        {{"set", "Big", "\"3000000000\""}, 0, ""},
        {{"delete", "Big"}, 0, ""},
        {{"delete", "CountryCode"}, 0, ""},
        {{"delete", "CountryCode"}, 1, ""},
        {{"list"}, 0, "LEVEL 3\nNote \"two words\"\n"},
        {{"clear"}, 0, ""},
        {{"list"}, 0, ""},
        {{"get", "LEVEL"}, 1, ""},
        {{"delete"}, 2, ""},
    };
    for (const Step& s : steps) {
        const auto r = prefsCmd(s.args);
        EXPECT_EQ(r.status, s.status) << s.args[0] << ": " << r.err;
        EXPECT_EQ(r.out, s.out) << s.args[0];
    }
    // Before the action, as before.
    ASSERT_EQ(run({"prefs", "--prefs", prefs(), "set", "A", "1"}).status, 0);
    EXPECT_EQ(run({"prefs", "--prefs", prefs(), "get", "A"}).out, "1\n");
}

TEST_F(PrefsCommand, ListAndGetChangeNoFileAndReportACorruptStoreInPlace) {
    ASSERT_EQ(prefsCmd({"set", "NPA", "1"}).status, 0);
    // Taken after the store is made, so any byte changed by list or get shows up, as does a file
    // added beside it.
    const auto good = files();
    EXPECT_EQ(prefsCmd({"list"}).out, "NPA 1\n");
    EXPECT_EQ(prefsCmd({"get", "NPA"}).out, "1\n");
    // Compared inside EXPECT_TRUE, which keeps the raw bytes of the files out of a failure
    // message.
    EXPECT_TRUE(files() == good);

    // Replaces the content of the main file only; whatever else is in the folder stays and becomes
    // part of the second snapshot.
    std::ofstream(prefs(), std::ios::binary | std::ios::trunc) << "not a database at all, only text";
    const auto corrupt = files();
    for (const char* action : {"list", "get"}) {
        SCOPED_TRACE(action);
        // The action is compared with a std::string so that the characters are compared and not
        // two pointers.
        auto r = action == std::string("list") ? prefsCmd({"list"}) : prefsCmd({"get", "NPA"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(prefs()));
        EXPECT_THAT(r.err, HasSubstr("corrupt"));
        EXPECT_TRUE(files() == corrupt) << "left where it is, untouched";
    }
}

TEST_F(PrefsCommand, TextThatIsNotUtf8IsRefusedOrPrintedEscaped) {
    const auto refused = prefsCmd({"set", "B", "\xff\xfe"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("not valid UTF-8"));
    // The value is checked before the store is opened for writing, so a refusal does not even
    // leave an empty store.
    EXPECT_FALSE(fs::exists(prefs()));

    // Written by another program: every reader still works.
    ASSERT_EQ(prefsCmd({"set", "A", "1"}).status, 0);
    {
        // The command refuses such text, so it is put in through SQLite, where the cast keeps the
        // bytes as they are. The enclosing block ends the connection before the store is read.
        Lock writer(prefs(),
                    "INSERT INTO preferences VALUES ('B', 'string', NULL, CAST(x'41fffe0a' AS TEXT)),"
                    " (CAST(x'4bff' AS TEXT), 'int', 5, NULL)");
    }
    const auto list = prefsCmd({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Invalid bytes are printed as \xff and the line break as \n. A key that needs escapes is put
    // in quotes, while an ordinary key such as A stays bare.
    EXPECT_EQ(list.out, "A 1\nB \"A\\xff\\xfe\\n\"\n\"K\\xff\" 5\n");
    const auto get = prefsCmd({"get", "B"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "\"A\\xff\\xfe\\n\"\n");
}

TEST_F(PrefsCommand, ControlAndReorderingCharactersArePrintedEscaped) {
    // Valid UTF-8, so stored as given; shown raw they would drive the terminal or reverse the line.
    ASSERT_EQ(prefsCmd({"set", "Name",
                        "csi\xC2\x9b"
                        "2J txt.\xE2\x80\xAE"
                        "exe"})
                  .status,
              0);
    // A key is held to the same rule as a value: it is stored as given and escaped when printed.
    ASSERT_EQ(prefsCmd({"set", "k\xE2\x80\xAE", "1"}).status, 0);
    EXPECT_EQ(prefsCmd({"list"}).out, "Name \"csi\\u009b2J txt.\\u202eexe\"\n\"k\\u202e\" 1\n");
    EXPECT_EQ(prefsCmd({"get", "Name"}).out, "\"csi\\u009b2J txt.\\u202eexe\"\n");
    // Still JSON: the escapes read back as the stored text.
    EXPECT_EQ(nlohmann::json::parse(prefsCmd({"get", "Name"}).out).get<std::string>(),
              "csi\xC2\x9b"
              "2J txt.\xE2\x80\xAE"
              "exe");
}

TEST_F(PrefsCommand, AStoreInAFolderThatDoesNotExistIsRefused) {
    const std::string missing = (dir_ / "no-such-folder" / "prefs.db").string();
    // Covers writing, reading and a run of the game, with the option before and after the action.
    // Status 2 is expected even for reading, and none of them may create the folder.
    for (const auto& args : std::vector<std::vector<std::string>>{{"prefs", "--prefs", missing, "set", "A", "1"},
                                                                  {"prefs", "list", "--prefs", missing},
                                                                  {"--prefs", missing, "--frames", "1", "Startup"}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_THAT(r.err, HasSubstr("does not exist"));
        EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
    }
}

TEST_F(PrefsCommand, ARunOnALockedStoreEndsWithAnErrorAndLeavesItAlone) {
    ASSERT_EQ(prefsCmd({"set", "CountryCode", "DE"}).status, 0);
    // Read before the lock: closing any descriptor of the file would drop the lock.
    const std::string before = readBytes(prefs());
    // The exclusive transaction stays open as long as the object lives, so the child process
    // cannot even read the store.
    Lock lock(prefs(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM preferences");
    const auto r = run({"--prefs", prefs(), "--offline-geo", "US", "--frames", "5", "Startup"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("cannot read the preferences store " + prefs()));
    EXPECT_THAT(r.err, HasSubstr("locked"));
    // Reading the file here may drop the lock, which no longer matters because the run has ended.
    EXPECT_TRUE(readBytes(prefs()) == before);
    // A locked store is not a damaged one, so it must not be set aside under a .corrupt- name.
    for (const auto& [name, bytes] : files()) EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
}

TEST_F(PrefsCommand, AFailedSaveAtTheEndOfARunIsAnError) {
    ASSERT_EQ(prefsCmd({"set", "LEVEL", "2"}).status, 0);
    // Readers go on while another program holds the write lock: the run loads, its save fails.
    Lock lock(prefs(), "BEGIN IMMEDIATE");
    const auto r = run({"--prefs", prefs(), "--offline-geo", "US", "--seconds", "1", "Startup"});
    // The run itself got through; the status has to report the lost save all the same, or a caller
    // would take the settings for stored.
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("saving the preferences store " + prefs() + " failed"));
    EXPECT_THAT(r.err, HasSubstr("locked"));
}

TEST_F(PrefsCommand, AnythingButARegularFileAsTheStoreIsRefusedUntouched) {
    const std::string fifo = (dir_ / "pipe").string();
    // Opening a FIFO to read waits until someone writes, so a program that opened the store before
    // looking at its type could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--prefs", fifo, "--offline-geo", "US", "--seconds", "1", "Startup"},
                                               {"prefs", "set", "A", "1", "--prefs", fifo},
                                               {"prefs", "list", "--prefs", fifo},
                                               {"consent", "show", "--prefs", fifo}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr("is not a regular file")) << args[0];
        EXPECT_EQ(r.out, "") << "nothing ran";
        struct stat st {};
        // lstat looks at the entry itself and does not follow a link, so a replacement by a link
        // would be noticed.
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the FIFO it was";
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_EQ(entry.path().filename(), "pipe") << "nothing moved aside or made beside it";
    }
}

TEST_F(PrefsCommand, ReadingAStoreThatIsNotThereSaysSo) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"prefs", "list", "--prefs", prefs()},
                                                                  {"prefs", "get", "NPA", "--prefs", prefs()},
                                                                  {"consent", "history", "--prefs", prefs()},
                                                                  {"consent", "show", "--prefs", prefs()}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 1) << args[1];
        // The whole message is compared, so any further warning on the error output fails the test
        // too.
        EXPECT_EQ(r.err, "sceneplay: no store at " + prefs() + "\n") << args[1];
        // SQLite creates a missing file when it opens it by default; a command that only reads
        // must not leave one behind.
        EXPECT_FALSE(fs::exists(prefs()));
    }
}

TEST_F(PrefsCommand, AValueOfAnotherTypeIsRefusedUnlessThatTypeIsAskedFor) {
    ASSERT_EQ(prefsCmd({"set", "NPA", "1"}).status, 0);
    ASSERT_EQ(prefsCmd({"set", "CountryCode", "DE"}).status, 0);
    struct Step {
        std::vector<std::string> args;
        int status;
        const char* listed;  // the store afterwards
    };
    // A key keeps the type it has unless --type names another. The rows build on each other: once
    // NPA is text, it takes --type int to make it an integer again. A refused row has to list the
    // same store as the row before it.
    const Step steps[] = {
        // "1x" as text would read as NPA 0: personalised ads allowed.
        {{"set", "NPA", "1x"}, 2, "CountryCode \"DE\"\nNPA 1\n"},
        {{"set", "NPA", "0"}, 0, "CountryCode \"DE\"\nNPA 0\n"},
        {{"set", "NPA", "1x", "--type", "string"}, 0, "CountryCode \"DE\"\nNPA \"1x\"\n"},
        {{"set", "NPA", "1", "--type", "int"}, 0, "CountryCode \"DE\"\nNPA 1\n"},
        {{"set", "NPA", "one", "--type", "int"}, 2, "CountryCode \"DE\"\nNPA 1\n"},
        // A string key stays one, digits or not.
        {{"set", "CountryCode", "49"}, 0, "CountryCode \"49\"\nNPA 1\n"},
        {{"set", "CountryCode", "7", "--type", "int"}, 0, "CountryCode 7\nNPA 1\n"},
    };
    for (const Step& step : steps) {
        const auto r = prefsCmd(step.args);
        EXPECT_EQ(r.status, step.status) << step.args[1] << " " << step.args[2] << ": " << r.err;
        EXPECT_EQ(prefsCmd({"list"}).out, step.listed) << step.args[1] << " " << step.args[2];
    }
    // After the last row NPA is an integer again, so this is refused, and the message has to name
    // both the key and the value.
    EXPECT_THAT(prefsCmd({"set", "NPA", "1x"}).err, HasSubstr("NPA holds an integer and '1x' is not one"));
}

/// Runs the command as an unprivileged user when the test runs as root, who may write anything.
class UnprivilegedStore : public PrefsCommand {
protected:
    void SetUp() override {
        // Root is not held back by permission bits, so the checks for read-only files would mean
        // nothing when run as root.
        if (::geteuid() == 0) {
            if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "as root without setpriv no file is read-only";
            // setpriv switches to user and group 65534, drops the other groups and then runs the
            // program that follows its options.
            prefix_ = {"--reuid=65534", "--regid=65534", "--clear-groups", SCENEPLAY_PATH};
            // The folder was made by root, so it is opened up for the other user, who needs to
            // reach the store and create files beside it.
            fs::permissions(dir_, fs::perms::all);
        }
    }
    app_test::ProcessResult runAsUser(const std::vector<std::string>& args) {
        // An empty prefix means the test is not running as root, so its own user will do.
        if (prefix_.empty()) return run(args);
        std::vector<std::string> all = prefix_;
        all.insert(all.end(), args.begin(), args.end());
        return app_test::runProcess("/usr/bin/setpriv", all);
    }
    std::vector<std::string> prefix_;
};

TEST_F(UnprivilegedStore, AStoreThatCannotBeSavedIsRefusedBeforeTheRunAndReadsQuietly) {
    ASSERT_EQ(prefsCmd({"set", "NPA", "1"}).status, 0);
    // Gives the store to the user who runs the command, so that only the missing write bit stands
    // in the way and not a foreign owner. The braces keep the macro's own if and else apart from
    // this if.
    if (::geteuid() == 0) { ASSERT_EQ(::chown(prefs().c_str(), 65534, 65534), 0); }
    fs::permissions(prefs(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readBytes(prefs());

    const auto game = runAsUser({"--prefs", prefs(), "--offline-geo", "US", "--seconds", "1", "Startup"});
    EXPECT_EQ(game.status, 1);
    EXPECT_EQ(game.out, "") << "nothing ran";
    EXPECT_THAT(game.err, HasSubstr("the preferences store " + prefs() + " is read-only"));
    // The edit command has to be refused as well, not only the run of the game.
    EXPECT_EQ(runAsUser({"prefs", "set", "NPA", "0", "--prefs", prefs()}).status, 1);

    // Reading needs no writing, and says nothing of saving.
    const auto list = runAsUser({"prefs", "list", "--prefs", prefs()});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "NPA 1\n");
    EXPECT_EQ(list.err, "");
    EXPECT_TRUE(readBytes(prefs()) == before);

    // A folder the store cannot be made in.
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    // The folder can be listed and entered but not written, for the owner and others alike, so
    // this holds whether or not the test runs as root.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string inLocked = (locked / "prefs.db").string();
    // There is no store yet, and the run must find out before it starts that none can be made, not
    // when it saves at the end.
    const auto nowhere = runAsUser({"--prefs", inLocked, "--offline-geo", "US", "--seconds", "1", "Startup"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.out, "");
    EXPECT_THAT(nowhere.err, HasSubstr("the folder " + locked.string() + " is not writable"));
}

}  // namespace
