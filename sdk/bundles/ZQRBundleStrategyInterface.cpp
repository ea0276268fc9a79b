/*
 * Holds the steps that concrete map sources share: reading a descriptor from an unpacked folder,
 * and ending a descriptor or manifest preparation. A strategy does its own work first and stores
 * the result, then calls the matching answer method, which derives the error from that result and
 * calls the receiver if it still exists.
 */
#include "sdk/bundles/ZQRBundleStrategyInterface.h"

#include "framework/ZQRError.h"
#include "framework/ZQRMapDescriptor.h"
#include "sdk/bundles/ZQRMapDescriptorCallback.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/bundles/ZQRMapManifestCallback.h"
#include "sdk/utilities/ZQRFiles.h"

#include <optional>

std::shared_ptr<ZQRMapDescriptor>
ZQRBundleStrategyInterface::readDescriptorBelow(const std::string& folder,
                                                std::shared_ptr<ZQRMapDescriptor> current, std::string* reason)
{
    if (folder.empty() || !ZQRFiles::pathExists(folder))
        return current;
    const std::optional<std::string> file = ZQRFiles::pathForResource("descriptor.json", folder);
    // A missing file leaves `reason` untouched, so the caller can tell "nothing there" from "there
    // but unusable" by whether its text is still empty.
    if (!file)
        return current;
    std::string why;
    std::shared_ptr<ZQRMapDescriptor> descriptor =
        ZQRMapDescriptorList::initWithPath(*file).getFirstValidDescriptor(&why);
    if (!descriptor && reason)
        *reason = "its descriptor " + *file + " is not usable: " + why;
    return descriptor;
}

// The state is set before the receiver is called, because the selector reads it inside the
// callback to see whether any candidate is still pending.
void ZQRBundleStrategyInterface::answerDescriptor(bool found, ZQRBundleFetchMapDescriptorStateObject& state,
                                                  const std::weak_ptr<ZQRMapDescriptorCallback>& receiver)
{
    std::optional<ZQRError> error;
    if (found) {
        state = ZQRBundleFetchMapDescriptorStateObject(ZQRBundleFetchMapDescriptorStateObject::eFetched);
    } else {
        state = ZQRBundleFetchMapDescriptorStateObject(ZQRBundleFetchMapDescriptorStateObject::eFailed);
        error = ZQRError::sdk(2, "No valid descriptor");
    }
    if (const auto callback = receiver.lock())
        callback->mapDescriptorBundle(*this, error);
}

void ZQRBundleStrategyInterface::answerManifest(const std::weak_ptr<ZQRMapManifestCallback>& receiver)
{
    std::optional<ZQRError> error;
    // Goes by the stored manifest, so a strategy must set it before calling this.
    if (!getBundleManifest())
        error = ZQRError::sdk(2, "No manifest available");
    if (const auto callback = receiver.lock())
        callback->mapManifestBundle(*this, error);
}
