#pragma once

#include "foundation/QxReferenced.h"

class QxPositionConverter;

namespace QxEngine {

// A spatial reference system. Only QxMetricSRS and QxGeoReferencedSRS are made; how positions convert
// from and to a system is its converter's business, which the creator installs right after construction.
class QxSRS : public QxReferenced
{
public:
    QxSRS(const QxSRS&) = delete;
    QxSRS& operator=(const QxSRS&) = delete;
    ~QxSRS() override = 0;

    // False for a system without converter.
    bool isGeoReferenced() const;

    // Takes ownership; a previous converter is deleted.
    void setImpl(QxPositionConverter* impl);
    QxPositionConverter* getImpl() const { return mImpl; }

protected:
    QxSRS() = default;

private:
    QxPositionConverter* mImpl = nullptr;
};

} // namespace QxEngine
