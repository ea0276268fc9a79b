#pragma once
// Small real components and signals for the framework's tests, registered in the test program's component
// registry (registerProbeClasses). A probe records what it hears in ProbeLog, one line per event.
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRSignal.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ZQRStateMachine;
class ZQRStateSignal;

// Carries a number and stands for any signal with fields.
class ZQRProbeSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRProbeSignal";
    explicit ZQRProbeSignal(int value) : ZQRSignal(mscClassName), mValue(value) {}
    int mValue;
};

// A signal without fields under any short name (transition signals of the state machine's fixtures).
class ZQRNamedProbeSignal : public ZQRSignal
{
public:
    explicit ZQRNamedProbeSignal(const std::string& shortName) : ZQRSignal("ZQR" + shortName + "Signal") {}
};

// What the probes heard, in order. Lines are added on the main thread by handlers and, in a few cases, by
// the tests' own threads.
class ProbeLog
{
public:
    static void add(std::string line);
    static std::vector<std::string> take();
    static std::size_t size();
    // The machine whose state the probes note beside the state signals and "Go" ("@<state>"); may be null.
    static ZQRStateMachine* msMachine;
    // Called by a probe's "Go" handler after it logged, with the probe's label; may be empty.
    static std::function<void(const std::string& label)> msOnGo;

private:
    static std::mutex msMutex;
    static std::vector<std::string> msLines;
};

// Handles Probe ("<label> Probe <value>"), State ("<label> State <old>-><new> @<machine state>") and the
// named signal "Go" ("<label> Go @<machine state>"); logs "<label> made, children: <ids>" when constructed,
// after its children. Its label is its element's "label" ("?" without one).
class ZQRProbeComponent : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRProbeComponent";

    ZQRProbeComponent(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }

    void handleProbe(const ZQRProbeSignal& signal);
    void handleState(const ZQRStateSignal& signal);

    std::string mLabel;
};

// Inherits the probe's handlers and registers none of its own.
class ZQRProbeChildComponent : public ZQRProbeComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRProbeChildComponent";
    using ZQRProbeComponent::ZQRProbeComponent;
    std::string_view getClassName() const override { return mscClassName; }
};

// Registers the probes once per test program.
void registerProbeClasses();
