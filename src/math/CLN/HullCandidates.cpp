#include "math/CLN/HullCandidates.h"

#include "math/CLN/Lanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace CLN
{

namespace
{
constexpr float kExcluded = -std::numeric_limits<float>::infinity();

using Lanes::Float4;
using Lanes::Int4;
using Lanes::Load;

// Ten bits spread to every third bit.
std::uint32_t Spread(std::uint32_t v)
{
    v = (v | (v << 16)) & 0x030000FFu;
    v = (v | (v << 8)) & 0x0300F00Fu;
    v = (v | (v << 4)) & 0x030C30C3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
}

std::uint32_t Quantize(float value, float origin, float scale)
{
    return std::uint32_t(std::min(1023.0f, std::max(0.0f, (value - origin) * scale)));
}
} // namespace

// Each lane keeps its best dot and, on ties, the smallest point index.
struct HullCandidates::Best
{
    Float4 dot = {kExcluded, kExcluded, kExcluded, kExcluded};
    Int4 index = {-1, -1, -1, -1};
    Int4 slot = {-1, -1, -1, -1};

    float Value() const { return std::max(std::max(dot[0], dot[1]), std::max(dot[2], dot[3])); }
    int Slot() const
    {
        int lane = -1;
        for (int k = 0; k < 4; ++k)
            if (index[k] >= 0 && (lane < 0 || dot[k] > dot[lane] || (dot[k] == dot[lane] && index[k] < index[lane])))
                lane = k;
        return lane < 0 ? -1 : slot[lane];
    }
};

void HullCandidates::Reset(const std::vector<SPM::V3d>& points)
{
    size_ = points.size();
    SPM::V3d min, max;
    SPM::ComputeBounds(points, min, max);
    const SPM::V3d extent = max - min;
    roundingScale_ = std::max(std::fabs(min.x), std::fabs(max.x)) + std::max(std::fabs(min.y), std::fabs(max.y)) +
                     std::max(std::fabs(min.z), std::fabs(max.z));
    const auto scaleOf = [](float e) { return e > 0.0f ? 1023.0f / e : 0.0f; };
    const float sx = scaleOf(extent.x), sy = scaleOf(extent.y), sz = scaleOf(extent.z);
    order_.resize(size_);
    for (std::size_t i = 0; i < size_; ++i)
    {
        const SPM::V3d& p = points[i];
        const std::uint32_t key = Spread(Quantize(p.x, min.x, sx)) | Spread(Quantize(p.y, min.y, sy)) << 1 |
                                  Spread(Quantize(p.z, min.z, sz)) << 2;
        order_[i] = std::uint64_t(key) << 32 | i;
    }
    // Three passes of a radix sort on the ten bits of each axis.
    scratch_.resize(size_);
    for (int shift = 32; shift < 62; shift += 10)
    {
        std::size_t start[1025] = {};
        for (std::uint64_t item : order_)
            ++start[((item >> shift) & 1023u) + 1];
        for (std::size_t digit = 1; digit <= 1024; ++digit)
            start[digit] += start[digit - 1];
        for (std::uint64_t item : order_)
            scratch_[start[(item >> shift) & 1023u]++] = item;
        order_.swap(scratch_);
    }

    x_.resize(size_);
    y_.resize(size_);
    z_.resize(size_);
    bias_.assign(size_, 0.0f);
    index_.resize(size_);
    state_.assign(size_, Searched);
    tag_.assign(size_, -1);
    for (std::size_t i = 0; i < size_; ++i)
    {
        const int index = int(order_[i] & 0xFFFFFFFFu);
        x_[i] = points[index].x;
        y_[i] = points[index].y;
        z_[i] = points[index].z;
        index_[i] = index;
    }
    Pad();
}

void HullCandidates::Pad()
{
    const std::size_t padded = (size_ + kBlock - 1) / kBlock * kBlock;
    for (auto* v : {&x_, &y_, &z_})
        v->resize(padded);
    bias_.resize(size_);
    bias_.resize(padded, kExcluded);
    index_.resize(size_);
    index_.resize(padded, -1);
    state_.resize(size_);
    state_.resize(padded, Dropped);
    tag_.resize(size_);
    tag_.resize(padded, -1);
    ComputeBlockBounds();
}

void HullCandidates::Boxes::Resize(std::size_t count)
{
    Count = count;
    for (auto* v : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ})
        v->resize((count + 3) / 4 * 4);
}

