/*
 * Spreads animated spot values to the records that drawables read. Spots and records are kept in
 * separate maps under the same key, so a spot can exist without records and one spot can feed
 * several. An update compares nothing: it relies on the changed flags of the animation targets,
 * and raises the records' flags in turn.
 */
#include "layers/QxSpotUpdater.h"

#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxVec2AnimationTarget.h"
#include "shadervalues/QxShaderValue.h"

QxGradientSpot::QxGradientSpot()
    : QxRefCounted(true), mPosition(new QxVec2AnimationTarget()), mValue(new QxFloatAnimationTarget())
{}

QxGradientSpot::~QxGradientSpot() = default;

QxSpotUniformRecord::QxSpotUniformRecord()
    : QxRefCounted(true), mValue(new QxShaderValue(QxShaderValue::eCT_Float3))
{}

QxSpotUniformRecord::~QxSpotUniformRecord() = default;

// Leaves the changed flag alone; notifyUpdate() raises it after the call.
void QxSpotUniformRecord::set(float x, float y, float value)
{
    const float values[3] = {x, y, value};
    mValue->setFloats(values, 3);
}

QxSpotUpdater::QxSpotUpdater() = default;

QxSpotUpdater::~QxSpotUpdater() = default;

QxGradientSpot* QxSpotUpdater::findSpot(const std::string& key) const
{
    auto found = mSpots.find(key);
    return found != mSpots.end() ? found->second.get() : nullptr;
}

QxGradientSpot* QxSpotUpdater::getOrCreateSpot(const std::string& key, bool& created)
{
    // Indexing inserts a null pointer for an unknown key, and that null is what marks the spot as
    // new.
    QxRefPtr<QxGradientSpot>& spot = mSpots[key];
    created = !spot;
    if (created)
        spot = new QxGradientSpot();
    return spot.get();
}

void QxSpotUpdater::addRecord(const std::string& key, QxSpotUniformRecord* record)
{
    // A set holds the records, so adding one twice under a key has no further effect. The spot's
    // current value is not copied here.
    if (record)
        mRecords[key].insert(QxRefPtr<QxSpotUniformRecord>(record));
}

void QxSpotUpdater::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxSpotUpdater::notifyUpdate(QxSpatial::CallbackType type, QxSpatial*, QxUpdateVisitor*)
{
    if (type != QxSpatial::eUpdateCallback)
        return;
    for (const auto& [key, spot] : mSpots) {
        QxVec2AnimationTarget* position = spot->getPosition();
        QxFloatAnimationTarget* value = spot->getValue();
        // A change of either target sends all three numbers. With the position at (3, 4) and only
        // the value moved to 0.5, each record gets (3, 4, 0.5).
        if (!position->isChanged() && !value->isChanged())
            continue;
        auto records = mRecords.find(key);
        if (records != mRecords.end()) {
            for (const QxRefPtr<QxSpotUniformRecord>& record : records->second) {
                record->set(position->getVector()[0], position->getVector()[1], value->getFloat());
                record->setChanged(true);
            }
        }
        // Cleared only after all records are set, and also when the spot has none.
        position->clearChanged();
        value->clearChanged();
    }
}
