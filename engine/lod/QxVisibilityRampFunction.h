#pragma once

// How visible a fading object is at a distance from the camera: invisible before the start-visible distance,
// fading in up to the fully-visible one, opaque up to the start-invisible one, fading out up to the
// fully-invisible one and invisible beyond it. The distances are expected in that order; a zero-length fade
// is a step (no division by zero). Points and lines keep one in their alpha node; the spatial it belongs to
// also carries the fully-invisible distance in its "ramp" context, by which layers place it.
class QxVisibilityRampFunction
{
public:
    QxVisibilityRampFunction(float startVisible, float fullyVisible, float startInvisible, float fullyInvisible);
    virtual ~QxVisibilityRampFunction();

    // Whether the object is drawn at all at the distance; `alpha` receives its opacity in [0, 1] (0 when not
    // drawn). A NaN distance is out of range.
    virtual bool evaluate(float distance, float& alpha) const;

    float getStartVisible() const { return mStartVisible; }
    float getFullyVisible() const { return mFullyVisible; }
    float getStartInvisible() const { return mStartInvisible; }
    float getFullyInvisible() const { return mFullyInvisible; }

private:
    float mStartVisible;
    float mFullyVisible;
    float mStartInvisible;
    float mFullyInvisible;
};
