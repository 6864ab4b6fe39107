/*
 * Reads and writes a container of named byte entries. open() walks the bytes once with a Cursor,
 * checks each length before using it and gives up with a reason at the first broken rule, so a
 * caller gets a whole archive or none. build() writes the same layout, so the two must change
 * together. Entries are copied into the archive, which leaves it independent of the bytes passed
 * in.
 */
#include "engine/AssetArchive.h"

#include <cstdint>

namespace engine {

namespace {

constexpr char kMagic[4] = {'B', 'S', 'A', 'A'};
constexpr uint8_t kVersion = 1;
constexpr uint32_t kMaxEntries = 65536;
constexpr uint16_t kMaxName = 1024;

struct Cursor {
    std::string_view bytes;
    size_t at = 0;
    bool take(size_t n, std::string_view* out) {
        // `at` never passes the end, so the subtraction cannot wrap, while at + n could overflow a
        // 32-bit size_t on a huge claimed length.
        if (bytes.size() - at < n) return false;
        *out = bytes.substr(at, n);
        at += n;
        return true;
    }
    template <class T>
    bool little(T* out) {
        std::string_view b;
        if (!take(sizeof(T), &b)) return false;
        T v = 0;
        // Goes through uint8_t because a signed char of 0x80 or more would spread its sign bits
        // over the value. Bytes 02 01 read as a uint16_t give 0x0102, or 258.
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<uint8_t>(b[i])) << (8 * i);
        *out = v;
        return true;
    }
};

template <class T>
void putLittle(std::string& s, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::optional<AssetArchive> AssetArchive::open(std::string_view bytes, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<AssetArchive> {
        if (why) *why = "asset archive: " + std::move(reason);
        return std::nullopt;
    };
    Cursor c{bytes};
    std::string_view magic;
    if (!c.take(4, &magic) || magic != std::string_view(kMagic, 4)) return fail("not an asset archive (no BSAA magic)");
    uint8_t version = 0;
    if (!c.little(&version) || version != kVersion) return fail("version " + std::to_string(version) + " is not 1");
    uint32_t count = 0;
    if (!c.little(&count)) return fail("ends before its entry count");
    if (count > kMaxEntries) return fail("claims " + std::to_string(count) + " entries, more than 65536");
    AssetArchive out;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "entry " + std::to_string(i);
        uint16_t nameLength = 0;
        std::string_view name, data;
        if (!c.little(&nameLength)) return fail(where + " ends before its name length");
        if (nameLength == 0 || nameLength > kMaxName) return fail(where + " has a name of " + std::to_string(nameLength) + " bytes");
        if (!c.take(nameLength, &name)) return fail(where + " ends inside its name");
        uint32_t dataLength = 0;
        if (!c.little(&dataLength)) return fail(where + " ends before its data length");
        if (!c.take(dataLength, &data))
            return fail(where + " (" + std::string(name) + ") claims " + std::to_string(dataLength) +
                        " bytes, more than the archive holds");
        // emplace keeps the first entry and reports false when the name is already there.
        if (!out.entries_.emplace(std::string(name), std::string(data)).second)
            return fail(where + " repeats the name " + std::string(name));
    }
    if (c.at != bytes.size()) return fail(std::to_string(bytes.size() - c.at) + " bytes follow the last entry");
    return out;
}

const std::string* AssetArchive::loadAsset(std::string_view name) const {
    // The map's std::less<> lets find compare a string_view without building a string first.
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::string AssetArchive::build(const std::map<std::string, std::string>& entries) {
    std::string s(kMagic, 4);
    s.push_back(static_cast<char>(kVersion));
    putLittle<uint32_t>(s, static_cast<uint32_t>(entries.size()));
    // A map iterates in name order, so equal entries give identical bytes.
    for (const auto& [name, data] : entries) {
        putLittle<uint16_t>(s, static_cast<uint16_t>(name.size()));
        s += name;
        putLittle<uint32_t>(s, static_cast<uint32_t>(data.size()));
        s += data;
    }
    return s;
}

}  // namespace engine