void HullCandidates::Boxes::Set(std::size_t i, const float low[3], const float high[3])
{
    minX[i] = low[0];
    minY[i] = low[1];
    minZ[i] = low[2];
    maxX[i] = high[0];
    maxY[i] = high[1];
    maxZ[i] = high[2];
}

void HullCandidates::ComputeBlockBounds()
{
    const std::size_t blocks = x_.size() / kBlock;
    const std::size_t groups = (blocks + kGroup - 1) / kGroup;
    blocks_.Resize(blocks);
    groups_.Resize(groups);
    // The padding repeats the block's first point so that it changes no bound.
    for (std::size_t i = size_; i < x_.size(); ++i)
    {
        const std::size_t first = i / kBlock * kBlock;
        x_[i] = x_[first];
        y_[i] = y_[first];
        z_[i] = z_[first];
    }
    float groupLow[3], groupHigh[3];
    for (std::size_t block = 0; block < blocks; ++block)
    {
        float low[3], high[3];
        const std::vector<float>* axes[3] = {&x_, &y_, &z_};
        for (int k = 0; k < 3; ++k)
        {
            const float* v = axes[k]->data() + block * kBlock;
            Float4 lo = Load(v), hi = lo;
            for (std::size_t i = 4; i < kBlock; i += 4)
            {
                const Float4 p = Load(v + i);
                lo = p < lo ? p : lo;
                hi = p > hi ? p : hi;
            }
            low[k] = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
            high[k] = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        }
        blocks_.Set(block, low, high);
        for (int k = 0; k < 3; ++k)
        {
            groupLow[k] = block % kGroup == 0 ? low[k] : std::min(groupLow[k], low[k]);
            groupHigh[k] = block % kGroup == 0 ? high[k] : std::max(groupHigh[k], high[k]);
        }
        groups_.Set(block / kGroup, groupLow, groupHigh);
    }
}

void HullCandidates::SetState(int slot, State state)
{
    state_[slot] = state;
    bias_[slot] = state == Dropped ? kExcluded : 0.0f;
    if (state == Dropped)
        for (std::size_t i = 0; i < nearCount_; ++i)
            if (nearSlot_[i] == slot)
                nearBias_[i] = kExcluded;
}

void HullCandidates::ScanBlock(std::size_t block, const SPM::V3d& d, Best& best, float threshold) const
{
    const Float4 dx = {d.x, d.x, d.x, d.x}, dy = {d.y, d.y, d.y, d.y}, dz = {d.z, d.z, d.z, d.z};
    const std::size_t first = block * kBlock;
    const auto dotAt = [&](std::size_t i)
    { return (Load(&x_[i]) * dx + Load(&y_[i]) * dy + Load(&z_[i]) * dz) + Load(&bias_[i]); };
    // Most blocks that may hold the best point do not: when their largest dot product, found first,
    // is below the best so far (the threshold), nothing of theirs can be the answer.
    Float4 largest = dotAt(first);
    for (std::size_t i = first + 4; i < first + kBlock; i += 4)
    {
        const Float4 dot = dotAt(i);
        largest = dot > largest ? dot : largest;
    }
    if (Lanes::Bits(largest >= Float4{threshold, threshold, threshold, threshold}) == 0)
        return;
    // The best lanes in locals, which the coordinate loads cannot alias.
    Float4 bestDot = best.dot;
    Int4 bestIndex = best.index, bestSlot = best.slot;
    Int4 slot = {int(first), int(first) + 1, int(first) + 2, int(first) + 3};
    const Int4 step = {4, 4, 4, 4};
    for (std::size_t i = first; i < first + kBlock; i += 4, slot += step)
    {
        const Float4 dot = dotAt(i);
        const Int4 index = Load(&index_[i]);
        const Int4 better = (dot > bestDot) | ((dot == bestDot) & (index < bestIndex));
        bestDot = better ? dot : bestDot;
        bestIndex = better ? index : bestIndex;
        bestSlot = better ? slot : bestSlot;
    }
    best.dot = bestDot;
    best.index = bestIndex;
    best.slot = bestSlot;
}

