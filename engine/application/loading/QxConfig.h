#pragma once

#include "application/loading/QxLayerDescription.h"
#include "foundation/QxRefPtr.h"
#include "xml/QxXmlNode.h"

#include <memory>
#include <string>
#include <vector>

class QxConfig;
class QxDataBuffer;
class QxResourceAccessHolder;
class QxXmlDocument;

// One "dataset" element of the configuration: a scene made of layers. Copied by value; the node handles
// and the state set are shared with the configuration and valid while it lives.
struct QxConfigDataset
{
    std::string mName;
    std::string mExtra;
    // The "layer" children with both a name and a type, in document order.
    std::vector<QxLayerDescription> mLayers;
    float mLatitude = 0.0f;
    float mLongitude = 0.0f;
    // "limits/min" and "limits/max": latitude and longitude in degrees, height in metres. The minimum is
    // read whenever it is there, the maximum only with a minimum; mHasLimits needs both.
    double mMinLatitude = 0.0;
    double mMinLongitude = 0.0;
    float mMinHeight = 0.0f;
    double mMaxLatitude = 0.0;
    double mMaxLongitude = 0.0;
    float mMaxHeight = 0.0f;
    float mMinNearDistance = 0.5f;
    float mMaxFarDistance = 100000.0f;
    float mFarToNearRatio = 10000.0f;
    bool mHasLimits = false;
    bool mDynamicClipping = false;
    bool mHasBackground = false;
    bool mHasForeground = false;
    bool mHasSky = false;
    // Red, green, blue, alpha in 0 to 1.
    float mClearColor[4] = {0.53f, 0.53f, 0.53f, 1.0f};
    // The notice drawn over the scene ("@copyright").
    std::string mCopyright;
    // The names of the tags whose nodes can be picked ("@pickTags", comma separated; empty pieces dropped,
    // the others unchanged), in the attribute's order.
    std::vector<std::string> mPickTags;
    // The dataset element itself; empty for the default record. Its render states ("./stateset/state")
    // are read by the viewer when it loads the dataset.
    QxXmlNode mNode;
};

// The typed settings of a configuration ("/qxconfig/init", "/qxconfig/logo", "/qxconfig/flags").
struct QxConfigFlags
{
    // "default" until a document is read, then "/qxconfig/init/@mode" ("mode3D" when absent).
    std::string mInitialMode = "default";
    bool mTesmar = false;
    bool mLargeMemoryFootPrint = false;
    bool mLogDefaultMode = false;
    // The logo fields mean something only when a "logo" element enabled it. The resource is a name under
    // resource path 2, checked by QxConfig::resolveResource when it is used.
    bool mLogoEnabled = false;
    std::string mLogoResource;
    float mLogoSize = 1.0f;
    float mLogoPositionX = 0.825f;
    float mLogoPositionY = 0.91f;
    float mLogoRatio = 0.25f;
    float mLogoAlpha = 0.7f;
    bool mUseVertexBuffer = true;
    bool mUseIndexBuffer = true;
    bool mDisplayWhileLoading = true;
    int mMaxRealizeOperationsPerFrame = 1;
    int mMaxUnloadOperationsPerFrame = 1;

    // The buffer usage to give vertex and index buffers: `mode`, or 0 when buffers are off.
    unsigned vertexBufferMode(unsigned mode) const { return mUseVertexBuffer ? mode : 0u; }
    unsigned indexBufferMode(unsigned mode) const { return mUseIndexBuffer ? mode : 0u; }
};

// Sets the configuration's folder (the found file's folder, up to and including its last "/") and its six
// resource paths from the path of the configuration file.
void qxResolveResourcePath(QxConfig& config, const std::string& path);
// The text of a configuration error code (0, 8, 9, 10); "Unknown error code" for any other, the reserved
// codes 1 to 7 included.
std::string qxErrorCodeToString(int code);

// The engine configuration ("qx_config.xml") that the viewer takes into use: the parsed document and the
// resource folders, resolved from the file's location: kind 0 "../config/" (or the folder that
// "/qxconfig/resources/@configurationFolder" names below the file's own, "." for that one), 1 "data/",
// 2 "images/", 3 "shaders/", 4 "./" (normalised, so "" when the folder is relative and empty), 5 the folder
// itself.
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

    // Finds the file (findConfigFile) through `source`, parses it, keeps the document and reads its
    // settings. eFileNotFound when no candidate loads or the file is empty, eBadXml when the text is not
    // well-formed XML with a root element (the document is kept, invalid), eLoadFailed when the settings
    // cannot be read.
    int load(const std::string& path, QxResourceAccessHolder* source);
    // The path unchanged, then with drive letters a to y when its second character is ":", otherwise under
    // the application directory, its "Data/PVRTC/" folder and the fixed candidate folders. The first that
    // loads (non-empty) sets the resource paths and is returned in foundPath with its bytes in buffer.
    bool findConfigFile(const std::string& path, std::string& foundPath, QxDataBuffer& buffer);

    // The document's root element; null before a successful parse.
    const QxXmlNode* getRootNode() const;

    // Reads the typed settings of the parsed document: the initial mode, the logo, the flags (in document
    // order, a later flag of a name overriding an earlier one) and the datasets, which are appended to
    // those already read. Called by load after a successful parse. Always true.
    bool readXml();

    // The settings; valid while the configuration lives.
    const QxConfigFlags& getFlags() const { return mFlags; }

    int getNumberOfDatasets() const { return static_cast<int>(mDatasets.size()); }
    // `index` must be below getNumberOfDatasets().
    const QxConfigDataset& getDataset(int index) const { return mDatasets[static_cast<size_t>(index)]; }
    // -1 when none.
    int getSelectedDatasetIndex() const { return mSelectedDataset; }
    bool hasSelectedDataset() const;
    // The selected record, or a record of the defaults when none is selected.
    const QxConfigDataset& getSelectedDataset() const;
    // A negative index selects none; an index past the datasets leaves the selection unchanged.
    void setSelectedDataset(int index);
    // The first dataset of that name, or null. Names are compared as they are, never pasted into XPath.
    const QxConfigDataset* findDataset(const std::string& name) const;

    // A kind outside 0 to 5 gives kind 0.
    const std::string& getResourcePath(int kind) const;
    // The resource path of the kind as a URL: unchanged for "http://" and "https://" paths, otherwise
    // after "file://localhost".
    std::string getResourceURL(int kind) const;
    // The path of a resource that the configuration names (a texture, a model, the logo) under the resource
    // path of `kind`. The name must stay inside the bundle: an empty name, an absolute path or URL, or
    // ".." pieces that climb out of the resource folder are refused with a logged error (false, `path`
    // unchanged).
    bool resolveResource(int kind, const std::string& name, std::string& path) const;
    const std::string& getConfigFolder() const { return mConfigFolder; }

private:
    friend void qxResolveResourcePath(QxConfig& config, const std::string& path);

    QxResourceAccessHolder* mSource = nullptr;
    std::string mConfigFolder;
    std::string mResourcePaths[mscResourcePathCount];
    std::unique_ptr<QxXmlDocument> mRootNode;
    std::vector<QxConfigDataset> mDatasets;
    int mSelectedDataset = -1;
    QxConfigFlags mFlags;
};
