#include "layerdata/QxRealArchive.h"

#include "application/loading/QxFileAccess.h"
#include "archive/QxArchiveInputStream.h"
#include "archivemanager/QxArchiveManager.h"
#include "classes/QxClassType.h"
#include "layerdata/QxDataLayout.h"

#include <istream>
#include <limits>

QxRealArchive::QxRealArchive(const std::string& path, QxArchiveManager* archiveManager)
    : QxObject(true), mPath(path), mArchiveManager(archiveManager)
{}

QxRealArchive::~QxRealArchive() = default;

bool QxRealArchive::load(std::string* failure)
{
    if (!mArchiveManager || mPath.empty()) {
        mRoot = nullptr;
        if (failure)
            *failure = mPath.empty() ? "no file is named" : "no archive manager reads it";
        return false;
    }
    mRoot = mArchiveManager->loadFile(mPath, "bin", failure);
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

QxRefPtr<QxObject> QxRealArchive::loadPart(unsigned index, std::string* failure) const
{
    const auto fail = [failure](const char* reason) -> QxRefPtr<QxObject> {
        if (failure)
            *failure = reason;
        return nullptr;
    };
    const QxDataLayout* layout = getLayout();
    if (!mArchiveManager)
        return nullptr;
    if (!layout)
        return fail("the archive has no table of parts");
    if (!layout->hasElementIndex(index))
        return fail("the archive's table has no such part");
    const uint32_t start = layout->getElementOffset(index);
    int length = -1;
    if (layout->hasElementIndex(index + 1)) {
        const uint32_t end = layout->getElementOffset(index + 1);
        // A part that was not written shares its offset with the next one.
        if (end == start)
            return nullptr;
        if (end < start || end - start > uint32_t(std::numeric_limits<int>::max()))
            return fail("the archive's table gives it no valid byte range");
        length = static_cast<int>(end - start);
    }
    if (start > uint32_t(std::numeric_limits<int>::max()))
        return fail("the archive's table gives it no valid byte range");
    // The writer points the parts after the last one it wrote at the end of the file, so the last part was
    // never written when its range starts right where the file ends. It is read from one byte earlier to
    // tell that from a file that ends before the part starts, which is cut short.
    const int before = length < 0 && start > 0 ? 1 : 0;
    std::unique_ptr<std::istream> stream = QxEngine::openFileStream(
        mPath, mArchiveManager->getResourceAccess(), false, static_cast<int>(start) - before, length);
    if (!stream || stream->fail())
        return fail("its bytes cannot be read");
    if (before > 0) {
        if (stream->get() == std::char_traits<char>::eof())
            return fail("it is cut short");
        if (stream->peek() == std::char_traits<char>::eof())
            return nullptr;
    }
    QxArchiveError error = QxArchiveError::eNone;
    QxRefPtr<QxObject> part = mArchiveManager->deserialize(*stream, "bin", &error);
    if (!part)
        return fail(error == QxArchiveError::eTruncated ? "it is cut short" : "it holds no readable archive");
    return part;
}

void QxRealArchive::reportPartFailure(unsigned index, const std::string& reason) const
{
    if (mArchiveManager)
        mArchiveManager->reportLoadFailure("part " + std::to_string(index) + " of " +
                                           (mRole.empty() ? std::string("an archive") : mRole) +
                                           " does not load from " + mPath + ": " + reason);
}
