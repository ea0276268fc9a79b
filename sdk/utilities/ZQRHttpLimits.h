#pragma once

namespace platform {
struct HttpRequest;
}

// How long each kind of the layer's HTTP requests may take: a deadline for the whole request and a lowest
// speed, so that a server that answers a few bytes a second cannot keep a load waiting for ever. The
// settings hold for every request started after they change. Any thread.
class ZQRHttpLimits
{
public:
    enum Kind
    {
        // A map's descriptor and the custom data's descriptor (a few kilobytes).
        eDescriptor,
        // A map bundle's archive, written to a file (up to gigabytes).
        eArchive,
        // The map's custom data document (up to 32 MiB).
        eCustomData,
        // A picture named by a web address in place data (up to 32 MiB).
        ePicture,
        eKindCount
    };

    struct Limit
    {
        // The whole request, connection to last byte. At least 1.
        long mDeadlineSeconds = 60;
        // A transfer below mLowSpeedBytesPerSecond for mLowSpeedSeconds seconds fails. At least 1 each.
        long mLowSpeedBytesPerSecond = 100;
        long mLowSpeedSeconds = 30;
    };

    // The defaults: descriptors 60 s, archives 1 h, custom data 10 min, pictures 2 min; each below 100
    // bytes per second for 30 s fails.
    static Limit getDefault(Kind kind);
    static Limit get(Kind kind);
    // Values below 1 are taken as 1.
    static void set(Kind kind, const Limit& limit);
    // Every kind back to its default.
    static void reset();

    // Sets the kind's deadline and lowest speed on the request.
    static void apply(Kind kind, platform::HttpRequest& request);
};