int HullCandidates::MaxAlongAllowed(const SPM::V3d& d) const
{
    // Rounding is monotonic, so the dot product of a box's farthest corner, computed the same way,
    // bounds every dot product of the points inside: a group or block whose bound is below the best
    // found so far holds neither a better point nor a tie.
    const std::size_t blocks = blocks_.Count;
    if (blocks == 0)
        return -1;
    const auto corners = [&](const Boxes& boxes)
    {
        return std::array<const float*, 3>{d.x >= 0.0f ? boxes.maxX.data() : boxes.minX.data(),
                                           d.y >= 0.0f ? boxes.maxY.data() : boxes.minY.data(),
                                           d.z >= 0.0f ? boxes.maxZ.data() : boxes.minZ.data()};
    };
    const auto groupCorner = corners(groups_), blockCorner = corners(blocks_);
    const Float4 dx = {d.x, d.x, d.x, d.x}, dy = {d.y, d.y, d.y, d.y}, dz = {d.z, d.z, d.z, d.z};
    // The bounds of first .. end - 1 into bound, four at a time: the arrays run on to a multiple of
    // four, and the padding's bounds are never read.
    const auto bounds = [&](const std::array<const float*, 3>& corner, std::size_t first, std::size_t end,
                            float* bound)
    {
        for (std::size_t i = first; i < end; i += 4)
        {
            const Float4 b = Load(corner[0] + i) * dx + Load(corner[1] + i) * dy + Load(corner[2] + i) * dz;
            __builtin_memcpy(bound + (i - first), &b, sizeof b);
        }
    };

    const std::size_t groups = groups_.Count;
    groupBound_.resize(groups + 4);
    float* groupBound = groupBound_.data();
    bounds(groupCorner, 0, groups, groupBound);
    const std::size_t topGroup = std::size_t(std::max_element(groupBound, groupBound + groups) - groupBound);

    // The best block of the best group gives the first threshold.
    float blockBound[kGroup];
    const auto groupBlocks = [&](std::size_t group)
    {
        const std::size_t first = group * kGroup;
        bounds(blockCorner, first, std::min(blocks, first + kGroup), blockBound);
        return std::min(kGroup, blocks - first);
    };
    const std::size_t topBlocks = groupBlocks(topGroup);
    const std::size_t topBlock = topGroup * kGroup + std::size_t(std::max_element(blockBound, blockBound + topBlocks) - blockBound);
    Best best;
    ScanBlock(topBlock, d, best, kExcluded);
    float threshold = best.Value();
    // The best group first: its blocks most likely raise the threshold that the others must reach.
    // The blocks that reach it are picked four at a time, and checked again as it rises.
    const auto scanGroup = [&](std::size_t group, std::size_t count)
    {
        unsigned reaching = 0;
        const Float4 floor = {threshold, threshold, threshold, threshold};
        for (std::size_t k = 0; k < count; k += 4)
            reaching |= Lanes::Bits(Load(blockBound + k) >= floor) << k;
        for (reaching &= (1u << count) - 1; reaching != 0; reaching &= reaching - 1)
        {
            const std::size_t k = std::size_t(__builtin_ctz(reaching));
            if (group * kGroup + k != topBlock && blockBound[k] >= threshold)
            {
                ScanBlock(group * kGroup + k, d, best, threshold);
                threshold = best.Value();
            }
        }
    };
    scanGroup(topGroup, topBlocks);
    for (std::size_t g = 0; g < groups; ++g)
        if (g != topGroup && groupBound[g] >= threshold)
            scanGroup(g, groupBlocks(g));
    return best.Slot();
}

