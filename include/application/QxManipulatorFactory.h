#pragma once

#include "camera/QxIManipulatorManager.h"

#include <string>
#include <unordered_map>

class QxManipulatorSet;

namespace QxApplication {
class QxIApplication;
}

// Makes the standard manipulators, puts them into the slots of the engine context's manipulator set and
// selects them by the names they are registered under:
//   "Old2D" 0 (the older 2D map), "3D" 1 (first person), "2D" 2 (drag), "animation" 4, "simpleTrackball" 5,
//   "simpleGesture" 6; slot 3 stays empty.
// The manipulators belong to the set. Owned by the application, which makes it right after its engine
// context and selects "3D". Main thread only.
class QxManipulatorFactory : public QxEngine::QxIManipulatorManager
{
public:
    static constexpr int mscUnknownManipulatorError = 200;
    static constexpr unsigned mscAnimationSlot = 4;

    // `application` must already have its engine context. Error 200 is recorded through its engine when
    // that exists.
    explicit QxManipulatorFactory(QxApplication::QxIApplication* application);
    QxManipulatorFactory(const QxManipulatorFactory&) = delete;
    QxManipulatorFactory& operator=(const QxManipulatorFactory&) = delete;
    ~QxManipulatorFactory() override;

    bool selectManipulator(const std::string& name) override;
    std::string getCurrentManipulatorName() override;
    QxManipulator* getManipulator(const std::string& name) const override;

    QxManipulator* getManipulator(unsigned index) const override;
    QxManipulator* getCurrentManipulator() override;
    void setCurrentManipulator(unsigned index) override;

private:
    void add(const char* name, unsigned slot, QxManipulator* manipulator);

    std::unordered_map<std::string, unsigned> mSlots;
    QxApplication::QxIApplication* mApplication;
    QxManipulatorSet* mSet = nullptr;
};
