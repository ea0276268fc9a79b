#pragma once

class QxIResourceAccessor;
class QxResourceAccessRegistry;

// What loaders are handed to reach the calling thread's accessors. The archive manager owns it and the
// registry behind it; the holder outlives registries, and answers null while none is set.
class QxResourceAccessHolder
{
public:
    QxResourceAccessHolder() = default;
    virtual ~QxResourceAccessHolder() = default;
    QxResourceAccessHolder(const QxResourceAccessHolder&) = delete;
    QxResourceAccessHolder& operator=(const QxResourceAccessHolder&) = delete;

    virtual QxIResourceAccessor* getAccessor(int kind);
    // Not owned; null clears it.
    void setRegistry(QxResourceAccessRegistry* registry) { mRegistry = registry; }
    QxResourceAccessRegistry* getRegistry() const { return mRegistry; }

private:
    QxResourceAccessRegistry* mRegistry = nullptr;
};
