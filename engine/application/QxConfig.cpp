/*
 * Finds an XML configuration, parses it and turns its dataset elements into a list that callers
 * search or select from. Loading runs in a fixed order: search for the file, derive the resource
 * folders from where it was found, parse, then read the datasets. The parsed document stays with
 * the configuration, and the dataset and layer records keep nodes selected from it. The selection
 * is an index into the dataset list, so it is dropped whenever the list is read again.
 */
#include "application/QxConfig.h"

#include "application/QxFileAccess.h"
#include "application/QxXmlDocument.h"
#include "foundation/QxApplicationPaths.h"
#include "foundation/QxDataBuffer.h"

#include <vector>

// For "maps/city/main.xml" the folder is "maps/city/" and kind 1 is built from "maps/city/data/".
// A path without a slash gives an empty folder, so the resource paths become relative. The last
// kind is the folder itself.
void qxResolveResourcePath(QxConfig& config, const std::string& path)
{
    const std::string forward = QxEngine::toForwardSlashes(path);
    const size_t slash = forward.rfind('/');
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

QxConfig::QxConfig() = default;

QxConfig::~QxConfig() = default;

// The source must be stored first because the file search reads through it. Datasets are read only
// from a document that parsed.
int QxConfig::load(const std::string& path, QxResourceAccessHolder* source)
{
    mSource = source;
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    std::string found;
    if (!findConfigFile(path, found, *buffer))
        return eFileNotFound;
    mRootNode = std::make_unique<QxXmlDocument>(*buffer);
    if (!mRootNode->isValid())
        return eBadXml;
    readXml();
    return eNoError;
}

bool QxConfig::findConfigFile(const std::string& path, std::string& foundPath, QxDataBuffer& buffer)
{
    // An empty file counts as missing, so the search goes on. The resource paths are set only from
    // the candidate that loaded, not from the path asked for.
    auto tryLoad = [&](const std::string& candidate) {
        if (!QxEngine::loadResource(candidate, &buffer, mSource, true) || buffer.getSize() == 0)
            return false;
        qxResolveResourcePath(*this, candidate);
        foundPath = candidate;
        return true;
    };
    if (tryLoad(path))
        return true;
    // A path with a drive letter is retried on drives a to y, so "C:/maps/main.xml" becomes
    // "a:/maps/main.xml", then "b:/maps/main.xml". The folder list below is not used for such
    // paths.
    if (path.size() >= 3 && path[1] == ':') {
        std::string candidate = path;
        for (char drive = 'a'; drive <= 'y'; ++drive) {
            candidate[0] = drive;
            if (tryLoad(candidate))
                return true;
        }
        return false;
    }
    // Order matters, as the first hit wins. With "/opt/app" as application directory, "main.xml"
    // is tried as "/opt/app/main.xml", then "/opt/app/Data/PVRTC/main.xml", then under the fixed
    // folders.
    const std::string application = Qx::getApplicationDirectory();
    std::vector<std::string> folders;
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

// Null until a valid document has been parsed, so callers must check.
const QxXmlNode* QxConfig::getRootNode() const
{
    return mRootNode && mRootNode->isValid() ? mRootNode.get() : nullptr;
}

// A kind out of range falls back to the path of kind 0.
const std::string& QxConfig::getResourcePath(int kind) const
{
    return mResourcePaths[kind >= 0 && kind < mscResourcePathCount ? kind : 0];
}

bool QxConfig::readXml()
{
    mDatasets.clear();
    // An old index would point at an unrelated dataset in the new list.
    mSelectedDataset = -1;
    const QxXmlNode* root = getRootNode();
    if (!root)
        return true;
    QxXmlNode datasets = root->select("/qxconfig/datasets/dataset");
    while (datasets.hasNext()) {
        datasets.next();
        QxConfigDataset dataset;
        datasets.getString("@name", dataset.mName, "");
        std::string pickTags;
        datasets.getString("@pickTags", pickTags, "");
        // Pieces are kept as written: " a" is another tag than "a".
        size_t start = 0;
        // Empty pieces are dropped: "a,,b" gives "a" and "b". The <= lets a trailing comma or an
        // empty string run one last pass that adds nothing.
        while (start <= pickTags.size()) {
            size_t end = pickTags.find(',', start);
            if (end == std::string::npos)
                end = pickTags.size();
            if (end > start)
                dataset.mPickTags.push_back(pickTags.substr(start, end - start));
            start = end + 1;
        }
        // The handle of a selection moves with its cursor: a fresh selection designates this element alone.
        dataset.mNode = datasets.select(".");
        dataset.mNode.next();
        QxXmlNode layers = datasets.select("layer");
        while (layers.hasNext()) {
            layers.next();
            QxLayerDescription layer;
            layers.getString("@name", layer.mName, "");
            layers.getString("@type", layer.mType, "");
            layer.mNode = layers.select(".");
            layer.mNode.next();
            dataset.mLayers.push_back(layer);
        }
        // The cursor has to step onto the matched element before its attributes can be read.
        const auto readCorner = [](QxXmlNode& element, QxConfigDataset::Corner& corner) {
            element.next();
            element.getDouble("@lat", corner.mLatitude, 0.0);
            element.getDouble("@lon", corner.mLongitude, 0.0);
            element.getFloat("@height", corner.mHeight, 0.0f);
        };
        // The limits are flagged as present only when both corners exist; a lone min corner is
        // read but does not set the flag.
        QxXmlNode limitsMin = datasets.select("limits/min");
        if (limitsMin.hasNext()) {
            readCorner(limitsMin, dataset.mLimitsMin);
            QxXmlNode limitsMax = datasets.select("limits/max");
            if (limitsMax.hasNext()) {
                dataset.mHasLimits = true;
                readCorner(limitsMax, dataset.mLimitsMax);
            }
        }
        mDatasets.push_back(dataset);
    }
    return true;
}

bool QxConfig::hasSelectedDataset() const
{
    return mSelectedDataset >= 0 && mSelectedDataset < getNumberOfDatasets();
}

// The first match wins when names repeat. The pointer leads into the dataset list and does not
// survive another read.
const QxConfigDataset* QxConfig::findDataset(const std::string& name) const
{
    for (const QxConfigDataset& dataset : mDatasets)
        if (dataset.mName == name)
            return &dataset;
    return nullptr;
}

// Without a valid selection this returns a shared default dataset, so callers get a usable
// reference in either case.
const QxConfigDataset& QxConfig::getSelectedDataset() const
{
    static const QxConfigDataset defaultDataset;
    return hasSelectedDataset() ? mDatasets[static_cast<size_t>(mSelectedDataset)] : defaultDataset;
}

// Any negative index clears the selection, while one past the end is ignored: with two datasets, 5
// keeps the current choice.
void QxConfig::setSelectedDataset(int index)
{
    if (index < 0)
        mSelectedDataset = -1;
    else if (index < getNumberOfDatasets())
        mSelectedDataset = index;
}
