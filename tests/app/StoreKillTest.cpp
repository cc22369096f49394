// Kills sceneplay with SIGKILL at random moments while it saves into a store, and checks after
// each kill that the store opens, is not moved aside, and holds one whole save: every key, and
// the consent keys with the consent history. A run stopped politely (SIGINT, SIGTERM) saves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultKills = 200;
// storedGeneration expects exactly kIntKeys + kTextKeys lines, so a key added to scriptFor must be
// counted in one of these two.
constexpr int kIntKeys = 40;
constexpr int kTextKeys = 10;

/// More kills with GAME_KILL_ROUNDS=N.
int killRounds() {
    const char* text = std::getenv("GAME_KILL_ROUNDS");
    if (text == nullptr) return kDefaultKills;
    // atoi gives 0 for text that is not a number, so such a value falls back to the default just
    // as 0 or a negative one does.
    const int n = std::atoi(text);
    return n > 0 ? n : kDefaultKills;
}

/// Each key of generation g holds g (text keys: g and padding, so that a save spans pages).
std::string scriptFor(int generation) {
    // All actions have time 0, so a run of a few frames reaches them. For generation 7 the lines
    // read "at 0 pref k0 7" and, for text, s0 with 7 followed by 300 dots. The dots also mark for
    // storedGeneration where the number ends.
    std::ostringstream out;
    for (int i = 0; i < kIntKeys; ++i) out << "at 0 pref k" << i << ' ' << generation << '\n';
    for (int i = 0; i < kTextKeys; ++i)
        out << "at 0 pref s" << i << " \"" << generation << std::string(300, '.') << "\"\n";
    return out.str();
}

