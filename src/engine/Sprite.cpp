#include "engine/Sprite.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {
// Names only: which picture an id stands for is the same in every world, so the table is the
// program's, like the pictures the renderer loaded for it.
struct ImageTable {
    std::mutex mutex;
    std::deque<std::string> names{""};  // id -> name; the deque keeps the keys' storage in place
    std::unordered_map<std::string_view, ImageId> ids;
};
ImageTable& table() {
    static ImageTable t;
    return t;
}
}  // namespace

ImageId imageIdOf(std::string_view name) {
    if (name.empty()) return 0;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    const auto id = static_cast<ImageId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const std::string& imageName(ImageId id) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return id < t.names.size() ? t.names[id] : t.names[0];
}

}  // namespace engine
