#pragma once

struct QxRC4Context;

// The decoding stream of .qxe images: an 8-byte signature in clear, a 60-byte enciphered header, then the
// body, enciphered with the same key stream when the header says so.
class QxQxeStreamBuf
{
public:
    static constexpr unsigned mscHeaderSize = 68;

    // Checks and deciphers a .qxe header in memory with `context`, already keyed (usually by
    // initWithFixedKey()). `*data` and `*size` describe the buffer; when the header says the body is
    // enciphered, the rest of the buffer is deciphered in place. On success they describe the body,
    // `*value` holds the header's 64-bit value and the context stands ready for what follows in the file.
    // Refuses (false) a buffer shorter than the header or with another signature, leaving everything
    // unchanged; and a header of another version than 2 or of a compressed file, after the header (and
    // body) bytes were deciphered and the pointers moved.
    static bool decodeBlock(unsigned char** data, unsigned* size, unsigned long long* value,
                            QxRC4Context* context);
};
