/*
 * Keeps one process-wide set of cipher settings behind a mutex. Readers get a copy and writers
 * replace the whole value, so a key is not seen with another setting's tweak.
 */
#include "ciphers/QxCipherSettings.h"

#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"

namespace {

QxMutex& settingsMutex()
{
    // Built on first use, so static initialisers elsewhere can already ask for the settings.
    static QxMutex mutex;
    return mutex;
}

QxCipherSettings& current()
{
    static QxCipherSettings settings = QxCipherSettings::getDefaults();
    return settings;
}

} // namespace

QxCipherSettings QxCipherSettings::getDefaults()
{
    QxCipherSettings settings;
    settings.mKey = {0x5A, 0x31, 0xC7, 0x9E, 0x04, 0xB8, 0x6D, 0xF2,
                     0x13, 0x8A, 0xE5, 0x47, 0x29, 0xDC, 0x70, 0xB6};
    settings.mArchiveFilterTweak = 107;
    settings.mQxeTweak = -41;
    return settings;
}

QxCipherSettings QxCipherSettings::getCurrent()
{
    QxScopedLock lock(&settingsMutex());
    return current();
}

void QxCipherSettings::setCurrent(const QxCipherSettings& settings)
{
    QxScopedLock lock(&settingsMutex());
    current() = settings;
}
