#pragma once

#include "application/QxXmlNode.h"
#include "scene/QxLayerDescription.h"

#include <memory>
#include <string>
#include <vector>

class QxConfig;
class QxDataBuffer;
class QxResourceAccessHolder;
class QxXmlDocument;

// One "dataset" element of the configuration: a scene made of layers. Copied by value; the node handles
// are shared with the configuration's document and valid while it lives.
struct QxConfigDataset
{
    std::string mName;
    // The "layer" children in document order: name ("@name"), type ("@type") and element.
    std::vector<QxLayerDescription> mLayers;
    // The names of the tags whose nodes can be picked ("@pickTags", comma separated; empty pieces dropped,
    // the others unchanged), in the attribute's order.
    std::vector<std::string> mPickTags;
    // The dataset element itself; empty for the default record.
    QxXmlNode mNode;
    // The geographic corners of "limits/min" and "limits/max" (degrees, metres); present only when both
    // elements exist. The minimum is read even without a maximum.
    struct Corner
    {
        double mLatitude = 0.0;
        double mLongitude = 0.0;
        float mHeight = 0.0f;
    };
    bool mHasLimits = false;
    Corner mLimitsMin;
    Corner mLimitsMax;
};

// Sets the configuration's folder (the found file's folder, up to and including its last "/") and its six
// resource paths from the path of the configuration file.
void qxResolveResourcePath(QxConfig& config, const std::string& path);
// The text of a configuration error code (0, 8, 9, 10); "Unknown error code" for any other.
std::string qxErrorCodeToString(int code);

// The engine configuration ("qx_config.xml") that the viewer takes into use: the parsed document and the
// resource folders, resolved from the file's location: kind 0 "../config/", 1 "data/", 2 "images/",
// 3 "shaders/", 4 "./" (normalised, so "" when the folder is relative and empty), 5 the folder itself.
// Main thread; other threads only read it while it is loaded.
class QxConfig
{
public:
    static constexpr int mscResourcePathCount = 6;

    // Results of load.
    enum Error
    {
        eNoError = 0,
        eFileNotFound = 8,
        eBadXml = 9,
        eLoadFailed = 10
    };

    QxConfig();
    QxConfig(const QxConfig&) = delete;
    QxConfig& operator=(const QxConfig&) = delete;
    ~QxConfig();

    // Finds the file (findConfigFile), parses it and keeps the document. eFileNotFound when no candidate
    // loads or the file is empty, eBadXml when the text is not well-formed XML with a root element (the
    // document is kept, invalid).
    int load(const std::string& path, QxResourceAccessHolder* source);
    // The path unchanged, then with drive letters a to y when its second character is ":", otherwise under
    // the application directory, its "Data/PVRTC/" folder and the fixed candidate folders. The first that
    // loads (non-empty) sets the resource paths and is returned in foundPath with its bytes in buffer.
    bool findConfigFile(const std::string& path, std::string& foundPath, QxDataBuffer& buffer);

    // The document's root element; null before a successful parse.
    const QxXmlNode* getRootNode() const;

    // Reads the typed settings of the parsed document (the datasets, "/qxconfig/datasets/dataset"); called by
    // load after a successful parse. Always true.
    bool readXml();

    int getNumberOfDatasets() const { return static_cast<int>(mDatasets.size()); }
    // `index` must be below getNumberOfDatasets().
    const QxConfigDataset& getDataset(int index) const { return mDatasets[static_cast<size_t>(index)]; }
    // -1 when none.
    int getSelectedDatasetIndex() const { return mSelectedDataset; }
    bool hasSelectedDataset() const;
    // The selected record, or an empty default record when none is selected.
    const QxConfigDataset& getSelectedDataset() const;
    // A negative index selects none; an index past the datasets leaves the selection unchanged.
    void setSelectedDataset(int index);
    // The first dataset of that name, or null. Names are compared as they are, never pasted into XPath.
    const QxConfigDataset* findDataset(const std::string& name) const;

    // A kind outside 0 to 5 gives kind 0.
    const std::string& getResourcePath(int kind) const;
    const std::string& getConfigFolder() const { return mConfigFolder; }

private:
    friend void qxResolveResourcePath(QxConfig& config, const std::string& path);

    QxResourceAccessHolder* mSource = nullptr;
    std::string mConfigFolder;
    std::string mResourcePaths[mscResourcePathCount];
    std::unique_ptr<QxXmlDocument> mRootNode;
    std::vector<QxConfigDataset> mDatasets;
    int mSelectedDataset = -1;
};
