#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Button;
class View;

// What an owner lets an interface file fill: its outlets (a name and a slot for a view of the slot's
// class) and its actions (a name and what a control's event calls).
class InterfaceOwner
{
public:
    struct Outlet
    {
        // Whether the view (never null) is of the slot's class.
        std::function<bool(const View* view)> mAccepts;
        std::function<void(const std::shared_ptr<View>& view)> mSet;
    };
    using Action = std::function<void(View& sender)>;

    // The outlet `name` fills `slot`, which must outlive the owner's loads.
    template <typename ViewClass> void addOutlet(const std::string& name, std::shared_ptr<ViewClass>& slot)
    {
        mOutlets[name] = Outlet{
            [](const View* view) { return dynamic_cast<const ViewClass*>(view) != nullptr; },
            [&slot](const std::shared_ptr<View>& view) { slot = std::static_pointer_cast<ViewClass>(view); }};
    }
    // The views a load binds the action to keep a copy of it: what it captures must outlive them (an owner
    // that holds its views strongly, as owners do, is safe).
    void addAction(const std::string& name, Action action) { mActions[name] = std::move(action); }

    const Outlet* findOutlet(const std::string& name) const;
    const Action* findAction(const std::string& name) const;

private:
    std::map<std::string, Outlet> mOutlets;
    std::map<std::string, Action> mActions;
};

// What a builder makes its views with: it names the owner's outlets and actions as it goes. Nothing reaches
// the owner unless the whole build succeeds.
class InterfaceBuilder
{
public:
    explicit InterfaceBuilder(const InterfaceOwner& owner) : mOwner(owner) {}

    // The view goes into the owner's outlet `name` (which must take its class).
    void connectOutlet(const std::string& name, std::shared_ptr<View> view);
    // The owner's action `name` runs when the button is tapped (touch up inside).
    void connectAction(const std::string& name, const std::shared_ptr<Button>& button);
    // The owner's action `name`, for a control event other than a button's tap; an empty callback (and a
    // failed load) when the owner has no such action.
    InterfaceOwner::Action action(const std::string& name);

    // The first fault the build made, if any.
    const std::string& getError() const { return mError; }
    // Called by the registry once the build returned: fills the outlets and binds the actions; false (and
    // nothing filled) after a fault.
    bool commit();

private:
    void fail(const std::string& message);

    const InterfaceOwner& mOwner;
    std::vector<std::pair<const InterfaceOwner::Outlet*, std::shared_ptr<View>>> mOutlets;
    std::vector<std::pair<const InterfaceOwner::Action*, std::shared_ptr<Button>>> mActions;
    std::string mError;
};

// The interface files the program knows: a file name and the code that builds its views. Registered once at
// start; loaded on the main thread.
class InterfaceFiles
{
public:
    // Makes the file's top-level views, connecting them through the builder.
    using Build = std::function<std::vector<std::shared_ptr<View>>(InterfaceBuilder& builder)>;

    static InterfaceFiles& shared();

    // A second registration of a name replaces the first.
    void registerFile(const std::string& name, Build build);
    bool hasFile(const std::string& name) const;

    // The file's top-level views with the owner's outlets filled and actions bound. None, with the reason
    // in `error`, when no file has the name or the builder names an outlet or action the owner lacks (or
    // an outlet of another class); the owner is then left as it was.
    std::optional<std::vector<std::shared_ptr<View>>> load(const std::string& name, const InterfaceOwner& owner,
                                                           std::string& error) const;

private:
    mutable std::mutex mMutex;
    std::map<std::string, Build> mFiles;
};

} // namespace platform
