/*
 * Checks that content encryption and decryption undo each other, agree with the openssl tool and
 * fail with a clear reason on bad input. The key comes from a pass phrase and a salt, both of
 * which settings can replace, so tests that change them hold a ContentSettings that puts the old
 * values back. Decryption exists as one call on a whole buffer and as a stream fed in pieces;
 * decryptInPieces drives the stream so that both can be held to the same results and errors.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScopedSetting.h"
#include "content/CryptoHelper.h"
#include "content/GlobalKey.h"
#include "engine/Settings.h"

using Brevik::Content::ContentDecryptionError;
using Brevik::Content::ContentDecryptStream;
using Brevik::Content::CryptoHelper;
using Brevik::Content::GlobalKey;
using Bytes = std::vector<uint8_t>;

namespace {

// The same n gives the same bytes in each run: 7, 138, 13 and so on, as 2 * 131 + 7 = 269 wraps to
// 13. The factor is odd, so 256 bytes in a row take all 256 values and neighbouring blocks differ.
Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + 7);
    return b;
}

// The content settings a test changes: none for its scope, and put back as they were after it.
struct ContentSettings {
    ScopedSetting passPhrase{GlobalKey::kPassPhraseSetting, std::nullopt};
    ScopedSetting salt{GlobalKey::kSaltSetting, std::nullopt};
};

// `sealed` through a ContentDecryptStream fed `piece` bytes at a time.
Bytes decryptInPieces(const Bytes& sealed, size_t piece) {
    ContentDecryptStream stream;
    Bytes out;
    // A single byte can release a whole block held back earlier, so an update may give out more
    // than it took in. The extra block is the room for that.
    std::vector<uint8_t> buffer(piece + CryptoHelper::kBlockSize);
    for (size_t at = 0; at < sealed.size(); at += piece) {
        size_t n = std::min(piece, sealed.size() - at);
        size_t got = stream.update({sealed.data() + at, n}, buffer.data());
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    // The held-back block comes out here without its padding, and errors that show at the end of
    // the input are thrown here. Leaving the call out would lose the last bytes.
    size_t last = stream.finish(buffer.data());
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(last));
    return out;
}

}  // namespace

// The sizes lie on both sides of a block boundary. Padding adds 1 to 16 bytes, so 0 and 15 bytes
// become 16, 16 and 17 become 32, and 100003 become 100016.
TEST(CryptoHelper, RoundTripsOneAndManyBlocks) {
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(4096), size_t(100003)}) {
        Bytes plain = pattern(n);
        Bytes sealed = CryptoHelper::EnCryptContentFile(plain);
        EXPECT_EQ(sealed.size(), (n / 16 + 1) * 16) << n;  // 16 plain bytes become 32: a full padding block
        EXPECT_EQ(CryptoHelper::DeCryptContentFile(sealed), plain) << n;
    }
}

// Ciphertext made by the openssl tool with the key and IV that PBKDF2-HMAC-SHA1 gives for the
// default pass phrase's SHA-256 digest and salt (worked out independently of this code).
TEST(CryptoHelper, DecryptsWhatOpensslEncryptedWithTheDerivedKey) {
    const std::string key = "b6b5bd5fc781a3c9e3f97624fa981ab02ad847fe918c3e2b5d3fe0a0ea6b442f";
    const std::string iv = "b4844d0bdcbe559e4bf7d3e26a07ad6c";
    auto dir = std::filesystem::temp_directory_path();
    // Named per process: two test runs on one machine must not share a file.
    const std::string tag = std::to_string(getpid());
    std::string plainPath = (dir / ("bs_crypto_plain_" + tag + ".bin")).string(),
                sealedPath = (dir / ("bs_crypto_sealed_" + tag + ".bin")).string();
    Bytes plain = pattern(1000);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before openssl reads it.
    std::ofstream(plainPath, std::ios::binary).write(reinterpret_cast<const char*>(plain.data()), plain.size());
    // With -K and -iv the tool takes the key and IV as given in hex and derives nothing itself. It
    // needs openssl on the search path.
    std::string cmd = "openssl enc -aes-256-cbc -K " + key + " -iv " + iv + " -in " + plainPath + " -out " + sealedPath;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(sealedPath, std::ios::binary);
    Bytes sealed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 1000 bytes fill 62 blocks and part of another: 63 * 16 = 1008.
    EXPECT_EQ(sealed.size(), 1008u);
    EXPECT_EQ(CryptoHelper::DeCryptContentFile(sealed), plain);
    // The same key and IV give the same ciphertext, so encryption can be compared byte for byte
    // and not just by a round trip.
    EXPECT_EQ(CryptoHelper::EnCryptContentFile(plain), sealed);
    std::filesystem::remove(plainPath);
    std::filesystem::remove(sealedPath);
}

TEST(CryptoHelper, WrongPassPhraseOrSaltFails) {
    // One setting is changed at a time, and the pass phrase goes back to its default before the
    // salt changes, so each failure has one cause. The last check shows that the settings are read
    // again for each call. The wrong key shows in the padding of the last block, so other phrases,
    // salts or lengths have to be tried before they are used here.
    ContentSettings restore;
    Bytes plain = pattern(333);
    Bytes sealed = CryptoHelper::EnCryptContentFile(plain);
    restore.passPhrase.set("Kp7#vRw2!qLz9Xm&Tb4yNf");  // last character differs
    EXPECT_THROW(CryptoHelper::DeCryptContentFile(sealed), ContentDecryptionError);
    restore.passPhrase.set(std::nullopt);
    restore.salt.set("5A17C3882EF1649C");
    EXPECT_THROW(CryptoHelper::DeCryptContentFile(sealed), ContentDecryptionError);
    restore.salt.set(std::nullopt);
    EXPECT_EQ(CryptoHelper::DeCryptContentFile(sealed), plain);
}

TEST(CryptoHelper, ConfiguredPassPhraseAndSaltAreUsed) {
    ContentSettings restore;
    restore.passPhrase.set("another phrase");
    restore.salt.set("00112233");
    Bytes plain = pattern(40);
    Bytes sealed = CryptoHelper::EnCryptContentFile(plain);
    auto hash = CryptoHelper::PasswordHash("another phrase");
    const Bytes salt = {0x00, 0x11, 0x22, 0x33};
    // The salt setting is hex text, so "00112233" stands for four bytes. Decrypting with the hash
    // and salt given by hand shows that the settings were used for encrypting; the call without a
    // salt has to take the configured one.
    EXPECT_EQ(CryptoHelper::AES_Decrypt(sealed, hash, salt), plain);
    EXPECT_EQ(CryptoHelper::AES_Decrypt(sealed, hash), plain);
    EXPECT_EQ(GlobalKey::GetMidiKey(), "another phrase");
}

TEST(CryptoHelper, MalformedInputFailsWithItsReason) {
    struct Case {
        size_t size;
        const char* says;
    };
    // 17 and 31 are one above and one below a block boundary. The message has to carry the size it
    // was given.
    for (const Case& c : {Case{0, "empty"}, Case{17, "17 is not a multiple of 16"}, Case{31, "31"}}) {
        try {
            CryptoHelper::DeCryptContentFile(pattern(c.size));
            ADD_FAILURE() << c.size << " decrypted";
        } catch (const ContentDecryptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // Whole blocks that were never encrypted under this key: no valid padding.
    EXPECT_THROW(CryptoHelper::DeCryptContentFile(Bytes(64, 0x5A)), ContentDecryptionError);
}

// Pieces that cut blocks anywhere, the held-back last block included, give the whole-buffer result;
// the stream fails where the whole-buffer call fails.
TEST(CryptoHelper, StreamInPiecesMatchesTheWholeBufferAndItsErrors) {
    ContentSettings restore;
    for (size_t n : {size_t(0), size_t(15), size_t(16), size_t(1000)}) {
        Bytes plain = pattern(n);
        Bytes sealed = CryptoHelper::EnCryptContentFile(plain);
        for (size_t piece : {size_t(1), size_t(7), size_t(16), size_t(17), size_t(48), size_t(4096)})
            EXPECT_EQ(decryptInPieces(sealed, piece), plain) << n << " bytes in pieces of " << piece;
    }
    // 100 bytes are sealed into 112. In pieces of 32 the shortened input arrives as 96 + 15 bytes,
    // and the message has to name the total of 111, so the stream counts across its updates.
    const Bytes sealed = CryptoHelper::EnCryptContentFile(pattern(100));
    struct Case {
        Bytes in;
        const char* says;
    };
    const Case cases[] = {{Bytes(sealed.begin(), sealed.end() - 1), "111 is not a multiple of 16"},
                          {Bytes(64, 0x5A), "padding"}};
    for (const Case& c : cases) {
        try {
            decryptInPieces(c.in, 32);
            ADD_FAILURE() << c.in.size() << " bytes decrypted";
        } catch (const ContentDecryptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    ContentDecryptStream nothing;
    uint8_t out[CryptoHelper::kBlockSize];
    // Even an empty plaintext is sealed into one block of padding, so a stream that was fed
    // nothing is an error and not an empty result.
    EXPECT_THROW(nothing.finish(out), ContentDecryptionError);  // no block at all
    restore.passPhrase.set("Kp7#vRw2!qLz9Xm&Tb4yNf");
    EXPECT_THROW(decryptInPieces(sealed, 32), ContentDecryptionError);
}

TEST(CryptoHelper, BadSaltSettingNamesTheSettingNotItsValue) {
    ContentSettings restore;
    // Empty text, an odd number of digits, letters that are not hex, and a space between digits.
    for (const char* bad : {"", "ABC", "zz11", "12 4"}) {
        restore.salt.set(bad);
        try {
            GlobalKey::GetSalt();
            ADD_FAILURE() << bad;
        } catch (const engine::SettingsError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("content.salt"), std::string::npos) << m;
            // An empty search text is found at position 0 of any message, so the check is left out
            // for it.
            if (*bad) {
                EXPECT_EQ(m.find(bad), std::string::npos) << m;
            }
        }
    }
    // Lower-case digits are accepted as well.
    restore.salt.set("5a17c3882ef1649b");
    EXPECT_EQ(GlobalKey::GetSalt(), (Bytes{0x5A, 0x17, 0xC3, 0x88, 0x2E, 0xF1, 0x64, 0x9B}));
}
