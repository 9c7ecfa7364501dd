// The cipher hook: everything that travels between the tool and the main unit after the
// connection request passes through a CCipher.
//
//   CPassThroughCipher cipher;
//   CipherContext context{&cipher};
//   context.key = cipher.KeyCreate(keyArea);   // fills the 64-byte key area
//   ... sockets with SetCipher(&context) encipher and decipher as context.mode says ...
//   cipher.KeyDestroy(context.key);
//
// A cipher transforms data in place and keeps its length. The transformation must give the
// same bytes however a stream is cut into calls: lines are deciphered one byte per call, bodies
// in one call over the whole length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kCipherKeyAreaSize = 64;
using CipherKeyArea = std::array<unsigned char, kCipherKeyAreaSize>;
using CipherKeyHandle = std::uint32_t;

class CCipher {
  public:
    virtual ~CCipher() = default;
    // Fills the key area (sent to the main unit as the CryptoKey) and returns the handle used
    // for the rest of the transfer.
    virtual CipherKeyHandle KeyCreate(CipherKeyArea& keyArea) = 0;
    virtual void KeyDestroy(CipherKeyHandle key) = 0;
    // Both transform length bytes of input into output; the callers always pass one buffer.
    virtual void SendEncrypt(CipherKeyHandle key, int length, const char* input, char* output) = 0;
    virtual void RecvDecrypt(CipherKeyHandle key, int length, const char* input, char* output) = 0;
};

// Leaves data unchanged; the key area gets 64 bytes from the system's random source.
class CPassThroughCipher : public CCipher {
  public:
    CipherKeyHandle KeyCreate(CipherKeyArea& keyArea) override;
    void KeyDestroy(CipherKeyHandle key) override;
    void SendEncrypt(CipherKeyHandle key, int length, const char* input, char* output) override;
    void RecvDecrypt(CipherKeyHandle key, int length, const char* input, char* output) override;
};

// Which directions of a socket pass the cipher.
enum CipherMode : int {
    CipherBoth = 0,         // receive deciphers, send enciphers
    CipherReceiveOnly = 1,  // receive deciphers, send goes out plain
    CipherNone = 2,         // both plain
};

// The cipher state of one transfer, shared by the sockets of that transfer. A socket without a
// context behaves as CipherNone in every operation, bulk transfers included.
struct CipherContext {
    CCipher* cipher = nullptr;
    CipherKeyHandle key = 0;
    CipherMode mode = CipherBoth;
};

// Fills the buffer from the system's random source. False when it could not be read.
bool FillRandomBytes(unsigned char* buffer, std::size_t length);
