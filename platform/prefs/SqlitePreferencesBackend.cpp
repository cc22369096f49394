#include "platform/prefs/SqlitePreferencesBackend.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIntKind = "int";
constexpr std::string_view kStringKind = "string";
constexpr std::array<std::string_view, 4> kColumns = {"key", "kind", "int_value", "text_value"};
constexpr std::array<std::string_view, 3> kCompanions = {"-journal", "-wal", "-shm"};
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS preferences ("
    "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, int_value INTEGER, text_value TEXT"
    ") WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS records ("
    "id INTEGER PRIMARY KEY, stream TEXT NOT NULL, json TEXT NOT NULL)";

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
    // Locked, missing permission or an I/O error says nothing about the content: not damage.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// How reading the file went.
struct ReadOutcome {
    enum class Kind { Ok, Unusable, Failed } kind = Kind::Ok;
    std::string reason;
    int code = 0;  // SQLite's extended result code of a failure
};

ReadOutcome unusable(std::string reason) { return {ReadOutcome::Kind::Unusable, std::move(reason)}; }

ReadOutcome fromError(sqlite3* db, int rc) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    return {isDamage(rc) ? ReadOutcome::Kind::Unusable : ReadOutcome::Kind::Failed, std::move(reason), code};
}

bool startsWith(const std::string& path, std::string_view magic) {
    std::ifstream in(path, std::ios::binary);
    std::string head(magic.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == magic;
}

/// A rollback journal that SQLite would play back into the main file.
bool hasHotJournal(const std::string& path) {
    constexpr std::string_view journalMagic{"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8};
    return startsWith(path + "-journal", journalMagic);
}

/// A file that does not even start like a database is judged before SQLite opens it, so that its
/// bytes and those of its companions stay exactly as they were.
ReadOutcome checkHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ReadOutcome::Kind::Failed, "the file cannot be opened for reading"};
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
        } else if (sqlite3_column_type(row, 1) != SQLITE_TEXT || (kind != kIntKind && kind != kStringKind)) {
            skip("unknown kind \"" + printable(kind) + "\"");
        } else if (kind == kIntKind) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 2);
            if (sqlite3_column_type(row, 2) != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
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

/// A connection that may write keeps the write-ahead log when it closes, and leaves it as it is:
/// every save is already flushed into it, and the next start replays it. Deleting it at close
/// and making it again cost a checkpoint, a directory flush and a regrown file each run.
void keepTheLog(sqlite3* db) {
    int on = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

StmtHandle prepareStatement(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StmtHandle(raw);
}

/// Reads the whole state inside one read transaction.
ReadOutcome readState(sqlite3* db, const std::string& path, PreferencesBackend::Map& out, Log& log) {
    int rc = execAll(db, "BEGIN");
    if (rc != SQLITE_OK) return fromError(db, rc);
    ReadOutcome outcome = readRows(db, path, out, log);
    execAll(db, "ROLLBACK");
    if (outcome.kind != ReadOutcome::Kind::Ok) out.clear();
    return outcome;
}

bool hasRecordsTable(sqlite3* db, int& rc) {
    StmtHandle stmt = prepareStatement(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'records'", rc);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        rc = SQLITE_OK;
        return true;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    return false;
}

ReadOutcome readRecordRows(sqlite3* db, sqlite3_stmt* select, std::string_view stream, std::vector<std::string>& out) {
    sqlite3_reset(select);
    sqlite3_bind_text64(select, 1, stream.data(), stream.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) out.emplace_back(columnText(select, 0));
    sqlite3_reset(select);
    if (rc != SQLITE_DONE) return fromError(db, rc);
    return {};
}

constexpr const char* kSelectRecords = "SELECT json FROM records WHERE stream = ?1 ORDER BY id";

ReadOutcome readRecordsOnce(sqlite3* db, std::string_view stream, std::vector<std::string>& out) {
    int rc = execAll(db, "BEGIN");
    if (rc != SQLITE_OK) return fromError(db, rc);
    ReadOutcome outcome;
    if (const bool present = hasRecordsTable(db, rc); rc != SQLITE_OK) {
        outcome = fromError(db, rc);
    } else if (present) {
        StmtHandle select = prepareStatement(db, kSelectRecords, rc);
        outcome = rc != SQLITE_OK ? fromError(db, rc) : readRecordRows(db, select.get(), stream, out);
    }
    execAll(db, "ROLLBACK");
    return outcome;
}

/// What identifies the bytes of a file without reading them.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return {true, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

/// A file name as an SQLite URI.
std::string fileUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : fs::absolute(path).string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 15];
        }
    }
    return uri;
}

