/*
 * Reads the pass phrase and salt from the settings on each call, falling back to the defaults, and
 * decodes the salt from hexadecimal.
 */
#include "content/GlobalKey.h"

#include "engine/Settings.h"

namespace Brevik::Content {
namespace {

// -1 marks a character that is no digit, which GetSalt turns into its error.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string GlobalKey::GetMidiKey() { return engine::Settings::get().getString(kPassPhraseSetting, kDefaultPassPhrase); }

std::vector<uint8_t> GlobalKey::GetSalt() {
    std::string hex = engine::Settings::get().getString(kSaltSetting, kDefaultSaltHex);
    std::vector<uint8_t> salt;
    // An even length keeps `hex[i + 1]` in bounds. Each pair makes one byte: "1f" gives 1 * 16 +
    // 15 = 31.
    bool ok = !hex.empty() && hex.size() % 2 == 0;
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        else salt.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    if (!ok)
        throw engine::SettingsError(std::string("setting ") + kSaltSetting +
                                    ": not a salt (an even number of hexadecimal digits, at least two)");
    return salt;
}

}  // namespace Brevik::Content
