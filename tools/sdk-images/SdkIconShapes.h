#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

// The SDK resource bundle's layered icons, each described by the code that draws it. Every icon is drawn in
// three colour layers, which the app-facing layer recolours with the theme: pure blue the background, pure
// green the foreground, pure red the stroke. Layers are painted in that order with only those three
// colours (partial alpha allowed), so every pixel is a mix of the three primaries.
struct SdkIcon
{
    std::string mName;
    // Size in points; the files at scale s have s times as many pixels.
    int mWidth;
    int mHeight;
    // Draws in points, on a transparent surface already scaled to pixels.
    void (*mDraw)(cairo_t* cr);
};

// Every icon of the bundle, in a fixed order.
const std::vector<SdkIcon>& sdkIcons();