unsigned HullCandidates::MayReach(const Boxes& boxes, std::size_t first, std::size_t count, const SPM::V3d& d,
                                  const SPM::V3d& m, float lean, float threshold)
{
    // The box's farthest corner along d bounds p·d, and its farthest corner from m bounds |p - m|.
    const auto larger = [](const auto& a, const auto& b) { return a > b ? a : b; };
    const auto test = [&](const auto& minX, const auto& minY, const auto& minZ, const auto& maxX, const auto& maxY,
                          const auto& maxZ)
    {
        const auto corner = (d.x >= 0.0f ? maxX : minX) * d.x + (d.y >= 0.0f ? maxY : minY) * d.y +
                            (d.z >= 0.0f ? maxZ : minZ) * d.z;
        const auto fx = larger(m.x - minX, maxX - m.x);
        const auto fy = larger(m.y - minY, maxY - m.y);
        const auto fz = larger(m.z - minZ, maxZ - m.z);
        const auto shortfall = threshold - corner;
        return (corner >= threshold) | (lean * lean * (fx * fx + fy * fy + fz * fz) >= shortfall * shortfall);
    };
    unsigned bits = 0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const std::size_t at = first + i;
        const Int4 reach = test(Load(&boxes.minX[at]), Load(&boxes.minY[at]), Load(&boxes.minZ[at]),
                                Load(&boxes.maxX[at]), Load(&boxes.maxY[at]), Load(&boxes.maxZ[at]));
        for (int k = 0; k < 4; ++k)
            bits |= unsigned(reach[k] != 0) << (i + k);
    }
    for (; i < count; ++i)
    {
        const std::size_t at = first + i;
        if (test(boxes.minX[at], boxes.minY[at], boxes.minZ[at], boxes.maxX[at], boxes.maxY[at], boxes.maxZ[at]))
            bits |= 1u << i;
    }
    return bits;
}

void HullCandidates::GatherNear(const SPM::V3d& d, int slot, float lean)
{
    nearCount_ = 0;
    const SPM::V3d m = Point(slot);
    // Room for the extreme point to move on as points are dropped before the gathering must be
    // redone: three tenths of the unit box the cloud is scaled to, at the lean.
    const float room = lean * 0.3f;
    // A generous allowance for rounding keeps every point that could win, or tie, in float.
    const float margin = 0.00001f * (1.0f + roundingScale_ * (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z)));
    nearDirection_ = d;
    nearCentre_ = m;
    nearLean_ = lean;
    nearFloor_ = (m.x * d.x + m.y * d.y + m.z * d.z) - room;
    const float threshold = nearFloor_ - margin;
    const std::size_t blocks = blocks_.Count;
    const std::size_t groups = groups_.Count;
    for (std::size_t firstGroup = 0; firstGroup < groups; firstGroup += 16)
    {
        for (unsigned groupBits = MayReach(groups_, firstGroup, std::min<std::size_t>(16, groups - firstGroup), d, m,
                                           lean, threshold);
             groupBits != 0; groupBits &= groupBits - 1)
        {
            const std::size_t firstBlock = (firstGroup + std::size_t(__builtin_ctz(groupBits))) * kGroup;
            for (unsigned blockBits = MayReach(blocks_, firstBlock, std::min(kGroup, blocks - firstBlock), d, m, lean,
                                               threshold);
                 blockBits != 0; blockBits &= blockBits - 1)
                GatherFromBlock(firstBlock + std::size_t(__builtin_ctz(blockBits)), d, m, lean, threshold);
        }
    }
    // Padding to a multiple of four that is never the answer.
    ReserveNear(nearCount_ + 4);
    for (std::size_t i = nearCount_; i % 4 != 0; ++i)
    {
        nearX_[i] = nearY_[i] = nearZ_[i] = 0.0f;
        nearBias_[i] = kExcluded;
        nearIndex_[i] = -1;
        nearSlot_[i] = -1;
    }
}

