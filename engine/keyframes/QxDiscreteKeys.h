#pragma once

#include <iterator>
#include <map>
#include <utility>
#include <vector>

// The key lookup that the discrete functors share.
namespace QxDiscreteKeys {

template <class T> std::map<double, T> toMap(const std::vector<std::pair<T, double>>& keys)
{
    std::map<double, T> map;
    for (const std::pair<T, double>& key : keys)
        map[key.second] = key.first;
    return map;
}

// The key time reached at s; the key at or before it (`lo`) and the one after it (`hi`), either of them
// null beyond the keys; the blend fraction between them when both exist. False without keys.
template <class T>
bool find(const std::map<double, T>& keys, double startKeyTime, double endKeyTime, float s, const T*& lo,
          const T*& hi, float& u)
{
    if (keys.empty())
        return false;
    const double time = startKeyTime + (endKeyTime - startKeyTime) * s;
    const auto after = keys.upper_bound(time);
    lo = after == keys.begin() ? nullptr : &std::prev(after)->second;
    hi = after == keys.end() ? nullptr : &after->second;
    u = 0.0f;
    if (lo && hi) {
        const double tLo = static_cast<float>(std::prev(after)->first);
        const double tHi = static_cast<float>(after->first);
        // Key times closer than float precision round to one time: the earlier sample holds until then.
        if (tHi > tLo)
            u = static_cast<float>((time - tLo) / (tHi - tLo));
    }
    return true;
}

} // namespace QxDiscreteKeys
