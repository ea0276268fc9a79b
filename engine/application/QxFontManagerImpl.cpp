/*
 * Forwards font loading and resolution changes to the text label manager and reduces its statuses
 * to a bool, recording a failure's code on the engine as its last error. Success leaves an earlier
 * code standing.
 */
#include "application/QxFontManagerImpl.h"

#include "application/QxEngineImpl.h"
#include "labels/QxTextLabelManager.h"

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
    case QxTextLabelManager::eOk:
        return true;
    case QxTextLabelManager::eBadFont:
    case QxTextLabelManager::eUnreadable:
        fail(eInvalidFile);
        return false;
    case QxTextLabelManager::eUnavailable:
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
    case QxTextLabelManager::eOk:
        return true;
    case QxTextLabelManager::eUnavailable:
    case QxTextLabelManager::eBadFont:
        fail(eInvalidOperation);
        return false;
    // eUnreadable also lands here: the caller gets false, but no code is recorded, so getLastError
    // keeps its earlier value.
    default:
        return false;
    }
}

void QxFontManagerImpl::fail(int code)
{
    // Without an engine the code is dropped.
    if (mEngine)
        mEngine->setLastError(code);
}
