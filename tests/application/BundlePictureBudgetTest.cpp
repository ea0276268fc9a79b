// The bundle's pictures (icons, the logo, the sky) are held to budgets: each to the pixels of its use,
// measured from the file's header before anything is decoded, and all of them to the decoded bytes the
// bundle may hold. A picture past a budget, or one that does not load at all, is a load failure of the
// bundle naming what it is for, its file and why; the drawn texture is left without an image.
#include "support/ImageFiles.h"
#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include "application/QxUriTextureRequest.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "foundation/QxInputLimits.h"
#include "textures/QxTexture2D.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using QxEngine::QxViewer;

namespace {

// Runs the load of the file into a texture of the given use, as a load thread and then the main thread
// would; whether the texture took an image.
bool loadPicture(QxViewer& viewer, const std::string& path, const std::string& use, uint64_t maxPixels)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path));
    texture->setPictureUse(use, maxPixels);
    QxRefPtr<QxUriTextureRequest> request(
        new QxUriTextureRequest(path, viewer.getArchiveManager()->getResourceAccess(), &viewer));
    request->setTexture(texture.get());
    texture->setLoadJob(request.get());
    texture->setLoading(true);
    request->run();
    viewer.runPendingTasks();
    return texture->hasPixels() && !texture->isLoadFailed();
}

std::string pngOf(int width, int height)
{
    ImageFiles::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colorType = PNG_COLOR_TYPE_RGBA;
    layout.rows.assign(size_t(height), std::vector<uint8_t>(size_t(width) * 4, 0x80));
    return ImageFiles::makePng(layout);
}

} // namespace

// An 8192 x 8192 picture of zeros is a 256 MiB image in a file of a few hundred kilobytes, which passes the
// decoder's own ratio check: as an icon, a logo or a sky face it is refused from its header, and no block of
// its size is ever allocated. Every honest picture and every other way of failing is covered by the table.
TEST(BundlePictureBudget, PicturesPastTheirUseOrThatDoNotLoadAreLoadFailuresNamingTheFile)
{
    TempDir dir;
    const QxInputLimits limits = QxInputLimits::getCurrent();
    const std::string bomb = dir.write("bomb.png", ImageFiles::makeZeroPng(8192, 8192));
    const std::string icon = dir.write("icon.png", pngOf(64, 48));
    const std::string whole = pngOf(32, 32);
    const std::string cut = dir.write("cut.png", whole.substr(0, whole.size() / 2));
    const std::string empty = dir.write("empty.png", "");
    const std::string fifo = dir.file("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir.file("missing.png");
    const std::string jpegBytes =
        ImageFiles::makeJpeg(1100, 1000, 1, std::vector<uint8_t>(size_t(1100) * 1000, 128));
    const std::string jpeg = dir.write("wide.jpg", jpegBytes);
    // A stray byte after the start of image, which the decoder skips with a warning: the size must come from
    // the same reading of the header, not from a walk of the markers that gives up there.
    const std::string strayByte = dir.write("stray.jpg", jpegBytes.substr(0, 2) + '\0' + jpegBytes.substr(2));

    struct Case
    {
        const char* what;
        std::string path;
        std::string use;
        uint64_t maxPixels;
        // "" when the picture loads.
        std::string reason;
    };
    const Case cases[] = {
        {"an icon", icon, "the icon 'cafe'", limits.mIconPixels, ""},
        {"a bomb as an icon", bomb, "the icon 'cafe'", limits.mIconPixels,
         "its 8192 x 8192 pixels are more than the 1048576 pixels it may have"},
        {"a bomb as the logo", bomb, "the logo", limits.mLogoPixels,
         "its 8192 x 8192 pixels are more than the 4194304 pixels it may have"},
        {"a bomb as a sky face", bomb, "face 2 of the sky", limits.mSkyFacePixels,
         "its 8192 x 8192 pixels are more than the 4194304 pixels it may have"},
        {"a bomb as the sky's cube", bomb, "the sky", 6 * limits.mSkyFacePixels,
         "its 8192 x 8192 pixels are more than the 25165824 pixels it may have"},
        {"a JPEG past the icon's pixels", jpeg, "the icon 'info'", limits.mIconPixels,
         "its 1100 x 1000 pixels are more than the 1048576 pixels it may have"},
        {"a JPEG within the logo's pixels", jpeg, "the logo", limits.mLogoPixels, ""},
        {"a JPEG with a stray byte past the icon's pixels", strayByte, "the icon 'info'", limits.mIconPixels,
         "its 1100 x 1000 pixels are more than the 1048576 pixels it may have"},
        {"a missing logo", missing, "the logo", limits.mLogoPixels, "it does not exist"},
        {"a truncated logo", cut, "the logo", limits.mLogoPixels, "it is no complete PNG or JPEG picture"},
        {"an empty sky", empty, "the sky", 6 * limits.mSkyFacePixels, "it is empty"},
        {"a FIFO as a sky face", fifo, "face 0 of the sky", limits.mSkyFacePixels, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxViewer viewer;
        viewer.runPendingTasks();
        testing::internal::CaptureStdout();
        LargestAllocation largest;
        const bool loaded = loadPicture(viewer, c.path, c.use, c.maxPixels);
        const size_t block = largest.get();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.reason.empty());
        const std::vector<std::string> failures = viewer.getLoadFailures();
        if (c.reason.empty()) {
            EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
            continue;
        }
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], c.use + " does not load from " + c.path + ": " + c.reason);
        // The file is read whole; its pixels are never allocated.
        if (LargestAllocation::isWatching()) {
            EXPECT_LT(block, size_t(4) << 20);
        }
    }
}

