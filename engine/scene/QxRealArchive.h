#pragma once

#include "archive/QxObject.h"

#include <string>

class QxArchiveManager;
class QxDataLayout;

// A layer's archive file: a root object (a data layout listing the byte offset at which each part starts)
// followed by the parts, each a binary scene archive, read one at a time by index as the layer needs them.
//
// Threads: load() and the setters on the main thread; loadPart() on load threads, touching only the file
// and the archive manager (whose loading is thread-safe).
class QxRealArchive : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxRealArchive)

public:
    // The archive manager is not owned; it must outlive the archive or be detached first.
    QxRealArchive(const std::string& path, QxArchiveManager* archiveManager);
    ~QxRealArchive() override;

    // Reads the root object from the head of the file; false (and no root) when it cannot be read.
    bool load();
    QxObject* getRoot() const { return mRoot.get(); }
    void setRoot(QxObject* root);
    // The root as a data layout, or null.
    QxDataLayout* getLayout() const;
    const std::string& getPath() const { return mPath; }
    void detachArchiveManager() { mArchiveManager = nullptr; }

    // Part `index`, read from its byte range (to the end of the file for the last part). Null without a
    // root or archive manager, for an index outside the root's table, for an empty part (two equal
    // offsets), when the range cannot be read and when it does not hold an archive.
    QxRefPtr<QxObject> loadPart(unsigned index) const;

private:
    QxRefPtr<QxObject> mRoot;
    std::string mPath;
    QxArchiveManager* mArchiveManager;
};
