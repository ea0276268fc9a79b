#pragma once

#include <functional>

namespace platform {

class HeadingSourceDelegate;

// One reading of the device's compass. Degrees clockwise from north.
struct Heading
{
    // The largest error of the heading; negative when the heading is invalid.
    double mHeadingAccuracy = 0.0;
    // From geographic north; negative when the device cannot tell it (no position to correct with).
    double mTrueHeading = -1.0;
    // From magnetic north.
    double mMagneticHeading = 0.0;
};

// The device's compass and the user's permission to use location services. There is no sensor here: the
// device side (the class operations below "The device") is played by the host program or a test, which
// says whether a compass exists, answers authorisation requests and feeds headings.
//
// A source tells its delegate, each time in a later turn of the main run loop (never inside the call that
// caused it): every heading fed while its updates run, and every change of the authorisation status. The
// filters and the accuracy are kept for the host to read; the host feeds headings as the device reports
// them after filtering. The delegate is not owned and must outlive the source or be cleared first. Main
// thread only, the device side included.
class HeadingSource
{
public:
    // The statuses of the user's authorisation, as the platform numbers them.
    enum AuthorizationStatus : int
    {
        eNotDetermined = 0,
        eRestricted = 1,
        eDenied = 2,
        eAuthorizedAlways = 3,
        eAuthorizedWhenInUse = 4
    };
    // The coarsest desired accuracy, in metres.
    static constexpr double mscAccuracyThreeKilometers = 3000.0;

    HeadingSource();
    ~HeadingSource();
    HeadingSource(const HeadingSource&) = delete;
    HeadingSource& operator=(const HeadingSource&) = delete;

    HeadingSourceDelegate* getDelegate() const { return mDelegate; }
    void setDelegate(HeadingSourceDelegate* delegate) { mDelegate = delegate; }

    // Whether the device has a compass.
    static bool headingAvailable();
    static int authorizationStatus();
    // Shows the user the request for when-in-use authorisation, when the status is not determined (otherwise
    // nothing happens). The answer, if the user gives one, comes as a change of the status.
    void requestWhenInUseAuthorization();

    void startUpdatingHeading() { mUpdatingHeading = true; }
    void stopUpdatingHeading() { mUpdatingHeading = false; }
    bool isUpdatingHeading() const { return mUpdatingHeading; }

    // Metres the device must move before a location update; kept only.
    double getDistanceFilter() const { return mDistanceFilter; }
    void setDistanceFilter(double metres) { mDistanceFilter = metres; }
    // Metres; kept only.
    double getDesiredAccuracy() const { return mDesiredAccuracy; }
    void setDesiredAccuracy(double metres) { mDesiredAccuracy = metres; }
    // The smallest change of heading, in degrees, between two updates; kept only.
    double getHeadingFilter() const { return mHeadingFilter; }
    void setHeadingFilter(double degrees) { mHeadingFilter = degrees; }

    // The device. A compass exists until the host says otherwise; the status starts not determined.
    static void setHeadingAvailable(bool available);
    // The user's answer, or a change in the settings: a value from 0 to 4 different from the current one
    // becomes the status and is told to every source's delegate. Other values are ignored.
    static void setAuthorizationStatus(int status);
    // A reading of the compass, told to the delegate of every source whose updates run when it arrives.
    static void deliverHeading(const Heading& heading);
    // What the user is shown on a request for authorisation: called within requestWhenInUseAuthorization.
    // Without one the request waits, unanswered, for setAuthorizationStatus.
    static void setAuthorizationPrompt(std::function<void()> prompt);

private:
    HeadingSourceDelegate* mDelegate = nullptr;
    bool mUpdatingHeading = false;
    // The platform's defaults: no distance filter, the best accuracy, a degree.
    double mDistanceFilter = -1.0;
    double mDesiredAccuracy = -1.0;
    double mHeadingFilter = 1.0;
};

} // namespace platform
