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
    // The resolution fonts are rasterised at for the main scale: 160 dots per inch for each whole pixel per
    // point (the fraction of the scale dropped), so 2.0 and 2.6 give 320 and 3.0 gives 480. A scale below 1
    // counts as 1, so the answer is never 0.
    static unsigned getFontDPI();
};

} // namespace platform
