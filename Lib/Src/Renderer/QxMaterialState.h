#pragma once

#include "archive/QxObject.h"
#include "foundation/QxVector.h"

// Material colours (RGBA) and shininess handed to the pass program. texEnvCombine is passed on to the
// program unchanged.
class QxMaterialState : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxMaterialState)

public:
    QxMaterialState() = default;
    // Copies the values; the copy's values-changed flag is false.
    QxMaterialState(const QxMaterialState& other);
    // Copies the values and keeps this state's values-changed flag.
    QxMaterialState& operator=(const QxMaterialState& other);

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

    // Marks the values for pushing to the program again. A back end clears the flag once it has.
    void updateShaderValues() { mValuesChanged = true; }
    bool areValuesChanged() const { return mValuesChanged; }
    void clearValuesChanged() { mValuesChanged = false; }

private:
    QxVec4f mAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    QxVec4f mDiffuse{0.8f, 0.8f, 0.8f, 1.0f};
    QxVec4f mSpecular{0.0f, 0.0f, 0.0f, 1.0f};
    QxVec4f mEmission{0.0f, 0.0f, 0.0f, 1.0f};
    float mShininess = 0.0f;
    float mTexEnvCombine = 0.0f;
    bool mEnabled = false;
    bool mValuesChanged = false;
};
