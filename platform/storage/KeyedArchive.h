#pragma once

#include "platform/layout/Geometry.h"
#include "platform/runtime/Bytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The stored form of an object: a tag naming what it is (its class) and typed values under keys. Reading a
// key that is absent, or that holds a value of another type, gives the type's empty value (false, 0, "",
// no bytes, a zero rectangle); containsValue() tells the two apart. An integer reads as a double too.
//
// As bytes it is a small JSON document of ours: {"archive": 1, "tag": ..., "values": {key: typed value}}.
// fromData() accepts only that form: garbage, another version or a malformed value gives none.
class KeyedArchive
{
public:
    explicit KeyedArchive(std::string tag = std::string());
    KeyedArchive(const KeyedArchive& other);
    KeyedArchive& operator=(const KeyedArchive& other);
    KeyedArchive(KeyedArchive&& other) noexcept;
    KeyedArchive& operator=(KeyedArchive&& other) noexcept;
    ~KeyedArchive();

    const std::string& getTag() const { return mTag; }

    // A later value under the same key replaces the earlier one.
    void encodeBool(const std::string& key, bool value);
    void encodeInt64(const std::string& key, std::int64_t value);
    void encodeDouble(const std::string& key, double value);
    void encodeString(const std::string& key, const std::string& value);
    void encodeBytes(const std::string& key, const Bytes& value);
    void encodeRect(const std::string& key, const Rect& value);

    bool containsValue(const std::string& key) const;
    bool decodeBool(const std::string& key) const;
    std::int64_t decodeInt64(const std::string& key) const;
    double decodeDouble(const std::string& key) const;
    std::string decodeString(const std::string& key) const;
    Bytes decodeBytes(const std::string& key) const;
    Rect decodeRect(const std::string& key) const;

    Bytes toData() const;
    static std::optional<KeyedArchive> fromData(const Bytes& data);

private:
    struct Values;
    std::string mTag;
    std::unique_ptr<Values> mValues;
};

} // namespace platform
