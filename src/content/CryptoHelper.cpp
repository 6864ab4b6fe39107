/*
 * Decrypts and encrypts song content, either whole or a piece at a time. Each path takes the same
 * steps: hash the configured pass phrase, turn that hash and the salt into a key and
 * initialisation vector, then set up an OpenSSL context with them. The one-shot functions push the
 * whole input through `run`; the stream sets up its context when constructed and is fed by
 * `update`, with one `finish` after the last piece. All paths share a process-wide record of the
 * latest derivation, guarded by its mutex. Temporary keys and hashes live in objects whose
 * destructors wipe them, so an exception clears them too.
 */
#include "content/CryptoHelper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "content/GlobalKey.h"

namespace Brevik::Content {
namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Key and initialisation vector, wiped when they go out of scope.
struct DerivedKey {
    // One derivation fills both parts: bytes 0 to 31 are the AES key and bytes 32 to 47 the
    // initialisation vector. The same password and salt therefore give the same pair, which lets
    // decryption rebuild what encryption used.
    uint8_t bytes[CryptoHelper::kKeySize + CryptoHelper::kIvSize];
    ~DerivedKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
    const uint8_t* key() const { return bytes; }
    const uint8_t* iv() const { return bytes + CryptoHelper::kKeySize; }
};

// The last derivation, by a digest of what it was derived from: a game loads its songs' content
// under one pass phrase and salt, and the 1000 rounds of PBKDF2 cost half as much again as
// decrypting a whole song. Only the digest and the derived key are kept, never the inputs.
struct DerivationCache {
    // Guards the three fields below as a unit: a digest read beside another derivation's key would
    // hand out the wrong key.
    std::mutex mutex;
    bool valid = false;
    uint8_t inputDigest[32] = {};
    uint8_t key[sizeof(DerivedKey::bytes)] = {};
    ~DerivationCache() {
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(inputDigest, sizeof inputDigest);
    }
};

// The function-local static is built on first use, even when several threads arrive at once, and
// its destructor wipes the key at exit.
DerivationCache& derivationCache() {
    static DerivationCache cache;
    return cache;
}

// Hashes the password's length, the password and the salt, in that order. The first failing step
// skips the rest and gives false, yet the context is still freed. The length goes in as it lies in
// memory, so the digest is for comparison within this process only.
bool digestOf(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint8_t (&out)[32]) {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    const uint64_t length = password.size();  // so that ("ab", "c") and ("a", "bc") differ
    unsigned int size = 0;
    bool ok = md && EVP_DigestInit_ex(md, EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(md, &length, sizeof length) == 1 &&
              EVP_DigestUpdate(md, password.data(), password.size()) == 1 &&
              EVP_DigestUpdate(md, salt.data(), salt.size()) == 1 && EVP_DigestFinal_ex(md, out, &size) == 1 &&
              size == sizeof out;
    EVP_MD_CTX_free(md);
    return ok;
}

// Fills `out` from the cache on a match, otherwise by PBKDF2, then stores the result over the
// previous entry. If the digest cannot be made the cache is bypassed both ways and the key is
// still derived.
void derive(DerivedKey& out, std::span<const uint8_t> password, std::span<const uint8_t> salt) {
    uint8_t digest[32];
    const bool digested = digestOf(password, salt, digest);
    DerivationCache& cache = derivationCache();
    if (digested) {
        std::lock_guard lock(cache.mutex);
        if (cache.valid && CRYPTO_memcmp(cache.inputDigest, digest, sizeof digest) == 0) {
            std::memcpy(out.bytes, cache.key, sizeof out.bytes);
            OPENSSL_cleanse(digest, sizeof digest);
            return;
        }
    }
    // OpenSSL takes these lengths as int, so larger ones are refused before the casts. The lock is
    // not held here: two threads may derive at the same time, and the last to finish leaves its
    // entry.
    if (password.size() > INT_MAX || salt.size() > INT_MAX ||
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                          salt.data(), static_cast<int>(salt.size()), CryptoHelper::kIterations, EVP_sha1(),
                          static_cast<int>(sizeof out.bytes), out.bytes) != 1)
        throw std::runtime_error("content key derivation failed");
    if (digested) {
        std::lock_guard lock(cache.mutex);
        std::memcpy(cache.inputDigest, digest, sizeof digest);
        std::memcpy(cache.key, out.bytes, sizeof out.bytes);
        cache.valid = true;
    }
    OPENSSL_cleanse(digest, sizeof digest);
}

// Padding stays at OpenSSL's default, on: the final call adds it when encrypting, and checks and
// strips it when decrypting.
CipherContext cipherFor(bool encrypt, const DerivedKey& key) {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.key(), key.iv(), encrypt ? 1 : 0) != 1)
        throw std::runtime_error("cannot set up AES-256-CBC");
    return ctx;
}

const char* const kBadPadding =
    "Content decryption failed: the last block has no valid padding (wrong pass phrase or salt?)";

// The configured pass phrase's digest, wiped when it goes out of scope.
struct ConfiguredPassword {
    std::array<uint8_t, 32> hash;
    // The phrase is needed only until it is hashed; the hash is what callers pass on as the
    // password bytes.
    ConfiguredPassword() {
        std::string phrase = GlobalKey::GetMidiKey();
        hash = CryptoHelper::PasswordHash(phrase);
        OPENSSL_cleanse(phrase.data(), phrase.size());
    }
    ~ConfiguredPassword() { OPENSSL_cleanse(hash.data(), hash.size()); }
};

