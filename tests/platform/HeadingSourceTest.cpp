// The device's compass as the host plays it: what reaches a source's delegate, and when.
#include "platform/sensors/HeadingSource.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sensors/HeadingSourceDelegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::HeadingSource;
using Strings = std::vector<std::string>;

namespace {

// Notes every call, with the source's name.
class NotingDelegate : public platform::HeadingSourceDelegate
{
public:
    NotingDelegate(std::string name, Strings& heard) : mName(std::move(name)), mHeard(heard) {}
    void didUpdateHeading(HeadingSource&, const platform::Heading& heading) override
    {
        mHeard.push_back(mName + " heading " + std::to_string(int(heading.mMagneticHeading)));
    }
    void didChangeAuthorizationStatus(HeadingSource&, int status) override
    {
        mHeard.push_back(mName + " status " + std::to_string(status));
    }

private:
    std::string mName;
    Strings& mHeard;
};

platform::Heading magnetic(double degrees)
{
    platform::Heading heading;
    heading.mMagneticHeading = degrees;
    return heading;
}

} // namespace

// Headings reach only sources whose updates run when the delivery comes; statuses reach every source, only
// when they change and are statuses at all; both come in a later turn, never inside the call; a source
// destroyed before the delivery hears nothing. The prompt shows only while nothing is determined.
TEST(HeadingSource, DeliveriesComeLaterToTheSourcesAliveAndListening)
{
    platform::VirtualClock clock;
    Strings heard;
    int prompts = 0;
    HeadingSource::setAuthorizationPrompt([&prompts] { ++prompts; });
    NotingDelegate aNotes("a", heard), bNotes("b", heard);
    HeadingSource a;
    auto b = std::make_unique<HeadingSource>();
    a.setDelegate(&aNotes);
    b->setDelegate(&bNotes);
    EXPECT_TRUE(HeadingSource::headingAvailable());
    EXPECT_EQ(HeadingSource::authorizationStatus(), HeadingSource::eNotDetermined);

    a.requestWhenInUseAuthorization();
    EXPECT_EQ(prompts, 1);
    a.startUpdatingHeading();
    HeadingSource::deliverHeading(magnetic(10));
    HeadingSource::setAuthorizationStatus(HeadingSource::eAuthorizedWhenInUse);
    EXPECT_TRUE(heard.empty());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard, (Strings{"a heading 10", "a status 4", "b status 4"}));
    heard.clear();

    // Determined: no prompt. The same status, or no status, tells nobody.
    b->requestWhenInUseAuthorization();
    HeadingSource::setAuthorizationStatus(HeadingSource::eAuthorizedWhenInUse);
    HeadingSource::setAuthorizationStatus(7);
    b->startUpdatingHeading();
    a.stopUpdatingHeading();
    HeadingSource::deliverHeading(magnetic(20));
    HeadingSource::setAuthorizationStatus(HeadingSource::eDenied);
    b.reset();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(heard, (Strings{"a status 2"}));
    EXPECT_EQ(HeadingSource::authorizationStatus(), HeadingSource::eDenied);

    HeadingSource::setAuthorizationPrompt({});
    HeadingSource::setAuthorizationStatus(HeadingSource::eNotDetermined);
    a.setDelegate(nullptr);
    platform::RunLoop::main().runUntilIdle();
}
