#pragma once

#include <array>

// Key material of the engine's stream cipher (QxRC4Context), which obfuscates the protected contents of map
// bundles: archives written through the "encryption" archive filter and .qxe images. It is obfuscation, not
// security: the key ships inside every build, so anyone holding a build can read such contents.
//
// Writers and readers of one kind of data must use the same key and tweak; data written with one setting
// is unreadable with another. The tweak is added once at the start of the key schedule (0 is plain RC4).
struct QxCipherSettings
{
    static constexpr unsigned mscKeyLength = 16;

    std::array<unsigned char, mscKeyLength> mKey{};
    int mArchiveFilterTweak = 0;
    int mQxeTweak = 0;

    // The values built into the engine; the process starts with these.
    static QxCipherSettings getDefaults();
    // The process-wide settings, read when a cipher is set up. Safe to call from any thread; replacing
    // them affects ciphers set up afterwards, not those already keyed.
    static QxCipherSettings getCurrent();
    static void setCurrent(const QxCipherSettings& settings);
};
