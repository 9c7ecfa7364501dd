// CKeystreamCipher: a test cipher whose output depends on each byte's position in its
// direction's stream. Enciphering adds a key-dependent, never-zero keystream byte; deciphering
// subtracts it. A byte that is enciphered or deciphered twice, or not at all, comes out wrong,
// so a whole exchange only succeeds when both sides pass every byte through exactly once.
//
// The tool's side calls KeyCreate; the peer takes the same key area from the CryptoKey header
// with KeyImport. Each key counts its own send and receive positions, so the tool's send
// stream matches the peer's receive stream and the other way round.
#pragma once

#include <map>
#include <mutex>

#include "link/cipher.h"

class CKeystreamCipher : public CCipher {
  public:
    CipherKeyHandle KeyCreate(CipherKeyArea& keyArea) override;
    void KeyDestroy(CipherKeyHandle key) override;
    void SendEncrypt(CipherKeyHandle key, int length, const char* input, char* output) override;
    void RecvDecrypt(CipherKeyHandle key, int length, const char* input, char* output) override;

    // A key for a given key area (the peer's side).
    CipherKeyHandle KeyImport(const CipherKeyArea& keyArea);

    int CreatedCount() const;
    int DestroyedCount() const;
    // Calls with a handle that was never created or is already destroyed.
    int UnknownKeyCalls() const;
    int LiveKeys() const;

  private:
    struct KeyState {
        CipherKeyArea area;
        long long sendPos = 0;
        long long recvPos = 0;
    };
    void Transform(CipherKeyHandle key, int length, const char* input, char* output, bool send);

    mutable std::mutex m_mutex;
    std::map<CipherKeyHandle, KeyState> m_keys;
    CipherKeyHandle m_next = 1;
    int m_created = 0;
    int m_destroyed = 0;
    int m_unknown = 0;
};
