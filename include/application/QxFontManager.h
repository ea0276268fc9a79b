#pragma once

#include <string>

// The label font as the application sees it: which font file labels are drawn with and at what
// resolution. Failures are false, with the reason left as the engine's last error (203: the file is
// missing or not a font; 204: not possible now). Main thread only.
class QxFontManager
{
public:
    virtual ~QxFontManager() = default;

    // Keeps the current resolution.
    virtual bool loadFont(const std::string& name) = 0;
    // A name that is not an absolute path is looked for in the configuration's fonts folder; the
    // resolution is in dots per inch, 0 keeping the current one.
    virtual bool loadFont(const std::string& name, unsigned resolution) = 0;
    // Dots per inch; 0 changes nothing.
    virtual bool setResolution(unsigned dpi) = 0;
};
