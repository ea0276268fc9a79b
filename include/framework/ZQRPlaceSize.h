#pragma once

// How large the host's own place shows on the map: the scale of its engine point, and the distance from the
// camera up to which it keeps its size on screen (metres; 0: never).
class ZQRPlaceSize
{
public:
    explicit ZQRPlaceSize(float scale) : ZQRPlaceSize(scale, 0.0f) {}
    ZQRPlaceSize(float scale, float constantSizeDistance)
        : mScale(scale), mConstantSizeDistance(constantSizeDistance)
    {}

    float getScale() const { return mScale; }
    float getConstantSizeDistance() const { return mConstantSizeDistance; }

private:
    float mScale;
    float mConstantSizeDistance;
};
