#include "platform/prefs/SqlitePreferencesBackend.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIntKind = "int";
constexpr std::string_view kStringKind = "string";
constexpr std::array<std::string_view, 4> kColumns = {"key", "kind", "int_value", "text_value"};
constexpr std::array<std::string_view, 3> kCompanions = {"-journal", "-wal", "-shm"};
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences ("
    "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, int_value INTEGER, text_value TEXT"
    ") WITHOUT ROWID";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

/// Values read from the file may hold anything; keep each log line one printable line.
std::string printable(std::string_view text) {
    std::string out;
    const std::string_view head = text.substr(0, 200);
    out.reserve(head.size() + 3);
    for (char c : head) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (head.size() < text.size()) out += "...";
    return out;
}

/// The first line of an integrity report that names a problem rather than a database.
std::string_view firstProblem(std::string_view report) {
    while (!report.empty()) {
        const std::size_t end = std::min(report.find('\n'), report.size());
        const std::string_view line = report.substr(0, end);
        if (line.rfind("***", 0) != 0) return line;
        report.remove_prefix(std::min(end + 1, report.size()));
    }
    return "unknown damage";
}

std::string_view columnText(sqlite3_stmt* stmt, int column) {
    const auto* bytes = sqlite3_column_text(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    if (bytes == nullptr) return {};
    return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

/// How reading the file went.
struct ReadOutcome {
    enum class Kind { Ok, Unusable, Failed } kind = Kind::Ok;
    std::string reason;
};

ReadOutcome unusable(std::string reason) { return {ReadOutcome::Kind::Unusable, std::move(reason)}; }

ReadOutcome fromError(sqlite3* db, int rc) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {isDamage(rc) ? ReadOutcome::Kind::Unusable : ReadOutcome::Kind::Failed, std::move(reason)};
}

bool startsWith(const std::string& path, std::string_view magic) {
    std::ifstream in(path, std::ios::binary);
    std::string head(magic.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == magic;
}

/// A journal or WAL file that SQLite would replay. One with a bad header is not replayed but
/// deleted by SQLite, so it must not reach SQLite when the main file is damaged.
bool hasReplayableCompanion(const std::string& path) {
    constexpr std::string_view journalMagic{"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8};
    constexpr std::string_view walMagicA{"\x37\x7f\x06\x82", 4};
    constexpr std::string_view walMagicB{"\x37\x7f\x06\x83", 4};
    const std::string wal = path + "-wal";
    return startsWith(path + "-journal", journalMagic) || startsWith(wal, walMagicA) || startsWith(wal, walMagicB);
}

/// A file that does not even start like a database is judged before SQLite opens it, so that its
/// bytes and those of its companions stay exactly as they were.
ReadOutcome checkHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return unusable("the file cannot be opened for reading");
    std::array<char, kSqliteMagic.size()> head{};
    in.read(head.data(), head.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return {};  // an empty file is a database that was never written
    if (got < head.size() || std::string_view(head.data(), head.size()) != kSqliteMagic) {
        return unusable("file is not a database");
    }
    return {};
}

ReadOutcome readRows(sqlite3* db, const std::string& path, PreferencesBackend::Map& out, Log& log) {
    StmtHandle stmt;
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        stmt.reset(raw);
        return rc;
    };

    int rc = prepare("SELECT count(*) FROM sqlite_schema");
    if (rc != SQLITE_OK) return fromError(db, rc);
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return fromError(db, rc);
    const bool emptySchema = sqlite3_column_int64(stmt.get(), 0) == 0;

    rc = prepare("SELECT name FROM pragma_table_info('preferences') ORDER BY cid");
    if (rc != SQLITE_OK) return fromError(db, rc);
    std::size_t columns = 0;
    bool columnsMatch = true;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (columns >= kColumns.size() || columnText(stmt.get(), 0) != kColumns[columns]) columnsMatch = false;
        ++columns;
    }
    if (rc != SQLITE_DONE) return fromError(db, rc);
    if (columns == 0) {
        if (emptySchema) return {};  // created but never saved into
        return unusable("it holds no preferences table");
    }
    if (!columnsMatch || columns != kColumns.size()) return unusable("the preferences table has other columns");

    // Damage inside pages is not always met by a plain scan; the file is small, so check it all.
    rc = prepare("PRAGMA quick_check");
    if (rc != SQLITE_OK) return fromError(db, rc);
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return fromError(db, rc);
    if (const std::string_view report = columnText(stmt.get(), 0); report != "ok") {
        return unusable("integrity check failed: " + printable(firstProblem(report)));
    }

    rc = prepare("SELECT key, kind, int_value, text_value FROM preferences");
    if (rc != SQLITE_OK) return fromError(db, rc);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = stmt.get();
        const std::string_view key = columnText(row, 0);
        const std::string_view kind = columnText(row, 1);
        auto skip = [&](std::string_view why) {
            log.warning("Preferences file \"" + path + "\": skipped key \"" + printable(key) + "\" (" +
                        std::string(why) + ")");
        };
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            skip("key is not text");
        } else if (sqlite3_column_type(row, 1) != SQLITE_TEXT ||
                   (kind != kIntKind && kind != kStringKind)) {
            skip("unknown kind \"" + printable(kind) + "\"");
        } else if (kind == kIntKind) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 2);
            if (sqlite3_column_type(row, 2) != SQLITE_INTEGER ||
                value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max()) {
                skip("not a 32-bit integer");
            } else {
                out.insert_or_assign(std::string(key), static_cast<std::int32_t>(value));
            }
        } else {
            if (sqlite3_column_type(row, 3) != SQLITE_TEXT) {
                skip("string value is missing");
            } else {
                out.insert_or_assign(std::string(key), std::string(columnText(row, 3)));
            }
        }
    }
    if (rc != SQLITE_DONE) return fromError(db, rc);
    return {};
}

