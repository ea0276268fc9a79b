#pragma once

#include "application/QxFontManager.h"

class QxTextLabelManager;

namespace QxEngine {
class QxEngineImpl;
}

// The engine object's font manager over the viewer's text label manager (its font cache). Neither is owned:
// the engine object makes it and lets it go before itself, and tells it when the manager goes away with the
// viewer. Load statuses 3 and 4 are reported as 203, 2 as 204; resolution statuses 2 and 3 as 204.
class QxFontManagerImpl : public QxFontManager
{
public:
    enum EngineError
    {
        eInvalidFile = 203,
        eInvalidOperation = 204
    };

    // The manager may be null (an engine without viewer); every call then fails with 204.
    QxFontManagerImpl(QxTextLabelManager* fontCache, QxEngine::QxEngineImpl* engine)
        : mFontCache(fontCache), mEngine(engine)
    {}

    bool loadFont(const std::string& name) override;
    bool loadFont(const std::string& name, unsigned resolution) override;
    bool setResolution(unsigned dpi) override;

    // From now on there is no cache.
    void detachFontCache() { mFontCache = nullptr; }

private:
    void fail(int code);

    QxTextLabelManager* mFontCache;
    QxEngine::QxEngineImpl* mEngine;
};
