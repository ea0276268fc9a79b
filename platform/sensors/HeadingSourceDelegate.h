#pragma once

namespace platform {

class HeadingSource;
struct Heading;

// What a heading source tells its delegate, on the main run loop, each call in a turn of its own.
class HeadingSourceDelegate
{
public:
    virtual ~HeadingSourceDelegate() = default;

    // A heading the device reported while the source's updates run.
    virtual void didUpdateHeading(HeadingSource& source, const Heading& heading) = 0;
    // The user's authorisation changed (HeadingSource::AuthorizationStatus).
    virtual void didChangeAuthorizationStatus(HeadingSource& source, int status) = 0;
    // Whether the platform's calibration screen may be shown; it never is unless the delegate says so.
    virtual bool shouldDisplayHeadingCalibration(HeadingSource&) { return false; }
};

} // namespace platform
