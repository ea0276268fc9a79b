#pragma once

#include <string>

class QxConfig;

// Sets the configuration's folder (the found file's folder, up to and including its last "/") and its six
// resource paths from the path of the configuration file.
void qxResolveResourcePath(QxConfig& config, const std::string& path);

// The engine configuration ("qx_config.xml") that the viewer takes into use. For now it gives the resource
// folders, resolved from the file's location: kind 0 "../config/", 1 "data/", 2 "images/", 3 "shaders/",
// 4 "./" (normalised, so "" when the folder is relative and empty), 5 the folder itself. Main thread; other
// threads only read it while it is loaded.
class QxConfig
{
public:
    static constexpr int mscResourcePathCount = 6;

    QxConfig();
    QxConfig(const QxConfig&) = delete;
    QxConfig& operator=(const QxConfig&) = delete;
    ~QxConfig();

    // A kind outside 0 to 5 gives kind 0.
    const std::string& getResourcePath(int kind) const;
    const std::string& getConfigFolder() const { return mConfigFolder; }

private:
    friend void qxResolveResourcePath(QxConfig& config, const std::string& path);

    std::string mConfigFolder;
    std::string mResourcePaths[mscResourcePathCount];
};
