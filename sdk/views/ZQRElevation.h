#pragma once

namespace platform {
class View;
}

// Makes a view look raised above its parent with a soft drop shadow. Main thread.
class ZQRElevation
{
public:
    // The view stops clipping to its bounds and gets a grey shadow of radius `elevation`, offset downwards
    // by half of it (no offset for an elevation of 0 or less), at opacity 0.9.
    static void setElevation(platform::View& view, float elevation);
};
