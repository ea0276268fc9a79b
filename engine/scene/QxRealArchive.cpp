/*
 * Reads an archive file piecemeal: load() fetches the root, and loadPart() uses the root's offset
 * table to cut one part out of the file and deserialize it. Without a root that is a data layout,
 * no part can be read.
 */
#include "scene/QxRealArchive.h"

#include "application/loading/QxFileAccess.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxClassType.h"
#include "scene/QxDataLayout.h"

#include <limits>

QxRealArchive::QxRealArchive(const std::string& path, QxArchiveManager* archiveManager)
    : QxObject(true), mPath(path), mArchiveManager(archiveManager)
{}

QxRealArchive::~QxRealArchive() = default;

bool QxRealArchive::load()
{
    // A failed load also drops the root held before.
    mRoot = mArchiveManager && !mPath.empty() ? mArchiveManager->loadFile(mPath, "bin") : nullptr;
    return mRoot.get() != nullptr;
}

void QxRealArchive::setRoot(QxObject* root)
{
    mRoot = root;
}

QxDataLayout* QxRealArchive::getLayout() const
{
    return mRoot && mRoot->getType()->isKindOf("QxDataLayout") ? static_cast<QxDataLayout*>(mRoot.get()) : nullptr;
}

QxRefPtr<QxObject> QxRealArchive::loadPart(unsigned index) const
{
    const QxDataLayout* layout = getLayout();
    if (!layout || !mArchiveManager || !layout->hasElementIndex(index))
        return nullptr;
    const uint32_t start = layout->getElementOffset(index);
    // Stays -1 for the last index, which has no next offset to end at; with offsets 100 and 250
    // the length becomes 150.
    int length = -1;
    if (layout->hasElementIndex(index + 1)) {
        const uint32_t end = layout->getElementOffset(index + 1);
        // A part that was not written shares its offset with the next one.
        if (end <= start || end - start > uint32_t(std::numeric_limits<int>::max()))
            return nullptr;
        length = static_cast<int>(end - start);
    }
    // The start is passed on as an int, so a larger offset would not survive the cast.
    if (start > uint32_t(std::numeric_limits<int>::max()))
        return nullptr;
    std::unique_ptr<std::istream> stream = QxEngine::openFileStream(mPath, mArchiveManager->getResourceAccess(),
                                                                    false, static_cast<int>(start), length);
    if (!stream || stream->fail())
        return nullptr;
    return mArchiveManager->deserialize(*stream, "bin");
}
