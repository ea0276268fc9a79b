#pragma once
#include "platform/runtime/Bytes.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class ZQRMapDescriptor;

// The descriptors of a descriptor.json, in order of preference, from a bundle's file or a map server's
// reply. Garbage of any kind gives an empty list, whose queries answer none. One thread at a time.
class ZQRMapDescriptorList
{
public:
    // Empty.
    ZQRMapDescriptorList();

    // The file's descriptors; empty when the file is missing or does not hold a JSON object.
    static ZQRMapDescriptorList initWithPath(const std::string& path);
    // The reply's descriptors; empty when the bytes do not parse as JSON.
    static ZQRMapDescriptorList initWithData(const platform::Bytes& data);

    // Takes "maps" and "version" from a parsed document. Null data leaves both as they were; a document that
    // is not an object sets neither; a "maps" that is not an array is no list of descriptors (left unset).
    void load(const nlohmann::json* document);

    // The first element that makes a valid descriptor, in order; elements that do not are skipped. None
    // when there is no "maps" or no valid element, with why in `reason` (when given).
    std::shared_ptr<ZQRMapDescriptor> getFirstValidDescriptor(std::string* reason = nullptr) const;
    // The first element as a descriptor, valid or not; none when there is no "maps" or it is empty.
    std::shared_ptr<ZQRMapDescriptor> getFirstDescriptor() const;

    // The "maps" array as read (null when unset), and "version" as read (null when unset).
    const nlohmann::json* getMBundleDescriptorList() const { return mBundleDescriptorList.get(); }
    void setMBundleDescriptorList(const nlohmann::json* list);
    const nlohmann::json* getMVersion() const { return mVersion.get(); }
    void setMVersion(const nlohmann::json* version);

private:
    // Why the source gave no list, when it gave none.
    std::string mProblem = "it holds no descriptor";
    std::shared_ptr<const nlohmann::json> mBundleDescriptorList;
    std::shared_ptr<const nlohmann::json> mVersion;
};
