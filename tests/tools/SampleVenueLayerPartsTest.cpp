// The layer archives of the sample venue as the bundle writer leaves them and the paging reads them: every
// tile a camera may ask for, over any floor, reads as a scene or as a tile that was never written, and none
// is reported as a failure. The writer leaves the corner tiles of every floor empty, the last one included.

#include "archivemanager/QxArchiveManager.h"
#include "classes/QxClassType.h"
#include "layerdata/QxDataLayout.h"
#include "layerdata/QxRealArchive.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(SampleVenueLayerParts, EveryTileOfEveryLayerLoadsOrWasNeverWritten)
{
    QxSpatialTagMap tags;
    QxArchiveManager manager(&tags, nullptr, 2);
    unsigned layers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QX_SAMPLE_BUNDLE_DIR)) {
        if (entry.path().extension() != ".bin")
            continue;
        ++layers;
        const std::string path = entry.path().string();
        QxRefPtr<QxRealArchive> archive(new QxRealArchive(path, &manager));
        std::string failure;
        ASSERT_TRUE(archive->load(&failure)) << path << ": " << failure;
        const QxDataLayout* layout = archive->getLayout();
        ASSERT_NE(layout, nullptr) << path;
        unsigned loaded = 0;
        for (unsigned index = 0; index < layout->getElementCount(); ++index) {
            failure.clear();
            QxRefPtr<QxObject> part = archive->loadPart(index, &failure);
            EXPECT_EQ(failure, "") << path << ", part " << index;
            if (part) {
                EXPECT_TRUE(part->getType()->isKindOf("QxSpatial")) << path << ", part " << index;
                ++loaded;
            }
        }
        EXPECT_GT(loaded, 0u) << path;
        EXPECT_LT(loaded, layout->getElementCount()) << path << ": no tile left empty to read";
    }
    // The site and the floors of both buildings.
    EXPECT_EQ(layers, 7u);
}
