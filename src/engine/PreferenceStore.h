// The preference store: a flat map from string keys to integer or string values that survives
// restarts, kept in one SQLite file (prefs.sqlite in the data folder). Every write is its own
// committed transaction in WAL mode, so a value that a write returned from is there after the
// process is killed. A store file that SQLite finds damaged (or something else in its place) is
// moved aside under a timestamped name and a fresh store is started, with one warning.
//
// The game never stops for its store. A store that can be read but not written (a read-only file
// or folder, another user's file) is opened read-only, with one warning that progress will not be
// saved; one that cannot be opened at all (a full disk with no store yet) runs from memory, with
// the same warning. A write that fails (disk full, I/O error) is logged once as an error, and the
// value is kept in memory (reads see it) and written again with the next write. Two copies of the
// game are kept off one data folder (DataFolderLock); should they meet all the same, each waits
// for the other's writes, and balances change by addInt, so neither loses what the other added.
//
// Each value keeps the kind it was written as. Reading a key as the other kind (an integer key
// with getString, a string key with getInt) gives that kind's absent value (0 or "") and logs a
// warning naming the key: the game never mixes kinds on a key, so a mix is a fault to be seen,
// and guessing a conversion would hide it.
//
// Folding the WAL back into the file costs a flush to disk (milliseconds); a background thread does
// it once the WAL holds about a thousand pages, so no write on the game thread waits for the disk.
// Otherwise one thread only (the game thread). An open store must not cross fork(): close it
// first, and have the child open its own and end with _exit. Failed reads log an error and give the
// absent value.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WalCheckpointer;

class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    // The program's store (ProgramServices.h): the installed one, else the process's default one,
    // which opens <data folder>/prefs.sqlite on first use unless open() named another file first.
    // Game code reads its world's instead.
    static PreferenceStore& get();

    static constexpr const char* kFileName = "prefs.sqlite";

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (creating if needed) the store at filePath, closing any store open before. Recovers a
    // damaged file, or falls back to read-only or memory, as described above; throws
    // PreferenceError only when a damaged file cannot be moved aside.
    void open(const std::string& filePath);
    // Opens the store only to read it, as a command that must change nothing does: no file is
    // made, moved or written, and a damaged file is reported (PreferenceError naming the file and
    // the fault), never repaired. No file reads as an empty store.
    void openReadOnly(const std::string& filePath);
    // Makes a last try at writing what earlier writes could not, then closes.
    void close();
    bool isOpen() const { return mode_ != Mode::Closed; }
    // False when progress is not being saved (read-only or memory only).
    bool isWritable() const { return mode_ == Mode::ReadWrite; }
    const std::string& filePath() const { return path_; }
    // Values written but not yet in the file.
    size_t unsavedCount() const { return unsaved_.size() + unsavedAdds_.size(); }

    // Tests: every later write to the file fails with this SQLite result code (0: writes work).
    void failWritesForTests(int sqliteCode) { injectedWriteFault_ = sqliteCode; }

    int64_t getInt(std::string_view key) const;
    void setInt(std::string_view key, int64_t value);
    // Adds `delta` to the integer the file holds under `key` (absent: 0) in one statement, and
    // returns the sum. A balance is changed this way, never by writing a total read earlier: a
    // total overwrites what another copy of the game added since. A key holding a string is left
    // as it is (a warning; the result is 0).
    int64_t addInt(std::string_view key, int64_t delta);
    std::string getString(std::string_view key) const;
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;

private:
    struct Stored {
        bool isText = false;
        int64_t number = 0;
        std::string text;
    };
    // Opens the default file when nothing is open yet.
    void ensureOpen() const;
    enum class Mode { Closed, ReadWrite, ReadOnly };
    // Empty on success, else SQLite's complaint; *fileAtFault is set when the file itself is to blame.
    std::string tryOpen(bool* fileAtFault);
    // tryOpen retried while another copy of the game holds the locks it needs.
    std::string tryOpenWaiting(bool* fileAtFault);
    // The store opened read-only (immutable when even the locks cannot be taken); empty on success.
    std::string tryOpenReadOnly(bool immutable);
    void openWithoutSaving(const std::string& why);
    void closeConnection();
    void moveAside(const std::string& why);
    std::optional<Stored> read(std::string_view key) const;
    int stepRead(std::string_view key, std::optional<Stored>* out) const;
    void write(std::string_view key, Stored value);
    // Writes every unsaved value; false (after logging the first failure of a run of them) when
    // one fails.
    bool writeUnsaved();
    int stepWrite(std::string_view key, const Stored& value);
    // The add statement; *sum is set when the key holds an integer (or nothing) and got the delta.
    int stepAdd(std::string_view key, int64_t delta, std::optional<int64_t>* sum);

    mutable std::unique_ptr<WalCheckpointer> checkpointer_;
    mutable sqlite3* db_ = nullptr;
    mutable sqlite3_stmt* select_ = nullptr;
    mutable sqlite3_stmt* upsert_ = nullptr;
    mutable sqlite3_stmt* add_ = nullptr;
    mutable std::string path_;
    mutable Mode mode_ = Mode::Closed;
    std::map<std::string, Stored, std::less<>> unsaved_;
    // Additions not yet in the file, on top of what it (or unsaved_) holds; written after unsaved_.
    std::map<std::string, int64_t, std::less<>> unsavedAdds_;
    bool lastOpenBusy_ = false;
    bool writeFailing_ = false;  // the failure is logged; quiet until a write succeeds again
    int injectedWriteFault_ = 0;
};

}  // namespace engine
