/*
 * Implements the cipher as an additive keystream: each byte is shifted by a value computed from
 * the 64-byte key area and the byte's position. Both directions go through Transform, which
 * advances the send or the receive counter of the key it finds in m_keys. One mutex guards the key
 * table, the positions and the counters, so a single call runs whole, but the order of calls on a
 * stream is up to the caller.
 */
#include "link/keystream_cipher.h"

namespace {

// The result lies in 1 to 255, so no byte passes unchanged. With area[0] = 16, position 0 gives 1
// + 16 % 255 = 17, and position 64 gives 1 + (16 + 2368 + 11) % 255 = 101.
unsigned char KeystreamByte(const CipherKeyArea& area, long long position) {
    unsigned long long p = static_cast<unsigned long long>(position);
    unsigned long long mixed = area[p % kCipherKeyAreaSize] + p * 37 + (p >> 6) * 11;
    return static_cast<unsigned char>(1 + mixed % 255);
}

}  // namespace

CipherKeyHandle CKeystreamCipher::KeyCreate(CipherKeyArea& keyArea) {
    if (!FillRandomBytes(keyArea.data(), keyArea.size())) keyArea.fill(0x5A);
    std::lock_guard lock(m_mutex);
    ++m_created;
    CipherKeyHandle handle = m_next++;
    m_keys[handle] = KeyState{keyArea};
    return handle;
}

CipherKeyHandle CKeystreamCipher::KeyImport(const CipherKeyArea& keyArea) {
    std::lock_guard lock(m_mutex);
    CipherKeyHandle handle = m_next++;
    m_keys[handle] = KeyState{keyArea};
    return handle;
}

void CKeystreamCipher::KeyDestroy(CipherKeyHandle key) {
    std::lock_guard lock(m_mutex);
    // A second destroy of the same handle counts as an unknown call, not as a destroyed key.
    if (m_keys.erase(key) == 0) {
        ++m_unknown;
        return;
    }
    ++m_destroyed;
}

void CKeystreamCipher::SendEncrypt(CipherKeyHandle key, int length, const char* input,
                                   char* output) {
    Transform(key, length, input, output, true);
}

void CKeystreamCipher::RecvDecrypt(CipherKeyHandle key, int length, const char* input,
                                   char* output) {
    Transform(key, length, input, output, false);
}

void CKeystreamCipher::Transform(CipherKeyHandle key, int length, const char* input, char* output,
                                 bool send) {
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(key);
    if (it == m_keys.end()) {
        ++m_unknown;
        return;
    }
    KeyState& state = it->second;
    long long& position = send ? state.sendPos : state.recvPos;
    for (int i = 0; i < length; ++i) {
        unsigned char k = KeystreamByte(state.area, position++);
        unsigned char in = static_cast<unsigned char>(input[i]);
        // The cast wraps modulo 256, which makes the two directions inverse: 240 + 17 becomes 1,
        // and 1 - 17 becomes 240 again.
        output[i] = static_cast<char>(send ? in + k : in - k);
    }
}

int CKeystreamCipher::CreatedCount() const {
    std::lock_guard lock(m_mutex);
    return m_created;
}

int CKeystreamCipher::DestroyedCount() const {
    std::lock_guard lock(m_mutex);
    return m_destroyed;
}

int CKeystreamCipher::UnknownKeyCalls() const {
    std::lock_guard lock(m_mutex);
    return m_unknown;
}

int CKeystreamCipher::LiveKeys() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_keys.size());
}
