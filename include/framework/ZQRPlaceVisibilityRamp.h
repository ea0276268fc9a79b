#pragma once

// The distances from the camera (metres) over which a host's place fades in and out: invisible nearer than
// startVisible, fully shown from fullyVisible to startInvisible, gone beyond fullyInvisible.
class ZQRPlaceVisibilityRamp
{
public:
    static constexpr double mscDefaultStartVisible = 2.0;
    static constexpr double mscDefaultFullyVisible = 5.0;
    static constexpr double mscDefaultStartInvisible = 3000.0;
    static constexpr double mscDefaultFullyInvisible = 5000.0;

    // The default ramp, the one the engine gives its points.
    ZQRPlaceVisibilityRamp()
        : ZQRPlaceVisibilityRamp(mscDefaultStartVisible, mscDefaultFullyVisible, mscDefaultStartInvisible,
                                 mscDefaultFullyInvisible)
    {}
    ZQRPlaceVisibilityRamp(double startVisible, double fullyVisible, double startInvisible, double fullyInvisible)
        : mStartVisible(startVisible), mFullyVisible(fullyVisible), mStartInvisible(startInvisible),
          mFullyInvisible(fullyInvisible)
    {}

    double getStartVisible() const { return mStartVisible; }
    double getFullyVisible() const { return mFullyVisible; }
    double getStartInvisible() const { return mStartInvisible; }
    double getFullyInvisible() const { return mFullyInvisible; }

private:
    double mStartVisible;
    double mFullyVisible;
    double mStartInvisible;
    double mFullyInvisible;
};
