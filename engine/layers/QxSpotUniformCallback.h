#pragma once

#include "scene/QxSpatialCallback.h"

#include <vector>

class QxSpotUniformRecord;
class QxSpotUpdater;

// The update callback of a drawable coloured by spots: once per frame, each record that changed is copied
// into the uniform "uSpots[i]" (i its place in the array) of the first pass of every render batch of the
// drawable that declares it. Main thread.
class QxSpotUniformCallback : public QxSpatialCallback
{
public:
    QxSpotUniformCallback(QxSpotUpdater* updater, unsigned count);
    ~QxSpotUniformCallback() override;

    unsigned getCount() const { return static_cast<unsigned>(mRecords.size()); }
    // `index` below getCount().
    QxSpotUniformRecord* getRecord(unsigned index) const;

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    QxRefPtr<QxSpotUpdater> mUpdater;
    std::vector<QxRefPtr<QxSpotUniformRecord>> mRecords;
};
