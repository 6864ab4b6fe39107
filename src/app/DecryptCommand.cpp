// `beatsling decrypt IN OUT`: decrypts song content with the configured pass phrase and salt.
// OUT is written whole or not at all.
#include <memory>
#include <string>

#include "app/Command.h"
#include "content/CryptoHelper.h"
#include "engine/Files.h"

namespace {

using Brevik::Content::ContentDecryptionError;
using Brevik::Content::ContentDecryptStream;
using Brevik::Content::CryptoHelper;

struct DecryptOptions {
    std::string in;
    std::string out;
};

// Small enough that both buffers stay in the cache while the file streams through them: the
// file is never held whole, so no fresh memory is touched for it.
constexpr size_t kPiece = 256u << 10;

void runDecrypt(const DecryptOptions& options) {
    auto contentError = [&](const ContentDecryptionError& e) {
        return app::CommandFailure(1, "beatsling decrypt: " + options.in + ": " + e.what());
    };
    try {
        auto in = engine::files::FileReader::open(options.in);
        if (!in) throw app::CommandFailure(1, "beatsling decrypt: cannot read " + options.in + ": no such file");
        try {
            CryptoHelper::CheckContentLength(in->size());
        } catch (const ContentDecryptionError& e) {
            throw contentError(e);
        }
        ContentDecryptStream decrypt;
        engine::files::WholeFileWriter out(options.out);
        auto sealed = std::make_unique<char[]>(kPiece);
        auto plain = std::make_unique<uint8_t[]>(kPiece + CryptoHelper::kBlockSize);
        auto emit = [&](size_t n) { out.write(std::string_view(reinterpret_cast<const char*>(plain.get()), n)); };
        try {
            while (size_t n = in->read(sealed.get(), kPiece))
                emit(decrypt.update({reinterpret_cast<const uint8_t*>(sealed.get()), n}, plain.get()));
            emit(decrypt.finish(plain.get()));
        } catch (const ContentDecryptionError& e) {
            throw contentError(e);  // `out` is dropped uncommitted: the old file stays
        }
        out.commit();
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
