#pragma once

#include <string>

// The start (mBegin true) or the end of one node in an archive stream. On a begin, the type name is the
// node's value-type name or class name; ends carry an empty name.
struct QxArchiveElement
{
    std::string mTypeName;
    bool mBegin = true;
};
