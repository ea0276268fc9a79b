#pragma once
#include "foundation/QxPosition.h"

#include <nlohmann/json_fwd.hpp>

#include <mutex>
#include <optional>
#include <string>

// The target state of one engine object for one explore: a building's models (the building manager) or, as
// ZQRLayerConfig, a layer (the layer manager). The managers make a fresh list for every explore and apply it
// once; the record holds no logic beyond construction and equality.
//
// For a layer the position is its vertical offset as a scene position (x 0, y 0, z metres). The position is
// read and written whole under a lock, so a reader never sees the parts of two positions; the other fields
// are main-thread only.
class ZQRSpatialConfig
{
public:
    // Hidden, not animated, no identifier, the zero position without reference system.
    ZQRSpatialConfig() = default;
    // "id" (a string; absent otherwise), "visible", "animated" (booleans, false when missing) and "lon",
    // "lat", "alt" (x, y and z of a position without reference system, 0 when missing).
    explicit ZQRSpatialConfig(const nlohmann::json& data);
    ZQRSpatialConfig(const ZQRSpatialConfig&) = delete;
    ZQRSpatialConfig& operator=(const ZQRSpatialConfig&) = delete;
    virtual ~ZQRSpatialConfig() = default;

    bool getMVisible() const { return mVisible; }
    void setMVisible(bool visible) { mVisible = visible; }
    bool getMAnimated() const { return mAnimated; }
    void setMAnimated(bool animated) { mAnimated = animated; }
    // The layer's name or the building's identifier.
    const std::optional<std::string>& getMId() const { return mId; }
    void setMId(std::optional<std::string> id) { mId = std::move(id); }
    // A copy holding its own reference to the reference system.
    QxEngine::QxPosition getMPosition() const;
    void setMPosition(const QxEngine::QxPosition& position);

    // False for null; otherwise whether `other` (this class or any subclass) matches on the fields of this
    // class. A subclass narrows the class test to its own class.
    virtual bool isEqual(const ZQRSpatialConfig* other) const;
    // Same object, or equal identifiers (both absent or the same text), flags and x, y and z (exactly: a NaN
    // coordinate is never equal). The reference systems take no part.
    bool isEqualToSpatialConfig(const ZQRSpatialConfig& other) const;

private:
    bool mVisible = false;
    bool mAnimated = false;
    std::optional<std::string> mId;
    mutable std::mutex mPositionMutex;
    QxEngine::QxPosition mPosition;
};
