#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxArchiveManager;
class QxLayer;
class QxRealArchive;
class QxXmlNode;
struct QxLayerDescription;

// Makes the layers of one kind from their configuration, for the layer registry. The static helpers are
// the conventions every loader follows when it reads a layer element: string attributes default to "",
// archive paths are resolved in the bundle folder (the configuration's resource path 5), the distance
// policy and the factors have fixed defaults, and "@translate" places the layer node.
class QxLayerLoader
{
public:
    virtual ~QxLayerLoader();

    // A new layer, or null (no archive manager, or the kind's required content is missing).
    virtual QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) = 0;

    // The configuration's resource path 5 ("" without a host or configuration).
    static std::string getBaseFolder(const QxArchiveManager& archiveManager);
    // The attribute text, "" when missing.
    static std::string readString(const QxXmlNode& node, const std::string& xpath);
    static float readFloat(const QxXmlNode& node, const std::string& xpath, float defaultValue);
    // `path` as a path inside `baseFolder`: a relative path is taken under it, an absolute one must already
    // lie in it, and ".." may not climb out of it. False, with `resolved` empty, for a path that would
    // leave the folder (with an empty base folder: an absolute path, or one that climbs above the current
    // folder). An empty path resolves to "".
    static bool resolvePath(const std::string& baseFolder, const std::string& path, std::string& resolved);
    // An archive on the resolved path, its root read; the archive exists even when the path is empty or
    // refused (it then has no root). A refused path and an archive that does not load are reported to the
    // archive manager's host, naming the archive's role in the layer ("archive", "texture library") and
    // the file; an empty path names no archive and is no failure.
    static QxRefPtr<QxRealArchive> loadArchive(const std::string& layerName, const std::string& role,
                                               const std::string& baseFolder, const std::string& path,
                                               QxArchiveManager& archiveManager);
    // "eRealDistance" 0, "eCamView" 1, "eWorldAxisZ" 2, "eWorldPlaneXY" 3; anything else 0.
    static int parseDistancePolicy(const std::string& text);
    // What follows a layer's construction: "@translate" (exactly three comma-separated numbers; any other
    // count leaves the layer node where it is). The layer's models are placed later by the viewer
    // (QxLayer::loadModels), once every layer of the dataset is made and the dataset's projection exists:
    // a model placed by latitude and longitude needs it.
    static void finishLayer(QxLayer& layer, const QxXmlNode& node);
};
