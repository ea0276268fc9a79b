/*
 * Finds a configuration file, parses it and answers for its settings, datasets and resource
 * folders. The first candidate that loads fixes the configuration folder and the resource paths;
 * the settings are read after that, because the document may replace resource path 0 with a folder
 * given relative to the one found. Datasets are kept in document order and selected by index.
 * Folder and resource names have their ".." pieces checked before they are joined to a folder.
 */
#include "application/loading/QxConfig.h"

#include "application/loading/QxFileAccess.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxApplicationPaths.h"
#include "foundation/QxLogger.h"
#include "foundation/QxStringToolbox.h"
#include "xml/QxXmlDocument.h"

#include <vector>

// Every path is built from the file's folder and then normalised. For "/app/bundle/qx_config.xml"
// the folder is "/app/bundle/"; kind 0 starts as "/app/bundle/../config/", a sibling of that
// folder, and kind 1 as "/app/bundle/data/".
void qxResolveResourcePath(QxConfig& config, const std::string& path)
{
    const std::string forward = QxEngine::toForwardSlashes(path);
    const size_t slash = forward.rfind('/');
    // The last "/" stays in the folder, so names can be appended directly. A bare file name gives
    // an empty folder, which makes the resource paths relative.
    const std::string folder = slash == std::string::npos ? std::string() : forward.substr(0, slash + 1);
    config.mConfigFolder = folder;
    static const char* const names[QxConfig::mscResourcePathCount - 1] = {"../config", "data", "images", "shaders",
                                                                          "."};
    for (int kind = 0; kind < QxConfig::mscResourcePathCount - 1; ++kind)
        config.mResourcePaths[kind] = QxEngine::normalizePath(folder + names[kind] + "/");
    config.mResourcePaths[QxConfig::mscResourcePathCount - 1] = QxEngine::normalizePath(folder);
}

std::string qxErrorCodeToString(int code)
{
    switch (code) {
    case QxConfig::eNoError:
        return "No Error";
    case QxConfig::eFileNotFound:
        return "Could not find configuration file or it is empty";
    case QxConfig::eBadXml:
        return "Invalid Configuration File: Bad XML parse (modified by hand? corrupted?)";
    case QxConfig::eLoadFailed:
        return "Could not load config file (loadFromContent failed)";
    default:
        return "Unknown error code";
    }
}

// Constructor and destructor are defined here because the header only declares QxXmlDocument, and
// the unique_ptr that holds it needs the complete type to delete it.
QxConfig::QxConfig() = default;

QxConfig::~QxConfig() = default;

int QxConfig::load(const std::string& path, QxResourceAccessHolder* source)
{
    // Set before the search, since findConfigFile loads every candidate through it. The holder is
    // not owned.
    mSource = source;
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    std::string found;
    if (!findConfigFile(path, found, *buffer))
        return eFileNotFound;
    // Stored before the validity test, so a document that fails to parse replaces the previous
    // one; getRootNode then answers null.
    mRootNode = std::make_unique<QxXmlDocument>(*buffer);
    if (!mRootNode->isValid())
        return eBadXml;
    if (!readXml())
        return eLoadFailed;
    return eNoError;
}

bool QxConfig::findConfigFile(const std::string& path, std::string& foundPath, QxDataBuffer& buffer)
{
    // An empty file counts as not found, so the search goes on to the next candidate. The resource
    // paths follow the candidate that loaded, not the path asked for, so that resources are looked
    // up relative to the file in use.
    auto tryLoad = [&](const std::string& candidate) {
        if (!QxEngine::loadResource(candidate, &buffer, mSource, true) || buffer.getSize() == 0)
            return false;
        qxResolveResourcePath(*this, candidate);
        foundPath = candidate;
        return true;
    };
    if (tryLoad(path))
        return true;
    // Only the drive letter is varied: "C:/x/qx_config.xml" is tried as "a:/x/qx_config.xml", then
    // "b:/x/qx_config.xml" and so on. The folder search below is skipped, because a folder put in
    // front of a drive path gives no usable path.
    if (path.size() >= 3 && path[1] == ':') {
        std::string candidate = path;
        for (char drive = 'a'; drive <= 'y'; ++drive) {
            candidate[0] = drive;
            if (tryLoad(candidate))
                return true;
        }
        return false;
    }
    const std::string application = Qx::getApplicationDirectory();
    std::vector<std::string> folders;
    // The order is the priority: the first folder with a non-empty file wins. Without a known
    // application directory the search starts at "./".
    folders.push_back(application.empty() ? "./" : application + "/");
    if (!application.empty())
        folders.push_back(application + "/Data/PVRTC/");
    for (const char* folder :
         {"/Data/PVRTC/", "Library/Caches/Data/PVRTC/", "Documents/Data/PVRTC/", "/Data/PVRTC/"})
        folders.emplace_back(folder);
    for (const std::string& folder : folders)
        if (tryLoad(folder + path))
            return true;
    return false;
}

