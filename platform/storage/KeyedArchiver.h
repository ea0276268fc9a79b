#pragma once

#include "platform/runtime/Bytes.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class KeyedArchive;
class KeyedCoding;

// Objects to bytes and back, by tag. Each class that is stored registers its tag with a factory that makes
// the object from its archive; unarchiving finds the factory by the archive's tag, so that garbage, an
// archive of a tag nobody registered, or a factory that gives nothing, all come back as none. Any thread.
class KeyedArchiver
{
public:
    // Null when the archive does not describe a usable object.
    using Factory = std::function<std::shared_ptr<KeyedCoding>(const KeyedArchive& coder)>;

    // A later registration of the same tag replaces the earlier one; an empty factory removes it.
    static void registerClass(const std::string& tag, Factory factory);
    static Bytes archivedData(const KeyedCoding& object);
    static std::shared_ptr<KeyedCoding> unarchiveObject(const Bytes& data);
};

} // namespace platform
