// `beatsling encrypt IN OUT`: encrypts a file as song content with the configured pass phrase and
// salt. OUT is written whole or not at all.
#include <string>

#include "app/Command.h"
#include "content/CryptoHelper.h"
#include "engine/Files.h"

namespace {

using Brevik::Content::CryptoHelper;

struct EncryptOptions {
    std::string in;
    std::string out;
};

// Holds the whole input in memory, seals it into a second buffer and writes that in one go. A
// missing input ends the command with status 1 before the output is touched.
void runEncrypt(const EncryptOptions& options) {
    auto bytes = engine::files::readWhole(options.in);
    if (!bytes) throw app::CommandFailure(1, "beatsling encrypt: cannot read " + options.in + ": no such file");
    CryptoHelper::Bytes sealed = CryptoHelper::EnCryptContentFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    // Swapping with an empty string releases the plain bytes before the write, which clear() need
    // not do; `sealed` no longer needs them.
    std::string().swap(*bytes);
    try {
        engine::files::writeWhole(options.out,
                                  std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
    } catch (const engine::FileError& e) {
        throw app::CommandFailure(1, std::string("beatsling encrypt: ") + e.what());
    }
}

app::CommandRegistration registration([](CLI::App& root) {
    auto* cmd = root.add_subcommand("encrypt", "Encrypt a file as song content");
    // Shared with the callback, which reads the paths after this lambda has returned and parse has
    // filled them in.
    auto options = std::make_shared<EncryptOptions>();
    cmd->add_option("IN", options->in, "the plain file")->required();
    cmd->add_option("OUT", options->out, "where the encrypted content goes")->required();
    cmd->callback([options] { runEncrypt(*options); });
});

}  // namespace
