#pragma once

#include <string>

namespace platform {

class KeyedArchive;

// An object that can be stored as a keyed archive: its tag names its class in the archiver's registry, and
// it writes its fields into the archive. It is made again by the factory registered for the tag
// (KeyedArchiver), the initWithCoder: of this platform.
class KeyedCoding
{
public:
    virtual ~KeyedCoding() = default;
    virtual std::string archiveTag() const = 0;
    virtual void encodeWithCoder(KeyedArchive& coder) const = 0;
};

} // namespace platform
