#include "support/TempDir.h"

#include "archivemanager/QxArchiveManager.h"
#include "layerdata/QxDataLayout.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxLibraryLayout.h"
#include "layerdata/QxRealArchive.h"
#include "scene/QxSpatialTagMap.h"

#include <filesystem>
#include <fstream>
#include <set>

// Each part of a layer's archive reads back as written; a part the writer skipped reads as none and is no
// failure, wherever it sits in the table, the last place included (the writer points the skipped parts at
// the next written one, and those after the last written one at the end of the file). A part that the file
// no longer holds whole is cut short, also a last part the file now ends before.
TEST(RealArchive, PartsReadAsWrittenAndSkippedOnesAreNoFailure)
{
    struct Case
    {
        const char* what;
        std::set<unsigned> written;
        // Bytes cut from the end of the file, or with `endBefore` the file ends a byte before that part starts.
        unsigned cut;
        int endBefore;
        // What each part gives: its name when it loads, "" for none without failure, else the failure.
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"only the first", {0}, 0, -1, {"part 0", "", "", ""}},
        {"only the last", {3}, 0, -1, {"", "", "", "part 3"}},
        {"the middle ones", {1, 2}, 0, -1, {"", "part 1", "part 2", ""}},
        {"every one", {0, 1, 2, 3}, 0, -1, {"part 0", "part 1", "part 2", "part 3"}},
        {"the last written one cut", {0, 1}, 1, -1, {"part 0", "it is cut short", "", "it is cut short"}},
        {"the file ending before the last", {0, 3}, 0, 3, {"it is cut short", "", "", "it is cut short"}},
    };
    QxSpatialTagMap tags;
    QxArchiveManager manager(&tags, nullptr, 2);
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("layer.bin");
        {
            QxRefPtr<QxDataLayout> layout(new QxDataLayout(4));
            std::ofstream file(path, std::ios::binary);
            QxDataLayoutWriter writer(layout.get(), &manager);
            ASSERT_TRUE(writer.begin(file)) << c.what;
            for (unsigned index : c.written) {
                QxRefPtr<QxLibraryLayout> part(new QxLibraryLayout(1));
                part->setProductID("part " + std::to_string(index));
                ASSERT_TRUE(writer.writeObject(index, part.get())) << c.what;
            }
            ASSERT_TRUE(writer.finish()) << c.what;
        }
        QxRefPtr<QxRealArchive> archive(new QxRealArchive(path, &manager));
        ASSERT_TRUE(archive->load()) << c.what;
        std::filesystem::resize_file(path, c.endBefore >= 0
                                               ? archive->getLayout()->getElementOffset(unsigned(c.endBefore)) - 1
                                               : std::filesystem::file_size(path) - c.cut);
        for (unsigned index = 0; index < 4; ++index) {
            std::string failure;
            QxRefPtr<QxObject> part = archive->loadPart(index, &failure);
            const QxLibraryLayout* library = QxLibraryLayout::cast(part.get());
            EXPECT_EQ(part ? library ? library->getProductID() : "not a layout" : failure, c.parts[index])
                << c.what << ", part " << index;
        }
    }
}
