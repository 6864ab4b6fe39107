#include "import/MySongs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "import/ImportError.h"
#include "track/BeatList.h"

namespace import {
namespace fs = std::filesystem;

namespace {

constexpr const char* kInfoFile = "song.json";
constexpr size_t kMaxSmallFile = 8u << 20;  // a beat list or a layout of a 15-minute song is far less

std::string beatText(const std::vector<double>& beats) {
    std::string out;
    char buf[32];
    for (double t : beats) {
        std::snprintf(buf, sizeof buf, "%.6f\n", t);
        out += buf;
    }
    return out;
}

// Titles come from file names and the command line, which need not be UTF-8; the catalogue is JSON,
// so a byte that is not becomes U+FFFD rather than failing the whole import.
std::string validUtf8(const std::string& text) {
    return nlohmann::json::parse(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .get<std::string>();
}

void stopWhenAsked(const std::atomic<bool>* stop) {
    if (stop && stop->load()) throw ImportCancelled();
}

void copyFile(const std::string& from, const std::string& to, const std::atomic<bool>* stop) {
    auto reader = engine::files::FileReader::open(from);
    if (!reader) throw ImportError(from + ": no such file");
    engine::files::WholeFileWriter writer(to);
    std::vector<char> block(1 << 20);
    for (size_t n; (n = reader->read(block.data(), block.size())) > 0;) {
        stopWhenAsked(stop);
        writer.write(std::string_view(block.data(), n));
    }
    writer.commit();
}

// A song's folder while it is being made: <prefix><id>-XXXXXX, with a lock file its import holds
// for as long as it runs. A killed import leaves the folder but not the lock, which is how a sweep
// tells a leftover from an import still at work (in this process or another).
constexpr const char* kLockFile = ".lock";
constexpr int kTempSuffix = 6;  // mkdtemp's XXXXXX
// A folder found without its lock file may be one an import has just made; older than this, it
// is one that was killed before taking the lock.
constexpr auto kUnlockedGrace = std::chrono::minutes(10);

bool isTempFolderName(const std::string& name) {
    const std::string prefix = engine::files::kTemporaryPrefix;
    if (name.size() < prefix.size() + 2 + kTempSuffix || name.rfind(prefix, 0) != 0) return false;
    const size_t dash = name.size() - kTempSuffix - 1;
    if (name[dash] != '-') return false;
    for (size_t i = dash + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return isSongId(name.substr(prefix.size(), dash - prefix.size()));
}

// Whether the temporary folder `dir` (already known to be a real folder, not a link) was left by an
// import that is no longer running.
bool isLeftover(const fs::path& dir, const struct stat& st) {
    const int fd = ::open((dir / kLockFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return false;
        const auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
        return changed < std::chrono::system_clock::now() - kUnlockedGrace;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Moves the finished folder `temp` to a name of its own, `base` or base-2, base-3, ... past any
// taken: the rename never replaces a folder that is there, so two imports of one title both keep
// their song. Returns the id it got.
std::string renameToFreeId(const fs::path& temp, const fs::path& folder, const std::string& base,
                           const std::function<void(const std::string&)>& beforeTry) {
    for (int n = 1; n <= 1000; ++n) {
        const std::string id = n == 1 ? base : base + "-" + std::to_string(n);
        if (!isSongId(id)) break;
        beforeTry(id);
        const fs::path target = folder / id;
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return id;
        if (errno == EEXIST || errno == ENOTEMPTY) continue;
        if (errno != EINVAL && errno != ENOSYS)
            throw ImportError("cannot move " + temp.string() + " to " + target.string() + ": " + std::strerror(errno));
        // A file system without an exclusive rename: an empty folder made first holds the name, and a
        // rename may replace only that.
        if (::mkdir(target.c_str(), 0755) != 0) {
            if (errno == EEXIST) continue;
            throw ImportError("cannot make " + target.string() + ": " + std::strerror(errno));
        }
        if (::rename(temp.c_str(), target.c_str()) == 0) return id;
        const int err = errno;
        ::rmdir(target.c_str());
        throw ImportError("cannot move " + temp.string() + " to " + target.string() + ": " + std::strerror(err));
    }
    throw ImportError("no free song id left for \"" + base + "\" in " + folder.string());
}

}  // namespace

bool isSongId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && id.front() != '-' &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '-'; });
}

MySongs::MySongs(std::string dataFolder) : folder_((fs::path(dataFolder) / "mysongs").string()) {}

std::string MySongs::newId(const std::string& title) const {
    std::string base;
    for (unsigned char c : title) {
        if (std::isalnum(c)) base += static_cast<char>(std::tolower(c));
        else if (!base.empty() && base.back() != '-') base += '-';
        if (base.size() >= 40) break;
    }
    while (!base.empty() && base.back() == '-') base.pop_back();
    if (base.empty()) base = "song";
    std::error_code ec;
    std::string id = base;
    for (int n = 2; fs::exists(fs::path(folder_) / id, ec); ++n) id = base + "-" + std::to_string(n);
    return id;
}

MySongFiles MySongs::filesOf(const MySong& song) const {
    const fs::path dir = fs::path(folder_) / song.id;
    return {dir.string(), (dir / song.soundFile).string(), (dir / "beats.txt").string(), (dir / "layout.txt").string()};
}

MySong MySongs::add(MySong song, const std::string& soundPath, const std::vector<double>& coinBeats,
                    const std::string& layoutText, const std::atomic<bool>* stop) const {
    std::string ext = fs::path(soundPath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".wav" && ext != ".flac" && ext != ".ogg" && ext != ".mp3" && ext != ".oga") ext = ".snd";
    song.soundFile = "song" + ext;
    song.title = validUtf8(song.title);
    song.artist = validUtf8(song.artist);
    if (song.id.empty()) song.id = newId(song.title);
    if (!isSongId(song.id)) throw ImportError("\"" + song.id + "\" is not a song id");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) throw ImportError("cannot make the folder " + folder_ + " for your songs: " + ec.message());
    removeLeftovers();
    std::string pattern = (fs::path(folder_) / (std::string(engine::files::kTemporaryPrefix) + song.id + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw ImportError("cannot make a folder in " + folder_ + ": " + std::strerror(errno));
    fs::path temp = pattern;
    // Locked under another name and then moved into place: a sweep that found the lock file between
    // its making and its locking took the folder for a killed import's and removed it.
    const fs::path unlocked = temp / (std::string(kLockFile) + ".new");
    const int lock = ::open(unlocked.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || ::rename(unlocked.c_str(), (temp / kLockFile).c_str()) != 0) {
        const int err = errno;
        if (lock >= 0) ::close(lock);
        fs::remove_all(temp, ec);
        throw ImportError("cannot lock " + (temp / kLockFile).string() + ": " + std::strerror(err));
    }
    struct LockHeld {
        int fd;
        ~LockHeld() { ::close(fd); }
    } held{lock};
    try {
        copyFile(soundPath, (temp / song.soundFile).string(), stop);
        engine::files::writeWhole((temp / "beats.txt").string(), beatText(coinBeats));
        engine::files::writeWhole((temp / "layout.txt").string(), layoutText);
        stopWhenAsked(stop);
        const std::string wanted = song.id;
        song.id = renameToFreeId(temp, folder_, wanted, [&](const std::string& id) {
            nlohmann::json info = {{"id", id},                 {"title", song.title}, {"artist", song.artist},
                                   {"seconds", song.seconds}, {"bpm", song.bpm},     {"coins", song.coins},
                                   {"beatsTracked", song.beatsTracked}, {"soundFile", song.soundFile}};
            engine::files::writeWhole((temp / kInfoFile).string(), info.dump(2) + "\n");
        });
    } catch (const engine::FileError& e) {
        fs::remove_all(temp, ec);
        throw ImportError(std::string("cannot keep the song: ") + e.what());
    } catch (...) {
        fs::remove_all(temp, ec);
        throw;
    }
    // Kept: its lock file has done its work (the sweep only looks at temporary folders).
    ::unlink((fs::path(folder_) / song.id / kLockFile).c_str());
    return song;
}

size_t MySongs::removeLeftovers() const {
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        struct stat st {};
        // lstat: a link named like one of ours is not ours, and is never followed.
        if (!isTempFolderName(dir.filename().string()) || ::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (!isLeftover(dir, st)) continue;
        std::error_code rec;
        fs::remove_all(dir, rec);  // removes links inside as links
        if (rec) engine::log::warning("cannot remove the leftover " + dir.string() + ": " + rec.message());
        else ++removed;
    }
    return removed;
}

std::optional<MySong> MySongs::find(const std::string& id) const {
    if (!isSongId(id)) return std::nullopt;
    const fs::path info = fs::path(folder_) / id / kInfoFile;
    try {
        auto text = engine::files::readWhole(info.string(), kMaxSmallFile);
        if (!text) return std::nullopt;
        const nlohmann::json j = nlohmann::json::parse(*text);
        MySong s;
        s.id = id;
        s.title = j.at("title").get<std::string>();
        s.artist = j.value("artist", std::string());
        s.seconds = j.at("seconds").get<double>();
        s.bpm = j.at("bpm").get<double>();
        s.coins = j.value("coins", 0);
        s.beatsTracked = j.value("beatsTracked", 0);
        s.soundFile = j.at("soundFile").get<std::string>();
        if (s.soundFile.find('/') != std::string::npos || s.soundFile.rfind("song.", 0) != 0)
            throw std::runtime_error("soundFile \"" + s.soundFile + "\" is not the song's own file");
        return s;
    } catch (const std::exception& e) {
        engine::log::warning("your song " + info.string() + " cannot be read, left out: " + e.what());
        return std::nullopt;
    }
}

std::vector<MySong> MySongs::list() const {
    removeLeftovers();
    std::vector<MySong> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_directory(ec) || !isSongId(name)) continue;
        if (auto s = find(name)) out.push_back(std::move(*s));
    }
    std::sort(out.begin(), out.end(), [](const MySong& a, const MySong& b) { return a.title != b.title ? a.title < b.title : a.id < b.id; });
    return out;
}

bool MySongs::remove(const std::string& id) const {
    if (!find(id)) return false;
    std::error_code ec;
    fs::remove_all(fs::path(folder_) / id, ec);
    return !ec;
}

std::vector<float> MySongs::beatsOf(const MySong& song) const {
    auto text = engine::files::readWhole(filesOf(song).beats, kMaxSmallFile);
    if (!text) throw ImportError(filesOf(song).beats + ": no such file");
    try {
        return readBeatList(*text);
    } catch (const BeatListError& e) {
        throw ImportError(filesOf(song).beats + ": " + e.what());
    }
}

std::string MySongs::layoutOf(const MySong& song) const {
    auto text = engine::files::readWhole(filesOf(song).layout, kMaxSmallFile);
    if (!text) throw ImportError(filesOf(song).layout + ": no such file");
    return *text;
}

}  // namespace import
