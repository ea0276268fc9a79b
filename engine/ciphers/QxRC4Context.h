#pragma once

// State of the engine's stream cipher, RC4 with a one-step tweak of the key schedule. It obfuscates bundle
// contents (see QxCipherSettings); it is no protection. The same operation enciphers and deciphers.
//
// A context is keyed once and then used for one message, start to end, in order: crypt() continues the key
// stream, so a message may be processed in calls of any sizes. It belongs to one thread; clear() it when
// done so that no key material stays behind. Copying a context saves the cipher state at that point.
struct QxRC4Context
{
    unsigned mI = 0;
    unsigned mJ = 0;
    unsigned char mS[256] = {};

    // Key schedule; the tweak is added at its first step (0 gives plain RC4). False, and a cleared context,
    // for a null key or a length of 0.
    bool setKey(const unsigned char* key, unsigned keyLength, int tweak);
    // setKey with the key and the .qxe tweak of the current QxCipherSettings.
    void initWithFixedKey();

    // In place.
    void crypt(unsigned char* data, unsigned length);
    // Copies `length` bytes to `destination`, then crypts them there.
    void cryptCopy(const void* source, unsigned length, unsigned char* destination);
    void clear();

    // Keys this context with initWithFixedKey(), then QxQxeStreamBuf::decodeBlock() with it; on success the
    // context stands ready for the rest of the body.
    bool decodeWithFixedKey(unsigned char** data, unsigned* size, unsigned long long* value);
};