// One pass of the cipher over `in`, in pieces that fit OpenSSL's int lengths.
CryptoHelper::Bytes run(bool encrypt, std::span<const uint8_t> in, const DerivedKey& key) {
    CipherContext ctx = cipherFor(encrypt, key);
    // One block of slack covers the padding that encryption adds: 16 bytes in give 32 out, and
    // empty input gives 16.
    CryptoHelper::Bytes out(in.size() + CryptoHelper::kBlockSize);
    size_t done = 0, written = 0;
    // 2^30 is below INT_MAX. The context carries its state from piece to piece, so the split does
    // not alter the output.
    constexpr size_t kPiece = size_t(1) << 30;
    while (done < in.size()) {
        size_t n = std::min(kPiece, in.size() - done);
        int got = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &got, in.data() + done, static_cast<int>(n)) != 1)
            throw ContentDecryptionError(encrypt ? "content encryption failed" : "content decryption failed");
        done += n;
        written += static_cast<size_t>(got);
    }
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        // Blocks before the last have already been written here, so they are wiped before the
        // error leaves.
        OPENSSL_cleanse(out.data(), out.size());
        throw ContentDecryptionError(kBadPadding);
    }
    // Trims the slack and the padding. For 20 bytes of content, encrypted as 32, the update writes
    // 16 and the final call 4, leaving 20.
    out.resize(written + static_cast<size_t>(last));
    return out;
}

}  // namespace

std::array<uint8_t, 32> CryptoHelper::PasswordHash(std::string_view passPhrase) {
    std::array<uint8_t, 32> digest{};
    unsigned int size = 0;
    if (EVP_Digest(passPhrase.data(), passPhrase.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != digest.size())
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

CryptoHelper::Bytes CryptoHelper::DeCryptContentFile(std::span<const uint8_t> bytesToBeDecrypted) {
    ConfiguredPassword password;
    return AES_Decrypt(bytesToBeDecrypted, password.hash);
}

void CryptoHelper::CheckContentLength(uint64_t size) {
    // Zero is a multiple of 16, so the check below would let it through.
    if (size == 0)
        throw ContentDecryptionError("Content decryption failed: the input is empty (at least one 16-byte block)");
    if (size % kBlockSize != 0)
        throw ContentDecryptionError("Content decryption failed: the input's length " + std::to_string(size) +
                                     " is not a multiple of 16 bytes");
}

CryptoHelper::Bytes CryptoHelper::AES_Decrypt(std::span<const uint8_t> bytesToBeDecrypted,
                                              std::span<const uint8_t> passwordBytes) {
    auto salt = GlobalKey::GetSalt();
    return AES_Decrypt(bytesToBeDecrypted, passwordBytes, salt);
}

CryptoHelper::Bytes CryptoHelper::AES_Decrypt(std::span<const uint8_t> bytesToBeDecrypted,
                                              std::span<const uint8_t> passwordBytes, std::span<const uint8_t> salt) {
    // Checked first, so that input of an impossible length fails without paying for a derivation.
    CheckContentLength(bytesToBeDecrypted.size());
    DerivedKey key;
    derive(key, passwordBytes, salt);
    return run(false, bytesToBeDecrypted, key);
}

CryptoHelper::Bytes CryptoHelper::EnCryptContentFile(std::span<const uint8_t> plainBytes) {
    ConfiguredPassword password;
    auto salt = GlobalKey::GetSalt();
    return AES_Encrypt(plainBytes, password.hash, salt);
}

CryptoHelper::Bytes CryptoHelper::AES_Encrypt(std::span<const uint8_t> plainBytes,
                                              std::span<const uint8_t> passwordBytes, std::span<const uint8_t> salt) {
    DerivedKey key;
    derive(key, passwordBytes, salt);
    return run(true, plainBytes, key);
}

// Defined here so that the header needs no OpenSSL types.
struct ContentDecryptStream::Cipher {
    CipherContext ctx;
};

// The context keeps its own copy of the key material, so the local password hash and key can be
// wiped when the constructor ends.
ContentDecryptStream::ContentDecryptStream() : cipher_(std::make_unique<Cipher>()) {
    ConfiguredPassword password;
    auto salt = GlobalKey::GetSalt();
    DerivedKey key;
    derive(key, password.hash, salt);
    cipher_->ctx = cipherFor(false, key);
}

// Defaulted here, where Cipher is complete, because unique_ptr must see the whole type to delete
// it.
ContentDecryptStream::~ContentDecryptStream() = default;

// Pieces need not be whole blocks. The cipher holds back a partial block, and also the latest
// whole one, since that may be the padding: a first piece of 32 bytes writes 16.
size_t ContentDecryptStream::update(std::span<const uint8_t> in, uint8_t* out) {
    if (in.size() > (size_t(1) << 30)) throw std::invalid_argument("content piece over 1 GiB");
    int got = 0;
    if (EVP_DecryptUpdate(cipher_->ctx.get(), out, &got, in.data(), static_cast<int>(in.size())) != 1)
        throw ContentDecryptionError("content decryption failed");
    // Counted only after success, for the length check in `finish`.
    fed_ += in.size();
    return static_cast<size_t>(got);
}

size_t ContentDecryptStream::finish(uint8_t* out) {
    // The total is what counts: pieces of 20 and 12 bytes make 32 and pass.
    CryptoHelper::CheckContentLength(fed_);
    int last = 0;
    if (EVP_DecryptFinal_ex(cipher_->ctx.get(), out, &last) != 1) throw ContentDecryptionError(kBadPadding);
    return static_cast<size_t>(last);
}

}  // namespace Brevik::Content