ReadOutcome readFile(const std::string& path, PreferencesBackend::Map& out, Log& log) {
    sqlite3* raw = nullptr;
    // Read-write even for loading: a hot journal left by a crash must be rolled back.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) return fromError(db.get(), rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromError(db.get(), rc);
    ReadOutcome outcome = readRows(db.get(), path, out, log);
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return outcome;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    const std::size_t size = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text.data(), size);
}

bool anyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (std::string_view suffix : kCompanions) {
        if (fs::exists(fs::symlink_status(base + std::string(suffix), ec))) return true;
    }
    return false;
}

/// Renames the file and its journal companions aside; returns the new name or an error text.
std::pair<std::string, std::string> moveAside(const std::string& path) {
    const std::string stem = path + ".corrupt-" + utcStamp();
    std::string target = stem;
    for (int n = 2; anyExists(target); ++n) target = stem + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) return {std::string(), ec.message()};
    for (std::string_view suffix : kCompanions) {
        const std::string companion = path + std::string(suffix);
        std::error_code companionError;
        if (fs::exists(fs::symlink_status(companion, companionError))) {
            fs::rename(companion, target + std::string(suffix), companionError);
        }
    }
    return {target, std::string()};
}

int execAll(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

SqlitePreferencesBackend::SqlitePreferencesBackend(std::string path) : path_(std::move(path)) {}

PreferencesBackend::Map SqlitePreferencesBackend::load(Log& log) {
    Map values;
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        log.warning("Could not read preferences file \"" + path_ + "\" (" + ec.message() +
                    "); starting with empty preferences");
        return values;
    }
    if (!fs::exists(status)) return values;  // first run

    ReadOutcome outcome;
    if (!fs::is_regular_file(status)) {
        outcome = unusable("it is not a regular file");
    } else if (!hasReplayableCompanion(path_)) {
        // With a replayable journal the main file may be half-written; the rollback repairs it.
        outcome = checkHeader(path_);
    }
    if (outcome.kind == ReadOutcome::Kind::Ok) outcome = readFile(path_, values, log);

    switch (outcome.kind) {
    case ReadOutcome::Kind::Ok:
        return values;
    case ReadOutcome::Kind::Failed:
        log.warning("Could not read preferences file \"" + path_ + "\" (" + outcome.reason +
                    "); starting with empty preferences");
        return {};
    case ReadOutcome::Kind::Unusable:
        break;
    }
    const auto [target, error] = moveAside(path_);
    if (error.empty()) {
        log.warning("Preferences file \"" + path_ + "\" is corrupt or unreadable (" + outcome.reason +
                    "); moved it to \"" + target + "\" and starting with empty preferences");
    } else {
        log.warning("Preferences file \"" + path_ + "\" is corrupt or unreadable (" + outcome.reason +
                    ") and could not be moved aside (" + error + "); starting with empty preferences");
    }
    return {};
}

bool SqlitePreferencesBackend::save(const Map& values, Log& log) {
    auto fail = [&](std::string_view why) {
        log.warning("Could not save preferences to \"" + path_ + "\": " + std::string(why));
        return false;
    };

    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return fail("cannot create its directory (" + ec.message() + ")");
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // Rollback journal with full syncs: a commit is atomic, and after a power loss at worst the
    // journal of the last commit reappears and rolls it back to the save before.
    if (execAll(db.get(), "PRAGMA journal_mode=DELETE") != SQLITE_OK ||
        execAll(db.get(), "PRAGMA synchronous=FULL") != SQLITE_OK) {
        return fail(sqlite3_errmsg(db.get()));
    }

    rc = execAll(db.get(), "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db.get()));
    auto abort = [&]() {
        const std::string why = sqlite3_errmsg(db.get());
        execAll(db.get(), "ROLLBACK");
        return fail(why);
    };

    if (execAll(db.get(), kCreateTable) != SQLITE_OK) return abort();
    if (execAll(db.get(), "DELETE FROM preferences") != SQLITE_OK) return abort();
    {
        sqlite3_stmt* rawStmt = nullptr;
        rc = sqlite3_prepare_v2(db.get(),
                                "INSERT INTO preferences (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)",
                                -1, &rawStmt, nullptr);
        StmtHandle insert(rawStmt);
        if (rc != SQLITE_OK) return abort();
        for (const auto& [key, value] : values) {
            sqlite3_stmt* s = insert.get();
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (const auto* number = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_text64(s, 2, kIntKind.data(), kIntKind.size(), SQLITE_STATIC, SQLITE_UTF8);
                sqlite3_bind_int64(s, 3, *number);
            } else {
                const auto& text = std::get<std::string>(value);
                sqlite3_bind_text64(s, 2, kStringKind.data(), kStringKind.size(), SQLITE_STATIC, SQLITE_UTF8);
                sqlite3_bind_text64(s, 4, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
            if (sqlite3_step(s) != SQLITE_DONE) return abort();
        }
    }
    if (execAll(db.get(), "COMMIT") != SQLITE_OK) return abort();
    return true;
}

}  // namespace host
