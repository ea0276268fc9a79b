#pragma once

#include "archive/QxArchiveValue.h"
#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QxArchiveNode;
class QxConfig;
class QxObjectCreatorMap;
class QxObject;
class QxRenderingTechniqueLibrary;
class QxSpatialTagMap;
class QxTextureLibrary;
class QxArchiveManagerHost;

// Rebuilds objects from an archive tree, strictly by position: the n-th property a serializer asks for is
// the n-th child of the current node, whatever its name. Past the last child the current node is null,
// and every read from it fails. Keeps the objects of shared ids alive until it is destroyed. Used by one
// thread.
class QxArchiveReadContext
{
public:
    QxArchiveReadContext(const QxObjectCreatorMap* creators, QxArchiveNode* root, QxArchiveManagerHost* host);
    ~QxArchiveReadContext();

    // The first call enters the root; later ones the next child of the current node.
    void enterChild();
    // Back to the parent, whose position advances by one.
    void leaveChild();
    void skipChild();
    QxArchiveNode* getCurrentNode() const { return mNodeStack.empty() ? nullptr : mNodeStack.back(); }

    // A new object of the next child's class, filled by the child's serializer; null when the child is
    // missing, of a class without creator, or does not deserialize. With `shared`, an id read before gives
    // the object built for it. The name is for readers of the code only: it is not compared.
    QxRefPtr<QxObject> readObject(const std::string& name, bool shared);
    // Fills an existing object from the next child.
    bool readInto(const std::string& name, QxObject* object);
    // Fills an object from the current node, without moving.
    bool readCurrentInto(QxObject* object);
    // The next child's value when it is a value node of T's type: enters, compares, copies, leaves.
    template <class T> bool readValue(T& value)
    {
        enterChild();
        const QxArchiveValue<T>* node = QxArchiveValue<T>::cast(getCurrentNode());
        if (node)
            value = node->getValue();
        leaveChild();
        return node != nullptr;
    }

    QxArchiveNode* getRoot() const { return mRoot.get(); }
    // The archive manager's owner (the viewer), for serializers that place what they read (render bins);
    // null when the archive is read outside an engine.
    QxArchiveManagerHost* getHost() const { return mHost; }

    // The viewer's services that some serializers read into. Without a tag map, nodes that carry tags
    // fail to read (a tag number only means something in the viewer's map); without a technique library,
    // render batches get no technique.
    QxSpatialTagMap* getTagMap() const { return mTagMap; }
    void setTagMap(QxSpatialTagMap* tagMap) { mTagMap = tagMap; }
    QxRenderingTechniqueLibrary* getTechniqueLibrary() const { return mTechniqueLibrary; }
    void setTechniqueLibrary(QxRenderingTechniqueLibrary* library) { mTechniqueLibrary = library; }
    // Where texture descriptors that name a file resolve it (the configuration's folders, confined to its
    // bundle) and find the shared texture of that file. Without them a descriptor makes a texture of its
    // own for a relative name that stays inside its folder.
    const QxConfig* getConfig() const { return mConfig; }
    void setConfig(const QxConfig* config) { mConfig = config; }
    QxTextureLibrary* getTextureLibrary() const { return mTextureLibrary; }
    void setTextureLibrary(QxTextureLibrary* library) { mTextureLibrary = library; }

private:
    const QxObjectCreatorMap* mCreators;
    QxRefPtr<QxArchiveNode> mRoot;
    std::vector<QxArchiveNode*> mNodeStack;
    std::vector<uint32_t> mIndexStack;
    QxArchiveManagerHost* mHost;
    QxSpatialTagMap* mTagMap = nullptr;
    QxRenderingTechniqueLibrary* mTechniqueLibrary = nullptr;
    const QxConfig* mConfig = nullptr;
    QxTextureLibrary* mTextureLibrary = nullptr;
    std::map<uint32_t, QxRefPtr<QxObject>> mSharedObjects;
};
