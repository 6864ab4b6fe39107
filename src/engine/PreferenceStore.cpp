#include "engine/PreferenceStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {
namespace {

// A file SQLite rejects as a database: moving it aside is the only way to get a working store.
bool isFileFault(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_READONLY;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// SQLite binds a null pointer as SQL NULL, which the key column refuses; an empty view is "".
const char* textOf(std::string_view s) { return s.data() ? s.data() : ""; }

struct Reset {
    sqlite3_stmt* stmt;
    ~Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

}  // namespace

PreferenceStore& PreferenceStore::get() {
    static PreferenceStore store;
    return store;
}

PreferenceStore::~PreferenceStore() { close(); }

void PreferenceStore::close() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    select_ = upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PreferenceStore::ensureOpen() const {
    if (db_) return;
    const_cast<PreferenceStore*>(this)->open(paths::dataFile(kFileName));
}

std::string PreferenceStore::tryOpen(bool* fileAtFault) {
    *fileAtFault = false;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto failed = [&](int code) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        *fileAtFault = isFileFault(code);
        close();
        return why.empty() ? std::string("unknown error") : why;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);

    // WAL with synchronous=NORMAL: a commit is in the WAL file (the OS holds it) before the write
    // returns, which is what survives the process being killed, at a few microseconds per write.
    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(mode);
    std::string got = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : "";
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return failed(rc);
    if (got != "wal") {
        close();
        return "cannot switch to WAL mode (got \"" + got + "\")";
    }
    rc = sqlite3_exec(db_,
                      "PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);

    // A file cut short or scribbled on can still open; the check reads every page once (the store
    // is small), so damage is found now and not in the middle of a run.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failed(rc);
    if (verdict != "ok") {
        *fileAtFault = true;
        close();
        // The verdict lists damaged pages over several lines; the log wants one line, and the
        // first few findings say enough.
        for (char& c : verdict)
            if (c == '\n') c = ';';
        if (verdict.size() > 200) verdict = verdict.substr(0, 200) + "...";
        return "integrity check failed: " + verdict;
    }

    const char* selectSql = "SELECT value FROM prefs WHERE key = ?1";
    const char* upsertSql = "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    rc = sqlite3_prepare_v3(db_, selectSql, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
        // A database, but not ours (a prefs table of another shape).
        std::string why = sqlite3_errmsg(db_);
        *fileAtFault = true;
        close();
        return why;
    }
    return "";
}

void PreferenceStore::open(const std::string& filePath) {
    close();
    path_ = filePath;
    bool fileAtFault = false;
    std::string why = tryOpen(&fileAtFault);
    if (why.empty()) return;
    std::error_code ec;
    if (!fileAtFault || !std::filesystem::exists(path_, ec)) {
        throw PreferenceError("cannot open the preference store " + path_ + ": " + why);
    }
    moveAside(why);
    why = tryOpen(&fileAtFault);
    if (!why.empty()) throw PreferenceError("cannot start a fresh preference store " + path_ + ": " + why);
}

void PreferenceStore::moveAside(const std::string& why) {
    close();
    std::string base = path_ + ".corrupt-" + timestamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        throw PreferenceError("the preference store " + path_ + " is unusable (" + why +
                              ") and cannot be moved aside: " + std::strerror(errno));
    }
    // The journal files belong to the old file; a fresh store must not replay them.
    std::string wal = path_ + "-wal";
    if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, aside + "-wal", ec);
    std::filesystem::remove(path_ + "-shm", ec);
    log::warning("preference store " + path_ + " is unusable (" + why + "); moved it to " + aside +
                 " and started a fresh store");
}

int PreferenceStore::stepRead(std::string_view key, std::optional<Stored>* out) const {
    Reset guard{select_};
    sqlite3_bind_text(select_, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW) return rc;
    Stored s;
    if (sqlite3_column_type(select_, 0) == SQLITE_INTEGER) {
        s.number = sqlite3_column_int64(select_, 0);
    } else {
        s.isText = true;
        const unsigned char* t = sqlite3_column_text(select_, 0);
        s.text.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
    }
    *out = std::move(s);
    return rc;
}

std::optional<PreferenceStore::Stored> PreferenceStore::read(std::string_view key) const {
    ensureOpen();
    std::optional<Stored> out;
    int rc = stepRead(key, &out);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return out;
    std::string why = sqlite3_errmsg(db_);
    if (isFileFault(rc)) {
        // Damage found mid-run: the same recovery as at open; the fresh store has no such key.
        auto* self = const_cast<PreferenceStore*>(this);
        self->moveAside(why);
        bool fileAtFault = false;
        std::string again = self->tryOpen(&fileAtFault);
        if (!again.empty()) throw PreferenceError("cannot start a fresh preference store " + path_ + ": " + again);
        return std::nullopt;
    }
    log::error("cannot read preference \"" + std::string(key) + "\" from " + path_ + ": " + why);
    return std::nullopt;
}

int PreferenceStore::stepWrite(std::string_view key, const int64_t* number, std::string_view text) {
    Reset guard{upsert_};
    sqlite3_bind_text(upsert_, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (number) {
        sqlite3_bind_int64(upsert_, 2, *number);
    } else {
        sqlite3_bind_text(upsert_, 2, textOf(text), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    return sqlite3_step(upsert_);
}

void PreferenceStore::write(std::string_view key, const int64_t* number, std::string_view text) {
    ensureOpen();
    int rc = stepWrite(key, number, text);
    if (rc == SQLITE_DONE) return;
    std::string why = sqlite3_errmsg(db_);
    if (isFileFault(rc)) {
        moveAside(why);
        bool fileAtFault = false;
        std::string again = tryOpen(&fileAtFault);
        if (!again.empty()) throw PreferenceError("cannot start a fresh preference store " + path_ + ": " + again);
        rc = stepWrite(key, number, text);
        if (rc == SQLITE_DONE) return;
        why = sqlite3_errmsg(db_);
    }
    throw PreferenceError("cannot write preference \"" + std::string(key) + "\" to " + path_ + ": " + why);
}

int64_t PreferenceStore::getInt(std::string_view key) const {
    auto s = read(key);
    if (!s) return 0;
    if (s->isText) {
        log::warning("preference \"" + std::string(key) + "\" holds a string, read as an integer: giving 0");
        return 0;
    }
    return s->number;
}

std::string PreferenceStore::getString(std::string_view key) const {
    auto s = read(key);
    if (!s) return "";
    if (!s->isText) {
        log::warning("preference \"" + std::string(key) + "\" holds an integer, read as a string: giving \"\"");
        return "";
    }
    return std::move(s->text);
}

bool PreferenceStore::hasKey(std::string_view key) const { return read(key).has_value(); }

void PreferenceStore::setInt(std::string_view key, int64_t value) { write(key, &value, {}); }

void PreferenceStore::setString(std::string_view key, std::string_view value) { write(key, nullptr, value); }

}  // namespace engine
