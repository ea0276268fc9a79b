/*
 * Lets an archive test write an object to bytes or XML text and read it back without an archive
 * manager. ArchiveHarness fills its registries in its constructor; a write then builds a node tree
 * from the object and hands it to a writer, while a read turns the stream into a tree first and
 * the tree into an object second. The small serializers supply the property lists for a sphere and
 * for a holder of child objects. Class names tie the parts together, so the serializer registry
 * and the creator registry must agree on them.
 */
#pragma once

#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveObjectNode.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveValueTypeIds.h"
#include "archive/QxArchiveWriter.h"
#include "archive/QxClassRegistry.h"
#include "archivefilters/QxArchiveEncryptionFilter.h"
#include "archivefilters/QxArchiveZlibFilter.h"
#include "binarystreams/QxArchiveBinaryInputStream.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "bounds/QxBoundingSphere.h"
#include "bytearrays/QxByteArray.h"
#include "bytearrays/QxByteArraySerializer.h"
#include "bytearrays/QxFormatedArray.h"
#include "bytearrays/QxFormatedArraySerializer.h"
#include "classes/QxObject.h"
#include "classes/QxObjectCreatorMap.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "serializers/QxClassSerializer.h"
#include "xmlstreams/QxArchiveXmlInputStream.h"
#include "xmlstreams/QxArchiveXmlOutputStream.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The bounding sphere's archive form ("center", "radius"), standing in for the scene's own serializer.
class TestSphereSerializer : public QxClassSerializer
{
public:
    explicit TestSphereSerializer(const std::string& name) : QxClassSerializer(name, "QxBoundingSphere", 1) {}

    void writeProperties(QxObject* object, QxArchiveWriteContext&) override
    {
        // The cast is unchecked and relies on the registries pairing this serializer's class name
        // with a creator that makes a QxBoundingSphere.
        auto* sphere = static_cast<QxBoundingSphere*>(object);
        // Order matters: readProperties asks for values by position, without names, so center must
        // come before radius on both sides.
        addValue("center", sphere->getCenter());
        addValue("radius", sphere->getRadius());
    }
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override
    {
        auto* sphere = static_cast<QxBoundingSphere*>(object);
        QxVec3f center;
        float radius = 0;
        // Both values go into locals first, so a failed read returns false with the sphere's own
        // values untouched.
        if (!context.readValue(center) || !context.readValue(radius))
            return false;
        sphere->setCenter(center);
        sphere->setRadius(radius);
        return true;
    }
};

// A plain object with a name and child objects; its class record is QxObject's. Serves as the node of
// small test graphs.
class TestHolder : public QxObject
{
public:
    std::string mName;
    std::vector<QxRefPtr<QxObject>> mChildren;
};

// "name" (String), "nbChildren" (Int), "child" (object) x n, children read as shared objects.
class TestHolderSerializer : public QxClassSerializer
{
public:
    explicit TestHolderSerializer(const std::string& name) : QxClassSerializer(name, "QxObject", 1) {}

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override
    {
        auto* holder = static_cast<TestHolder*>(object);
        addValue("name", holder->mName);
        // The count goes ahead of the children because the reader needs it to know how many to ask
        // for; two children give name, 2, child, child.
        addValue("nbChildren", static_cast<int32_t>(holder->mChildren.size()));
        for (const auto& child : holder->mChildren)
            addChild(context.createObjectNode("child", child.get()));
    }
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override
    {
        auto* holder = static_cast<TestHolder*>(object);
        int32_t count = 0;
        if (!context.readValue(holder->mName) || !context.readValue(count))
            return false;
        // A count of zero or below runs no pass and still succeeds, with no children. When a child
        // fails to read, the ones already pushed stay in mChildren.
        for (int32_t i = 0; i < count; ++i) {
            QxRefPtr<QxObject> child = context.readObject("child", true);
            if (!child)
                return false;
            holder->mChildren.push_back(child);
        }
        return true;
    }
};

// The registries an archive manager would hold, with what the archive tests need registered, and the
// manager's round trip (serialize to bytes, deserialize from bytes) in a few lines.
struct ArchiveHarness
{
    QxClassRegistry mClasses;
    QxArchiveValueTypeIds mIds;
    QxObjectCreatorMap mCreators;
    QxArchiveFilterRegistry mFilters;

