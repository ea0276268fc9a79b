#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

class QxClassRegistry;

// The identifiers that binary archives write for value-type names, both ways. Every binary stream keeps
// its own copy, so streams on several threads never share it.
class QxArchiveValueTypeIds
{
public:
    void add(const std::string& name, uint32_t id);
    // 0 when the name has no identifier (it is then written as a class name).
    uint32_t getId(const std::string& name) const;
    // "" for an identifier without a name.
    std::string getName(uint32_t id) const;

private:
    std::unordered_map<std::string, uint32_t> mIds;
    std::map<uint32_t, std::string> mNames;
};

// Registers the nine value types: their node creators (version 1, default values) and their identifiers
// 1 ("String") to 9 ("Color").
void qxRegisterValueTypes(QxClassRegistry& registry, QxArchiveValueTypeIds& ids);
