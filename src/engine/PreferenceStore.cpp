#include "engine/PreferenceStore.h"
#include "engine/ProgramServices.h"

#include <chrono>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/CalendarDate.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {
namespace {

// A file SQLite rejects as a database: moving it aside is the only way to get a working store.
// Not being allowed to write (read-only, no space) is no damage, and never moves a file.
bool isDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Another copy of the game starting on the same folder can hold the locks that setting up the
// store needs, and SQLite does not wait for those (a wait could deadlock): the opener retries.
constexpr int kOpenTries = 500;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(10);

// For a file: URI, the characters that would end the path or start an escape.
std::string uriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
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

// WAL size, in pages, at which the background thread folds the WAL back into the file (SQLite's
// own automatic checkpoint uses the same figure, but runs it inside the commit that crosses it).
constexpr int kCheckpointPages = 1000;
// Writes without a pause keep the background checkpoint from ever catching up, and the WAL would
// grow without end; past this size the writer restarts it itself.
constexpr int kInlineCheckpointPages = 4 * kCheckpointPages;
// How long (in 1 ms tries) the writer waits for a running background checkpoint before it gives
// up and lets the next commit try again.
constexpr int kRestartTries = 5000;

}  // namespace

// Runs passive checkpoints on its own connection when the game's connection asks for one. A
// passive checkpoint never blocks a writer, and it copies only committed frames, so it changes
// nothing about what survives a crash.
class WalCheckpointer {
public:
    explicit WalCheckpointer(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~WalCheckpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void request() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        wake_.notify_one();
    }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            log::warning("preference store " + path_ + ": no background checkpoints (" +
                         (db ? sqlite3_errmsg(db) : "cannot open") + "); the WAL is folded in when it closes");
            sqlite3_close_v2(db);
            return;
        }
        sqlite3_wal_autocheckpoint(db, 0);
        // A connection that has not read the file yet does not know it is in WAL mode, and its
        // checkpoints would quietly do nothing.
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || stop_; });
            if (stop_) break;
            pending_ = false;
            lock.unlock();
            int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
                log::warning("preference store " + path_ + ": checkpoint failed: " + sqlite3_errmsg(db));
            lock.lock();
        }
        lock.unlock();
        sqlite3_close_v2(db);
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: it starts running in the constructor
};

PreferenceStore& PreferenceStore::get() {
    if (PreferenceStore* installed = installedPieces().preferences) return *installed;
    static PreferenceStore store;
    return store;
}

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { close(); }

void PreferenceStore::close() {
    if (mode_ == Mode::ReadWrite && (!unsaved_.empty() || !unsavedAdds_.empty()) && !writeUnsaved())
        log::error("preference store " + path_ + ": " + std::to_string(unsavedCount()) +
                   " values could not be saved before it closed");
    closeConnection();
    mode_ = Mode::Closed;
    unsaved_.clear();
    unsavedAdds_.clear();
    writeFailing_ = false;
}

void PreferenceStore::closeConnection() {
    checkpointer_.reset();  // before the game's connection, whose close folds in what is left
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(add_);
    select_ = upsert_ = add_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PreferenceStore::ensureOpen() const {
    if (mode_ != Mode::Closed) return;
    const_cast<PreferenceStore*>(this)->open(paths::dataFile(kFileName));
}

std::string PreferenceStore::tryOpen(bool* fileAtFault) {
    *fileAtFault = false;
    lastOpenBusy_ = false;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto failed = [&](int code) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        std::error_code ec;
        // Something that is not a file where the store belongs cannot be opened; it is in the way.
        *fileAtFault = isDamage(code) || ((code & 0xff) == SQLITE_CANTOPEN && std::filesystem::is_directory(path_, ec));
        lastOpenBusy_ = isBusy(code);
        closeConnection();
        return why.empty() ? std::string("unknown error") : why;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // SQLite quietly opens a file it may not write read-only; that is a store this copy cannot save to.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        closeConnection();
        return "the file cannot be written";
    }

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
        closeConnection();
        return "cannot switch to WAL mode (got \"" + got + "\")";
    }
    rc = sqlite3_exec(db_,
                      "PRAGMA synchronous=NORMAL;"
                      "PRAGMA journal_size_limit=4194304;"  // a burst of writes leaves no large WAL behind
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(sqlite3_extended_errcode(db_));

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
        closeConnection();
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
    // The sum is made inside SQLite under its write lock, so two writers' additions both count.
    const char* addSql = "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = value + excluded.value "
                         "WHERE typeof(value) = 'integer' RETURNING value";
    rc = sqlite3_prepare_v3(db_, selectSql, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, addSql, -1, SQLITE_PREPARE_PERSISTENT, &add_, nullptr);
    if (rc != SQLITE_OK) {
        // A database, but not ours (a prefs table of another shape).
        std::string why = sqlite3_errmsg(db_);
        *fileAtFault = true;
        closeConnection();
        return why;
    }
    // This hook replaces SQLite's automatic checkpoint on the game's connection.
    checkpointer_ = std::make_unique<WalCheckpointer>(path_);
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3* db, const char*, int pages) {
            if (pages >= kInlineCheckpointPages) {
                // A passive checkpoint never restarts a WAL that keeps growing, so past this size
                // the writer restarts it itself, waiting out a background checkpoint that holds
                // the checkpoint lock. Only a stream of writes with no pause gets here.
                int rc = SQLITE_BUSY;
                for (int tries = 0; tries < kRestartTries && rc == SQLITE_BUSY; ++tries) {
                    rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
                    if (rc == SQLITE_BUSY) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            } else if (pages >= kCheckpointPages) {
                static_cast<WalCheckpointer*>(self)->request();
            }
            return SQLITE_OK;
        },
        checkpointer_.get());
    mode_ = Mode::ReadWrite;
    return "";
}

