/*
 * Opens a .qxe image held in memory: checks the clear signature, deciphers the header in place,
 * then the body if a header flag asks for it. Both use one context in file order, so the body
 * continues the key stream at byte 60.
 */
#include "ciphers/QxQxeStreamBuf.h"

#include "ciphers/QxRC4Context.h"
#include "foundation/QxTrace.h"

#include <cstring>

namespace {

constexpr unsigned char mscSignature[8] = {0xF1, 0x23, 0x45, 0x6F, 0xF1, 0x23, 0x45, 0x6F};
constexpr unsigned mscEncipheredHeaderSize = 60;
constexpr unsigned mscSupportedVersion = 2;
constexpr unsigned mscFlagCompressed = 0x1;
constexpr unsigned mscFlagBodyEnciphered = 0x2;

// Offsets within the deciphered header.
constexpr unsigned mscVersionOffset = 4;
// Offsets count from the end of the signature, so the flags lie at byte 16 of the file.
constexpr unsigned mscFlagsOffset = 8;
constexpr unsigned mscValueOffset = 44;

// The last byte is the most significant: 02 01 gives 0x0102 = 258.
unsigned long long readLittleEndian(const unsigned char* bytes, unsigned count)
{
    unsigned long long value = 0;
    for (unsigned n = count; n > 0; --n)
        value = (value << 8) | bytes[n - 1];
    return value;
}

} // namespace

bool QxQxeStreamBuf::decodeBlock(unsigned char** data, unsigned* size, unsigned long long* value,
                                 QxRC4Context* context)
{
    if (!data || !*data || !size || !value || !context)
        return false;
    // From here on the signature and the header can be read without further size checks.
    if (*size < mscHeaderSize)
        return false;
    if (std::memcmp(*data, mscSignature, sizeof(mscSignature)) != 0)
        return false;
    *data += sizeof(mscSignature);
    *size -= sizeof(mscSignature);

    unsigned char* header = *data;
    context->crypt(header, mscEncipheredHeaderSize);
    *data += mscEncipheredHeaderSize;
    *size -= mscEncipheredHeaderSize;

    if (readLittleEndian(header + mscVersionOffset, 4) != mscSupportedVersion)
        return false;
    *value = readLittleEndian(header + mscValueOffset, 8);
    const auto flags = static_cast<unsigned>(readLittleEndian(header + mscFlagsOffset, 2));
    // Must follow the header's crypt() call directly; any other use of the context in between
    // would shift the key stream.
    if (flags & mscFlagBodyEnciphered)
        context->crypt(*data, *size);
    if (flags & mscFlagCompressed) {
        qxTraceLevel(99, "compressed .qxe files are not supported");
        return false;
    }
    return true;
}
