// overlay-font <font.ttf> <output.qxf>: writes the engine's overlay font, rasterised from the TrueType font,
// as a binary archive holding one overlay font; the atlas is also left beside it as <output>.png.
#include "QxOverlayFontRasteriser.h"

#include "archivemanager/QxArchiveManager.h"
#include "text/QxOverlayFont.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: overlay-font <font.ttf> <output.qxf>\n");
        return 2;
    }
    const std::string output = argv[2];
    std::string error;
    QxRefPtr<QxOverlayFont> font = QxOverlayFontRasteriser::rasterise(argv[1], output + ".png", error);
    if (!font) {
        std::fprintf(stderr, "overlay-font: %s\n", error.c_str());
        return 1;
    }
    QxArchiveManager archives(nullptr, nullptr, 2);
    if (!archives.saveFile(font.get(), output, "bin")) {
        std::fprintf(stderr, "overlay-font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
