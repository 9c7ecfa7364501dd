// A cipher library with three of the four functions: KVX_RecvDecrypt is missing.
#include "link/kvx_cipher.h"

extern "C" {

KVX_KEY KVX_KeyCreate(unsigned char* keyArea) {
    for (int i = 0; i < KVX_KEY_AREA_SIZE; ++i) keyArea[i] = 0;
    return 1;
}

int KVX_KeyDestroy(KVX_KEY) { return 0; }

int KVX_SendEncrypt(KVX_KEY, int, const char*, char*) { return 0; }

}  // extern "C"
