#pragma once

#include "scene/QxSpatialCallback.h"

#include <map>
#include <set>
#include <string>

class QxFloatAnimationTarget;
class QxShaderValue;
class QxVec2AnimationTarget;

// A named point of a gradient layer: a position on the ground and a value, each an animation target
// (registered on the layer node as "<key>.pos" and "<key>.val") whose changed flag says it moved.
class QxGradientSpot : public QxRefCounted
{
public:
    QxGradientSpot();
    ~QxGradientSpot() override;

    QxVec2AnimationTarget* getPosition() const { return mPosition.get(); }
    QxFloatAnimationTarget* getValue() const { return mValue.get(); }

private:
    QxRefPtr<QxVec2AnimationTarget> mPosition;
    QxRefPtr<QxFloatAnimationTarget> mValue;
};

// One element of a drawable's spot uniform array: (x, y, value) of the spot it shows, and whether it
// changed since the drawable last took it.
class QxSpotUniformRecord : public QxRefCounted
{
public:
    QxSpotUniformRecord();
    ~QxSpotUniformRecord() override;

    // A three-float value.
    QxShaderValue* getValue() const { return mValue.get(); }
    void set(float x, float y, float value);
    bool isChanged() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }

private:
    QxRefPtr<QxShaderValue> mValue;
    bool mChanged = false;
};

// The gradient layer's spots by key, and for each the records that show it. Its update callback, on the
// layer node, copies every spot whose position or value changed into its records once per frame (before
// the drawables below take them) and clears the spot's flags. Main thread.
class QxSpotUpdater : public QxSpatialCallback
{
public:
    using SpotMap = std::map<std::string, QxRefPtr<QxGradientSpot>>;

    QxSpotUpdater();
    ~QxSpotUpdater() override;

    const SpotMap& getSpots() const { return mSpots; }
    QxGradientSpot* findSpot(const std::string& key) const;
    // The spot of the key, created (at the origin, value 0) when new; `created` tells which.
    QxGradientSpot* getOrCreateSpot(const std::string& key, bool& created);
    // The record shows the spot of the key from now on.
    void addRecord(const std::string& key, QxSpotUniformRecord* record);

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    SpotMap mSpots;
    std::map<std::string, std::set<QxRefPtr<QxSpotUniformRecord>>> mRecords;
};