// The bundle's pictures share one budget of decoded bytes: a picture that would pass it is refused (naming
// the budget) and counts nothing; a picture decoded again replaces its share; an unloaded configuration
// frees the budget for the next bundle.
TEST(BundlePictureBudget, ThePicturesOfABundleShareABudgetOfDecodedBytes)
{
    TempDir dir;
    const QxInputLimits saved = QxInputLimits::getCurrent();
    QxInputLimits limits = saved;
    // Two pictures of 64 x 64 (16 KiB each) fit, a third does not.
    limits.mBundlePictureBytes = 40u << 10;
    QxInputLimits::setCurrent(limits);
    const std::string a = dir.write("a.png", pngOf(64, 64));
    const std::string b = dir.write("b.png", pngOf(64, 64));
    const std::string c = dir.write("c.png", pngOf(64, 64));

    QxViewer viewer;
    viewer.runPendingTasks();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadPicture(viewer, a, "the icon 'a'", limits.mIconPixels));
    EXPECT_TRUE(loadPicture(viewer, b, "the icon 'b'", limits.mIconPixels));
    EXPECT_TRUE(loadPicture(viewer, a, "the icon 'a'", limits.mIconPixels));
    EXPECT_EQ(viewer.getPictureBytes(), 2u * 64 * 64 * 4);
    EXPECT_FALSE(loadPicture(viewer, c, "the logo", limits.mLogoPixels));
    EXPECT_EQ(viewer.getPictureBytes(), 2u * 64 * 64 * 4);
    ASSERT_EQ(viewer.getLoadFailures().size(), 1u);
    EXPECT_EQ(viewer.getLoadFailures()[0], "the logo does not load from " + c +
                                               ": its 16384 bytes of pixels would take the bundle's pictures past "
                                               "their budget of 40960 bytes");
    // Textures that are no bundle picture are not counted.
    EXPECT_TRUE(loadPicture(viewer, c, "", 0));
    EXPECT_EQ(viewer.getPictureBytes(), 2u * 64 * 64 * 4);
    viewer.unloadConfiguration();
    EXPECT_EQ(viewer.getPictureBytes(), 0u);
    EXPECT_TRUE(loadPicture(viewer, c, "the logo", limits.mLogoPixels));
    testing::internal::GetCapturedStdout();
    QxInputLimits::setCurrent(saved);
}
