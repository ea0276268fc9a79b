/*
 * Plays a camera animation in a test engine on a hand-moved clock, and checks the camera position,
 * the field of view and how often the end is reported. The fixture selects the animation
 * manipulator; flight() builds a two-second run with its handle, setCameraAnimation binds that
 * handle to the manipulator, and start begins the run. From then on a test advances the clock
 * first and calls frame() second, since the camera moves and the end is reported only while a
 * frame is processed.
 */
#include "support/AnimationTestSupport.h"
#include "support/ExpectNear.h"
#include "support/TestEngine.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationCallbackRelay.h"
#include "animation/QxAnimationManager.h"
#include "animation/QxEngineAnimation.h"
#include "application/QxManipulatorFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxIAnimationCallback.h"
#include "camera/QxIAnimationManager.h"
#include "camera/QxInputEvent.h"
#include "clock/QxClock.h"
#include "keyframes/QxFloatKeyframeContainer.h"
#include "keyframes/QxQuatKeyframeContainer.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "manipulators/QxAnimationManipulator.h"

#include <cmath>
#include <cstdint>

namespace {

class CountingCallback : public QxEngine::QxIAnimationCallback
{
public:
    void onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation>) override { ++mCalls; }
    int mCalls = 0;
};

// Keyframes give the field of view in degrees and the viewer returns radians: 50 degrees becomes
// about 0.873.
constexpr float mscDegrees = 3.14159265f / 180.0f;

// An engine whose manipulator set holds the standard manipulators, the animation one selected by its name, on a
// clock the test sets.
class CameraAnimation : public ::testing::Test
{
protected:
    CameraAnimation() : engine(datasetsXml({{"d", {"ground"}}}))
    {
        // The manual time is static and keeps what an earlier test left in it, so it is reset
        // before it becomes the clock's source.
        ManualClock::msNow = 1000000000;
        QxClock::setSource(&ManualClock::read);
        lookStraightDown(engine.viewer(), 100);
        manipulator = dynamic_cast<QxAnimationManipulator*>(factory.getManipulator("animation"));
        EXPECT_TRUE(manipulator);
        EXPECT_TRUE(factory.selectManipulator("animation"));
        EXPECT_EQ(engine.context().getManipulatorSet().getCurrentManipulator(), manipulator);
    }
    // The clock source is static as well and would outlive the fixture; clearing it keeps later
    // tests off the manual clock.
    ~CameraAnimation() override { QxClock::setSource(nullptr); }

    static void advance(double seconds) { ManualClock::advance(seconds); }

    // Duration 2, as instantiation makes it, with the callback.
    QxEngine::QxRefPtr<QxEngine::QxAnimation> flight(bool withFov = true)
    {
        auto* animation = new QxEngineAnimation;
        animation->setDuration(2.0f);
        animation->setAnimationManager(engine.viewer().getAnimationManager());
        animation->setTagMap(engine.viewer().getTagMap());
        // The keys lie at 0 and 2 seconds, so after one second x is 10, and the field of view, if
        // present, is 50 degrees.
        animation->addChannel(
            "", "position",
            keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(0, 0, 10)}, {2, QxVec3f(20, 0, 10)}}));
        animation->addChannel(
            "", "orientation",
            keyframes<QxQuatKeyframeContainer, QxQuatf>({{0, turnAboutZ(0)}, {2, turnAboutZ(1)}}));
        if (withFov)
            animation->addChannel("", "fov", keyframes<QxFloatKeyframeContainer, float>({{0, 40.0f}, {2, 60.0f}}));
        QxEngine::QxRefPtr<QxEngine::QxAnimation> handle(new QxEngine::QxAnimation());
        handle->setBinding(new QxAnimationBinding(animation, handle.get(), &engine.engine()));
        QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> counted(callback);
        // The same callback goes to the binding and to the relay on the engine animation. A run
        // that reported its end along both ways would count two, where the tests expect one.
        handle->getBinding()->setCallback(counted);
        animation->setRelay(new QxAnimationCallbackRelay(counted, &engine.engine()));
        return handle;
    }

    void frame()
    {
        engine.context().update();
        engine.context().render();
        // Finish reports come after the frame, so the tests read the call count only once this has
        // run.
        engine.engine().runPostDrawCallbacks(&engine.context());
    }

    TestEngine engine;
    // Declared after the engine because it is built from the engine's application; members are
    // initialised in declaration order.
    QxManipulatorFactory factory{&engine.application()};
    QxAnimationManipulator* manipulator;
    CountingCallback* callback = new CountingCallback;
    // Holds a reference for the fixture's whole life, so the raw pointer above stays valid for
    // reading the count even after the animations have let go of theirs. It must follow that
    // pointer, from which it is initialised.
    QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> keepCallback{callback};
};

} // namespace

