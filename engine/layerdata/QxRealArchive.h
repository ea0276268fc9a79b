#pragma once

#include "classes/QxObject.h"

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

    // Reads the root object from the head of the file; false (and no root) when it cannot be read, and then
    // `failure`, when given, says why.
    bool load(std::string* failure = nullptr);
    QxObject* getRoot() const { return mRoot.get(); }
    void setRoot(QxObject* root);
    // The root as a data layout, or null.
    QxDataLayout* getLayout() const;
    const std::string& getPath() const { return mPath; }
    // What the archive is, for reports of its parts: "the archive of the layer 'main-2'".
    void setRole(const std::string& role) { mRole = role; }
    const std::string& getRole() const { return mRole; }
    void detachArchiveManager() { mArchiveManager = nullptr; }

    // Part `index`, read from its byte range (to the end of the file for the last part). Null without a
    // root or archive manager, for an index outside the root's table, for an empty part (two equal
    // offsets, or a last part that starts where the file ends), when the range cannot be read (a last part
    // that starts past the end of the file is cut short) and when it does not hold an archive. `failure`,
    // when given, says why a part failed that should have loaded (left empty for a part never written).
    QxRefPtr<QxObject> loadPart(unsigned index, std::string* failure = nullptr) const;
    // Reports through the archive manager that part `index` did not load: "part 8 of <role> does not load
    // from <path>: <reason>". Any thread.
    void reportPartFailure(unsigned index, const std::string& reason) const;

private:
    QxRefPtr<QxObject> mRoot;
    std::string mPath;
    std::string mRole;
    QxArchiveManager* mArchiveManager;
};
