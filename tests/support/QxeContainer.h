#pragma once

#include "ciphers/QxRC4Context.h"

#include <string>

// An image container as the bundle writer makes one: the signature, the header enciphered with the engine's
// key (version 2, body enciphered, the inner image's extension from byte 52), then the enciphered body.
inline std::string qxeContainer(const std::string& body, const std::string& innerExtension)
{
    std::string header(60, '\0');
    header[4] = 2;
    header[8] = 2;
    header.replace(44, innerExtension.size(), innerExtension);
    std::string tail = body;
    QxRC4Context context;
    context.initWithFixedKey();
    context.crypt(reinterpret_cast<unsigned char*>(header.data()), 60);
    context.crypt(reinterpret_cast<unsigned char*>(tail.data()), unsigned(tail.size()));
    context.clear();
    return std::string("\xF1\x23\x45\x6F\xF1\x23\x45\x6F", 8) + header + tail;
}
