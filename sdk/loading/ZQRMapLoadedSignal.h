#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class QxI3DModule;
class QxIMapModule;
class QxINavigationModule;
class QxIRoutingModule;
class ZQREAGLView;

namespace QxApplication {
class QxIApplication;
}

// The engine is up with the bundle's configuration: the engine view (a shared owner: the scene view keeps it
// to put it on screen) and the engine objects the components use. The application and the modules belong to
// the engine view and live as long as it and the loaded configuration do; a module the application did not
// make is null. Posted by the map loader once per configuration load; ends the state loadMap.
class ZQRMapLoadedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapLoadedSignal";

    // Takes the application from the view and, when there is one, the map, routing, 3D and navigation
    // modules from the application, in that order. Without a view every field is empty.
    explicit ZQRMapLoadedSignal(std::shared_ptr<ZQREAGLView> view);
    ~ZQRMapLoadedSignal() override;

    const std::shared_ptr<ZQREAGLView>& getMQxEAGLView() const { return mQxEAGLView; }
    void setMQxEAGLView(std::shared_ptr<ZQREAGLView> view) { mQxEAGLView = std::move(view); }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    void setMQxApplication(QxApplication::QxIApplication* application) { mQxApplication = application; }
    QxIMapModule* getMQxMapModule() const { return mQxMapModule; }
    void setMQxMapModule(QxIMapModule* module) { mQxMapModule = module; }
    QxIRoutingModule* getMQxRoutingModule() const { return mQxRoutingModule; }
    void setMQxRoutingModule(QxIRoutingModule* module) { mQxRoutingModule = module; }
    QxI3DModule* getMQx3dModule() const { return mQx3dModule; }
    void setMQx3dModule(QxI3DModule* module) { mQx3dModule = module; }
    QxINavigationModule* getMQxNavigationModule() const { return mQxNavigationModule; }
    void setMQxNavigationModule(QxINavigationModule* module) { mQxNavigationModule = module; }

private:
    std::shared_ptr<ZQREAGLView> mQxEAGLView;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    QxIMapModule* mQxMapModule = nullptr;
    QxIRoutingModule* mQxRoutingModule = nullptr;
    QxI3DModule* mQx3dModule = nullptr;
    QxINavigationModule* mQxNavigationModule = nullptr;
};
