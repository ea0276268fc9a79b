/*
 * Gathers the engine objects once, at construction, by walking from the view to its application
 * and on to the modules.
 */
#include "sdk/loading/ZQRMapLoadedSignal.h"

#include "application/QxIApplication.h"
#include "sdk/loading/ZQREAGLView.h"

ZQRMapLoadedSignal::ZQRMapLoadedSignal(std::shared_ptr<ZQREAGLView> view)
    : ZQRSignal(mscClassName), mQxEAGLView(std::move(view))
{
    // Each early return leaves the remaining pointers at their null defaults.
    if (!mQxEAGLView)
        return;
    mQxApplication = mQxEAGLView->getApplication();
    if (!mQxApplication)
        return;
    mQxMapModule = mQxApplication->getMapModule();
    mQxRoutingModule = mQxApplication->getRoutingModule();
    mQx3dModule = mQxApplication->get3DModule();
    mQxNavigationModule = mQxApplication->getNavigationModule();
}

ZQRMapLoadedSignal::~ZQRMapLoadedSignal() = default;
