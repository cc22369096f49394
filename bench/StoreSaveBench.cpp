// A store save against the plain way to replace a small file durably: write, flush, rename.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"

namespace {

namespace fs = std::filesystem;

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

bool writeFlushRename(const fs::path& folder, const std::string& bytes) {
    const std::string temp = (folder / "state.tmp").string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok && std::rename(temp.c_str(), (folder / "state").c_str()) == 0;
}

/// The size of the store file that holds `keys` keys.
std::size_t storeSize(int keys) {
    Folder folder;
    host::Log log;
    const fs::path path = folder.path / "prefs.db";
    {
        host::PreferencesStore store(std::make_unique<host::SqlitePreferencesBackend>(path.string()), log);
        fill(store, keys, 1);
        store.save();
    }
    return static_cast<std::size_t>(fs::file_size(path));
}

void baseline(benchmark::State& state, std::size_t size) {
    Folder folder;
    const std::string bytes(size, 'x');
    for (auto _ : state) {
        if (!writeFlushRename(folder.path, bytes)) state.SkipWithError("write failed");
    }
}

void measured(benchmark::State& state, int keys) {
    Folder folder;
    host::Log log;
    host::PreferencesStore store(std::make_unique<host::SqlitePreferencesBackend>((folder.path / "prefs.db").string()),
                                 log);
    fill(store, keys, 0);
    store.save();
    int generation = 1;
    // Only the save is timed: the keys are set beforehand, as a game sets them over its frames.
    for (auto _ : state) {
        fill(store, keys, generation++);
        const auto start = std::chrono::steady_clock::now();
        if (!store.save()) state.SkipWithError("save failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void Figure_StoreSave10_Baseline(benchmark::State& state) { baseline(state, 4096); }
void Figure_StoreSave10_Measured(benchmark::State& state) { measured(state, 10); }
void Figure_StoreSave1010_Baseline(benchmark::State& state) { baseline(state, storeSize(1010)); }
void Figure_StoreSave1010_Measured(benchmark::State& state) { measured(state, 1010); }

BENCHMARK(Figure_StoreSave10_Baseline)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_StoreSave10_Measured)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_StoreSave1010_Baseline)->UseRealTime()->Unit(benchmark::kMicrosecond);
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
