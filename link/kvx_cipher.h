/* The C interface of a cipher library for the link with the main unit.
 *
 * The tool loads a shared library that exports these four functions when the setting
 * VORNEX_CIPHER_LIBRARY names it (without the setting nothing is enciphered). Within one
 * transfer the tool calls KVX_KeyCreate once, sends the 64 bytes it wrote to the main unit (as
 * 128 hexadecimal digits in the CryptoKey header of the one plain request), passes every later
 * byte in both directions through KVX_SendEncrypt and KVX_RecvDecrypt with the returned handle,
 * and ends with KVX_KeyDestroy. Data are transformed in place (input and output are the same
 * buffer) and keep their length; the transformation must give the same bytes however a stream is
 * cut into calls (lines are deciphered one byte per call, bodies in one call). Return values of
 * KVX_KeyDestroy, KVX_SendEncrypt and KVX_RecvDecrypt are ignored. The functions are called from
 * one thread at a time. */
#ifndef VORNEX_KVX_CIPHER_H
#define VORNEX_KVX_CIPHER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KVX_KEY_AREA_SIZE 64

typedef uint32_t KVX_KEY;

/* Fills the 64-byte key area and returns the handle of this transfer's key. */
KVX_KEY KVX_KeyCreate(unsigned char* keyArea);
/* Ends the key; the handle is not used again. */
int KVX_KeyDestroy(KVX_KEY key);
/* Enciphers length bytes of input into output (the same buffer). */
int KVX_SendEncrypt(KVX_KEY key, int length, const char* input, char* output);
/* Deciphers length bytes of input into output (the same buffer). */
int KVX_RecvDecrypt(KVX_KEY key, int length, const char* input, char* output);

#ifdef __cplusplus
}
#endif

#endif
