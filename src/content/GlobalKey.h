// The content key's inputs: the pass phrase and the key-derivation salt. Both are settings
// (`content.passPhrase`, `content.salt` as hexadecimal) so that a deployment can use the values its
// content was encrypted with; neither is ever written to a log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Brevik::Content {

class GlobalKey {
public:
    static constexpr const char* kPassPhraseSetting = "content.passPhrase";
    static constexpr const char* kSaltSetting = "content.salt";
    static constexpr const char* kDefaultPassPhrase = "Kp7#vRw2!qLz9Xm&Tb4yNe";
    static constexpr const char* kDefaultSaltHex = "5A17C3882EF1649B";

    // The content pass phrase (UTF-8).
    static std::string GetMidiKey();
    // The salt's bytes. A setting that is not an even number of hexadecimal digits (at least one
    // byte) throws engine::SettingsError naming the setting, not its value.
    static std::vector<uint8_t> GetSalt();
};

}  // namespace Brevik::Content
