// A store save against the I/O it cannot avoid: overwriting as many bytes in an existing file
// and flushing them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// A fresh folder on the disk the temp folder is on, removed afterwards.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string key(int i) { return "key" + std::to_string(i); }

/// The number of keys each save sets: the game's handful, or a store with a thousand more.
void fill(host::PreferencesStore& store, int keys, int generation) {
    for (int i = 0; i < keys; ++i) {
        if (i % 2 == 0)
            store.setInt(key(i), generation);
        else
            store.setString(key(i), "value " + std::to_string(generation));
    }
}

/// Bytes this process has passed to write() so far.
std::size_t bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::size_t value = 0;
    while (io >> name >> value) {
        if (name == "wchar:") return value;
    }
    return 0;
}

/// A game's earlier run on the store, which left the write-ahead log at its working size: the
/// steady state every run after the first one saves in. Large values fill the log past its
/// checkpoint in a few saves; the last save removes them again.
struct EarlierRun {
    explicit EarlierRun(const fs::path& path) {
        host::Log log;
        host::PreferencesStore store(std::make_unique<host::SqlitePreferencesBackend>(path.string()), log);
        const fs::path wal = path.string() + "-wal";
        std::uintmax_t size = 0;
        for (int save = 0; save < 40; ++save) {
            const std::string value(4000, static_cast<char>('a' + save % 26));
            for (int i = 0; i < 200; ++i) store.setString("filler" + std::to_string(i), value);
            store.save();
            std::error_code ec;
            const std::uintmax_t now = fs::file_size(wal, ec);
            if (!ec && save > 0 && now == size) break;
            size = ec ? 0 : now;
        }
        for (int i = 0; i < 200; ++i) store.deleteKey("filler" + std::to_string(i));
        store.save();
    }
};

/// A store of `keys` keys and, beside it on the same disk, the floor: an existing file that is
/// overwritten in place with as many bytes as a save writes, then flushed. Both benchmarks run
/// the save and the floor in turn and each times one of them, so both meet the disk in the same
/// state (a flush right after another write costs far less than one after an idle gap).
struct SaveAndFloor {
    Folder folder;
    host::Log log;
    EarlierRun earlier;
    host::PreferencesStore store;
    int keys;
    int generation = 0;
    int floorFd = -1;
    std::string floorBytes;

    explicit SaveAndFloor(int count)
        : earlier(folder.path / "prefs.db"),
          store(std::make_unique<host::SqlitePreferencesBackend>((folder.path / "prefs.db").string()), log),
          keys(count) {
        fill(store, keys, generation++);
        store.save();
        // What a save writes, on average over enough saves to include the log's checkpoints.
        constexpr int kSaves = 40;
        const std::size_t before = bytesWritten();
        for (int i = 0; i < kSaves; ++i) {
            fill(store, keys, generation++);
            store.save();
        }
        floorBytes.assign((bytesWritten() - before) / kSaves, 'x');
        floorFd = ::open((folder.path / "floor").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (floorFd >= 0) {
            (void)!::write(floorFd, floorBytes.data(), floorBytes.size());
            ::fsync(floorFd);
        }
    }
    ~SaveAndFloor() {
        if (floorFd >= 0) ::close(floorFd);
    }
    SaveAndFloor(const SaveAndFloor&) = delete;
    SaveAndFloor& operator=(const SaveAndFloor&) = delete;

    /// One save and one floor write; returns their times in seconds.
    bool turn(double& saveSeconds, double& floorSeconds) {
        fill(store, keys, generation++);  // untimed, as a game sets keys over its frames
        const auto start = Clock::now();
        const bool saved = store.save();
        const auto mid = Clock::now();
        const bool wrote =
            ::pwrite(floorFd, floorBytes.data(), floorBytes.size(), 0) == static_cast<ssize_t>(floorBytes.size()) &&
            ::fdatasync(floorFd) == 0;
        const auto end = Clock::now();
        saveSeconds = std::chrono::duration<double>(mid - start).count();
        floorSeconds = std::chrono::duration<double>(end - mid).count();
        return saved && wrote;
    }
};

void alternate(benchmark::State& state, int keys, bool timeTheSave) {
    SaveAndFloor s(keys);
    if (s.floorFd < 0) {
        state.SkipWithError("cannot make the floor file");
        return;
    }
    for (auto _ : state) {
        double save = 0.0;
        double floor = 0.0;
        if (!s.turn(save, floor)) state.SkipWithError("save or write failed");
        state.SetIterationTime(timeTheSave ? save : floor);
    }
    state.counters["bytes_per_save"] = static_cast<double>(s.floorBytes.size());
}

void Figure_StoreSave10_Baseline(benchmark::State& state) { alternate(state, 10, false); }
void Figure_StoreSave10_Measured(benchmark::State& state) { alternate(state, 10, true); }
void Figure_StoreSave1010_Baseline(benchmark::State& state) { alternate(state, 1010, false); }
void Figure_StoreSave1010_Measured(benchmark::State& state) { alternate(state, 1010, true); }

BENCHMARK(Figure_StoreSave10_Baseline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_StoreSave10_Measured)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_StoreSave1010_Baseline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_StoreSave1010_Measured)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The earlier way, for comparison: reopen, set up, rewrite every row under a rollback journal
/// with synchronous=FULL, close.
void StoreSave_RollbackJournalRewrite(benchmark::State& state) {
    Folder folder;
    const std::string path = (folder.path / "prefs.db").string();
    const int keys = static_cast<int>(state.range(0));
    int generation = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE;"
                     "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
                     " int_value INTEGER, text_value TEXT) WITHOUT ROWID; DELETE FROM preferences",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO preferences VALUES (?1, 'int', ?2, NULL)", -1, &insert, nullptr);
        ++generation;
        for (int i = 0; i < keys; ++i) {
            const std::string k = key(i);
            sqlite3_bind_text(insert, 1, k.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, generation);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
        sqlite3_close(db);
    }
}
BENCHMARK(StoreSave_RollbackJournalRewrite)->Arg(10)->Arg(1010)->UseRealTime()->Unit(benchmark::kMicrosecond);

/// The same changed-keys save under a rollback journal instead of the write-ahead log.
void StoreSave_RollbackJournalChangedKeys(benchmark::State& state) {
    Folder folder;
    const std::string path = (folder.path / "prefs.db").string();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                 "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
                 " int_value INTEGER, text_value TEXT) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO preferences VALUES (?1, 'int', ?2, NULL)", -1, &upsert, nullptr);
    const int keys = static_cast<int>(state.range(0));
    int generation = 0;
    for (auto _ : state) {
        ++generation;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < keys; ++i) {
            const std::string k = key(i);
            sqlite3_bind_text(upsert, 1, k.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(upsert, 2, generation);
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(StoreSave_RollbackJournalChangedKeys)->Arg(10)->Arg(1010)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
