#pragma once
#include "framework/ZQRMapDescriptor.h"

#include <nlohmann/json_fwd.hpp>

// Reads a map descriptor from one element of a descriptor file's "maps". Any thread.
class ZQRMapDescriptorReader
{
public:
    // Absent keys give "" and 0 ("sdk_min_version" falls back to "sdk_version" only when absent); text fields
    // holding anything but a string read as "". "timestamp" and "secret_code" take a number (its fraction
    // dropped) or a text's leading integer, saturating at the field's range. An element that is not an
    // object, or whose "timestamp" or "secret_code" is neither number nor text (null, true, a list), is never
    // valid. Null data gives the default descriptor.
    static ZQRMapDescriptor read(const nlohmann::json* data);
};
