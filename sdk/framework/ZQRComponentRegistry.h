#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class ZQRComponent;
class ZQRMapView;

// The directory of component classes: class name -> factory (how the state machine makes a component from
// an element's "class"), and for each class its handlers, signal short name -> handler (how a component
// dispatches a delivered signal). Names are matched exactly. Both tables are filled when the program starts
// to use the layer: shared() registers every class of the layer at its first call (addLayerClasses, one
// explicit list, so that no class is lost with an unused object file of the static library); test programs
// may add their own classes afterwards. Nothing is ever removed.
//
// A class registers its handlers by their member functions; each handler's signal class names the signal:
//
//     registry.add<ZQRBundleSelector>()
//         .handles(&ZQRBundleSelector::handleState)
//         .handles(&ZQRBundleSelector::handleBundleReady);
//
// A class that derives from another component class hears its base's handlers too (inherits<Base>()), as a
// method of the base would answer for the derived object. Any thread; the layer itself looks up on the main
// thread.
class ZQRComponentRegistry
{
public:
    using Factory =
        std::function<std::shared_ptr<ZQRComponent>(ZQRMapView* mapView, const nlohmann::json& element)>;
    // Calls the handler when the component and the signal are of the classes it was registered for.
    using Handler = std::function<void(ZQRComponent& component, const ZQRSignal& signal)>;

    // What add() gives to register the class's handlers with.
    class ClassEntry
    {
    public:
        template <class C, class S> ClassEntry& handles(void (C::*handler)(const S&))
        {
            static_assert(std::is_base_of_v<ZQRSignal, S>, "a handler takes a signal");
            return handles(ZQRSignal::getSignalName<S>(),
                           [handler](ZQRComponent& component, const ZQRSignal& signal) {
                               C* receiver = dynamic_cast<C*>(&component);
                               const S* typed = dynamic_cast<const S*>(&signal);
                               // A notification of that name made by hand with some other signal is not this
                               // handler's.
                               if (receiver && typed)
                                   (receiver->*handler)(*typed);
                           });
        }
        // A handler under a signal short name. A later handler for the same name replaces the earlier one.
        ClassEntry& handles(const std::string& signalName, Handler handler);
        template <class Base> ClassEntry& inherits() { return inherits(std::string(Base::mscClassName)); }
        ClassEntry& inherits(const std::string& baseClassName);

    private:
        friend class ZQRComponentRegistry;
        ClassEntry(ZQRComponentRegistry& registry, std::string className)
            : mRegistry(registry), mClassName(std::move(className))
        {}

        ZQRComponentRegistry& mRegistry;
        std::string mClassName;
    };

    // The layer's registry, filled with every component class of the layer at the first call.
    static ZQRComponentRegistry& shared();

    ZQRComponentRegistry() = default;
    ZQRComponentRegistry(const ZQRComponentRegistry&) = delete;
    ZQRComponentRegistry& operator=(const ZQRComponentRegistry&) = delete;

    // Registers T under T::mscClassName, made by its constructor T(ZQRMapView*, const nlohmann::json&).
    // Registering a name again replaces its factory and keeps its handlers.
    template <class T> ClassEntry add()
    {
        static_assert(std::is_base_of_v<ZQRComponent, T>, "a component class derives from ZQRComponent");
        return add(std::string(T::mscClassName), [](ZQRMapView* mapView, const nlohmann::json& element) {
            return std::shared_ptr<ZQRComponent>(std::make_shared<T>(mapView, element));
        });
    }
    ClassEntry add(const std::string& className, Factory factory);

    // The component the class's factory makes; null for an unknown class, or when the factory gives nothing
    // or throws (construction failed).
    std::shared_ptr<ZQRComponent> create(const std::string& className, ZQRMapView* mapView,
                                         const nlohmann::json& element) const;
    bool hasClass(const std::string& className) const;
    // The handler of the class (or of a class it inherits from) for the signal; null when it has none.
    std::shared_ptr<const Handler> findHandler(std::string_view className, std::string_view signalName) const;
    std::vector<std::string> getClassNames() const;
    // The signal short names the class handles, its bases' included, sorted.
    std::vector<std::string> getHandledSignals(const std::string& className) const;

private:
    struct Class
    {
        Factory mFactory;
        std::map<std::string, std::shared_ptr<const Handler>, std::less<>> mHandlers;
        std::string mBase;
    };

    // The classes of the layer, in one list (ZQRComponentClasses.cpp): a new component class is added there.
    static void addLayerClasses(ZQRComponentRegistry& registry);

    mutable std::shared_mutex mMutex;
    std::map<std::string, Class, std::less<>> mClasses;
};
