#pragma once
#include "sdk/floors/ZQRSpatialConfig.h"

// The target state of one engine layer for one explore: the spatial fields (the layer's name, its
// visibility, its vertical offset, whether the change may animate), whether the objects placed on the layer
// at run time show, and the factor given to the layer as both its level-of-detail and its load factor.
class ZQRLayerConfig : public ZQRSpatialConfig
{
public:
    // Hosted objects hidden, factor 0, and the spatial defaults.
    ZQRLayerConfig() = default;
    // The spatial keys, then "lodFactor" (a number, 0 when missing) and "hostedVisible" (false when missing).
    explicit ZQRLayerConfig(const nlohmann::json& data);

    double getMLodFactor() const { return mLodFactor; }
    void setMLodFactor(double factor) { mLodFactor = factor; }
    bool getMHostedVisible() const { return mHostedVisible; }
    void setMHostedVisible(bool visible) { mHostedVisible = visible; }

    // False for null and for a record that is not a layer record; otherwise isEqualToLayerConfig.
    bool isEqual(const ZQRSpatialConfig* other) const override;
    // Same object, or equal spatial fields, factors (exactly) and hosted visibility.
    bool isEqualToLayerConfig(const ZQRLayerConfig& other) const;

private:
    bool mHostedVisible = false;
    double mLodFactor = 0.0;
};
