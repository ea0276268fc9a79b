/*
 * Checks that the image loader picks a decoder by the file's extension and gives a null image for
 * whatever it cannot load. The first test writes small generated files into a temporary folder and
 * loads them one after another through a single loader, so a failed load must not spoil the next
 * one. The second removes the resource access that the loader reads through, first the holder and
 * then its registry.
 */
#include "support/ImageFiles.h"
#include "support/TempDir.h"

#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "images/QxImage.h"
#include "images/QxImageFileLoader.h"

#include <gtest/gtest.h>

#include <string>

using namespace ImageFiles;

TEST(ImageFileLoader, DecodesByTheFileExtensionAndFailsCleanlyOnEverythingElse)
{
    TempDir dir;
    PngLayout png;
    png.width = 3;
    png.height = 2;
    png.colorType = PNG_COLOR_TYPE_RGB;
    // Nine bytes a row: three pixels of three channels.
    png.rows = {std::vector<uint8_t>(9, 200), std::vector<uint8_t>(9, 100)};
    const std::string pngBytes = makePng(png);
    const std::string jpegBytes = makeJpeg(4, 5, 3, std::vector<uint8_t>(4 * 5 * 3, 128));

    struct Case
    {
        // Added to each check's message, since the cases share one loop.
        const char* what;
        std::string name; // the file written; "" writes none
        std::string bytes;
        std::string uri; // relative to the folder
        int width;       // 0: no image
        int height;
        // 4 for the RGB PNG as well, because the decoder adds alpha; 3 for JPEG.
        int components;
    };
    const Case cases[] = {
        {"PNG", "a.png", pngBytes, "a.png", 3, 2, 4},
        {"JPEG", "b.jpg", jpegBytes, "b.jpg", 4, 5, 3},
        {"dots before the extension", "c.v1.png", pngBytes, "c.v1.png", 3, 2, 4},
        {"another extension, even over image bytes", "d.gif", pngBytes, "d.gif", 0, 0, 0},
        {"extensions are exact: jpeg", "e.jpeg", jpegBytes, "e.jpeg", 0, 0, 0},
        {"extensions are exact: PNG", "f.PNG", pngBytes, "f.PNG", 0, 0, 0},
        {"no extension", "g", pngBytes, "g", 0, 0, 0},
        {"missing file", "", "", "missing.png", 0, 0, 0},
        {"truncated PNG", "h.png", pngBytes.substr(0, pngBytes.size() / 2), "h.png", 0, 0, 0},
        {"truncated JPEG", "i.jpg", jpegBytes.substr(0, jpegBytes.size() / 2), "i.jpg", 0, 0, 0},
        {"garbage named PNG", "j.png", "not an image at all", "j.png", 0, 0, 0},
        {"PNG bytes named JPEG", "k.jpg", pngBytes, "k.jpg", 0, 0, 0},
        {"empty file", "l.png", "", "l.png", 0, 0, 0},
    };

    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    // The holder must be given its registry before loading; the test below shows that loading
    // without one yields null.
    holder.setRegistry(&registry);
    QxImageFileLoader loader(&holder);
    for (const Case& c : cases) {
        if (!c.name.empty())
            dir.write(c.name, c.bytes);
        QxRefPtr<QxEngine::QxImage> image = loader.load(dir.file(c.uri));
        if (c.width == 0) {
            EXPECT_EQ(image.get(), nullptr) << c.what;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below dereference the image.
        ASSERT_NE(image.get(), nullptr) << c.what;
        EXPECT_EQ(image->getWidth(), c.width) << c.what;
        EXPECT_EQ(image->getHeight(), c.height) << c.what;
        EXPECT_EQ(image->getComponents(), c.components) << c.what;
    }
}

TEST(ImageFileLoader, LoadsNothingWithoutResourceAccess)
{
    TempDir dir;
    PngLayout png;
    png.rows = {std::vector<uint8_t>(6, 1), std::vector<uint8_t>(6, 2)};
    // A valid PNG, so that the null results below come from the missing access and not from the
    // file.
    const std::string path = dir.write("a.png", makePng(png));
    QxImageFileLoader loader(nullptr);
    EXPECT_EQ(loader.load(path).get(), nullptr);
    // Here the holder exists but has no registry, a different case from the null holder above.
    QxResourceAccessHolder emptyHolder;
    QxImageFileLoader loaderWithoutRegistry(&emptyHolder);
    EXPECT_EQ(loaderWithoutRegistry.load(path).get(), nullptr);
}
