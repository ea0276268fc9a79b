#include "application/QxConfig.h"

#include "application/QxFileAccess.h"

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

QxConfig::QxConfig() = default;

QxConfig::~QxConfig() = default;

const std::string& QxConfig::getResourcePath(int kind) const
{
    return mResourcePaths[kind >= 0 && kind < mscResourcePathCount ? kind : 0];
}
