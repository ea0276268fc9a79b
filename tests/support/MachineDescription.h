#pragma once
// A state machine's description of just the given components, starting and staying in the map state: for
// tests of components on a view made without the shipped description.
#include <nlohmann/json.hpp>

inline nlohmann::json machineDescription(const nlohmann::json& components)
{
    return {{"machine", {{"initialState", "map"}, {"transitions", nlohmann::json::object()}}},
            {"components", components}};
}
