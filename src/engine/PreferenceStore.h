// The preference store: a flat map from string keys to integer or string values that survives
// restarts, kept in one SQLite file (prefs.sqlite in the data folder). Every write is its own
// committed transaction in WAL mode, so a value that a write returned from is there after the
// process is killed. A store file that SQLite cannot use is moved aside under a timestamped name
// and a fresh store is started, with one warning.
//
// Each value keeps the kind it was written as. Reading a key as the other kind (an integer key
// with getString, a string key with getInt) gives that kind's absent value (0 or "") and logs a
// warning naming the key: the game never mixes kinds on a key, so a mix is a fault to be seen,
// and guessing a conversion would hide it.
//
// Folding the WAL back into the file costs a flush to disk (milliseconds); a background thread does
// it once the WAL holds about a thousand pages, so no write on the game thread waits for the disk.
// Otherwise one thread only (the game thread). An open store must not cross fork(): close it
// first, and have the child open its own and end with _exit. Writes that fail for any reason other than a corrupt file
// (disk full, I/O error, locked by another process) throw PreferenceError; failed reads log an
// error and give the absent value.
#pragma once
#include <cstdint>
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
    // The process-wide store; it opens <data folder>/prefs.sqlite on first use unless open() named
    // another file first.
    static PreferenceStore& get();

    static constexpr const char* kFileName = "prefs.sqlite";

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (creating if needed) the store at filePath, closing any store open before. Recovers a
    // corrupt file as described above; throws PreferenceError when even a fresh store cannot be
    // made there.
    void open(const std::string& filePath);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& filePath() const { return path_; }

    int64_t getInt(std::string_view key) const;
    void setInt(std::string_view key, int64_t value);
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
    // Empty on success, else SQLite's complaint; *fileAtFault is set when the file itself is to blame.
    std::string tryOpen(bool* fileAtFault);
    void prepareStatements();
    void moveAside(const std::string& why);
    std::optional<Stored> read(std::string_view key) const;
    int stepRead(std::string_view key, std::optional<Stored>* out) const;
    void write(std::string_view key, const int64_t* number, std::string_view text);
    int stepWrite(std::string_view key, const int64_t* number, std::string_view text);

    mutable std::unique_ptr<WalCheckpointer> checkpointer_;
    mutable sqlite3* db_ = nullptr;
    mutable sqlite3_stmt* select_ = nullptr;
    mutable sqlite3_stmt* upsert_ = nullptr;
    mutable std::string path_;
};

}  // namespace engine
