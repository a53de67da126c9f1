#pragma once

#include "math/SPM/V2d.h"
#include "math/SPM/V3d.h"

#include <algorithm>
#include <vector>

namespace SPM
{

template <class T> struct Key
{
    T Value{};
    // 1 / (next key's Time - Time), 0 on the last key; kept by Track_ABC::UpdateKeys.
    float InvDeltaTime = 0.0f;
    float Time = 0.0f;
};

// Linear blends of the key values at u = 0..1. Vectors hold their end values exactly and beyond;
// floats are held between the two key values.
inline float InterpolateLinear(float a, float b, float u)
{
    return Clamp(a + (b - a) * u, std::min(a, b), std::max(a, b));
}
inline V2d InterpolateLinear(const V2d& a, const V2d& b, float u)
{
    return V2d::Lerp(a, b, u);
}
inline V3d InterpolateLinear(const V3d& a, const V3d& b, float u)
{
    return V3d::Lerp(a, b, u);
}

// Time-ordered keys giving a value for any time. Owners call UpdateKeys after changing Keys.
template <class K, class T> class Track_ABC
{
public:
    virtual ~Track_ABC() = default;

    // Returns the index of the key segment used, which callers pass back as the next hint,
    // or -1 (out untouched) for a time before the first key. An empty track leaves out as it is.
    virtual int Evaluate(T& out, float time, int hint) const
    {
        if (Keys.empty())
            return 0;
        const K* k0 = nullptr;
        const K* k1 = nullptr;
        const int index = FindKeys(time, hint, k0, k1);
        if (index < 0)
            return -1;
        if (InterpolationType == 0)
            out = k0->Value;
        else
            Blend(out, time, *k0, *k1);
        return index;
    }

    virtual void PrepareInterpolation() {}

    void UpdateKeys()
    {
        if (Keys.empty())
            return;
        for (std::size_t i = 0; i + 1 < Keys.size(); ++i)
        {
            const float delta = Keys[i + 1].Time - Keys[i].Time;
            // Two keys at one time would otherwise give an infinite rate and NaN values.
            Keys[i].InvDeltaTime = delta != 0.0f ? 1.0f / delta : 0.0f;
        }
        Keys.back().InvDeltaTime = 0.0f;
        PrepareInterpolation();
    }

    // Segment i matches when key i's Time <= time <= key i+1's Time + 0.0001; the hint decides
    // which of two matching segments is found. A time past the last key uses the last segment.
    int FindKeys(float time, int hint, const K*& k0, const K*& k1) const
    {
        const int n = int(Keys.size());
        if (n == 0)
            return 0;
        if (n == 1)
        {
            k0 = k1 = &Keys[0];
            return 0;
        }
        const auto matches = [&](int i)
        {
            k0 = &Keys[i];
            k1 = &Keys[i + 1];
            return time >= k0->Time && time <= k1->Time + 0.0001f;
        };
        for (int i = std::max(hint, 0); i < n - 1; ++i)
            if (matches(i))
                return i;
        if (hint >= 0)
            for (int i = 0; i < std::min(hint, n - 1); ++i)
                if (matches(i))
                    return i;
        if (time > Keys[n - 1].Time)
        {
            k0 = &Keys[n - 2];
            k1 = &Keys[n - 1];
            return n - 2;
        }
        return -1;
    }

    std::vector<K> Keys;
    // 0 step, otherwise linear (or spline where the track has one).
    int InterpolationType = 1;
    // Read only by spline preparation; owners wrap or clamp their clock with Loop and Duration.
    bool Loop = false;
    float Duration = 0.0f;

protected:
    static float SegmentPosition(float time, const K& k0) { return (time - k0.Time) * k0.InvDeltaTime; }

    virtual void Blend(T& out, float time, const K& k0, const K& k1) const
    {
        out = InterpolateLinear(k0.Value, k1.Value, SegmentPosition(time, k0));
    }
};

template <class T> class TrackLinear : public Track_ABC<Key<T>, T>
{
};

} // namespace SPM
