#include "application/QxFontManagerImpl.h"

#include "Renderer/QxFontCache.h"
#include "application/QxEngineImpl.h"

bool QxFontManagerImpl::loadFont(const std::string& name)
{
    return loadFont(name, 0);
}

bool QxFontManagerImpl::loadFont(const std::string& name, unsigned resolution)
{
    if (!mFontCache) {
        fail(eInvalidOperation);
        return false;
    }
    switch (mFontCache->loadFont(name, resolution)) {
    case QxFontCache::eOk:
        return true;
    case QxFontCache::eBadFont:
    case QxFontCache::eUnreadable:
        fail(eInvalidFile);
        return false;
    case QxFontCache::eUnavailable:
        fail(eInvalidOperation);
        return false;
    default:
        return false;
    }
}

bool QxFontManagerImpl::setResolution(unsigned dpi)
{
    if (!mFontCache) {
        fail(eInvalidOperation);
        return false;
    }
    switch (mFontCache->setResolution(dpi)) {
    case QxFontCache::eOk:
        return true;
    case QxFontCache::eUnavailable:
    case QxFontCache::eBadFont:
        fail(eInvalidOperation);
        return false;
    default:
        return false;
    }
}

void QxFontManagerImpl::fail(int code)
{
    if (mEngine)
        mEngine->setLastError(code);
}