std::string PreferenceStore::tryOpenWaiting(bool* fileAtFault) {
    std::string why;
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        why = tryOpen(fileAtFault);
        if (why.empty() || !lastOpenBusy_) return why;
        if (attempt == 0) log::info("another copy of the game is using " + path_ + "; waiting for it");
        std::this_thread::sleep_for(kOpenRetryPause);
    }
    return why;
}

std::string PreferenceStore::tryOpenReadOnly(bool immutable) {
    // Immutable: no locks and no shared-memory file, for a folder where even those cannot be made.
    const std::string name = immutable ? "file:" + uriPath(path_) + "?immutable=1" : path_;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    auto failed = [&] {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeConnection();
        return why;
    };
    if (rc != SQLITE_OK) return failed();
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failed();
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failed();
    if (verdict != "ok") {
        closeConnection();
        return "integrity check failed";
    }
    rc = sqlite3_prepare_v3(db_, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &select_,
                            nullptr);
    // An empty file (a store never written) has no table yet: it holds no values.
    if (rc != SQLITE_OK && std::string(sqlite3_errmsg(db_)).find("no such table") == std::string::npos) return failed();
    mode_ = Mode::ReadOnly;
    return "";
}

void PreferenceStore::openWithoutSaving(const std::string& why) {
    closeConnection();
    std::error_code ec;
    bool opened = false;
    if (std::filesystem::is_regular_file(path_, ec))
        opened = tryOpenReadOnly(false).empty() || tryOpenReadOnly(true).empty();
    mode_ = Mode::ReadOnly;
    log::warning("preference store " + path_ + " cannot be written (" + why + "); " +
                 (opened ? "opened it read-only" : "keeping progress in memory") + ": progress will not be saved");
}

void PreferenceStore::openReadOnly(const std::string& filePath) {
    close();
    path_ = filePath;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        mode_ = Mode::ReadOnly;  // nothing stored yet
        return;
    }
    std::string why = tryOpenReadOnly(false);
    // Immutable: for a folder where even SQLite's shared-memory file cannot be made.
    if (!why.empty() && tryOpenReadOnly(true).empty()) why.clear();
    if (!why.empty())
        throw PreferenceError("the preference store " + path_ + " cannot be read (" + why +
                              "); nothing was changed (the game moves a damaged store aside when it starts)");
}

void PreferenceStore::open(const std::string& filePath) {
    close();
    path_ = filePath;
    bool fileAtFault = false;
    std::string why = tryOpenWaiting(&fileAtFault);
    if (why.empty()) return;
    std::error_code ec;
    if (!fileAtFault || !std::filesystem::exists(path_, ec)) return openWithoutSaving(why);
    try {
        moveAside(why);
    } catch (const PreferenceError& e) {
        return openWithoutSaving(e.what());
    }
    why = tryOpenWaiting(&fileAtFault);
    if (!why.empty()) openWithoutSaving("a fresh store cannot be started: " + why);
}

void PreferenceStore::moveAside(const std::string& why) {
    closeConnection();
    std::string base = path_ + ".corrupt-" + localTimeText("%Y%m%d-%H%M%S");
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
    if (auto a = unsavedAdds_.find(key); a != unsavedAdds_.end()) {
        // An addition not yet written counts on top of what is there.
        auto u = unsaved_.find(key);
        std::optional<Stored> base;
        if (u != unsaved_.end()) base = u->second;
        else if (select_) (void)stepRead(key, &base);
        Stored sum = base.value_or(Stored{});
        if (!sum.isText) sum.number += a->second;
        return sum;
    }
    if (auto u = unsaved_.find(key); u != unsaved_.end()) return u->second;
    if (!select_) return std::nullopt;
    std::optional<Stored> out;
    int rc = stepRead(key, &out);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return out;
    std::string why = sqlite3_errmsg(db_);
    if (isDamage(rc) && mode_ == Mode::ReadWrite) {
        // Damage found mid-run: the same recovery as at open; the fresh store has no such key.
        auto* self = const_cast<PreferenceStore*>(this);
        try {
            self->moveAside(why);
        } catch (const PreferenceError& e) {
            self->openWithoutSaving(e.what());
            return std::nullopt;
        }
        bool fileAtFault = false;
        std::string again = self->tryOpenWaiting(&fileAtFault);
        if (!again.empty()) self->openWithoutSaving("a fresh store cannot be started: " + again);
        return std::nullopt;
    }
    log::error("cannot read preference \"" + std::string(key) + "\" from " + path_ + ": " + why);
    return std::nullopt;
}

