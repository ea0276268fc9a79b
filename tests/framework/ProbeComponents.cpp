/*
 * Probe components write each signal they handle into one shared log, so a test can compare what
 * arrived, where and in which order. registerProbeClasses binds the handlers; each adds a line
 * starting with its component's label, and the test collects the lines with take().
 */
#include "ProbeComponents.h"

#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"

ZQRStateMachine* ProbeLog::msMachine = nullptr;
std::function<void(const std::string& label)> ProbeLog::msOnGo;
// Guards msLines alone; msMachine and msOnGo are read without it.
std::mutex ProbeLog::msMutex;
std::vector<std::string> ProbeLog::msLines;

namespace {

// Gives, for example, " @2" while the machine is in state 2, and nothing without a machine. In a
// State line this shows whether the machine had already moved when the handler ran.
std::string machineState()
{
    return ProbeLog::msMachine ? " @" + std::to_string(ProbeLog::msMachine->getCurrentState()) : std::string();
}

} // namespace

void ProbeLog::add(std::string line)
{
    std::lock_guard<std::mutex> lock(msMutex);
    msLines.push_back(std::move(line));
}

std::vector<std::string> ProbeLog::take()
{
    std::lock_guard<std::mutex> lock(msMutex);
    std::vector<std::string> lines;
    // Swapping empties the log under the same lock, so no line is lost or returned twice.
    lines.swap(msLines);
    return lines;
}

std::size_t ProbeLog::size()
{
    std::lock_guard<std::mutex> lock(msMutex);
    return msLines.size();
}

ZQRProbeComponent::ZQRProbeComponent(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element), mLabel(element.value("label", std::string("?")))
{
    // Runs after the base constructor, so the line lists the children present by then.
    if (element.value("logMade", false)) {
        std::string line = mLabel + " made, children:";
        for (const auto& [id, child] : getComponents())
            line += " " + id;
        ProbeLog::add(line);
    }
}

void ZQRProbeComponent::handleProbe(const ZQRProbeSignal& signal)
{
    ProbeLog::add(mLabel + " Probe " + std::to_string(signal.mValue));
}

void ZQRProbeComponent::handleState(const ZQRStateSignal& signal)
{
    ProbeLog::add(mLabel + " State " + std::to_string(signal.getOldState()) + "->" +
                  std::to_string(signal.getNewState()) + machineState());
}

void registerProbeClasses()
{
    // The static initialiser runs once, so repeated calls do not register the classes again.
    static const bool registered = [] {
        ZQRComponentRegistry& registry = ZQRComponentRegistry::shared();
        registry.add<ZQRProbeComponent>()
            .handles(&ZQRProbeComponent::handleProbe)
            .handles(&ZQRProbeComponent::handleState)
            .handles("Go", [](ZQRComponent& component, const ZQRSignal&) {
                // A copy, so the label stays valid even if msOnGo destroys the component.
                const std::string label = static_cast<ZQRProbeComponent&>(component).mLabel;
                // Logged before the callback, so lines that msOnGo causes come after this one.
                ProbeLog::add(label + " Go" + machineState());
                if (ProbeLog::msOnGo)
                    ProbeLog::msOnGo(label);
            });
        registry.add<ZQRProbeChildComponent>().inherits<ZQRProbeComponent>();
        return true;
    }();
    (void)registered;
}