void HullCandidates::ReserveNear(std::size_t count)
{
    if (nearIndex_.size() >= count)
        return;
    for (auto* v : {&nearX_, &nearY_, &nearZ_, &nearBias_})
        v->resize(2 * count);
    nearIndex_.resize(2 * count);
    nearSlot_.resize(2 * count);
}

void HullCandidates::GatherFromBlock(std::size_t block, const SPM::V3d& d, const SPM::V3d& m, float lean,
                                     float threshold)
{
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    ReserveNear(nearCount_ + kBlock);
    for (std::size_t first = block * kBlock; first < (block + 1) * kBlock; first += 4)
    {
        const Float4 x = Load(&x_[first]), y = Load(&y_[first]), z = Load(&z_[first]);
        const Float4 shortfall = threshold - (x * d.x + y * d.y + z * d.z);
        const Float4 dx = x - m.x, dy = y - m.y, dz = z - m.z;
        const Int4 keep = (Load(&bias_[first]) == zero) &
                          ((shortfall <= 0.0f) | (lean * lean * (dx * dx + dy * dy + dz * dz) >= shortfall * shortfall));
        for (unsigned bits = Lanes::Bits(keep); bits != 0; bits &= bits - 1)
        {
            const int k = __builtin_ctz(bits);
            const std::size_t at = nearCount_++;
            nearX_[at] = x[k];
            nearY_[at] = y[k];
            nearZ_[at] = z[k];
            nearBias_[at] = 0.0f;
            nearIndex_[at] = index_[first + k];
            nearSlot_[at] = int(first + k);
        }
    }
}

bool HullCandidates::NearHolds(int slot) const
{
    // A rival p of m2 has p·d + lean |p - m2| >= m2·d, so p·d + lean |p - centre| >= m2·d - lean
    // |m2 - centre|, which is at least the floor.
    const SPM::V3d m = Point(slot);
    const SPM::V3d& d = nearDirection_;
    const float drift = std::sqrt(SPM::V3d::SquareDistance(m, nearCentre_));
    return (m.x * d.x + m.y * d.y + m.z * d.z) - nearLean_ * drift >= nearFloor_;
}

int HullCandidates::MaxAlongNear(const SPM::V3d& d) const
{
    // The dot product as ScanBlock forms it, so that the answer is MaxAlongAllowed's to the bit.
    const Float4 dx = {d.x, d.x, d.x, d.x}, dy = {d.y, d.y, d.y, d.y}, dz = {d.z, d.z, d.z, d.z};
    Best best;
    for (std::size_t i = 0; i < nearCount_; i += 4)
    {
        const Float4 dot = (Load(&nearX_[i]) * dx + Load(&nearY_[i]) * dy + Load(&nearZ_[i]) * dz) + Load(&nearBias_[i]);
        const Int4 index = Load(&nearIndex_[i]);
        const Int4 better = (dot > best.dot) | ((dot == best.dot) & (index < best.index));
        best.dot = better ? dot : best.dot;
        best.index = better ? index : best.index;
        best.slot = better ? Load(&nearSlot_[i]) : best.slot;
    }
    return best.Slot();
}

int HullCandidates::MaxAlong(const SPM::V3d& d) const
{
    int best = -1;
    float bestDot = 0.0f;
    for (std::size_t i = 0; i < size_; ++i)
    {
        const float dot = Point(int(i)).Dot(d);
        if (best < 0 || dot > bestDot || (dot == bestDot && index_[i] < index_[best]))
        {
            best = int(i);
            bestDot = dot;
        }
    }
    return best;
}

} // namespace CLN
