#pragma once

#include "classes/QxObject.h"
#include "foundation/QxVector.h"

class QxLightState;

// The lighting kind of a state set: global ambient light, an enabled flag and up to six lights in slots
// 0 to getNumLights() - 1 (a slot in that range may still be empty).
class QxLightingState : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxLightingState)

public:
    static constexpr int mscMaxLights = 6;

    QxLightingState();
    // Copies the ambient colour, the enabled flag and the light count; the copy's slots are empty.
    QxLightingState(const QxLightingState& other);
    // Copies the same values; this state's slots stay as they are (callers copy lights one by one).
    QxLightingState& operator=(const QxLightingState& other);
    ~QxLightingState() override;

    const QxVec4f& getAmbientIntensity() const { return mAmbientIntensity; }
    void setAmbientIntensity(const QxVec4f& color) { mAmbientIntensity = color; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    int getNumLights() const { return mNumLights; }

    // Null for an empty slot or an index outside 0 to 5.
    QxLightState* getLight(int index) const;
    // Raises the light count to index + 1 when the slot lies beyond it. False (nothing stored) for an
    // index outside 0 to 5.
    bool setLight(int index, QxLightState* light);

private:
    QxVec4f mAmbientIntensity{0.2f, 0.2f, 0.2f, 1.0f};
    bool mEnabled = false;
    int mNumLights = 0;
    QxRefPtr<QxLightState> mLights[mscMaxLights];
};
