/*
 * Empties a node's child slots, after unloading and cancelling whatever a paged level of detail
 * still has attached to them.
 */
#include "tiles/QxReleaseVisitor.h"

#include "application/loading/QxLoadRequest.h"
#include "tiles/QxPagedLOD.h"

void QxReleaseVisitor::apply(QxNode& node)
{
    // The entries stay, empty: a level of detail's slots keep their ranges and loaders.
    const int count = static_cast<int>(node.getNumChildren());
    for (int i = 0; i < count; ++i)
        if (node.getChild(i))
            node.replaceChildAt(i, nullptr);
}

void QxReleaseVisitor::apply(QxPagedLOD& node)
{
    // Runs before the children are dropped, so an unloader still finds them in the node.
    // Cancelling comes before the entry lets go of its request.
    for (unsigned i = 0; i < node.getNumEntries(); ++i) {
        QxPagedLOD::ChildEntry& entry = node.getChildEntry(i);
        if (QxRefPtr<QxUnloadHandler> unloader = entry.mUnloader)
            unloader->unload(node);
        if (entry.mRequest) {
            entry.mRequest->cancel(false);
            entry.mRequest = nullptr;
        }
    }
    apply(static_cast<QxNode&>(node));
}
