#pragma once

#include <memory>
#include <string>

class QxConfig;
class QxDataBuffer;
class QxResourceAccessHolder;
class QxXmlDocument;
class QxXmlNode;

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

    // A kind outside 0 to 5 gives kind 0.
    const std::string& getResourcePath(int kind) const;
    const std::string& getConfigFolder() const { return mConfigFolder; }

private:
    friend void qxResolveResourcePath(QxConfig& config, const std::string& path);

    QxResourceAccessHolder* mSource = nullptr;
    std::string mConfigFolder;
    std::string mResourcePaths[mscResourcePathCount];
    std::unique_ptr<QxXmlDocument> mRootNode;
};