    ArchiveHarness()
    {
        qxRegisterValueTypes(mClasses, mIds);
        mClasses.registerCreator("QxBoundingSphere", 1,
                                 [](const std::string& name) { return new TestSphereSerializer(name); });
        qxRegisterCreator<QxBoundingSphere>(mCreators, "QxBoundingSphere");
        mClasses.registerCreator("QxObject", 1,
                                 [](const std::string& name) { return new TestHolderSerializer(name); });
        // The name QxObject makes a TestHolder here, because TestHolderSerializer casts to that
        // type without a check. Objects written under this name must therefore be TestHolder
        // instances too, not plain QxObject ones.
        qxRegisterCreator<TestHolder>(mCreators, "QxObject");
        mClasses.registerCreator("QxByteArray", 1, &QxByteArraySerializer::create);
        qxRegisterCreator<QxByteArray>(mCreators, "QxByteArray");
        mClasses.registerCreator("QxFormatedArray", 1, &QxFormatedArraySerializer::create);
        qxRegisterCreator<QxFormatedArray>(mCreators, "QxFormatedArray");
        mFilters.registerFilter("null", new QxArchiveNullFilter());
        mFilters.registerFilter("zlib", new QxArchiveZlibFilter());
        mFilters.registerFilter("encryption", new QxArchiveEncryptionFilter());
    }

    // The archive of `object`; `filters` lists (name, options) in header order.
    std::string writeBinary(QxObject* object, const std::vector<std::pair<std::string, std::string>>& filters = {})
    {
        // Declared before the writer so that it is destroyed after it: the stream handed to the
        // writer points at this buffer.
        std::ostringstream out;
        QxArchiveWriteContext context(&mClasses, nullptr);
        QxRefPtr<QxArchiveNode> root = context.createObjectNode("root", object);
        QxArchiveWriter writer(&mFilters);
        // Filters are added before writeHeader, since the header lists them.
        for (const auto& [name, options] : filters)
            writer.addFilter(name, options);
        if (!writer.writeHeader(new QxArchiveBinaryOutputStream(&out, mIds)))
            return std::string();
        writer.writeNode(root.get());
        // Filters run once the whole tree is written, and flush comes last; a failure in either
        // gives an empty string instead of a partial archive.
        if (!writer.applyFilters() || !writer.flush())
            return std::string();
        return out.str();
    }

    // What the archive manager's deserialize does; `error` receives the reader's verdict.
    QxRefPtr<QxObject> readBinary(const std::string& bytes, QxArchiveError* error = nullptr)
    {
        std::istringstream in(bytes);
        QxArchiveReader reader(&mClasses, &mFilters);
        QxRefPtr<QxObject> object;
        if (reader.readHeader(new QxArchiveBinaryInputStream(&in, mIds)) && reader.applyFilters()) {
            QxRefPtr<QxArchiveNode> root = reader.readNode();
            // The reader's error is tested as well as the root, so no object is built from a tree
            // that was read with an error.
            if (root && reader.getError() == QxArchiveError::eNone) {
                QxArchiveReadContext context(&mCreators, root.get(), nullptr);
                object = context.readObject("dummy", true);
            }
        }
        // This is the reader's verdict on the stream. A failure in readObject can leave it at
        // eNone, so callers must test the returned pointer as well.
        if (error)
            *error = reader.getError();
        return object;
    }

    std::string writeXml(QxObject* object)
    {
        // The same steps as writeBinary, but without filters and without testing results: the
        // caller gets whatever text reached the buffer. mIds is not needed, as the XML form spells
        // out type names such as Int.
        std::ostringstream out;
        QxArchiveWriteContext context(&mClasses, nullptr);
        QxRefPtr<QxArchiveNode> root = context.createObjectNode("root", object);
        QxArchiveWriter writer(&mFilters);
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
        // The chain stops at the first failure, so no filter is applied after a header that was
        // not accepted.
        if (reader.readHeader(new QxArchiveXmlInputStream(&in)) && reader.applyFilters()) {
            QxRefPtr<QxArchiveNode> root = reader.readNode();
            if (root && reader.getError() == QxArchiveError::eNone) {
                QxArchiveReadContext context(&mCreators, root.get(), nullptr);
                object = context.readObject("dummy", true);
            }
        }
        if (error)
            *error = reader.getError();
        return object;
    }
};