TEST_F(CameraAnimation, MovesTheCameraSetsTheFieldOfViewAndReportsTheEndOnce)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = flight();
    engine.engine().getAnimationManager()->setCameraAnimation(animation);
    EXPECT_EQ(manipulator->getEngineAnimation(), animation->getBinding()->getEngineAnimation());
    animation->start(0.0f, -1, -1, -1);

    advance(1.0);
    frame();
    QxCamera2& camera = *engine.viewer().getCamera();
    expectNear(camera.getPosition(), QxVec3f(10, 0, 10), "half way");
    EXPECT_NEAR(engine.viewer().getHorizontalFov(), 50.0f * mscDegrees, 1e-4f);
    EXPECT_EQ(callback->mCalls, 0);

    // The manipulator finds the end before the frame's alarms run: one report all the same, after the
    // frame, however many updates follow.
    advance(1.5);
    frame();
    // The clock stands at 2.5 seconds, past the duration of 2: the camera rests on the last key, x
    // = 20, and does not run on to 25.
    expectNear(camera.getPosition(), QxVec3f(20, 0, 10), "at the end");
    EXPECT_NEAR(engine.viewer().getHorizontalFov(), 60.0f * mscDegrees, 1e-4f);
    EXPECT_EQ(callback->mCalls, 1);
    EXPECT_TRUE(engine.viewer().getAnimationManager()->empty());
    for (int i = 0; i < 3; ++i) {
        advance(0.5);
        frame();
    }
    EXPECT_EQ(callback->mCalls, 1);

    // Another run reports its own end.
    animation->stop();
    animation->start(0.0f, -1, -1, -1);
    advance(2.5);
    frame();
    frame();
    // One report from each run. The second frame after the end shows that the restarted run does
    // not repeat its own.
    EXPECT_EQ(callback->mCalls, 2);
}

TEST_F(CameraAnimation, WithoutFieldOfViewOrAfterUnbindingTheCameraKeepsWhatItHas)
{
    // Taken before the animation is bound, so the later comparison shows that a run without a
    // "fov" channel leaves the viewer's value alone.
    const float fov = engine.viewer().getHorizontalFov();
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = flight(false);
    engine.engine().getAnimationManager()->setCameraAnimation(animation);
    animation->start(0.0f, -1, -1, -1);
    advance(1.0);
    frame();
    expectNear(engine.viewer().getCamera()->getPosition(), QxVec3f(10, 0, 10), "half way");
    EXPECT_FLOAT_EQ(engine.viewer().getHorizontalFov(), fov);

    // Touches are not the animation's.
    QxInputEvent touch(QxInputEvent::eTouchPointPress);
    EXPECT_FALSE(manipulator->handleEvent(&touch));

    // Binding an empty reference is how the camera is released: the manipulator must drop both the
    // engine animation and its finish relay.
    QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
    engine.engine().getAnimationManager()->setCameraAnimation(none);
    EXPECT_EQ(manipulator->getEngineAnimation(), nullptr);
    EXPECT_EQ(manipulator->getFinishRelay(), nullptr);
    // Still bound, the camera would reach x = 15 at 1.5 seconds. Staying at the old position shows
    // that the manipulator has stopped driving it.
    const QxVec3f before = engine.viewer().getCamera()->getPosition();
    advance(0.5);
    frame();
    expectNear(engine.viewer().getCamera()->getPosition(), before, "unbound");
    // The run still ends through its alarm, and reports once.
    advance(1.0);
    frame();
    frame();
    EXPECT_EQ(callback->mCalls, 1);
}
