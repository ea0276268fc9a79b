/*
 * Reads layer settings from configuration elements and opens the archives they name. loadArchive
 * sends each path through resolvePath first; a refused path or a failed load is reported to the
 * archive manager, and the caller still gets an archive object. finishLayer runs on a finished
 * layer and moves its node by the configured translation.
 */
#include "layers/QxLayerLoader.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "foundation/QxStringToolbox.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxLayer.h"
#include "lod/QxLOD.h"
#include "scene/QxNode.h"
#include "transforms/QxTransform.h"
#include "xml/QxXmlNode.h"

#include <vector>

QxLayerLoader::~QxLayerLoader() = default;

std::string QxLayerLoader::getBaseFolder(const QxArchiveManager& archiveManager)
{
    QxArchiveManagerHost* host = archiveManager.getHost();
    const QxConfig* config = host ? host->getConfig() : nullptr;
    return config ? config->getResourcePath(5) : std::string();
}

std::string QxLayerLoader::readString(const QxXmlNode& node, const std::string& xpath)
{
    std::string value;
    node.getString(xpath, value, "");
    return value;
}

float QxLayerLoader::readFloat(const QxXmlNode& node, const std::string& xpath, float defaultValue)
{
    float value = defaultValue;
    node.getFloat(xpath, value, defaultValue);
    return value;
}

// With the base folder "data/bundle", the path "maps/../a.bin" becomes "data/bundle/a.bin" and is
// accepted, while "../x.bin" becomes "data/x.bin" and is refused. The test is made on the
// normalized text, after ".." has been folded away.
bool QxLayerLoader::resolvePath(const std::string& baseFolder, const std::string& path, std::string& resolved)
{
    resolved.clear();
    if (path.empty())
        return true;
    std::string folder = QxEngine::normalizePath(baseFolder);
    // The closing slash makes the prefix test stop at a folder boundary; without it
    // "data/bundle2/a.bin" would pass as lying inside "data/bundle".
    if (!folder.empty() && !folder.ends_with("/"))
        folder += "/";
    const bool absolute = QxEngine::isAbsolutePath(path);
    const std::string candidate = QxEngine::normalizePath(absolute ? path : folder + path);
    bool inside;
    if (folder.empty())
        inside = !absolute && !QxEngine::isAbsolutePath(candidate) && candidate != ".." &&
                 !candidate.starts_with("../");
    else
        inside = candidate.size() > folder.size() && candidate.starts_with(folder);
    if (inside)
        resolved = candidate;
    return inside;
}

QxRefPtr<QxRealArchive> QxLayerLoader::loadArchive(const std::string& layerName, const std::string& role,
                                                   const std::string& baseFolder, const std::string& path,
                                                   QxArchiveManager& archiveManager)
{
    const std::string what = "the " + role + " of the layer '" + layerName + "'";
    std::string resolved;
    if (!resolvePath(baseFolder, path, resolved))
        archiveManager.reportLoadFailure(what + " is not read: its path '" + path +
                                         "' leads out of the bundle folder");
    QxRefPtr<QxRealArchive> archive(new QxRealArchive(resolved, &archiveManager));
    archive->setRole(what);
    std::string failure;
    // A refused path left `resolved` empty, so it is not loaded and not reported a second time.
    if (!resolved.empty() && !archive->load(&failure))
        archiveManager.reportLoadFailure(what + " does not load from " + resolved + ": " + failure);
    return archive;
}

int QxLayerLoader::parseDistancePolicy(const std::string& text)
{
    static const char* const names[] = {"eRealDistance", "eCamView", "eWorldAxisZ", "eWorldPlaneXY"};
    // The position in the list is the returned mode, so the order of the names must match the
    // policy numbers.
    const int mode = QxStringToolbox::indexOf(text, names, 4);
    return mode < 0 ? QxLOD::eRealDistance : mode;
}

void QxLayerLoader::finishLayer(QxLayer& layer, const QxXmlNode& node)
{
    // A missing attribute reads as "" and does not give three parts, so the layer node is then
    // neither created nor moved.
    const std::vector<std::string> parts = QxStringToolbox::split(readString(node, "@translate"), ",");
    if (parts.size() != 3)
        return;
    QxNode* layerNode = layer.editNode();
    if (!layerNode)
        return;
    const QxVec3f translation(static_cast<float>(QxStringToolbox::toFloat(parts[0])),
                              static_cast<float>(QxStringToolbox::toFloat(parts[1])),
                              static_cast<float>(QxStringToolbox::toFloat(parts[2])));
    layerNode->editLocalTransform().setTranslation(translation);
    // The translation was written straight into the local transform, so the world transform
    // derived from it has to be marked stale here.
    layerNode->setWorldTransformDirty(true, true);
}
