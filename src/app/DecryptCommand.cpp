// `beatsling decrypt IN OUT`: decrypts song content with the configured pass phrase and salt.
// OUT is written whole or not at all.
#include <string>

#include "app/Command.h"
#include "content/CryptoHelper.h"
#include "engine/Files.h"

namespace {

using Brevik::Content::ContentDecryptionError;
using Brevik::Content::CryptoHelper;

struct DecryptOptions {
    std::string in;
    std::string out;
};

void runDecrypt(const DecryptOptions& options) {
    auto bytes = engine::files::readWhole(options.in);
    if (!bytes) throw app::CommandFailure(1, "beatsling decrypt: cannot read " + options.in + ": no such file");
    CryptoHelper::Bytes plain;
    try {
        plain = CryptoHelper::DeCryptContentFile(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    } catch (const ContentDecryptionError& e) {
        throw app::CommandFailure(1, "beatsling decrypt: " + options.in + ": " + e.what());
    }
    std::string().swap(*bytes);
    try {
        engine::files::writeWhole(options.out,
                                  std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    } catch (const engine::FileError& e) {
        throw app::CommandFailure(1, std::string("beatsling decrypt: ") + e.what());
    }
}

app::CommandRegistration registration([](CLI::App& root) {
    auto* cmd = root.add_subcommand("decrypt", "Decrypt a song content file");
    auto options = std::make_shared<DecryptOptions>();
    cmd->add_option("IN", options->in, "the encrypted content file")->required();
    cmd->add_option("OUT", options->out, "where the plain file goes")->required();
    cmd->callback([options] { runDecrypt(*options); });
});

}  // namespace
