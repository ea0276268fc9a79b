/*
 * Turns a descriptor document, from a file or from bytes in memory, into a list that can be
 * searched for a usable map. Both init functions parse and then hand the document to load, which
 * keeps copies of "maps" and "version" and notes in mProblem why there is no list. Elements stay
 * as JSON until a query reads them through ZQRMapDescriptorReader, so each query builds new
 * descriptors.
 */
#include "sdk/bundles/ZQRMapDescriptorList.h"

#include "framework/ZQRMapDescriptor.h"
#include "platform/storage/FileManager.h"
#include "sdk/bundles/ZQRMapDescriptorReader.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRJson.h"

#include <nlohmann/json.hpp>

namespace {

std::shared_ptr<const nlohmann::json> copyOf(const nlohmann::json* value)
{
    // The parsed document is a local of the init functions, so the list needs a copy of its own.
    // As the copy is const, copies of the list can share it.
    return value ? std::make_shared<const nlohmann::json>(*value) : nullptr;
}

} // namespace

ZQRMapDescriptorList::ZQRMapDescriptorList() = default;

ZQRMapDescriptorList ZQRMapDescriptorList::initWithPath(const std::string& path)
{
    ZQRMapDescriptorList list;
    if (ZQRFiles::pathExists(path)) {
        const nlohmann::json document = ZQRJson::initWithJsonFile(path);
        list.load(&document);
        platform::Bytes bytes;
        // The reader answers an empty object for a damaged file: the reason tells the two apart. Read again
        // only on that failure, and within the same limit.
        if (!list.mBundleDescriptorList && platform::readFile(path, bytes, nullptr, ZQRJson::getMaxFileBytes()) &&
            ZQRJson::parse(bytes).is_discarded())
            list.mProblem = "it does not parse as JSON";
    } else {
        list.mProblem = "it is missing";
    }
    return list;
}

ZQRMapDescriptorList ZQRMapDescriptorList::initWithData(const platform::Bytes& data)
{
    ZQRMapDescriptorList list;
    const nlohmann::json document = ZQRJson::parse(data);
    if (!document.is_discarded())
        list.load(&document);
    else
        list.mProblem = "it does not parse as JSON";
    return list;
}

void ZQRMapDescriptorList::load(const nlohmann::json* document)
{
    if (!document)
        return;
    // Cleared first, so that a second load that fails does not leave the earlier document's maps
    // in place.
    mBundleDescriptorList.reset();
    mVersion.reset();
    // The reason is set before each check it belongs to, so an early return leaves the right one.
    // Once a list is held, mProblem is no longer read.
    mProblem = "it is not a JSON object";
    if (!document->is_object())
        return;
    mProblem = "it has no \"maps\" list";
    const auto maps = document->find("maps");
    if (maps != document->end() && maps->is_array())
        mBundleDescriptorList = copyOf(&*maps);
    const auto version = document->find("version");
    if (version != document->end())
        mVersion = copyOf(&*version);
}

std::shared_ptr<ZQRMapDescriptor> ZQRMapDescriptorList::getFirstValidDescriptor(std::string* reason) const
{
    if (!mBundleDescriptorList || !mBundleDescriptorList->is_array()) {
        if (reason)
            *reason = mProblem;
        return nullptr;
    }
    // Keeps the complaint about the earliest element, the most preferred one. If the first element
    // has the wrong SDK type, the second needs too new a version and the third is valid, the third
    // is returned and `reason` is left untouched.
    std::string first;
    for (const nlohmann::json& element : *mBundleDescriptorList) {
        auto descriptor = std::make_shared<ZQRMapDescriptor>(ZQRMapDescriptorReader::read(&element));
        if (descriptor->isValid())
            return descriptor;
        if (first.empty())
            first = descriptor->whyInvalid();
    }
    // `first` is still empty here only if the loop had no element to look at, since whyInvalid
    // gives a text for each invalid descriptor.
    if (reason)
        *reason = first.empty() ? std::string("its \"maps\" list is empty") : first;
    return nullptr;
}

std::shared_ptr<ZQRMapDescriptor> ZQRMapDescriptorList::getFirstDescriptor() const
{
    if (!mBundleDescriptorList || !mBundleDescriptorList->is_array() || mBundleDescriptorList->empty())
        return nullptr;
    return std::make_shared<ZQRMapDescriptor>(ZQRMapDescriptorReader::read(&mBundleDescriptorList->front()));
}

void ZQRMapDescriptorList::setMBundleDescriptorList(const nlohmann::json* list)
{
    mBundleDescriptorList = copyOf(list);
}

void ZQRMapDescriptorList::setMVersion(const nlohmann::json* version)
{
    mVersion = copyOf(version);
}
