#pragma once

#include "classes/QxObject.h"
#include "foundation/QxVector.h"

class QxShaderValue;
class QxTextureSampler;

// One light as in the fixed-function light model: a position with w = 0 is a light from direction
// (x, y, z); a cutoff of 180 degrees means no spot cone.
class QxLightState : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxLightState)

public:
    // The shader values a back end binds to the light's uniforms: four floats for the position and the
    // colours, three for the direction, one for the others.
    enum BoundValue
    {
        ePositionValue = 0,
        eDirectionValue = 1,
        eCutoffValue = 2,
        eExponentValue = 3,
        eConstAttValue = 4,
        eLinAttValue = 5,
        eQuadAttValue = 6,
        eAmbientValue = 7,
        eDiffuseValue = 8,
        eSpecularValue = 9,
        eEmissionValue = 10,
        eBoundValueCount = 11
    };

    QxLightState();
    // Copies the light's values, sharing its spot sampler; the copy has no bound values and its values-changed
    // flag is false.
    QxLightState(const QxLightState& other);
    // Copies the light's values and shares its spot sampler; keeps this light's bound values and
    // values-changed flag.
    QxLightState& operator=(const QxLightState& other);
    ~QxLightState() override;

    int getIndex() const { return mIndex; }
    void setIndex(int index) { mIndex = index; }
    const QxVec4f& getAmbient() const { return mAmbient; }
    void setAmbient(const QxVec4f& color) { mAmbient = color; }
    const QxVec4f& getDiffuse() const { return mDiffuse; }
    void setDiffuse(const QxVec4f& color) { mDiffuse = color; }
    const QxVec4f& getSpecular() const { return mSpecular; }
    void setSpecular(const QxVec4f& color) { mSpecular = color; }
    const QxVec4f& getEmission() const { return mEmission; }
    void setEmission(const QxVec4f& color) { mEmission = color; }
    const QxVec4f& getPosition() const { return mPosition; }
    void setPosition(const QxVec4f& position) { mPosition = position; }
    const QxVec3f& getDirection() const { return mDirection; }
    void setDirection(const QxVec3f& direction) { mDirection = direction; }
    float getConstAtt() const { return mConstAtt; }
    void setConstAtt(float value) { mConstAtt = value; }
    float getLinAtt() const { return mLinAtt; }
    void setLinAtt(float value) { mLinAtt = value; }
    float getQuadAtt() const { return mQuadAtt; }
    void setQuadAtt(float value) { mQuadAtt = value; }
    float getExponent() const { return mExponent; }
    void setExponent(float value) { mExponent = value; }
    // Degrees.
    float getCutoff() const { return mCutoff; }
    void setCutoff(float degrees) { mCutoff = degrees; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    // Samples the light's spot texture; the scene light that drives the light gives it one. Never null.
    QxTextureSampler* getSpotSampler() const { return mSpotSampler.get(); }

    // Null for an index outside BoundValue or a value not bound.
    QxShaderValue* getBoundValue(int which) const;
    // Ignores an index outside BoundValue; null unbinds.
    void setBoundValue(int which, QxShaderValue* value);

    // Marks the values for pushing to the program again and writes the fields into the bound values, each
    // of whose versions advances by 2; called by whoever changed the light (not by the archive reader).
    void updateShaderValues();
    bool areValuesChanged() const { return mValuesChanged; }
    void clearValuesChanged() { mValuesChanged = false; }

private:
    int mIndex = 0;
    QxVec4f mAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    QxVec4f mDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    QxVec4f mSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    QxVec4f mEmission{0.0f, 0.0f, 0.0f, 1.0f};
    QxVec4f mPosition{0.0f, 0.0f, 1.0f, 0.0f};
    QxVec3f mDirection{0.0f, 0.0f, -1.0f};
    float mConstAtt = 1.0f;
    float mLinAtt = 0.0f;
    float mQuadAtt = 0.0f;
    float mExponent = 0.0f;
    float mCutoff = 180.0f;
    bool mEnabled = false;
    bool mValuesChanged = true;
    QxRefPtr<QxShaderValue> mBoundValues[eBoundValueCount];
    QxRefPtr<QxTextureSampler> mSpotSampler;
};
