#pragma once

#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveObjectNode.h"
#include "archive/QxArchiveWriter.h"
#include "archivefilters/QxArchiveEncryptionFilter.h"
#include "archivefilters/QxArchiveZlibFilter.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "classes/QxObject.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "scene/QxSpatialTagMap.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "serializers/QxPropertySerializer.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using QxFilterList = std::vector<std::pair<std::string, std::string>>;

// The viewer as the archive manager sees it: only its technique library matters to these tests.
class TechniqueHost : public QxArchiveManagerHost
{
public:
    explicit TechniqueHost(QxRenderingTechniqueLibrary* library) : mLibrary(library) {}

    QxCamera2* getCamera() override { return nullptr; }
    void requestRedraw(bool) override {}
    QxLoadQueue* getLoadQueue() override { return nullptr; }
    QxRenderingTechniqueLibrary* getTechniqueLibrary() override { return mLibrary; }

private:
    QxRenderingTechniqueLibrary* mLibrary;
};

// An archive manager at a given level with the scene's tag map and a technique library. Reads go through
// the manager; writes too, except where a test needs filters or a hand-made tree (the manager always
// writes with the "null" filter).
struct EngineArchive
{
    QxSpatialTagMap mTags;
    QxRenderingTechniqueLibrary mTechniques;
    TechniqueHost mHost{&mTechniques};
    QxArchiveManager mManager;
    QxClassRegistry& mClasses;
    QxObjectCreatorMap& mCreators;
    QxArchiveFilterRegistry mFilters;

    explicit EngineArchive(int level = 2)
        : mManager(&mTags, &mHost, level), mClasses(mManager.getClassRegistry()),
          mCreators(mManager.getObjectCreators())
    {
        mFilters.registerFilter("null", new QxArchiveNullFilter());
        mFilters.registerFilter("zlib", new QxArchiveZlibFilter());
        mFilters.registerFilter("encryption", new QxArchiveEncryptionFilter());
    }

    // The archive tree of an object, as the write context builds it.
    QxRefPtr<QxArchiveNode> toTree(QxObject* object)
    {
        QxArchiveWriteContext context(&mClasses, &mTags);
        return context.createObjectNode("root", object);
    }

    // The object a tree reads back as, through a read context set up as the manager sets it up.
    QxRefPtr<QxObject> fromTree(QxArchiveNode* root)
    {
        QxArchiveReadContext context(&mCreators, root, nullptr);
        context.setTagMap(&mTags);
        context.setTechniqueLibrary(&mTechniques);
        return context.readObject("dummy", true);
    }

    std::string writeTree(QxArchiveNode* root, const QxFilterList& filters = {})
    {
        std::ostringstream out;
        QxArchiveWriter writer(&mFilters);
        for (const auto& [name, options] : filters)
            writer.addFilter(name, options);
        if (!root || !writer.writeHeader(new QxArchiveBinaryOutputStream(&out, mManager.getValueTypeIds())))
            return std::string();
        writer.writeNode(root);
        if (!writer.applyFilters() || !writer.flush())
            return std::string();
        return out.str();
    }

    std::string writeBinary(QxObject* object, const QxFilterList& filters = {})
    {
        if (filters.empty()) {
            std::ostringstream out;
            return mManager.serialize(object, out, "bin") ? out.str() : std::string();
        }
        QxArchiveWriteContext context(&mClasses, &mTags);
        QxRefPtr<QxArchiveNode> root = context.createObjectNode("root", object);
        return writeTree(root.get(), filters);
    }

    std::string writeXml(QxObject* object)
    {
        std::ostringstream out;
        return mManager.serialize(object, out, "xml") ? out.str() : std::string();
    }

    QxRefPtr<QxObject> read(const std::string& bytes, const std::string& format, QxArchiveError* error)
    {
        std::istringstream in(bytes);
        QxArchiveError own;
        return mManager.deserialize(in, format, error ? error : &own);
    }
    QxRefPtr<QxObject> readBinary(const std::string& bytes, QxArchiveError* error = nullptr)
    {
        return read(bytes, "bin", error);
    }
    QxRefPtr<QxObject> readXml(const std::string& text, QxArchiveError* error = nullptr)
    {
        return read(text, "xml", error);
    }

    // A serializer node of the class and version (0: the newest), to build archive trees by hand.
    QxRefPtr<QxArchiveObjectNode> node(const std::string& className, uint32_t version = 0,
                                       const std::string& name = "root")
    {
        QxRefPtr<QxArchiveNode> created = mClasses.create(className, name, version);
        return QxRefPtr<QxArchiveObjectNode>(created ? created->asObjectNode() : nullptr);
    }
};
