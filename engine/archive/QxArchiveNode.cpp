/*
 * Tells value types from classes by comparing with a fixed list; the match is exact, so "bool"
 * counts as a class name.
 */
#include "archive/QxArchiveNode.h"

bool isValueTypeName(const std::string& name)
{
    static const char* const names[] = {"String",     "Bool",    "Int",   "Float",     "Vector2",    "Vector3",
                                        "Quaternion", "Matrix4", "Color", "ByteArray", "FormatArray"};
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}
