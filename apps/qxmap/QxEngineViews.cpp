/*
 * Searches a view tree for the engine's view and asks its engine whether loading is over.
 */
#include "QxEngineViews.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "platform/views/View.h"
#include "view/QxEAGLView.h"

#include <memory>

QxEAGLView* QxEngineViews::find(platform::View& root)
{
    if (auto* view = dynamic_cast<QxEAGLView*>(&root))
        return view;
    // Each subview is searched to its full depth before its next sibling, and the first hit ends
    // the search.
    for (const std::shared_ptr<platform::View>& subview : root.getSubviews())
        if (QxEAGLView* found = find(*subview))
            return found;
    return nullptr;
}

bool QxEngineViews::isLoaded(QxEAGLView& view)
{
    QxApplication::QxIApplication* application = view.getApplication();
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    // The call needs these four counters as arguments; only its result is used here.
    int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
    return !engine || engine->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads);
}
