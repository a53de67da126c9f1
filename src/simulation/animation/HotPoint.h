#pragma once

#include "math/SPM/Mtx4.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace LSD
{
// A named place of a model where an agent stands to use its element, in world coordinates.
struct HotPoint
{
    HotPoint() = default;
    HotPoint(const SPM::Mtx4& placement, const std::string& hotPointName)
        : valid(true), matrix(placement), name(hotPointName)
    {
    }
    virtual ~HotPoint() = default;

    bool valid = false;
    SPM::Mtx4 matrix{};
    std::string name;
};

// The names an action's hot points may bear, family by family, eight a family: with an object
// "<action>_<object definition>_i", for a woman "<action>_Women_i", then "<action>_i", then
// "Agent_i". An empty object definition name means the action has no object.
std::vector<std::vector<std::string>> HotPointNameFamilies(const std::string& action, const std::string& objectDef,
                                                           bool woman);

// The hot points of the first family that gives any: find answers a name's world matrix (none
// when the model lacks it), accept whether a found one may serve.
std::vector<HotPoint> CollectHotPoints(const std::vector<std::vector<std::string>>& families,
                                       const std::function<std::optional<SPM::Mtx4>(const std::string&)>& find,
                                       const std::function<bool(const SPM::Mtx4&)>& accept);

// The candidate nearest to position (the earlier one on a tie) into result; false, result
// untouched, without candidates.
bool PickNearestHotPoint(const std::vector<HotPoint>& candidates, const SPM::V3d& position, HotPoint& result);

// Candidates the filter accepts, else any: the nearest of them into result.
bool FindNearestHotPoint(const std::vector<std::vector<std::string>>& families,
                         const std::function<std::optional<SPM::Mtx4>(const std::string&)>& find,
                         const std::function<bool(const SPM::Mtx4&)>& filter, const SPM::V3d& agentPosition,
                         HotPoint& result);
} // namespace LSD
