// An asset archive: named entries of bytes in one small container, opened from bytes the game
// fetched. Layout (integers little-endian):
//
//   magic     4 bytes "BSAA"
//   version   u8, 1
//   count     u32, at most 65536
//   entries   count times: nameLength u16, name (UTF-8, 1..1024 bytes), dataLength u32, data
//
// Nothing may follow the last entry. An archive that ends early, claims more than it holds, has
// another magic or version, or names an entry twice is refused with the reason.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AssetArchive {
public:
    static std::optional<AssetArchive> open(std::string_view bytes, std::string* why = nullptr);

    // The entry's bytes; none when the archive has no entry of that name.
    const std::string* loadAsset(std::string_view name) const;
    size_t size() const { return entries_.size(); }

    // The container's bytes for these entries (tools and tests write archives with it).
    static std::string build(const std::map<std::string, std::string>& entries);

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace engine