// Starts sceneplay and returns at once with its process id, or -1 on failure, so that the caller
// can signal it while it runs. The caller must collect the child with waitpid.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<std::string> strings{SCENEPLAY_PATH};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into strings, so that vector must not change from here until posix_spawn
    // has returned.
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nobody reads the child's output, and /dev/null takes it without ever making the child wait.
    // Descriptor 0 is opened for reading, 1 and 2 for writing.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn reports failure by its return value. Callers have to check for -1 before
    // signalling, because kill with -1 reaches every process the user may signal.
    if (posix_spawn(&pid, SCENEPLAY_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// The one generation every key holds, -1 for an empty store, or an error text.
std::string storedGeneration(const std::string& prefs, int& generation) {
    // A run killed early may not have created the store yet, which counts as empty and not as an
    // error.
    if (!fs::exists(prefs)) {
        generation = -1;
        return {};
    }
    // Reading goes through the program itself, so this also checks that it can open the store the
    // killed run left behind.
    const auto r = app_test::runProcess(SCENEPLAY_PATH, {"prefs", "list", "--prefs", prefs});
    if (r.status != 0) return "prefs list failed: " + r.err;
    const auto lines = app_test::splitLines(r.out);
    if (lines.empty()) {
        generation = -1;
        return {};
    }
    // A count between none and all 50 keys would mean that part of a save was stored.
    if (lines.size() != kIntKeys + kTextKeys) return "holds " + std::to_string(lines.size()) + " keys";
    std::set<std::string> seen;
    for (const auto& line : lines) {
        const auto space = line.find(' ');
        std::string value = line.substr(space + 1);
        // For a line with "12... the first dot is at index 3, so two characters from index 1 give
        // 12. Number keys have no quote and are used as they are.
        if (value.front() == '"') value = value.substr(1, value.find('.') - 1);
        seen.insert(value);
    }
    // The set drops duplicates, so a single element means that all keys agree.
    if (seen.size() != 1) return "keys from different saves: " + r.out.substr(0, 400);
    generation = std::stoi(*seen.begin());
    return {};
}

// Each round tries to replace the stored generation with the next one and kills the run after a
// random delay. Afterwards the store must hold either generation in full, and whichever it holds
// is the starting point of the next round.
TEST(StoreKill, KilledRunsLeaveTheOldOrTheNewValueOfEveryKey) {
    std::string pattern = (fs::temp_directory_path() / "store-kill-test-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so pattern must be writable
    // and can become dir only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::create_directory(dir / "scenes");
    std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
    const std::string prefs = (dir / "prefs.db").string();
    const std::string script = (dir / "script.txt").string();
    auto argsFor = [&](int generation) {
        // Every call rewrites the one script file, so it must come before the spawn that uses it
        // and after the previous child has ended.
        std::ofstream(script, std::ios::trunc) << scriptFor(generation);
        return std::vector<std::string>{"--prefs",  prefs, "--scenes", (dir / "scenes").string(), "--input", script,
                                        "--frames", "2",   "Empty"};
    };

    // How long a whole run takes, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    // This undisturbed run also stores generation 0, which is what the loop's stored = 0 relies
    // on.
    ASSERT_EQ(app_test::runProcess(SCENEPLAY_PATH, argsFor(0)).status, 0);
    const auto runMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The range goes a fifth past the measured time: for a run of 50 ms, delays go up to 60 ms.
    // Kills can then also fall at the very end, and some runs finish first.
    std::uniform_int_distribution<long long> delay(0, runMicros + runMicros / 5);
    int stored = 0;
    int killedInRun = 0;
    const int rounds = killRounds();
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int generation = stored + 1;
        const pid_t child = spawn(argsFor(generation));
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        // A child that has already ended keeps its process id until waitpid collects it, so the
        // signal cannot hit an unrelated process.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here means that the writer is gone before the store is read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A kill that came too late leaves a normal exit, which then has to be a successful one.
        if (WIFSIGNALED(status))
            ++killedInRun;
        else
            ASSERT_EQ(WEXITSTATUS(status), 0) << "a run that ended by itself succeeded";

        int now = 0;
        ASSERT_EQ(storedGeneration(prefs, now), "");
        ASSERT_TRUE(now == stored || now == generation)
            << "holds generation " << now << ", expected " << stored << " or " << generation;
        // With 4 stored, the round writes 5. If the kill came before the save, now is still 4 and
        // the next round tries 5 again.
        stored = now;
    }
    // A store that was moved aside would show up next to prefs.db under a name containing
    // ".corrupt-".
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
    // If no kill ever met a running process, the checks above would pass without having tested
    // anything.
    EXPECT_GT(killedInRun, 0) << "every run ended before its kill";
    fs::remove_all(dir);
}

/// Empty when the consent keys and the last consent record come from the same accept.
std::string consentConsistency(const std::string& prefs) {
    // Killed before its first save: nothing stored, nothing to disagree.
    if (!fs::exists(prefs)) return {};
    const auto list = app_test::runProcess(SCENEPLAY_PATH, {"prefs", "list", "--prefs", prefs});
    if (list.status != 0) return "prefs list failed: " + list.err;
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& line : app_test::splitLines(list.out)) {
        const auto space = line.find(' ');
        // Values are printed as JSON, text in quotes and numbers bare, so parsing keeps their
        // types for the comparisons below.
        keys[line.substr(0, space)] = nlohmann::json::parse(line.substr(space + 1));
    }
    const auto history = app_test::runProcess(SCENEPLAY_PATH, {"consent", "history", "--prefs", prefs});
    if (history.status != 0) return "consent history failed: " + history.err;
    const auto records = app_test::splitLines(history.out);
    // Before the first accept there is no record, and then there must be no consent string either.
    if (records.empty()) return keys.contains("IABTCF_TCString") ? "a consent string without a record" : "";
    // The script accepts twice on a store that starts empty, so more than two records cannot be
    // right.
    if (records.size() > 2) return std::to_string(records.size()) + " records from two accepts";
    const auto last = nlohmann::json::parse(records.back());
    if (keys.value("IABTCF_TCString", "") != last["tcString"]) return "the string is not the last record's";
    // An unset NPA reads as 0, as the game reads it.
    if (keys.value("NPA", 0) != last["npa"] || keys.value("AGEGROUP", -1) != last["ageGroup"])
        return "NPA or AGEGROUP is not the last record's";
    // The third character must be '1' exactly when the record's personalisedAds toggle is true.
    // The length check also catches a missing key, which reads as an empty string.
    const std::string purposes = keys.value("IABTCF_PurposeConsents", "");
    if (purposes.size() < 4 || (purposes[2] == '1') != last["toggles"]["personalisedAds"].get<bool>())
        return "the purpose keys are not the last record's";
    return {};
}

// Each round starts without a store and kills a run that accepts twice with different choices.
// Keys from one accept beside a record from the other would therefore show up as a mismatch.
TEST(StoreKill, AKillDuringAnAcceptLeavesKeysStringAndHistoryFromOneSave) {
    std::string pattern = (fs::temp_directory_path() / "accept-kill-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string prefs = (dir / "prefs.db").string();
    const std::string script = (dir / "script.txt").string();
    // Two accepts in one run, the second refusing personalised ads.
    std::ofstream(script) << "at 1.0 click GDPRPanel/Age16\n"
                             "at 2.0 click GDPRPanel/Accept\n"
                             "at 3.0 click Policy/PrivacyChoices\n"
                             "at 4.0 click GDPRPanel/PersonalisedAds\n"
                             "at 5.0 click GDPRPanel/Accept\n";
    // The six seconds reach past the last action at 5.0, so an undisturbed run performs both
    // accepts.
    const std::vector<std::string> args{"--prefs", prefs,  "--offline-geo", "DE", "--date", "2026-12-23",
                                        "--input", script, "--seconds",     "6",  "Startup"};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(app_test::runProcess(SCENEPLAY_PATH, args).status, 0);
    const auto runMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // Checks the result of the whole run first, so that a later mismatch points to the kill and
    // not to the script.
    ASSERT_EQ(consentConsistency(prefs), "");

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long long> delay(0, runMicros);
    int killedInRun = 0;
    // A quarter of the rounds of the other test: the default of 200 gives 50.
    for (int round = 1; round <= killRounds() / 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The -wal and -shm files that SQLite keeps beside a database can survive a kill and
        // belong to the old store, so they go with it. Removing a file that is not there is no
        // error.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs + suffix);
        const pid_t child = spawn(args);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) ++killedInRun;
        ASSERT_EQ(consentConsistency(prefs), "");
    }
    EXPECT_GT(killedInRun, 0) << "every run ended before its kill";
    fs::remove_all(dir);
}

// Ctrl-C or a polite kill of a run that would go on for long ends it as a quit does: the keys the
// run set are saved, and the run reports success.
TEST(StoreKill, AnInterruptedRunEndsAsAQuitAndSavesTheStore) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        // A new folder for each signal, so a value saved after SIGINT cannot pass for one saved
        // after SIGTERM.
        const TempDirectory dir("interrupt-test");
        fs::create_directory(dir.path() / "scenes");
        std::ofstream(dir.path() / "scenes" / "Empty.json") << R"({"objects": []})";
        const std::string prefs = (dir.path() / "prefs.db").string();
        const std::string script = (dir.path() / "script.txt").string();
        const std::string ready = (dir.path() / "ready.json").string();
        // The state file says that the first frame, which set the key, has run.
        std::ofstream(script) << "at 0 pref Kept 7\nat 0 state " << ready << "\n";
        // At real-time pace the run would last 600 s, far beyond both waits of 20 s, so an end
        // within them comes from the signal.
        const pid_t child = spawn({"--prefs", prefs, "--scenes", (dir.path() / "scenes").string(), "--input", script,
                                   "--realtime", "--seconds", "600", "Empty"});
        ASSERT_GT(child, 0);
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(ready) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(child, signal);
        limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        pid_t ended = 0;
        // With WNOHANG, waitpid gives 0 while the child still runs and its process id once it has
        // ended, so the loop can also watch the time limit.
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            // The child is ended by force and collected before the test fails, so it does not go
            // on running for the rest of its 600 s.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the run went on after the signal";
        }
        // Left to its default action, either signal would end the process and WIFEXITED would be
        // false; a normal exit shows that the program handled it.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // A separate process reads the key, so the 7 must have reached the file on disk.
        EXPECT_EQ(app_test::runProcess(SCENEPLAY_PATH, {"prefs", "get", "Kept", "--prefs", prefs}).out, "7\n");
    }
}

}  // namespace
