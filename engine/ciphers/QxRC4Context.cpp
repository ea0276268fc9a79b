/*
 * Implements the RC4 key schedule and key stream. setKey() must come before crypt(), which changes
 * the permutation and both indices as it goes, so a message has to be processed in order and a new
 * one needs a fresh key.
 */
#include "ciphers/QxRC4Context.h"

#include "ciphers/QxCipherSettings.h"
#include "ciphers/QxQxeStreamBuf.h"

#include <cstring>
#include <string.h>

bool QxRC4Context::setKey(const unsigned char* key, unsigned keyLength, int tweak)
{
    // Also sets mI and mJ back to 0, where the key stream has to start.
    clear();
    if (!key || keyLength == 0)
        return false;
    for (unsigned n = 0; n < 256; ++n)
        mS[n] = static_cast<unsigned char>(n);
    unsigned k = 0;
    unsigned a = 0;
    // A key shorter than 256 bytes is repeated. With a first key byte of 10 and a tweak of -41,
    // the first step gives a = -31 modulo 256 = 225.
    for (unsigned n = 0; n < 256; ++n) {
        if (k >= keyLength)
            k = 0;
        // Unsigned wrap-around keeps a negative tweak right modulo 256.
        a = (a + mS[n] + key[k] + (n == 0 ? static_cast<unsigned>(tweak) : 0u)) & 0xFF;
        const unsigned char t = mS[n];
        mS[n] = mS[a];
        mS[a] = t;
        ++k;
    }
    return true;
}

void QxRC4Context::initWithFixedKey()
{
    const QxCipherSettings settings = QxCipherSettings::getCurrent();
    setKey(settings.mKey.data(), QxCipherSettings::mscKeyLength, settings.mQxeTweak);
}

void QxRC4Context::crypt(unsigned char* data, unsigned length)
{
    unsigned i = mI;
    unsigned j = mJ;
    for (unsigned n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        const unsigned char t = mS[i];
        j = (j + t) & 0xFF;
        mS[i] = mS[j];
        mS[j] = t;
        // XOR with the same key stream undoes itself, so one method serves both directions.
        data[n] ^= mS[(mS[i] + mS[j]) & 0xFF];
    }
    mI = i;
    mJ = j;
}

void QxRC4Context::cryptCopy(const void* source, unsigned length, unsigned char* destination)
{
    if (length == 0)
        return;
    // The two buffers must not overlap, as memcpy requires.
    std::memcpy(destination, source, length);
    crypt(destination, length);
}

void QxRC4Context::clear()
{
    // Not optimised away when the context dies right after.
    explicit_bzero(this, sizeof(*this));
}

bool QxRC4Context::decodeWithFixedKey(unsigned char** data, unsigned* size, unsigned long long* value)
{
    initWithFixedKey();
    return QxQxeStreamBuf::decodeBlock(data, size, value, this);
}
