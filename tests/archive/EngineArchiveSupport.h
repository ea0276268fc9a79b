/*
 * Writes and reads archives of engine objects for tests, with the node tree open to inspection
 * between the two halves. Writing goes from object to tree in toTree and from tree to bytes in
 * writeTree; reading goes from bytes to tree in the reader and from tree to object in fromTree, so
 * a test can enter or leave at the tree. The registries, tag map and technique library belong to
 * the EngineArchive and are handed to the contexts by pointer, so one instance writes and reads
 * with the same tags.
 */
#pragma once

#include "Renderer/QxRenderingTechniqueLibrary.h"
#include "archive/QxArchiveBinaryInputStream.h"
#include "archive/QxArchiveBinaryOutputStream.h"
#include "archive/QxArchiveEncryptionFilter.h"
#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveObjectNode.h"
#include "archive/QxArchiveReadContext.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveRegistrations.h"
#include "archive/QxArchiveValueTypeIds.h"
#include "archive/QxArchiveWriteContext.h"
#include "archive/QxArchiveWriter.h"
#include "archive/QxArchiveXmlInputStream.h"
#include "archive/QxArchiveXmlOutputStream.h"
#include "archive/QxArchiveZlibFilter.h"
#include "archive/QxClassRegistry.h"
#include "archive/QxObject.h"
#include "archive/QxObjectCreatorMap.h"
#include "scene/QxSpatialTagMap.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using QxFilterList = std::vector<std::pair<std::string, std::string>>;

// What an archive manager holds for the engine's classes, filled by the registration functions at a
// given level, plus the viewer's tag map and technique library that reading resolves names in. Writes
// and reads archives the way the manager does.
struct EngineArchive
{
    QxClassRegistry mClasses;
    QxArchiveValueTypeIds mIds;
    QxObjectCreatorMap mCreators;
    QxArchiveFilterRegistry mFilters;
    QxSpatialTagMap mTags;
    QxRenderingTechniqueLibrary mTechniques;

    explicit EngineArchive(int level = 2)
    {
        qxRegisterValueTypes(mClasses, mIds);
        // The level is passed on here and not kept, so a test that needs another level must build
        // another EngineArchive.
        qxRegisterEngineArchiveClasses(mClasses, mCreators, level);
        mFilters.registerFilter("null", new QxArchiveNullFilter());
        mFilters.registerFilter("zlib", new QxArchiveZlibFilter());
        mFilters.registerFilter("encryption", new QxArchiveEncryptionFilter());
    }

    // The archive tree of an object, as the write context builds it.
    QxRefPtr<QxArchiveNode> toTree(QxObject* object, QxArchiveWriteContext* context = nullptr)
    {
        // `own` ends with this call. A caller that wants the context to outlast it passes one in,
        // as writeBinary and writeXml do.
        QxArchiveWriteContext own(&mClasses, &mTags);
        return (context ? *context : own).createObjectNode("root", object);
    }

    // The object a tree reads back as, through a read context (no stream).
    QxRefPtr<QxObject> fromTree(QxArchiveNode* root)
    {
        // The context gets a bare pointer, so the caller must hold the tree until this returns.
        QxArchiveReadContext context(&mCreators, root, nullptr);
        // Both are set before readObject, because names are resolved in them while the object is
        // read.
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
        // The null test comes first, so a missing tree gives an empty string before a stream is
        // created or a header written.
        if (!root || !writer.writeHeader(new QxArchiveBinaryOutputStream(&out, mIds)))
            return std::string();
        writer.writeNode(root);
        // An empty result also stands for a failure in the filters or the flush, so what had
        // reached `out` by then is dropped.
        if (!writer.applyFilters() || !writer.flush())
            return std::string();
        return out.str();
    }

    std::string writeBinary(QxObject* object, const QxFilterList& filters = {})
    {
        QxArchiveWriteContext context(&mClasses, &mTags);
        QxRefPtr<QxArchiveNode> root = toTree(object, &context);
        return writeTree(root.get(), filters);
    }

    QxRefPtr<QxObject> readBinary(const std::string& bytes, QxArchiveError* error = nullptr)
    {
        std::istringstream in(bytes);
        QxArchiveReader reader(&mClasses, &mFilters);
        QxRefPtr<QxObject> object;
        if (reader.readHeader(new QxArchiveBinaryInputStream(&in, mIds)) && reader.applyFilters()) {
            QxRefPtr<QxArchiveNode> root = reader.readNode();
            // Skipped when the reader reports an error, even if it returned a tree. `root` holds
            // the tree while fromTree works on it.
            if (root && reader.getError() == QxArchiveError::eNone)
                object = fromTree(root.get());
        }
        // fromTree does not report through `error`, so a tree that yields no object can leave
        // eNone here beside a null result.
        if (error)
            *error = reader.getError();
        return object;
    }

    std::string writeXml(QxObject* object)
    {
        std::ostringstream out;
        QxArchiveWriteContext context(&mClasses, &mTags);
        QxRefPtr<QxArchiveNode> root = toTree(object, &context);
        QxArchiveWriter writer(&mFilters);
        // The results of these steps are not tested, so the returned text is whatever reached
        // `out`.
        writer.writeHeader(new QxArchiveXmlOutputStream(&out));
        writer.writeNode(root.get());
        writer.applyFilters();
        writer.flush();
        return out.str();
    }

    QxRefPtr<QxObject> readXml(const std::string& text, QxArchiveError* error = nullptr)
    {
        std::istringstream in(text);
        QxArchiveReader reader(&mClasses, &mFilters);
        QxRefPtr<QxObject> object;
        // The XML stream takes no id table, unlike the binary one, so mIds plays no part in this
        // direction or in writeXml.
        if (reader.readHeader(new QxArchiveXmlInputStream(&in)) && reader.applyFilters()) {
            QxRefPtr<QxArchiveNode> root = reader.readNode();
            if (root && reader.getError() == QxArchiveError::eNone)
                object = fromTree(root.get());
        }
        if (error)
            *error = reader.getError();
        return object;
    }

    // A serializer node of the class and version (0: the newest), to build archive trees by hand.
    QxRefPtr<QxArchiveObjectNode> node(const std::string& className, uint32_t version = 0,
                                       const std::string& name = "root")
    {
        // `created` keeps the node alive until the returned pointer holds its own reference. The
        // result is null when the registry creates nothing for the class and version, so callers
        // must test it before use.
        QxRefPtr<QxArchiveNode> created = mClasses.create(className, name, version);
        return QxRefPtr<QxArchiveObjectNode>(created ? created->asObjectNode() : nullptr);
    }
};
