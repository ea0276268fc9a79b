#pragma once

#include "classes/QxObject.h"
#include "foundation/QxVector.h"

#include <cstdint>

class QxShaderValue;

// Material colours (RGBA) and shininess handed to the pass program. texEnvCombine is passed on to the
// program unchanged.
class QxMaterialState : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxMaterialState)

public:
    // The shader values a back end binds to its program's material uniforms: four floats for the colours,
    // one for the others.
    enum BoundValue
    {
        eAmbientValue = 0,
        eDiffuseValue = 1,
        eSpecularValue = 2,
        eEmissionValue = 3,
        eShininessValue = 4,
        eTexEnvCombineValue = 5,
        eBoundValueCount = 6
    };

    QxMaterialState();
    // Copies the values; the copy has no bound values and its values-changed flag is false.
    QxMaterialState(const QxMaterialState& other);
    // Copies the values and keeps this state's bound values and values-changed flag.
    QxMaterialState& operator=(const QxMaterialState& other);
    ~QxMaterialState() override;

    const QxVec4f& getAmbient() const { return mAmbient; }
    void setAmbient(const QxVec4f& color) { mAmbient = color; }
    const QxVec4f& getDiffuse() const { return mDiffuse; }
    void setDiffuse(const QxVec4f& color) { mDiffuse = color; }
    const QxVec4f& getSpecular() const { return mSpecular; }
    void setSpecular(const QxVec4f& color) { mSpecular = color; }
    const QxVec4f& getEmission() const { return mEmission; }
    void setEmission(const QxVec4f& color) { mEmission = color; }
    float getShininess() const { return mShininess; }
    void setShininess(float shininess) { mShininess = shininess; }
    float getTexEnvCombine() const { return mTexEnvCombine; }
    void setTexEnvCombine(float value) { mTexEnvCombine = value; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    // Null for an index outside BoundValue or a value not bound.
    QxShaderValue* getBoundValue(int which) const;
    // Ignores an index outside BoundValue; null unbinds.
    void setBoundValue(int which, QxShaderValue* value);

    // Marks the values for pushing to the program and writes the fields into the bound values, each of
    // whose versions advances by 2. A back end clears the flag once it has pushed them.
    void updateShaderValues();
    bool areValuesChanged() const { return mValuesChanged; }
    void clearValuesChanged() { mValuesChanged = false; }

    // The order in which states were made (a copy is a new state): the render bins order by it, not by
    // address, so that the order of draws does not follow where the allocator put them.
    std::uint64_t getSerial() const { return mSerial; }

private:
    QxVec4f mAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    QxVec4f mDiffuse{0.8f, 0.8f, 0.8f, 1.0f};
    QxVec4f mSpecular{0.0f, 0.0f, 0.0f, 1.0f};
    QxVec4f mEmission{0.0f, 0.0f, 0.0f, 1.0f};
    float mShininess = 0.0f;
    float mTexEnvCombine = 0.0f;
    bool mEnabled = false;
    bool mValuesChanged = false;
    std::uint64_t mSerial;
    QxRefPtr<QxShaderValue> mBoundValues[eBoundValueCount];
};