int PreferenceStore::stepWrite(std::string_view key, const Stored& value) {
    if (injectedWriteFault_) return injectedWriteFault_;
    Reset guard{upsert_};
    sqlite3_bind_text(upsert_, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!value.isText) {
        sqlite3_bind_int64(upsert_, 2, value.number);
    } else {
        sqlite3_bind_text(upsert_, 2, textOf(value.text), static_cast<int>(value.text.size()), SQLITE_STATIC);
    }
    return sqlite3_step(upsert_);
}

int PreferenceStore::stepAdd(std::string_view key, int64_t delta, std::optional<int64_t>* sum) {
    if (injectedWriteFault_) return injectedWriteFault_;
    Reset guard{add_};
    sqlite3_bind_text(add_, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(add_, 2, delta);
    int rc;
    while ((rc = sqlite3_step(add_)) == SQLITE_ROW) *sum = sqlite3_column_int64(add_, 0);
    return rc;
}

bool PreferenceStore::writeUnsaved() {
    bool recovered = false;
    // Totals first, then the additions on top of them.
    auto it = unsaved_.begin();
    auto add = unsavedAdds_.begin();
    while (it != unsaved_.end() || add != unsavedAdds_.end()) {
        const bool isAdd = it == unsaved_.end();
        const std::string& key = isAdd ? add->first : it->first;
        std::optional<int64_t> sum;
        int rc = isAdd ? stepAdd(key, add->second, &sum) : stepWrite(it->first, it->second);
        if (rc == SQLITE_DONE) {
            if (isAdd && !sum)
                log::warning("preference \"" + key + "\" holds a string; " + std::to_string(add->second) +
                             " not added to it");
            if (isAdd) add = unsavedAdds_.erase(add);
            else it = unsaved_.erase(it);
            continue;
        }
        std::string why = injectedWriteFault_ ? sqlite3_errstr(rc) : sqlite3_errmsg(db_);
        if (isDamage(rc) && !recovered) {
            // The file rotted under us: a fresh store, then the same values again, once.
            recovered = true;
            try {
                moveAside(why);
            } catch (const PreferenceError& e) {
                openWithoutSaving(e.what());
                return false;
            }
            bool fileAtFault = false;
            std::string again = tryOpenWaiting(&fileAtFault);
            if (!again.empty()) {
                openWithoutSaving("a fresh store cannot be started: " + again);
                return false;
            }
            it = unsaved_.begin();
            add = unsavedAdds_.begin();
            continue;
        }
        if (!writeFailing_)
            log::error("cannot save preference \"" + key + "\" to " + path_ + ": " + why +
                       "; the game goes on, and the value is kept and written again with the next write");
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) log::info("preference store " + path_ + " saves again");
    writeFailing_ = false;
    return true;
}

void PreferenceStore::write(std::string_view key, Stored value) {
    ensureOpen();
    // A total replaces the additions made before it.
    if (auto a = unsavedAdds_.find(key); a != unsavedAdds_.end()) unsavedAdds_.erase(a);
    // Kept here first, so reads see it whatever happens to the write.
    auto it = unsaved_.find(key);
    if (it == unsaved_.end()) unsaved_.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
    if (mode_ == Mode::ReadWrite) writeUnsaved();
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

void PreferenceStore::setInt(std::string_view key, int64_t value) { write(key, Stored{false, value, {}}); }

int64_t PreferenceStore::addInt(std::string_view key, int64_t delta) {
    ensureOpen();
    if (mode_ == Mode::ReadWrite && unsaved_.empty() && unsavedAdds_.empty()) {
        std::optional<int64_t> sum;
        int rc = stepAdd(key, delta, &sum);
        if (rc == SQLITE_DONE) {
            if (writeFailing_) log::info("preference store " + path_ + " saves again");
            writeFailing_ = false;
            if (sum) return *sum;
            log::warning("preference \"" + std::string(key) + "\" holds a string; " + std::to_string(delta) +
                         " not added to it");
            return 0;
        }
    }
    // Kept as an addition, so what another writer adds meanwhile still counts once it is written;
    // the failed statement above is logged by this retry.
    unsavedAdds_[std::string(key)] += delta;
    if (mode_ == Mode::ReadWrite) writeUnsaved();
    return getInt(key);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    write(key, Stored{true, 0, std::string(value)});
}

}  // namespace engine
