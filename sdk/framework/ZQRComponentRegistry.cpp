/*
 * Keeps a table from class name to factory, handlers and base name behind one reader-writer lock:
 * registration through add and ClassEntry takes it exclusively, lookups share it. Factories are
 * handed out as copies and handlers as shared pointers, so neither runs under the lock. Bases are
 * linked by name and resolved at lookup, so a base may be registered after the class that inherits
 * from it.
 */
#include "sdk/framework/ZQRComponentRegistry.h"

#include "sdk/framework/ZQRComponent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>

namespace {
// Deeper chains of bases than this are taken as a cycle.
constexpr int mscMaxBaseDepth = 32;
} // namespace

ZQRComponentRegistry& ZQRComponentRegistry::shared()
{
    // Never destroyed: components of static objects may still look up at exit.
    static ZQRComponentRegistry* registry = [] {
        // The table is filled inside the static's initialization, so threads that call meanwhile
        // wait for the complete one. A registerClass that called shared() would re-enter this
        // initialization; it must use the registry it is given.
        auto* made = new ZQRComponentRegistry();
        addLayerClasses(*made);
        return made;
    }();
    return *registry;
}

ZQRComponentRegistry::ClassEntry& ZQRComponentRegistry::ClassEntry::handles(const std::string& signalName,
                                                                            Handler handler)
{
    // An empty name or handler is dropped silently, and the chain of calls goes on.
    if (signalName.empty() || !handler)
        return *this;
    std::unique_lock lock(mRegistry.mMutex);
    // A new Handler object takes the place of the old one instead of being assigned into it, so a
    // caller still holding the old one from findHandler is undisturbed.
    mRegistry.mClasses[mClassName].mHandlers[signalName] = std::make_shared<const Handler>(std::move(handler));
    return *this;
}

ZQRComponentRegistry::ClassEntry& ZQRComponentRegistry::ClassEntry::inherits(const std::string& baseClassName)
{
    std::unique_lock lock(mRegistry.mMutex);
    // A class named as its own base gets no base; longer cycles are left to the depth limit of the
    // lookups.
    mRegistry.mClasses[mClassName].mBase = baseClassName == mClassName ? std::string() : baseClassName;
    return *this;
}

ZQRComponentRegistry::ClassEntry ZQRComponentRegistry::add(const std::string& className, Factory factory)
{
    std::unique_lock lock(mMutex);
    mClasses[className].mFactory = std::move(factory);
    return ClassEntry(*this, className);
}

std::shared_ptr<ZQRComponent> ZQRComponentRegistry::create(const std::string& className, ZQRMapView* mapView,
                                                           const nlohmann::json& element) const
{
    Factory factory;
    {
        std::shared_lock lock(mMutex);
        auto found = mClasses.find(className);
        // An entry with an empty factory counts as unknown, since calling an empty std::function
        // would throw.
        if (found == mClasses.end() || !found->second.mFactory)
            return nullptr;
        // Copied, so a later add() under the same name cannot replace the factory while it runs.
        factory = found->second.mFactory;
    }
    // Without the lock: a constructor makes its children through this registry.
    try {
        return factory(mapView, element);
    } catch (const std::exception&) {
        // A constructor that meets an element it cannot use fails the construction, not the program.
        return nullptr;
    }
}

bool ZQRComponentRegistry::hasClass(const std::string& className) const
{
    std::shared_lock lock(mMutex);
    auto found = mClasses.find(className);
    return found != mClasses.end() && found->second.mFactory;
}

std::shared_ptr<const ZQRComponentRegistry::Handler>
ZQRComponentRegistry::findHandler(std::string_view className, std::string_view signalName) const
{
    std::shared_lock lock(mMutex);
    // The class itself is asked first, so its handler wins over one of its base. If A inherits B
    // and B inherits A, the walk goes A, B, A and so on, and gives null after 32 steps.
    for (int depth = 0; depth < mscMaxBaseDepth && !className.empty(); ++depth) {
        auto found = mClasses.find(className);
        if (found == mClasses.end())
            return nullptr;
        auto handler = found->second.mHandlers.find(signalName);
        if (handler != found->second.mHandlers.end())
            return handler->second;
        // From here on className views a string inside the table, which stays valid because the
        // lock is held for the whole walk.
        className = found->second.mBase;
    }
    return nullptr;
}

std::vector<std::string> ZQRComponentRegistry::getClassNames() const
{
    std::shared_lock lock(mMutex);
    std::vector<std::string> names;
    for (const auto& [name, entry] : mClasses) {
        if (entry.mFactory)
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> ZQRComponentRegistry::getHandledSignals(const std::string& className) const
{
    std::shared_lock lock(mMutex);
    // The set sorts the names and merges a signal that both a class and its base handle.
    std::set<std::string> signals;
    std::string_view name = className;
    for (int depth = 0; depth < mscMaxBaseDepth && !name.empty(); ++depth) {
        auto found = mClasses.find(name);
        if (found == mClasses.end())
            break;
        for (const auto& [signal, handler] : found->second.mHandlers)
            signals.insert(signal);
        name = found->second.mBase;
    }
    return std::vector<std::string>(signals.begin(), signals.end());
}
