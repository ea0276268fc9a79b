#pragma once

namespace platform {

// The display views are shown on. Headless, there is no real one: the host says what scale it wants its
// pictures drawn at before it makes views (new views take the scale when they are made).
class Screen
{
public:
    // Pixels per point; 1 unless the host set another. Main thread only.
    static double getMainScale();
    // Values that are not positive and finite are ignored.
    static void setMainScale(double scale);
};

} // namespace platform
