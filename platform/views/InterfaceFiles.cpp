/*
 * Runs the registered build code of an interface file and connects the result to an owner in two
 * phases. While the build runs, InterfaceBuilder checks names and records which view goes to which
 * outlet and which button to which action. commit() applies those records only when no fault was
 * noted, and load() returns the views or the reason for the failure.
 */
#include "platform/views/InterfaceFiles.h"

#include "platform/controls/Button.h"
#include "platform/views/View.h"

namespace platform {

const InterfaceOwner::Outlet* InterfaceOwner::findOutlet(const std::string& name) const
{
    const auto found = mOutlets.find(name);
    return found == mOutlets.end() ? nullptr : &found->second;
}

const InterfaceOwner::Action* InterfaceOwner::findAction(const std::string& name) const
{
    const auto found = mActions.find(name);
    return found == mActions.end() ? nullptr : &found->second;
}

void InterfaceBuilder::fail(const std::string& message)
{
    // Keeps the first message only; the build goes on after a fault, and later ones do not replace
    // it.
    if (mError.empty())
        mError = message;
}

void InterfaceBuilder::connectOutlet(const std::string& name, std::shared_ptr<View> view)
{
    const InterfaceOwner::Outlet* outlet = mOwner.findOutlet(name);
    if (!outlet) {
        fail("The owner has no outlet \"" + name + "\"");
        return;
    }
    // The null test must come first, because mAccepts expects a view.
    if (!view || !outlet->mAccepts(view.get())) {
        fail("The outlet \"" + name + "\" does not take " +
             (view ? "a " + std::string(view->getClassName()) : "no view"));
        return;
    }
    // The record points into the owner's map, so the owner must live, with this entry in place,
    // until commit(). The shared pointer keeps the view alive until then.
    mOutlets.emplace_back(outlet, std::move(view));
}

void InterfaceBuilder::connectAction(const std::string& name, const std::shared_ptr<Button>& button)
{
    const InterfaceOwner::Action* action = mOwner.findAction(name);
    if (!action || !button) {
        fail(action ? "No button for the action \"" + name + "\"" : "The owner has no action \"" + name + "\"");
        return;
    }
    mActions.emplace_back(action, button);
}

InterfaceOwner::Action InterfaceBuilder::action(const std::string& name)
{
    const InterfaceOwner::Action* action = mOwner.findAction(name);
    if (!action) {
        // Nothing is recorded here as the callback is returned at once, but the noted fault still
        // makes commit() fail.
        fail("The owner has no action \"" + name + "\"");
        return {};
    }
    return *action;
}

bool InterfaceBuilder::commit()
{
    if (!mError.empty())
        return false;
    // Applied in the order of the calls: if one outlet was connected twice, the later view stays
    // in the slot.
    for (const auto& [outlet, view] : mOutlets)
        outlet->mSet(view);
    // Each button gets its own copy of the callback, so it does not depend on the owner's map
    // after the load.
    for (const auto& [action, button] : mActions)
        button->addAction([callback = *action](Button& sender) { callback(sender); });
    return true;
}

InterfaceFiles& InterfaceFiles::shared()
{
    // Allocated once and not destroyed, so the registry stays usable while other static objects
    // are torn down at exit.
    static InterfaceFiles* files = new InterfaceFiles();
    return *files;
}

void InterfaceFiles::registerFile(const std::string& name, Build build)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFiles[name] = std::move(build);
}

bool InterfaceFiles::hasFile(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFiles.count(name) != 0;
}

std::optional<std::vector<std::shared_ptr<View>>>
InterfaceFiles::load(const std::string& name, const InterfaceOwner& owner, std::string& error) const
{
    Build build;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mFiles.find(name);
        if (found == mFiles.end()) {
            error = "No interface file named \"" + name + "\"";
            return std::nullopt;
        }
        // Copied so that the build runs without the lock: it may itself load another file, and
        // locking this mutex again on the same thread would not be allowed.
        build = found->second;
    }
    InterfaceBuilder builder(owner);
    std::vector<std::shared_ptr<View>> views = build(builder);
    if (!builder.commit()) {
        error = "Interface file \"" + name + "\": " + builder.getError();
        return std::nullopt;
    }
    error.clear();
    return views;
}

} // namespace platform
