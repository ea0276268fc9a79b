#pragma once

#include "camera/QxIEventHandler.h"
#include "camera/QxIManipulatorManager.h"
#include "hosts/QxIViewerListener.h"

#include <memory>

// The manipulator manager that the engine context embeds: the manipulators in seven numbered slots, the
// current one, and the switching between them (the previous one is deactivated, the new one activated).
// A custom manipulator (index 8) may be made current without a slot; index 9 means none, the start.
// It owns the manipulators of its slots, not a custom one. It hears the viewer's notification 11 and has
// every manipulator of its slots read its settings then. As the engine context's last input handler it hands
// every event to the current manipulator. Names are the factory's that filled the slots: the named calls go
// to it, and without one no name is known. Main thread only.
class QxManipulatorSet : public QxEngine::QxIManipulatorManager,
                         public QxEngine::QxIViewerListener,
                         public QxIEventHandler
{
public:
    static constexpr unsigned mscCustomIndex = 8;
    static constexpr unsigned mscNoIndex = 9;

    QxManipulatorSet();
    QxManipulatorSet(const QxManipulatorSet&) = delete;
    QxManipulatorSet& operator=(const QxManipulatorSet&) = delete;
    ~QxManipulatorSet() override;

    bool selectManipulator(const std::string& name) override;
    std::string getCurrentManipulatorName() override;
    QxManipulator* getManipulator(const std::string& name) const override;
    // The manager that knows the slots' names (the factory that filled them), or null; not owned.
    void setNamedManipulators(QxEngine::QxIManipulatorManager* names) { mNames = names; }

    QxManipulator* getCurrentManipulator() override { return mCurrent; }
    void setCurrentManipulator(unsigned index) override;
    unsigned getCurrentIndex() const { return mCurrentIndex; }
    // Deactivates the current manipulator and activates `manipulator` (not null) as index 8.
    void setCustomManipulator(QxManipulator* manipulator);
    // Null for an empty slot and for indices above 6.
    QxManipulator* getManipulator(unsigned index) const override;
    // Takes ownership; the slot's previous manipulator is deleted. When the slot is current, or its
    // manipulator is current as the custom one, the old one is deactivated and the new one (which may be
    // null) becomes current as the slot's and is activated. The slot's own manipulator again changes
    // nothing; one another slot owns moves here (that slot is left empty). A flight that would hand back to
    // the deleted one hands back to the new one. Indices above 6 are refused and the manipulator deleted,
    // unless a slot owns it.
    void setManipulator(unsigned index, QxManipulator* manipulator);

    // The current manipulator's answer; false without one.
    bool handleEvent(QxInputEvent* event) override;

    // Notification 11: the dataset's configuration is ready, with the dataset's node and extent.
    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override;

private:
    std::unique_ptr<QxManipulator> mSlots[mscSlotCount];
    unsigned mCurrentIndex = mscNoIndex;
    QxManipulator* mCurrent = nullptr;
    QxEngine::QxIManipulatorManager* mNames = nullptr;
};
