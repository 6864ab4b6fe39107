// The player's own songs, kept in the data folder as levels: <data>/mysongs/<id>/ holds the sound
// file copied in (song.<ext>), its coin beats (beats.txt: one time in seconds a line), its road
// (layout.txt: a layout text) and what the level list shows (song.json). A song is added whole or
// not at all: its folder is made under a temporary name and renamed into place last, to an id no
// other song has (never over one).
#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace import {

struct MySong {
    std::string id;       // the folder's name: lower-case letters, digits and '-'
    std::string title, artist;
    double seconds = 0;   // the song's length
    double bpm = 0;
    int coins = 0, beatsTracked = 0;
    std::string soundFile;  // song.<ext>, in the song's folder
};

struct MySongFiles {
    std::string folder, sound, beats, layout;
};

class MySongs {
public:
    explicit MySongs(std::string dataFolder);

    std::string folder() const { return folder_; }
    // The songs kept, by title. A song whose files are damaged is left out (a warning names it).
    std::vector<MySong> list() const;
    std::optional<MySong> find(const std::string& id) const;
    MySongFiles filesOf(const MySong& song) const;

    // An id not yet taken, made from the title.
    std::string newId(const std::string& title) const;
    // Keeps a song: copies `soundPath` in and writes its beats and layout beside it, under song.id
    // (or one made from the title) or, when that is taken by then, the next free one. Throws
    // ImportError naming what failed, ImportCancelled once `stop` is set before the song is in
    // place; nothing is left behind then.
    MySong add(MySong song, const std::string& soundPath, const std::vector<double>& coinBeats,
               const std::string& layoutText, const std::atomic<bool>* stop = nullptr) const;
    // Removes the temporary folders that killed imports left (only ours, by name, never through a
    // link; never one an import is still making). Listing and adding do it first. Returns how many.
    size_t removeLeftovers() const;
    // Removes a song's folder; false when there is no such song.
    bool remove(const std::string& id) const;

    // Reads a song's coin beats back (the level scene's beat list).
    std::vector<float> beatsOf(const MySong& song) const;
    std::string layoutOf(const MySong& song) const;

private:
    std::string folder_;
};

// Whether `id` is one MySongs would make (no path, no dots).
bool isSongId(const std::string& id);

}  // namespace import
