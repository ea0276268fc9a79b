/*
 * Holds an object's tag and typed values in memory and turns them into JSON bytes and back.
 * Rectangles live in one map and the other values in a second, and a key is in at most one of them
 * because writers erase it from both first. toData() merges the maps into one JSON object;
 * fromData() sorts the members back by their shape and gives up on the whole document at the first
 * one it cannot read.
 */
#include "platform/storage/KeyedArchive.h"

#include "platform/storage/TypedJson.h"

#include <cmath>
#include <map>
#include <utility>

namespace platform {

namespace {
constexpr int mscFormat = 1;
}

// A rectangle is stored as its own type, {"rect": [x, y, width, height]}; the rest as TypedJson values.
struct KeyedArchive::Values
{
    std::map<std::string, TypedValue> mScalars;
    std::map<std::string, Rect> mRects;

    // Without this, a key written first as a rectangle and later as a number would sit in both
    // maps, and toData() would store the stale rectangle, since it writes rectangles last.
    void erase(const std::string& key)
    {
        mScalars.erase(key);
        mRects.erase(key);
    }

    // Null both when the key is absent and when its value has another type, which is why the
    // decode methods treat the two alike. The pointer leads into the map and holds only until that
    // entry changes.
    template <typename T> const T* find(const std::string& key) const
    {
        auto found = mScalars.find(key);
        return found == mScalars.end() ? nullptr : std::get_if<T>(&found->second);
    }
};

KeyedArchive::KeyedArchive(std::string tag) : mTag(std::move(tag)), mValues(std::make_unique<Values>()) {}

KeyedArchive::KeyedArchive(const KeyedArchive& other)
    : mTag(other.mTag), mValues(std::make_unique<Values>(*other.mValues))
{}

KeyedArchive& KeyedArchive::operator=(const KeyedArchive& other)
{
    if (this != &other) {
        mTag = other.mTag;
        mValues = std::make_unique<Values>(*other.mValues);
    }
    return *this;
}

// A moved-from archive is left empty, not without its values.
KeyedArchive::KeyedArchive(KeyedArchive&& other) noexcept
    : mTag(std::move(other.mTag)), mValues(std::exchange(other.mValues, std::make_unique<Values>()))
{}

KeyedArchive& KeyedArchive::operator=(KeyedArchive&& other) noexcept
{
    if (this != &other) {
        mTag = std::move(other.mTag);
        // The swap hands this archive's old values to other, where the next line clears them, so
        // neither side is left with a null pointer.
        mValues.swap(other.mValues);
        *other.mValues = Values();
    }
    return *this;
}

KeyedArchive::~KeyedArchive() = default;

void KeyedArchive::encodeBool(const std::string& key, bool value)
{
    mValues->erase(key);
    mValues->mScalars[key] = value;
}

void KeyedArchive::encodeInt64(const std::string& key, std::int64_t value)
{
    mValues->erase(key);
    mValues->mScalars[key] = value;
}

void KeyedArchive::encodeDouble(const std::string& key, double value)
{
    mValues->erase(key);
    mValues->mScalars[key] = value;
}

void KeyedArchive::encodeString(const std::string& key, const std::string& value)
{
    mValues->erase(key);
    mValues->mScalars[key] = value;
}

void KeyedArchive::encodeBytes(const std::string& key, const Bytes& value)
{
    mValues->erase(key);
    mValues->mScalars[key] = value;
}

void KeyedArchive::encodeRect(const std::string& key, const Rect& value)
{
    mValues->erase(key);
    mValues->mRects[key] = value;
}

bool KeyedArchive::containsValue(const std::string& key) const
{
    return mValues->mScalars.count(key) > 0 || mValues->mRects.count(key) > 0;
}

bool KeyedArchive::decodeBool(const std::string& key) const
{
    const bool* value = mValues->find<bool>(key);
    return value && *value;
}

std::int64_t KeyedArchive::decodeInt64(const std::string& key) const
{
    const std::int64_t* value = mValues->find<std::int64_t>(key);
    return value ? *value : 0;
}

// The integer is tried only when no double is found: a stored integer 3 reads as 3.0, while
// decodeInt64() gives 0 for a stored double 3.0. Beyond 2^53 the conversion may round, as
// 9007199254740993 becomes 9007199254740992.
double KeyedArchive::decodeDouble(const std::string& key) const
{
    if (const double* value = mValues->find<double>(key))
        return *value;
    const std::int64_t* integer = mValues->find<std::int64_t>(key);
    return integer ? static_cast<double>(*integer) : 0.0;
}

std::string KeyedArchive::decodeString(const std::string& key) const
{
    const std::string* value = mValues->find<std::string>(key);
    return value ? *value : std::string();
}

Bytes KeyedArchive::decodeBytes(const std::string& key) const
{
    const Bytes* value = mValues->find<Bytes>(key);
    return value ? *value : Bytes();
}

Rect KeyedArchive::decodeRect(const std::string& key) const
{
    auto found = mValues->mRects.find(key);
    return found == mValues->mRects.end() ? Rect() : found->second;
}

Bytes KeyedArchive::toData() const
{
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : mValues->mScalars)
        values[key] = toTypedJson(value);
    for (const auto& [key, rect] : mValues->mRects)
        values[key] = {{"rect", {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}}};
    // The replace handler passed to dump() below also puts U+FFFD where a string is not valid
    // UTF-8; the default handler would throw.
    const nlohmann::json document = {{"archive", mscFormat}, {"tag", mTag}, {"values", values}};
    // Non-finite doubles have no JSON form: they are written as null and refused when read.
    const std::string text = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Bytes(text.begin(), text.end());
}

std::optional<KeyedArchive> KeyedArchive::fromData(const Bytes& data)
{
    // With exceptions off, text that does not parse gives a discarded value, which is_object()
    // refuses. A missing "archive" reads as null and so differs from mscFormat.
    const nlohmann::json document = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!document.is_object() || document.value("archive", nlohmann::json()) != mscFormat)
        return std::nullopt;
    auto tag = document.find("tag");
    auto values = document.find("values");
    if (tag == document.end() || !tag->is_string() || values == document.end() || !values->is_object())
        return std::nullopt;
    KeyedArchive archive(tag->get<std::string>());
    for (auto member = values->begin(); member != values->end(); ++member) {
        const nlohmann::json& value = member.value();
        // Only an object whose single member is "rect" is taken as a rectangle: {"rect": [1, 2,
        // 30, 40]} gives the origin (1, 2) and the size 30 by 40. Other shapes go to
        // fromTypedJson().
        if (value.is_object() && value.size() == 1 && value.contains("rect")) {
            const nlohmann::json& r = value["rect"];
            if (!r.is_array() || r.size() != 4)
                return std::nullopt;
            // A coordinate that was not finite when written arrives as null and fails here, and
            // the whole archive with it.
            for (const nlohmann::json& number : r)
                if (!number.is_number())
                    return std::nullopt;
            archive.encodeRect(member.key(), Rect{Point{r[0].get<double>(), r[1].get<double>()},
                                                  Size{r[2].get<double>(), r[3].get<double>()}});
            continue;
        }
        std::optional<TypedValue> typed = fromTypedJson(value);
        if (!typed)
            return std::nullopt;
        archive.mValues->erase(member.key());
        archive.mValues->mScalars[member.key()] = std::move(*typed);
    }
    return archive;
}

} // namespace platform
