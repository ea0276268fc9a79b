#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class ZQRMapView;

// The map a command loads through a public map view: a bundle folder used in place, or a map hash on a map
// server (downloaded without asking).
struct QxMapSource
{
    std::string mBundle;
    std::string mMapHash;
    std::string mServer;

    // After the options were read into mMapHash and mServer, with `bundle` the --bundle option's value (empty
    // when not given): false with the reason for a source given both ways or incomplete. Without a source on
    // the command line the bundle given beforehand (the default) stays.
    bool settle(const std::string& bundle, std::string& error);
    // Sets the source on the view; a relative bundle folder is made absolute first (the view would read it
    // below the application's resource folder).
    void applyTo(ZQRMapView& view) const;
    // Sets the source on the view, loads the map and runs the main loop until the view settles in its map or
    // error state (the state answered) or `timeout` passes (none). `lastError` takes the last error the view
    // reported on the way.
    std::optional<int64_t> loadInto(ZQRMapView& view, std::chrono::seconds timeout, std::string& lastError) const;
};
