/*
 * Reads an archive tree by position, with two stacks that grow and shrink together: the nodes
 * entered so far, and for each the index of its next child. enterChild() pushes the node at the
 * parent's index, and leaveChild() pops it and moves the parent on by one. Objects read as shared
 * are remembered by id, so later references yield the same instance.
 */
#include "serializers/QxArchiveReadContext.h"

#include "archive/QxArchiveObjectNode.h"
#include "classes/QxObject.h"
#include "classes/QxObjectCreatorMap.h"

QxArchiveReadContext::QxArchiveReadContext(const QxObjectCreatorMap* creators, QxArchiveNode* root,
                                           QxArchiveManagerHost* host)
    : mCreators(creators), mRoot(root), mHost(host)
{}

QxArchiveReadContext::~QxArchiveReadContext() = default;

void QxArchiveReadContext::enterChild()
{
    if (mNodeStack.empty() && mIndexStack.empty()) {
        mNodeStack.push_back(mRoot.get());
    } else {
        QxArchiveNode* parent = getCurrentNode();
        const QxArchiveObjectNode* objectNode = parent ? parent->asObjectNode() : nullptr;
        // A missing or non-object parent pushes null instead of failing, which keeps both stacks
        // equally deep and lets leaveChild() be called regardless.
        mNodeStack.push_back(objectNode ? objectNode->getChild(mIndexStack.back()) : nullptr);
    }
    mIndexStack.push_back(0);
}

void QxArchiveReadContext::leaveChild()
{
    if (mNodeStack.empty())
        return;
    mNodeStack.pop_back();
    mIndexStack.pop_back();
    // After child 2 is left, the parent's index is 3. Leaving the root empties both stacks, so the
    // next enterChild() starts at the root again.
    if (!mIndexStack.empty())
        ++mIndexStack.back();
}

void QxArchiveReadContext::skipChild()
{
    if (!mIndexStack.empty())
        ++mIndexStack.back();
}

// The name is ignored: the caller must read children in the order they are stored.
QxRefPtr<QxObject> QxArchiveReadContext::readObject(const std::string& /*name*/, bool shared)
{
    enterChild();
    QxArchiveNode* node = getCurrentNode();
    QxArchiveObjectNode* objectNode = node ? node->asObjectNode() : nullptr;
    QxRefPtr<QxObject> object;
    if (objectNode) {
        auto known = shared ? mSharedObjects.find(objectNode->getObjectId()) : mSharedObjects.end();
        if (known != mSharedObjects.end()) {
            object = known->second;
        } else if (mCreators) {
            object = mCreators->create(objectNode->getTypeName());
            if (object && objectNode->deserialize(object.get(), *this)) {
                // Remembered only once fully read; an object whose reading fails is dropped and
                // the caller gets null.
                if (shared)
                    mSharedObjects[objectNode->getObjectId()] = object;
            } else {
                object = nullptr;
            }
        }
    }
    // Reached on failure too, so the next read starts at the following sibling.
    leaveChild();
    return object;
}

bool QxArchiveReadContext::readInto(const std::string& /*name*/, QxObject* object)
{
    enterChild();
    const bool result = readCurrentInto(object);
    leaveChild();
    return result;
}

// Does not move the position: the node to read must already have been entered.
bool QxArchiveReadContext::readCurrentInto(QxObject* object)
{
    QxArchiveNode* node = getCurrentNode();
    QxArchiveObjectNode* objectNode = node ? node->asObjectNode() : nullptr;
    return object && objectNode && objectNode->deserialize(object, *this);
}