/// Runs `read` on a connection that changes no file. A quiet file (no write-ahead log, no
/// journal) is read as immutable, which creates no companion files, and the read counts only if
/// the file was not touched meanwhile; a file in use is read through its companions, and one
/// left in the middle of a save is first rolled back to its last completed save.
template <typename Read>
ReadOutcome readWithoutChanges(const std::string& path, std::chrono::milliseconds busyWait, Read read) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FileStamp before = stampOf(path);
        if (exists(path + "-wal") || exists(path + "-journal")) break;
        sqlite3* raw = nullptr;
        const std::string uri = fileUri(path) + "?immutable=1";
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK) return fromError(db.get(), rc);
        sqlite3_extended_result_codes(db.get(), 1);
        ReadOutcome outcome = read(db.get());
        db.reset();
        if (stampOf(path) == before && !exists(path + "-wal") && !exists(path + "-journal")) return outcome;
    }
    auto readThrough = [&](int flags) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK) return fromError(db.get(), rc);
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), static_cast<int>(busyWait.count()));
        if ((flags & SQLITE_OPEN_READWRITE) != 0) keepTheLog(db.get());
        return read(db.get());
    };
    ReadOutcome outcome = readThrough(SQLITE_OPEN_READONLY);
    // A save cut off by a crash leaves a hot journal or an unrecovered log that only a writer may
    // roll back; rolling back restores the last completed save and changes no stored value.
    const int code = outcome.code;
    if (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY || code == SQLITE_READONLY_CANTINIT) {
        outcome = readThrough(SQLITE_OPEN_READWRITE);
    }
    return outcome;
}

/// Rows one statement writes or deletes at most (two parameters a row stay far below SQLite's
/// limit); a batch of more takes several statements of this size.
constexpr int kMaxStatementRows = 1024;
/// Row counts whose statements stay prepared: a game saves much the same keys each time.
constexpr std::size_t kKeptStatements = 8;

/// Whole-number rows, text rows and deletions each have a statement of their own, so a row binds
/// only its key and its value.
enum class RowsSql { IntRows, TextRows, Delete };

std::string rowsSql(RowsSql what, int rows) {
    std::string sql;
    if (what == RowsSql::Delete) {
        sql = "DELETE FROM preferences WHERE key IN (";
        for (int i = 0; i < rows; ++i) sql += i == 0 ? "?" : ", ?";
        return sql + ")";
    }
    // The table has no triggers, foreign keys or other unique columns, so replacing a row is the
    // same as updating it; SQLite replaces one building a single record, where an upsert builds
    // the row it tried to insert and then the updated one.
    const std::string row = what == RowsSql::IntRows ? "(?, '" + std::string(kIntKind) + "', ?, NULL)"
                                                     : "(?, '" + std::string(kStringKind) + "', NULL, ?)";
    sql = "INSERT OR REPLACE INTO preferences (key, kind, int_value, text_value) VALUES ";
    for (int i = 0; i < rows; ++i) {
        if (i > 0) sql += ", ";
        sql += row;
    }
    return sql;
}

/// The statement `what` a changed key goes into.
RowsSql rowsFor(const PreferencesBackend::Value* value) {
    if (value == nullptr) return RowsSql::Delete;
    return std::holds_alternative<std::int32_t>(*value) ? RowsSql::IntRows : RowsSql::TextRows;
}

