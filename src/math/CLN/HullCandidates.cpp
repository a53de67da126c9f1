#include "math/CLN/HullCandidates.h"

#include <limits>

namespace CLN
{

namespace
{
constexpr float kExcluded = -std::numeric_limits<float>::infinity();

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

Float4 Load(const float* p)
{
    Float4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
} // namespace

void HullCandidates::Reset(const std::vector<SPM::V3d>& points)
{
    size_ = points.size();
    x_.resize(size_);
    y_.resize(size_);
    z_.resize(size_);
    bias_.assign(size_, 0.0f);
    index_.resize(size_);
    state_.assign(size_, Searched);
    for (std::size_t i = 0; i < size_; ++i)
    {
        x_[i] = points[i].x;
        y_[i] = points[i].y;
        z_[i] = points[i].z;
        index_[i] = int(i);
    }
    Pad();
}

void HullCandidates::Pad()
{
    const std::size_t padded = (size_ + 3) / 4 * 4;
    for (auto* v : {&x_, &y_, &z_})
        v->resize(padded, 0.0f);
    bias_.resize(size_);
    bias_.resize(padded, kExcluded);
    index_.resize(size_);
    index_.resize(padded, -1);
    state_.resize(padded, Dropped);
}

void HullCandidates::SetState(int position, State state)
{
    state_[position] = state;
    bias_[position] = state == Dropped ? kExcluded : 0.0f;
}

int HullCandidates::MaxAlongAllowed(const SPM::V3d& d) const
{
    // Each lane keeps its first best position; across lanes the smallest position wins a tie, so the
    // result is the first best point, as a plain scan would give.
    const Float4 dx = {d.x, d.x, d.x, d.x}, dy = {d.y, d.y, d.y, d.y}, dz = {d.z, d.z, d.z, d.z};
    Float4 best = {kExcluded, kExcluded, kExcluded, kExcluded};
    Int4 bestPosition = {-1, -1, -1, -1};
    Int4 position = {0, 1, 2, 3};
    const Int4 step = {4, 4, 4, 4};
    for (std::size_t i = 0; i < x_.size(); i += 4, position += step)
    {
        const Float4 dot = (Load(&x_[i]) * dx + Load(&y_[i]) * dy + Load(&z_[i]) * dz) + Load(&bias_[i]);
        const Int4 greater = dot > best;
        best = greater ? dot : best;
        bestPosition = greater ? position : bestPosition;
    }
    int result = -1;
    float value = kExcluded;
    for (int lane = 0; lane < 4; ++lane)
        if (bestPosition[lane] >= 0 &&
            (result < 0 || best[lane] > value || (best[lane] == value && bestPosition[lane] < result)))
        {
            result = bestPosition[lane];
            value = best[lane];
        }
    return result;
}

int HullCandidates::MaxAlong(const SPM::V3d& d) const
{
    int best = -1;
    float bestDot = 0.0f;
    for (std::size_t i = 0; i < size_; ++i)
    {
        const float dot = Point(int(i)).Dot(d);
        if (best < 0 || dot > bestDot)
        {
            best = int(i);
            bestDot = dot;
        }
    }
    return best;
}

} // namespace CLN
