// The keystream test cipher as a cipher library (link/kvx_cipher.h), so that the tool can be
// run with VORNEX_CIPHER_LIBRARY against `vornex-mainunit-sim --cipher keystream`.
#include "link/keystream_cipher.h"
#include "link/kvx_cipher.h"

static_assert(KVX_KEY_AREA_SIZE == kCipherKeyAreaSize);

namespace {

CKeystreamCipher& Cipher() {
    static CKeystreamCipher cipher;
    return cipher;
}

}  // namespace

extern "C" {

KVX_KEY KVX_KeyCreate(unsigned char* keyArea) {
    CipherKeyArea area{};
    KVX_KEY key = Cipher().KeyCreate(area);
    for (std::size_t i = 0; i < area.size(); ++i) keyArea[i] = area[i];
    return key;
}

int KVX_KeyDestroy(KVX_KEY key) {
    Cipher().KeyDestroy(key);
    return 0;
}

int KVX_SendEncrypt(KVX_KEY key, int length, const char* input, char* output) {
    Cipher().SendEncrypt(key, length, input, output);
    return 0;
}

int KVX_RecvDecrypt(KVX_KEY key, int length, const char* input, char* output) {
    Cipher().RecvDecrypt(key, length, input, output);
    return 0;
}

}  // extern "C"
