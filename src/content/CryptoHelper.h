// Decryption of song content files: AES-256-CBC with PKCS#7 padding under a key and initialisation
// vector derived (PBKDF2-HMAC-SHA1, 1000 iterations, 48 bytes) from the SHA-256 digest of the pass
// phrase and the salt. The last derived key is kept (by a digest of its inputs, under a lock), so
// calls may run on any thread and a second song under the same keys skips the derivation.
// Encryption is the same in reverse, for preparing content.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Brevik::Content {

// A decryption that failed: a length that is not a whole number of blocks, or a last block without
// valid padding (what a wrong pass phrase or salt gives). No bytes are returned.
class ContentDecryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CryptoHelper {
public:
    using Bytes = std::vector<uint8_t>;
    static constexpr int kIterations = 1000;
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kIvSize = 16;
    static constexpr size_t kBlockSize = 16;

    // Decrypts with the configured pass phrase and salt.
    static Bytes DeCryptContentFile(std::span<const uint8_t> bytesToBeDecrypted);
    static Bytes AES_Decrypt(std::span<const uint8_t> bytesToBeDecrypted, std::span<const uint8_t> passwordBytes);
    static Bytes AES_Decrypt(std::span<const uint8_t> bytesToBeDecrypted, std::span<const uint8_t> passwordBytes,
                             std::span<const uint8_t> salt);

    // Encrypts with the configured pass phrase and salt; the output is always 1 to 16 bytes longer.
    static Bytes EnCryptContentFile(std::span<const uint8_t> plainBytes);
    static Bytes AES_Encrypt(std::span<const uint8_t> plainBytes, std::span<const uint8_t> passwordBytes,
                             std::span<const uint8_t> salt);

    // SHA-256 of the pass phrase's bytes: the password that PBKDF2 is given.
    static std::array<uint8_t, 32> PasswordHash(std::string_view passPhrase);

    // Throws ContentDecryptionError unless `size` bytes can be content: at least one block, whole blocks.
    static void CheckContentLength(uint64_t size);
};

// Decryption a piece at a time, for content that need not be held whole: the same key, cipher
// and errors as DeCryptContentFile. Nothing written out is known good until `finish` returns.
class ContentDecryptStream {
public:
    // With the configured pass phrase and salt.
    ContentDecryptStream();
    ~ContentDecryptStream();
    ContentDecryptStream(const ContentDecryptStream&) = delete;
    ContentDecryptStream& operator=(const ContentDecryptStream&) = delete;

    // Decrypts `in` (at most 1 GiB) into `out`, which has room for in.size() + kBlockSize bytes
    // and does not overlap it; returns the bytes written.
    size_t update(std::span<const uint8_t> in, uint8_t* out);
    // The last bytes (at most kBlockSize) into `out`; throws ContentDecryptionError for a total
    // length that is not content's or a last block without valid padding.
    size_t finish(uint8_t* out);

private:
    struct Cipher;
    std::unique_ptr<Cipher> cipher_;
    uint64_t fed_ = 0;
};

}  // namespace Brevik::Content