/// Binds one key's row: its key at `first` and, for a written row, its value after it.
void bindRow(sqlite3_stmt* s, int first, std::string_view key, const PreferencesBackend::Value* value) {
    sqlite3_bind_text64(s, first, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value == nullptr) return;
    if (const auto* number = std::get_if<std::int32_t>(value)) {
        sqlite3_bind_int64(s, first + 1, *number);
    } else {
        const auto& text = std::get<std::string>(*value);
        sqlite3_bind_text64(s, first + 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
}

}  // namespace

struct SqlitePreferencesBackend::Connection {
    struct Sized {
        RowsSql what;
        int rows;
        std::uint64_t lastUse;
        StmtHandle stmt;
    };

    /// The statement for exactly `rows` rows, made on first use; the least recently used one
    /// goes when too many are kept.
    sqlite3_stmt* statementFor(RowsSql what, int rows, int& rc) {
        ++uses;
        rc = SQLITE_OK;
        for (Sized& s : sized) {
            if (s.what == what && s.rows == rows) {
                s.lastUse = uses;
                return s.stmt.get();
            }
        }
        StmtHandle made = prepareStatement(db.get(), rowsSql(what, rows).c_str(), rc);
        if (rc != SQLITE_OK) return nullptr;
        if (sized.size() < kKeptStatements) {
            sized.push_back({what, rows, uses, std::move(made)});
            return sized.back().stmt.get();
        }
        Sized& oldest = *std::min_element(sized.begin(), sized.end(),
                                          [](const Sized& a, const Sized& b) { return a.lastUse < b.lastUse; });
        oldest = {what, rows, uses, std::move(made)};
        return oldest.stmt.get();
    }

    DbHandle db;
    std::vector<Sized> sized;
    std::uint64_t uses = 0;
    StmtHandle removeAll, append, select;
    bool prepared = false;
};

SqlitePreferencesBackend::SqlitePreferencesBackend(std::string path, Access access, std::chrono::milliseconds busyWait)
    : path_(std::move(path)), access_(access), busyWait_(busyWait) {}

SqlitePreferencesBackend::~SqlitePreferencesBackend() { close(); }

void SqlitePreferencesBackend::close() {
    if (!db_) return;
    // Statements go before the connection they belong to.
    db_->sized.clear();
    db_->removeAll.reset();
    db_->append.reset();
    db_->select.reset();
    db_.reset();
}

bool SqlitePreferencesBackend::open(bool create, std::string& error) {
    if (db_) return true;
    sqlite3* raw = nullptr;
    // One thread uses a connection at a time: no mutex on each call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, flags, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
        return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyWait_.count()));
    keepTheLog(db.get());
    db_ = std::make_unique<Connection>();
    db_->db = std::move(db);
    return true;
}

