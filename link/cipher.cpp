/*
 * Supplies random bytes from the kernel and a CCipher whose two directions are plain copies.
 */
#include "link/cipher.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

bool FillRandomBytes(unsigned char* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        // getrandom may deliver fewer bytes than asked, so each pass continues behind those
        // already there; a call interrupted by a signal is repeated.
        ssize_t got = getrandom(buffer + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

CipherKeyHandle CPassThroughCipher::KeyCreate(CipherKeyArea& keyArea) {
    if (!FillRandomBytes(keyArea.data(), keyArea.size())) keyArea.fill(0);
    return 1;
}

void CPassThroughCipher::KeyDestroy(CipherKeyHandle) {}

void CPassThroughCipher::SendEncrypt(CipherKeyHandle, int length, const char* input, char* output) {
    // A buffer passed as both input and output needs no copy. The length test also keeps a
    // negative length from turning into a huge size_t.
    if (length > 0 && input != output) std::memmove(output, input, static_cast<size_t>(length));
}

void CPassThroughCipher::RecvDecrypt(CipherKeyHandle, int length, const char* input, char* output) {
    if (length > 0 && input != output) std::memmove(output, input, static_cast<size_t>(length));
}
