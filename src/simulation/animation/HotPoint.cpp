/*
 * Finds where an agent stands to use an element. Candidate hot point names are grouped into
 * families by priority, the first family that yields any accepted point is kept, and the point
 * nearest the agent is chosen. Model lookup and acceptance are passed in as functions, so nothing
 * here reads a model.
 */
#include "simulation/animation/HotPoint.h"

#include <limits>

namespace LSD
{
namespace
{
// Each family names points 0 to 7.
constexpr int kHotPointsPerFamily = 8;

std::vector<std::string> HotPointFamily(const std::string& prefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < kHotPointsPerFamily; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}
} // namespace

std::vector<std::vector<std::string>> HotPointNameFamilies(const std::string& action, const std::string& objectDef,
                                                           bool woman)
{
    std::vector<std::vector<std::string>> families;
    // Families come in priority order. For action Sit, object Chair and a woman, they are
    // Sit_Chair_0 to 7, Sit_Women_0 to 7, Sit_0 to 7, then Agent_0 to 7.
    if (!objectDef.empty())
        families.push_back(HotPointFamily(action + "_" + objectDef + "_"));
    if (woman)
        families.push_back(HotPointFamily(action + "_Women_"));
    families.push_back(HotPointFamily(action + "_"));
    families.push_back(HotPointFamily("Agent_"));
    return families;
}

std::vector<HotPoint> CollectHotPoints(const std::vector<std::vector<std::string>>& families,
                                       const std::function<std::optional<SPM::Mtx4>(const std::string&)>& find,
                                       const std::function<bool(const SPM::Mtx4&)>& accept)
{
    std::vector<HotPoint> candidates;
    for (const auto& family : families)
    {
        for (const std::string& name : family)
            if (const std::optional<SPM::Mtx4> matrix = find(name); matrix && accept(*matrix))
                candidates.emplace_back(*matrix, name);
        // A lower family is tried only when no name of this one was both found and accepted.
        if (!candidates.empty())
            break;
    }
    return candidates;
}

bool PickNearestHotPoint(const std::vector<HotPoint>& candidates, const SPM::V3d& position, HotPoint& result)
{
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (const HotPoint& candidate : candidates)
    {
        // Squared distance orders candidates the same way distance does, without a square root.
        // The strict comparison keeps the earlier candidate on a tie.
        const float distance = SPM::V3d::SquareDistance(candidate.matrix.pos, position);
        if (distance < best)
        {
            result = candidate;
            best = distance;
            found = true;
        }
    }
    return found;
}

bool FindNearestHotPoint(const std::vector<std::vector<std::string>>& families,
                         const std::function<std::optional<SPM::Mtx4>(const std::string&)>& find,
                         const std::function<bool(const SPM::Mtx4&)>& filter, const SPM::V3d& agentPosition,
                         HotPoint& result)
{
    std::vector<HotPoint> candidates = CollectHotPoints(families, find, filter);
    // The unfiltered retry runs only when no family had an accepted point. So an accepted point in
    // a lower family wins over unaccepted ones in a higher family.
    if (candidates.empty())
        candidates = CollectHotPoints(families, find, [](const SPM::Mtx4&) { return true; });
    return PickNearestHotPoint(candidates, agentPosition, result);
}
} // namespace LSD
