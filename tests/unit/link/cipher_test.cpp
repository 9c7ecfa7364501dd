#include "link/cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "link/keystream_cipher.h"

TEST(PassThroughCipher, FillsTheKeyAreaRandomlyAndLeavesDataUnchanged) {
    CPassThroughCipher cipher;
    CipherKeyArea first{};
    CipherKeyArea second{};
    cipher.KeyCreate(first);
    CipherKeyHandle key = cipher.KeyCreate(second);
    // Two draws of 64 random bytes are equal (or all zero) only by a failure of the source.
    EXPECT_NE(first, second);
    EXPECT_NE(first, CipherKeyArea{});

    std::string data = "GET /naisen.txt HTTP/1.1\r\n";
    const std::string original = data;
    cipher.SendEncrypt(key, static_cast<int>(data.size()), data.data(), data.data());
    EXPECT_EQ(data, original);
    cipher.RecvDecrypt(key, static_cast<int>(data.size()), data.data(), data.data());
    EXPECT_EQ(data, original);
    cipher.KeyDestroy(key);
}

// The tool's side and the peer's side of one transfer, sharing one key area.
class KeystreamCipherTest : public ::testing::Test {
  protected:
    CKeystreamCipher tool;
    CKeystreamCipher peer;
    CipherKeyArea area{};
    CipherKeyHandle toolKey = tool.KeyCreate(area);
    CipherKeyHandle peerKey = peer.KeyImport(area);
};

TEST_F(KeystreamCipherTest, GivesTheSameBytesHoweverTheStreamIsCut) {
    std::string message(3000, '\0');
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>(i * 7);
    std::string wire = message;
    // The tool enciphers in one call; the peer deciphers byte by byte, then in pieces.
    tool.SendEncrypt(toolKey, static_cast<int>(wire.size()), wire.data(), wire.data());
    EXPECT_NE(wire, message);
    for (std::size_t i = 0; i < 1000; ++i) peer.RecvDecrypt(peerKey, 1, &wire[i], &wire[i]);
    peer.RecvDecrypt(peerKey, 1024, &wire[1000], &wire[1000]);
    peer.RecvDecrypt(peerKey, 976, &wire[2024], &wire[2024]);
    EXPECT_EQ(wire, message);

    // The other direction has its own positions.
    std::string answer = "HTTP/1.1 200 OK\r\n";
    std::string sent = answer;
    peer.SendEncrypt(peerKey, static_cast<int>(sent.size()), sent.data(), sent.data());
    tool.RecvDecrypt(toolKey, static_cast<int>(sent.size()), sent.data(), sent.data());
    EXPECT_EQ(sent, answer);

    tool.KeyDestroy(toolKey);
    EXPECT_EQ(tool.CreatedCount(), 1);
    EXPECT_EQ(tool.DestroyedCount(), 1);
    EXPECT_EQ(tool.LiveKeys(), 0);
    EXPECT_EQ(tool.UnknownKeyCalls(), 0);
}

TEST_F(KeystreamCipherTest, DetectsDoubleAndMissingTransformation) {
    const std::string message = "Content-Length: 123";
    std::string twice = message;
    tool.SendEncrypt(toolKey, static_cast<int>(twice.size()), twice.data(), twice.data());
    tool.SendEncrypt(toolKey, static_cast<int>(twice.size()), twice.data(), twice.data());
    std::string plain = message;  // never enciphered, deciphered at the next positions
    peer.RecvDecrypt(peerKey, static_cast<int>(twice.size()), twice.data(), twice.data());
    peer.RecvDecrypt(peerKey, static_cast<int>(plain.size()), plain.data(), plain.data());
    // Every single byte is wrong, not just the stream as a whole.
    for (std::size_t i = 0; i < message.size(); ++i) {
        EXPECT_NE(twice[i], message[i]) << i;
        EXPECT_NE(plain[i], message[i]) << i;
    }

    tool.KeyDestroy(toolKey);
    tool.KeyDestroy(toolKey);
    EXPECT_EQ(tool.DestroyedCount(), 1);
    EXPECT_EQ(tool.UnknownKeyCalls(), 1);
}
