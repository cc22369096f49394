/*
 * Tests that saves to a preferences database are all-or-nothing and that two processes can share
 * one file. In the first test a forked writer saves numbered generations and reports each through
 * a pipe until it is killed; the parent then reopens the file and demands one whole generation,
 * consistent with the reports. Every value written derives from the generation number, so a
 * mixture of two saves can be recognised. In the second test two children save different keys at
 * the same time and the parent looks for all of them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "tests/support/TempDirectory.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kFixedKeys = 24;
constexpr int kKills = 25;
/// Long enough that one state spans several database pages.
constexpr std::size_t kTextSize = 300;

std::string intKey(int i) { return "int" + std::to_string(i); }
std::string textKey(int i) { return "text" + std::to_string(i); }
std::string textFor(std::int32_t generation) {
    std::string text = std::to_string(generation);
    text.resize(kTextSize, '.');
    return text;
}
std::string recordFor(std::int32_t generation) { return "{\"generation\":" + std::to_string(generation) + "}"; }
/// The number of keys changes with the generation, so a half-applied save shows as a wrong key set.
int extraKeys(std::int32_t generation) { return generation % 7; }

void writeState(PreferencesStore& store, std::int32_t generation) {
    for (int i = 0; i < kFixedKeys; ++i) {
        store.setInt(intKey(i), generation);
        store.setString(textKey(i), textFor(generation));
    }
    // Keys above the generation's count are deleted: going from generation 6 to 7 drops all six
    // extra keys, so saves cover removals as well as writes.
    for (int i = 0; i < 7; ++i) {
        const std::string key = "extra" + std::to_string(i);
        if (i < extraKeys(generation))
            store.setInt(key, generation);
        else
            store.deleteKey(key);
    }
}

/// Empty when `store` holds exactly the state of one generation, else what is wrong.
std::string checkState(const PreferencesStore& store, std::int32_t generation) {
    // Generation 8 has 48 fixed keys and one extra, 49 in all. The count catches leftover extra
    // keys, which the loops below never look up.
    const std::size_t keyCount = 2 * kFixedKeys + static_cast<std::size_t>(extraKeys(generation));
    if (store.values().size() != keyCount) return "holds " + std::to_string(store.values().size()) + " keys";
    for (int i = 0; i < kFixedKeys; ++i) {
        if (store.getInt(intKey(i)) != generation) return intKey(i) + " is " + std::to_string(store.getInt(intKey(i)));
        if (store.getString(textKey(i)) != textFor(generation)) return textKey(i) + " differs";
    }
    for (int i = 0; i < extraKeys(generation); ++i) {
        if (store.getInt("extra" + std::to_string(i)) != generation) return "extra" + std::to_string(i) + " differs";
    }
    return {};
}

/// The child: saves generation after generation, reporting each completed save, until killed.
[[noreturn]] void runWriter(const std::string& path, int reportFd) {
    Log log;
    PreferencesStore store(std::make_unique<SqlitePreferencesBackend>(path), log);
    // Carries on from the stored generation, so numbers keep rising over the rounds and the
    // history gains one record for each.
    std::int32_t generation = store.getInt(intKey(0));
    for (;;) {
        ++generation;
        writeState(store, generation);
        store.appendRecord("history", recordFor(generation));
        // _exit skips the exit handlers and stream buffers that the child inherited from the test
        // process.
        if (!store.save()) _exit(2);
        // Sent only after save has succeeded, so a number in the pipe always stands for a finished
        // save.
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(3);
    }
}

/// Reads one report; false at end of stream.
bool readReport(int fd, std::int32_t& generation) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&generation);
    while (got < sizeof generation) {
        // A read may deliver fewer bytes than asked for, so the loop goes on until the whole
        // number is there; an interrupted call is repeated.
        const ssize_t n = read(fd, bytes + got, sizeof generation - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(PreferencesCrashTest, KilledWriterLeavesTheLastOrPreviousCompleteSave) {
    TempDirectory dir;
    const std::string path = (dir.path() / "prefs.db").string();
    const unsigned seed = std::random_device{}();
    // The seed appears in every failure message, so the same kill counts and delays can be drawn
    // again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // At least one save is awaited, so the database already holds a full generation when it is
    // first checked.
    std::uniform_int_distribution<int> savesBeforeKill(1, 4);
    std::uniform_int_distribution<int> delayMicros(0, 3000);

    std::int32_t previous = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runWriter(path, fds[1]);
        }
        // The parent must give up its copy of the write end, or the draining loop below would
        // never see the end of the stream.
        close(fds[1]);

        std::int32_t reported = 0;
        bool alive = true;
        for (int n = savesBeforeKill(rng); n > 0 && alive; --n) alive = readReport(fds[0], reported);
        // Only a kill point in the middle of whatever the writer is doing; nothing waits on it.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child's end makes sure that nothing is still writing when the file is
        // reopened.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Reports already in the pipe outlive the writer. Only numbers read in full replace the
        // last one.
        for (std::int32_t g = 0; readReport(fds[0], g);) reported = g;
        close(fds[0]);
        ASSERT_TRUE(alive && WIFSIGNALED(status)) << "writer stopped on its own, status " << status;

        Log log;
        auto capture = std::make_shared<CaptureLogSink>();
        log.addSink(capture);
        PreferencesStore store(std::make_unique<SqlitePreferencesBackend>(path), log);
        // Opening the file after a kill must not log a single line.
        ASSERT_TRUE(capture->lines().empty()) << capture->lines().front().text;
        const std::int32_t loaded = store.getInt(intKey(0));
        ASSERT_EQ(checkState(store, loaded), "") << "generation " << loaded;
        // One record per completed save, written with its keys.
        const std::vector<std::string> records = store.records("history");
        // Generations start at 1 and add one record each, so generation 37 comes with 37 records.
        ASSERT_EQ(records.size(), static_cast<std::size_t>(loaded));
        if (loaded > 0) { EXPECT_EQ(records.back(), recordFor(loaded)); }
        // Every reported save had completed; at most one more may have committed unreported.
        EXPECT_GE(loaded, reported);
        // The kill can fall between the save and its report: with 8 reported, the file may hold 9.
        EXPECT_LE(loaded, reported + 1);
        EXPECT_GE(loaded, previous);
        previous = loaded;
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
}

TEST(PreferencesConcurrencyTest, TwoProcessesWritingDifferentKeysAtOnceLoseNothing) {
    TempDirectory dir;
    const std::string path = (dir.path() / "prefs.db").string();
    constexpr int kWrites = 60;
    // Serves as a starting signal: nothing is ever written to it, and the children's reads return
    // 0 once every write end is closed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            // A child that kept its own write end open would wait for itself forever.
            close(ready[1]);
            char go = 0;
            // Both start together, when the parent closes the pipe.
            if (read(ready[0], &go, 1) < 0) _exit(4);
            Log log;
            PreferencesStore store(std::make_unique<SqlitePreferencesBackend>(path), log);
            if (!store.loaded()) _exit(3);
            for (int i = 0; i < kWrites; ++i) {
                // Each process knows only its own new keys. A save that replaced the whole file
                // with one process's view would drop the other's.
                store.setInt("w" + std::to_string(w) + "-" + std::to_string(i), i);
                store.setInt("w" + std::to_string(w) + "-last", i);
                if (!store.save()) _exit(2);
            }
            // Leaves here so that the child does not run on into the parent's checks.
            _exit(0);
        }
    }
    close(ready[0]);
    close(ready[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
    Log log;
    PreferencesStore store(std::make_unique<SqlitePreferencesBackend>(path), log);
    // Each child leaves 60 numbered keys and one "-last" key, 122 in all.
    EXPECT_EQ(store.values().size(), static_cast<std::size_t>(2 * (kWrites + 1)));
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
            EXPECT_EQ(store.getInt(key), i) << key;
        }
        EXPECT_EQ(store.getInt("w" + std::to_string(w) + "-last"), kWrites - 1);
    }
}

}  // namespace
}  // namespace host
