// Files the player dropped on the window, in the order dropped, until a screen takes them (the
// menu imports a dropped song). Per world, made on first use; the window backend feeds it.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace engine {

class World;

class FileDrops {
public:
    explicit FileDrops(World&) {}

    void push(std::string path) {
        if (dropped_.size() < kMaxWaiting) dropped_.push_back(std::move(path));
    }
    // Every file dropped since the last take.
    std::vector<std::string> take() { return std::exchange(dropped_, {}); }

private:
    static constexpr size_t kMaxWaiting = 64;  // a drop of a whole folder's files is not a song
    std::vector<std::string> dropped_;
};

}  // namespace engine
