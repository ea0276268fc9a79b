#pragma once

#include "application/QxFontManager.h"

class QxFontCache;

namespace QxEngine {
class QxEngineImpl;
}

// The engine object's font manager over the viewer's font cache. Neither is owned: the engine object
// makes it and lets it go before itself, and tells it when the cache goes away with the viewer.
class QxFontManagerImpl : public QxFontManager
{
public:
    enum EngineError
    {
        eInvalidFile = 203,
        eInvalidOperation = 204
    };

    // The cache may be null (an engine without viewer); every call then fails with 204.
    QxFontManagerImpl(QxFontCache* fontCache, QxEngine::QxEngineImpl* engine)
        : mFontCache(fontCache), mEngine(engine)
    {}

    bool loadFont(const std::string& name) override;
    bool loadFont(const std::string& name, unsigned resolution) override;
    bool setResolution(unsigned dpi) override;

    // From now on there is no cache.
    void detachFontCache() { mFontCache = nullptr; }

private:
    void fail(int code);

    QxFontCache* mFontCache;
    QxEngine::QxEngineImpl* mEngine;
};