// The result points into the document owned by this object, so another load makes it invalid.
const QxXmlNode* QxConfig::getRootNode() const
{
    return mRootNode && mRootNode->isValid() ? mRootNode.get() : nullptr;
}

const std::string& QxConfig::getResourcePath(int kind) const
{
    return mResourcePaths[kind >= 0 && kind < mscResourcePathCount ? kind : 0];
}

std::string QxConfig::getResourceURL(int kind) const
{
    const std::string& path = getResourcePath(kind);
    if (path.starts_with("http://") || path.starts_with("https://"))
        return path;
    return "file://localhost" + path;
}

namespace {

// Whether a relative name (forward slashes) stays below the folder it is taken in: not empty, absolute or a
// URL, and every ".." matched by a folder of the name itself, so that the depth never drops below the folder.
bool staysInside(const std::string& forward)
{
    if (forward.empty() || QxEngine::isAbsolutePath(forward) || forward.find("://") != std::string::npos)
        return false;
    // Depth is tested after each piece, not just at the end: "../a" would finish at 0 although it
    // has already left the folder. "a/../b" goes 1, 0, 1 and passes; "a/../../b" goes 1, 0, -1 and
    // is refused.
    int depth = 0;
    for (const std::string& piece : QxStringToolbox::split(forward, "/")) {
        if (piece == "..")
            --depth;
        else if (piece != ".")
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

} // namespace

bool QxConfig::resolveResource(int kind, const std::string& name, std::string& path) const
{
    // Converted first, so that the check below sees the pieces of a name written with backslashes
    // too.
    const std::string forward = QxEngine::toForwardSlashes(name);
    if (!staysInside(forward)) {
        QxLogger logger(2);
        QxLogStream message = logger.log(1);
        message << "Resource outside the bundle refused: \"" << name << "\"";
        message.flush();
        return false;
    }
    // The check has to come before this: once the name is joined and normalised, its ".." pieces
    // are folded into the resource path and a climb no longer shows.
    path = QxEngine::normalizePath(getResourcePath(kind) + forward);
    return true;
}

namespace {

// A missing attribute reads as an empty string, which the callers treat like an empty value.
std::string text(const QxXmlNode& node, const char* xpath)
{
    std::string value;
    node.getString(xpath, value, "");
    return value;
}

// A handle on the current element of `items` alone: a selection's handle moves with its cursor.
QxXmlNode elementOf(const QxXmlNode& items)
{
    // The new selection starts in front of its element; next() moves onto it.
    QxXmlNode element = items.select(".");
    element.next();
    return element;
}

// Names are compared exactly and an unknown one is ignored. An empty value for either of the two
// per-frame limits sets 1, even after an earlier flag gave another number, whereas an empty
// "displayWhileLoading" changes nothing.
void applyFlag(QxConfigFlags& flags, const std::string& name, const std::string& value)
{
    if (name == "largeMemoryFootPrint")
        flags.mLargeMemoryFootPrint = QxStringToolbox::toBool(value);
    else if (name == "tesmar")
        flags.mTesmar = QxStringToolbox::toBool(value);
    else if (name == "logDefaultMode")
        flags.mLogDefaultMode = QxStringToolbox::toBool(value);
    else if (name == "useVertexBuffer")
        flags.mUseVertexBuffer = QxStringToolbox::toBool(value);
    else if (name == "useIndexBuffer")
        flags.mUseIndexBuffer = QxStringToolbox::toBool(value);
    else if (name == "displayWhileLoading") {
        // An empty value leaves the flag as it is.
        if (!value.empty())
            flags.mDisplayWhileLoading = QxStringToolbox::toBool(value);
    } else if (name == "maxRealizeOperationsPerFrame")
        flags.mMaxRealizeOperationsPerFrame = value.empty() ? 1 : QxStringToolbox::toInt(value);
    else if (name == "maxUnloadOperationsPerFrame")
        flags.mMaxUnloadOperationsPerFrame = value.empty() ? 1 : QxStringToolbox::toInt(value);
}

void readLimit(const QxXmlNode& limit, double& latitude, double& longitude, float& height)
{
    limit.getDouble("@lat", latitude, 0.0);
    limit.getDouble("@lon", longitude, 0.0);
    limit.getFloat("@height", height, 0.0f);
}

// Reads the element on which the cursor of `datasets` stands. The record takes a handle of its own
// first, because it outlives the caller's loop, which moves that cursor on.
QxConfigDataset readDataset(const QxXmlNode& datasets)
{
    QxConfigDataset dataset;
    dataset.mNode = elementOf(datasets);
    const QxXmlNode& node = dataset.mNode;
    node.getString("@name", dataset.mName, "");
    node.getString("@extra", dataset.mExtra, "");
    node.getFloat("@latitude", dataset.mLatitude, 0.0f);
    node.getFloat("@longitude", dataset.mLongitude, 0.0f);
    node.getString("@copyright", dataset.mCopyright, "");
    node.getFloat("@minNearDist", dataset.mMinNearDistance, 0.5f);
    node.getFloat("@maxFarDist", dataset.mMaxFarDistance, 100000.0f);
    node.getFloat("@farToNearRatio", dataset.mFarToNearRatio, 10000.0f);
    dataset.mDynamicClipping = QxStringToolbox::toBool(text(node, "@dynamicClipping"));
    dataset.mHasBackground = node.exists("background");
    dataset.mHasForeground = node.exists("foreground");
    // Without the element the grey of the record's defaults stays; an element without "@color"
    // gives opaque black.
    if (node.exists("backgroundClearColor")) {
        std::string color;
        node.getString("./backgroundClearColor/@color", color, "0x000000ff");
        // Red is the highest byte and alpha the lowest: "0x336699ff" gives 51, 102, 153 and 255,
        // hence 0.2, 0.4, 0.6 and 1.
        const auto rgba = static_cast<uint32_t>(QxStringToolbox::parseHex(color, 16));
        for (int i = 0; i < 4; ++i)
            dataset.mClearColor[i] = float((rgba >> (24 - 8 * i)) & 0xFFu) / 255.0f;
    }
    dataset.mHasSky = node.exists("sky");

    QxXmlNode layers = node.select("layer");
    while (layers.hasNext()) {
        layers.next();
        QxLayerDescription layer;
        layers.getString("@name", layer.mName, "");
        if (!layer.mName.empty())
            layers.getString("@type", layer.mType, "");
        // A layer lacking either attribute is dropped without a message, so indexes into mLayers
        // can differ from positions in the document.
        if (layer.mName.empty() || layer.mType.empty())
            continue;
        layer.mNode = elementOf(layers);
        dataset.mLayers.push_back(layer);
    }

    QxXmlNode minimum = node.select("limits/min");
    if (minimum.hasNext()) {
        minimum.next();
        readLimit(minimum, dataset.mMinLatitude, dataset.mMinLongitude, dataset.mMinHeight);
        QxXmlNode maximum = node.select("limits/max");
        if (maximum.hasNext()) {
            maximum.next();
            dataset.mHasLimits = true;
            readLimit(maximum, dataset.mMaxLatitude, dataset.mMaxLongitude, dataset.mMaxHeight);
        }
    }

    // Pieces are kept as written: " a" is another tag than "a".
    const std::string pickTags = text(node, "@pickTags");
    // "a,,b" gives "a" and "b": the middle piece has end equal to start and is dropped. A start
    // equal to the size, as after a trailing comma, yields one last empty piece, and the next
    // start ends the loop.
    size_t start = 0;
    while (start <= pickTags.size()) {
        size_t end = pickTags.find(',', start);
        if (end == std::string::npos)
            end = pickTags.size();
        if (end > start)
            dataset.mPickTags.push_back(pickTags.substr(start, end - start));
        start = end + 1;
    }
    return dataset;
}

} // namespace

// With no valid document nothing is read and the defaults stay, the initial mode "default"
// included.
bool QxConfig::readXml()
{
    const QxXmlNode* root = getRootNode();
    if (!root)
        return true;
    root->getString("/qxconfig/init/@mode", mFlags.mInitialMode, "mode3D");
    // The logo's numeric fallbacks equal the defaults in QxConfigFlags, so they have to be changed
    // together.
    if (root->exists("/qxconfig/logo")) {
        mFlags.mLogoEnabled = true;
        root->getString("/qxconfig/logo/@resource", mFlags.mLogoResource, "");
        root->getFloat("/qxconfig/logo/@size", mFlags.mLogoSize, 1.0f);
        root->getFloat("/qxconfig/logo/@positionX", mFlags.mLogoPositionX, 0.825f);
        root->getFloat("/qxconfig/logo/@positionY", mFlags.mLogoPositionY, 0.91f);
        root->getFloat("/qxconfig/logo/@ratio", mFlags.mLogoRatio, 0.25f);
        root->getFloat("/qxconfig/logo/@alpha", mFlags.mLogoAlpha, 0.7f);
    }
    QxXmlNode flags = root->select("/qxconfig/flags/flag");
    while (flags.hasNext()) {
        flags.next();
        applyFlag(mFlags, text(flags, "@name"), text(flags, "@value"));
    }
    // A bundle whose files lie beside its configuration names that folder ("."), so that it loads whatever
    // its folder is called; without it resource path 0 stays "../config/". A folder outside the
    // configuration's own is refused: a downloaded bundle must not read files beyond it.
    std::string configurationFolder;
    if (root->getString("/qxconfig/resources/@configurationFolder", configurationFolder, "")) {
        const std::string forward = QxEngine::toForwardSlashes(configurationFolder);
        if (staysInside(forward)) {
            // For a file in "/app/bundle/", "." turns path 0 from the sibling "/app/config/" into
            // "/app/bundle/" itself. The other kinds keep the paths set when the file was found.
            mResourcePaths[0] = QxEngine::normalizePath(mConfigFolder + forward + "/");
        } else {
            QxLogger logger(2);
            QxLogStream message = logger.log(1);
            message << "Configuration folder outside the bundle refused: \"" << configurationFolder << "\"";
            message.flush();
        }
    }
    QxXmlNode datasets = root->select("/qxconfig/datasets/dataset");
    while (datasets.hasNext()) {
        datasets.next();
        // Appending may move the records, so references and pointers from getDataset,
        // getSelectedDataset and findDataset do not outlast another read.
        mDatasets.push_back(readDataset(datasets));
    }
    return true;
}

bool QxConfig::hasSelectedDataset() const
{
    return mSelectedDataset >= 0 && mSelectedDataset < getNumberOfDatasets();
}

// When datasets share a name, the later ones can be reached by index only.
const QxConfigDataset* QxConfig::findDataset(const std::string& name) const
{
    for (const QxConfigDataset& dataset : mDatasets)
        if (dataset.mName == name)
            return &dataset;
    return nullptr;
}

const QxConfigDataset& QxConfig::getSelectedDataset() const
{
    // One static record serves every configuration, so the returned reference stays valid even
    // when nothing is selected.
    static const QxConfigDataset defaultDataset;
    return hasSelectedDataset() ? mDatasets[static_cast<size_t>(mSelectedDataset)] : defaultDataset;
}

// With two datasets, 0 and 1 select, 2 is ignored and -5 is stored as -1. Before any dataset is
// read, no index can be selected.
void QxConfig::setSelectedDataset(int index)
{
    if (index < 0)
        mSelectedDataset = -1;
    else if (index < getNumberOfDatasets())
        mSelectedDataset = index;
}
