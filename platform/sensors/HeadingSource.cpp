/*
 * Plays the compass and the location permission in one process-wide device record, and passes
 * changes on to delegates. Each source enters itself in the record's list when made and leaves it
 * when destroyed. A new status or heading is posted to the main loop, whose task walks the list
 * and calls the delegates. The record has no lock, so its callers share the main thread.
 */
#include "platform/sensors/HeadingSource.h"

#include "platform/runtime/RunLoop.h"
#include "platform/sensors/HeadingSourceDelegate.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The device's side, shared by every source.
struct HeadingDevice
{
    bool mHeadingAvailable = true;
    int mAuthorizationStatus = HeadingSource::eNotDetermined;
    std::function<void()> mAuthorizationPrompt;
    // The sources alive, so that a delivery reaches only those that still exist when it runs.
    std::vector<HeadingSource*> mSources;

    static HeadingDevice& shared()
    {
        static HeadingDevice device;
        return device;
    }

    bool isAlive(const HeadingSource* source) const
    {
        return std::find(mSources.begin(), mSources.end(), source) != mSources.end();
    }

    // Calls `tell` with every source alive when the next turn runs; a source a delegate destroys meanwhile
    // is skipped.
    static void tellSources(std::function<void(HeadingSource& source)> tell)
    {
        RunLoop::main().post([tell = std::move(tell)] {
            // A copy, since a delegate may make or destroy sources during the walk, which would
            // invalidate iterators into the shared list.
            const std::vector<HeadingSource*> sources = shared().mSources;
            for (HeadingSource* source : sources)
                if (shared().isAlive(source))
                    tell(*source);
        });
    }
};

} // namespace

HeadingSource::HeadingSource()
{
    HeadingDevice::shared().mSources.push_back(this);
}

HeadingSource::~HeadingSource()
{
    std::erase(HeadingDevice::shared().mSources, this);
}

bool HeadingSource::headingAvailable()
{
    return HeadingDevice::shared().mHeadingAvailable;
}

int HeadingSource::authorizationStatus()
{
    return HeadingDevice::shared().mAuthorizationStatus;
}

void HeadingSource::requestWhenInUseAuthorization()
{
    const HeadingDevice& device = HeadingDevice::shared();
    // The prompt runs inline, so a status it sets is readable on return, while delegates hear of
    // it in a later turn.
    if (device.mAuthorizationStatus == eNotDetermined && device.mAuthorizationPrompt)
        device.mAuthorizationPrompt();
}

void HeadingSource::setHeadingAvailable(bool available)
{
    HeadingDevice::shared().mHeadingAvailable = available;
}

void HeadingSource::setAuthorizationStatus(int status)
{
    HeadingDevice& device = HeadingDevice::shared();
    if (status < eNotDetermined || status > eAuthorizedWhenInUse || status == device.mAuthorizationStatus)
        return;
    device.mAuthorizationStatus = status;
    // The status is captured by value: going from 0 to 3 and then 2 within one turn tells
    // delegates 3, then 2, though authorizationStatus() already answers 2 both times.
    HeadingDevice::tellSources([status](HeadingSource& source) {
        if (HeadingSourceDelegate* delegate = source.getDelegate())
            delegate->didChangeAuthorizationStatus(source, status);
    });
}

void HeadingSource::deliverHeading(const Heading& heading)
{
    HeadingDevice::tellSources([heading](HeadingSource& source) {
        HeadingSourceDelegate* delegate = source.getDelegate();
        // Tested at delivery: a source stopped after the heading was fed, but before the task
        // runs, gets nothing.
        if (delegate && source.isUpdatingHeading())
            delegate->didUpdateHeading(source, heading);
    });
}

void HeadingSource::setAuthorizationPrompt(std::function<void()> prompt)
{
    HeadingDevice::shared().mAuthorizationPrompt = std::move(prompt);
}

} // namespace platform
