#pragma once
// An engine navigation played by the test: instructions of its own making (a layer and the positions of its
// stretch), the listeners it was given, the positions fed to it, and instruction changes announced on
// demand, as the engine announces them from a position update.
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationListener.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoutingNode.h"

#include <algorithm>
#include <string>
#include <vector>

class ScriptedInstruction : public QxNavigationModule::QxINavigationInstruction
{
public:
    ScriptedInstruction(uint32_t index, std::string layerName, std::vector<QxEngine::QxPosition> positions)
        : mIndex(index), mLayerName(std::move(layerName)), mPositions(std::move(positions))
    {}

    double getLength() const override { return 0.0; }
    QxManeuverType getManeuverType() const override { return eGoStraight; }
    const std::string& getLayerName() const override { return mLayerName; }
    float getLayerHeight() const override { return 0.0f; }
    const std::string& getModality() const override { return mModality; }
    float getTimeFromStart() const override { return 0.0f; }
    float getTotalTime() const override { return 0.0f; }
    float getRemainingTime() const override { return 0.0f; }
    float getDuration() const override { return 0.0f; }
    uint32_t getIndex() const override { return mIndex; }
    const QxEngine::QxPosition& getPosition() const override { return mPosition; }
    std::vector<QxNavigationModule::QxNearPlace> getNearPlaces() const override { return {}; }
    bool isSectionBoundary() const override { return false; }
    const std::vector<QxEngine::QxPosition>& getPositions() const override { return mPositions; }
    const std::set<std::string>& getAttributes() const override { return mAttributes; }
    int32_t getDestinationIndex() const override { return 0; }

private:
    uint32_t mIndex;
    std::string mLayerName;
    std::vector<QxEngine::QxPosition> mPositions;
    std::string mModality = "walk";
    QxEngine::QxPosition mPosition;
    std::set<std::string> mAttributes;
};

// A navigation that is only its list of instructions (made by the test, any instruction class): it hears no
// listener, takes no position and keeps no progress. Parameters are the defaults unless the test sets them.
template <class Instruction> class InstructionListNavigation : public QxNavigationModule::QxINavigation
{
public:
    void addListener(const QxEngine::QxRefPtr<QxNavigationModule::QxINavigationListener>&) override {}
    void removeListener(const QxEngine::QxRefPtr<QxNavigationModule::QxINavigationListener>&) override {}
    QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>
    getInstruction(uint32_t index) const override
    {
        if (index >= mInstructions.size())
            return {};
        return QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>(mInstructions[index].get());
    }
    uint32_t getNumberOfInstructions() const override { return uint32_t(mInstructions.size()); }
    void updateCurrentPosition(const QxEngine::QxPosition&, double) override {}
    const QxEngine::QxPosition& getCurrentPosition() const override { return mPosition; }
    uint32_t getCurrentInstructionIndex() const override { return 0; }
    const QxEngine::QxPosition& getClosestPositionOnRoute() const override { return mPosition; }
    double getDistanceToRoute() const override { return 0.0; }
    uint32_t getNextPositionIndex() const override { return 0; }
    void setProximityThreshold(double) override {}
    double getProximityThreshold() const override { return 0.0; }
    const QxNavigationModule::QxINavigationRequestParameters& getRequestParameters() const override
    {
        return mParameters;
    }
    void notifyComputed(const QxNavigationModule::QxINavigationRequestParameters&) override {}

protected:
    std::vector<QxEngine::QxRefPtr<Instruction>> mInstructions;
    QxEngine::QxPosition mPosition;
    QxNavigationModule::QxINavigationRequestParameters mParameters;
};

class ScriptedNavigation : public InstructionListNavigation<ScriptedInstruction>
{
public:
    // One stretch per instruction: its layer and its positions.
    struct Stretch
    {
        std::string mLayerName;
        std::vector<QxEngine::QxPosition> mPositions;
    };

    ScriptedNavigation(std::string name, const std::vector<Stretch>& stretches) : mName(std::move(name))
    {
        for (const Stretch& stretch : stretches)
            mInstructions.emplace_back(
                new ScriptedInstruction(uint32_t(mInstructions.size()), stretch.mLayerName, stretch.mPositions));
    }

    void addListener(const QxEngine::QxRefPtr<QxNavigationModule::QxINavigationListener>& listener) override
    {
        if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
            mListeners.push_back(listener);
    }
    void removeListener(const QxEngine::QxRefPtr<QxNavigationModule::QxINavigationListener>& listener) override
    {
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
    }
    void updateCurrentPosition(const QxEngine::QxPosition& position, double value) override
    {
        mFed.push_back(position);
        mFedValues.push_back(value);
    }

    // What the engine does when a fed position reaches another instruction: every listener hears it, on a
    // copy of the list.
    void announceInstruction(uint32_t index)
    {
        const auto listeners = mListeners;
        const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigation> self(this);
        for (const auto& listener : listeners)
            listener->notifyNewInstruction(self, index);
    }

    const std::string mName;
    std::vector<QxEngine::QxRefPtr<QxNavigationModule::QxINavigationListener>> mListeners;
    std::vector<QxEngine::QxPosition> mFed;
    std::vector<double> mFedValues;
};

// A routing point the solver found for an asked position: on the graph at `onGraph` (the asked position
// itself unless given), from a position, with no place and no layer.
class FakeRoutingPoint : public QxRoutingModule::QxIRoutingNode
{
public:
    explicit FakeRoutingPoint(const QxEngine::QxPosition& asked) : FakeRoutingPoint(asked, asked) {}
    FakeRoutingPoint(const QxEngine::QxPosition& asked, const QxEngine::QxPosition& onGraph)
        : mAsked(asked), mOnGraph(onGraph)
    {}
    bool equals(const QxRoutingModule::QxIRoutingNode& other) const override { return &other == this; }
    bool isFromPosition() const override { return true; }
    const QxEngine::QxPosition& getPosition() const override { return mAsked; }
    bool hasGraphPosition() const override { return true; }
    const QxEngine::QxPosition& getGraphPosition() const override { return mOnGraph; }
    bool isFromPlace() const override { return false; }
    const std::string& getPlaceID() const override { return mNone; }
    const std::string& getLayerName() const override { return mNone; }

private:
    QxEngine::QxPosition mAsked;
    QxEngine::QxPosition mOnGraph;
    std::string mNone;
};