bool SqlitePreferencesBackend::prepare(std::string& error) {
    if (db_->prepared) return true;
    sqlite3* db = db_->db.get();
    auto failed = [&] {
        error = sqlite3_errmsg(db);
        return false;
    };
    // The write-ahead log makes a commit one flush of the log; FULL makes that flush part of the
    // commit, so a completed save survives a power loss.
    // Two processes switching a new file at once deadlock on its locks; SQLite then answers busy at
    // once instead of waiting, so the wait is done here.
    const auto giveUp = std::chrono::steady_clock::now() + busyWait_;
    int rc = SQLITE_OK;
    while ((rc = execAll(db, "PRAGMA journal_mode=WAL")) == SQLITE_BUSY && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (rc != SQLITE_OK) return failed();
    if (execAll(db, "PRAGMA synchronous=FULL") != SQLITE_OK) return failed();
#ifdef __EMSCRIPTEN__
    // A browser writes every changed file back to IndexedDB whole: keep the log a few pages long
    // rather than the default 4 MB, so a save does not carry megabytes of old frames.
    if (execAll(db, "PRAGMA wal_autocheckpoint=16") != SQLITE_OK ||
        execAll(db, "PRAGMA journal_size_limit=131072") != SQLITE_OK)
        return failed();
#endif
    if (execAll(db, "BEGIN IMMEDIATE") != SQLITE_OK) return failed();
    if (execAll(db, kCreateTables) != SQLITE_OK || execAll(db, "COMMIT") != SQLITE_OK) {
        const bool result = failed();
        execAll(db, "ROLLBACK");
        return result;
    }
    int prc = SQLITE_OK;
    auto make = [&](StmtHandle& into, const char* sql) {
        if (prc == SQLITE_OK) into = prepareStatement(db, sql, prc);
    };
    make(db_->removeAll, "DELETE FROM preferences");
    make(db_->append, "INSERT INTO records (stream, json) VALUES (?1, ?2)");
    make(db_->select, kSelectRecords);
    if (prc != SQLITE_OK) return failed();
    db_->prepared = true;
    return true;
}

PreferencesBackend::Loaded SqlitePreferencesBackend::load(Log& log) {
    const bool readOnly = access_ == Access::ReadOnly;
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return {false, {}, ec.message()};
    if (!fs::exists(status)) return {};  // first run

    Map values;
    ReadOutcome outcome;
    // A device or a FIFO is no damaged store: moved aside, it would be replaced by a file.
    if (!fs::is_regular_file(status)) return {false, {}, "it is not a regular file; left as it is"};
    // With a hot journal the main file may be half-written; the rollback repairs it. A log never
    // makes a file that is not a database one (and one with a bad header would be deleted by
    // SQLite), so the header is judged with a log present too.
    if (!hasHotJournal(path_)) outcome = checkHeader(path_);
    if (outcome.kind == ReadOutcome::Kind::Ok) {
        if (readOnly) {
            outcome =
                readWithoutChanges(path_, busyWait_, [&](sqlite3* db) { return readState(db, path_, values, log); });
        } else {
            // Read-write even for loading: a hot journal left by a crash must be rolled back.
            std::string error;
            if (!open(false, error)) {
                outcome = {ReadOutcome::Kind::Failed, error};
            } else {
                outcome = readState(db_->db.get(), path_, values, log);
            }
        }
    }

    switch (outcome.kind) {
        case ReadOutcome::Kind::Ok: return {true, std::move(values), {}};
        case ReadOutcome::Kind::Failed: close(); return {false, {}, outcome.reason};
        case ReadOutcome::Kind::Unusable: break;
    }
    close();
    if (readOnly) return {false, {}, "the file is corrupt or unreadable (" + outcome.reason + "); left as it is"};
    const auto [target, error] = moveAside(path_);
    if (error.empty()) {
        log.warning("Preferences file \"" + path_ + "\" is corrupt or unreadable (" + outcome.reason +
                    "); moved it to \"" + target + "\" and starting with empty preferences");
        return {};
    }
    // Left in place, it would be overwritten by the next save.
    return {false,
            {},
            "the file is corrupt or unreadable (" + outcome.reason + ") and could not be moved aside (" + error + ")"};
}

bool SqlitePreferencesBackend::readRecords(std::string_view stream, std::vector<std::string>& out, std::string& error) {
    ReadOutcome outcome;
    if (db_ && db_->prepared) {
        outcome = readRecordRows(db_->db.get(), db_->select.get(), stream, out);
    } else if (db_) {
        outcome = readRecordsOnce(db_->db.get(), stream, out);
    } else if (exists(path_)) {
        outcome = readWithoutChanges(path_, busyWait_, [&](sqlite3* db) { return readRecordsOnce(db, stream, out); });
    }
    if (outcome.kind == ReadOutcome::Kind::Ok) return true;
    out.clear();
    error = outcome.reason;
    return false;
}

bool SqlitePreferencesBackend::save(const Batch& batch, std::string& error) {
    if (access_ == Access::ReadOnly) {
        error = "the store is open for reading only";
        return false;
    }
    if (!db_) {
        const fs::path parent = fs::path(path_).parent_path();
        if (!parent.empty()) {
            std::error_code ec;
            fs::create_directories(parent, ec);
            if (ec) {
                error = "cannot create its directory (" + ec.message() + ")";
                return false;
            }
        }
        if (!open(true, error)) return false;
    }
    if (!prepare(error)) return false;

    sqlite3* db = db_->db.get();
    if (execAll(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    auto abort = [&]() {
        error = sqlite3_errmsg(db);
        execAll(db, "ROLLBACK");
        return false;
    };
    // Every parameter is bound before each step, so bindings need no clearing between rows (those
    // left pointing into an earlier batch are never stepped).
    auto run = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    };

    if (batch.clearKeys && !run(db_->removeAll.get())) return abort();
    // Each key comes once in a batch, so its deletions and its written rows may go in any order:
    // all of each kind in one statement.
    const auto& keys = batch.keys;
    std::array<int, 3> counts{};
    for (const auto& entry : keys) ++counts[static_cast<std::size_t>(rowsFor(entry.second))];
    for (const RowsSql what : {RowsSql::IntRows, RowsSql::TextRows, RowsSql::Delete}) {
        const int perRow = what == RowsSql::Delete ? 1 : 2;
        int remaining = counts[static_cast<std::size_t>(what)];
        sqlite3_stmt* statement = nullptr;
        int capacity = 0;
        int filled = 0;
        for (const auto& [key, value] : keys) {
            if (remaining == 0) break;
            if (rowsFor(value) != what) continue;
            if (filled == 0) {
                capacity = std::min(remaining, kMaxStatementRows);
                int rc = SQLITE_OK;
                statement = db_->statementFor(what, capacity, rc);
                if (statement == nullptr) return abort();
            }
            bindRow(statement, perRow * filled + 1, key, value);
            if (++filled == capacity) {
                if (!run(statement)) return abort();
                remaining -= capacity;
                filled = 0;
            }
        }
    }
    for (const Record& record : batch.records) {
        sqlite3_stmt* s = db_->append.get();
        sqlite3_bind_text64(s, 1, record.stream.data(), record.stream.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(s, 2, record.json.data(), record.json.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (!run(s)) return abort();
    }
    if (execAll(db, "COMMIT") != SQLITE_OK) return abort();
    return true;
}

}  // namespace host
