/*
 * Kochanek-Bartels spline tracks whose keys add tension, continuity and bias to in and out
 * tangents. The base UpdateKeys sets each key's inverse segment length and then calls
 * PrepareInterpolation, which derives every tangent from neighbouring key values. Evaluate finds
 * the segment through FindKeys, and Blend picks either the linear blend or the Hermite
 * Interpolate. Loop makes the end keys take each other as neighbours.
 */
#pragma once

#include "math/SPM/Track.h"

#include <cmath>

namespace SPM
{

template <class T> struct KeyBezier : Key<T>
{
    virtual ~KeyBezier() = default;

    T InTangent{};
    T OutTangent{};
};

template <class T> struct KeyTCB : KeyBezier<T>
{
    float Tension = 0.0f;
    float Continuity = 0.0f;
    float Bias = 0.0f;
};

// Kochanek-Bartels spline through the keys; InterpolationType 0 steps, 1 is linear, others the spline.
template <class T> class TrackTCB : public Track_ABC<KeyTCB<T>, T>
{
    using Base = Track_ABC<KeyTCB<T>, T>;

public:
    // Spline blending by default; the base track starts linear.
    TrackTCB() { this->InterpolationType = 2; }

    int Evaluate(T& out, float time, int hint) const override
    {
        if (this->Keys.size() == 1)
        {
            out = this->Keys[0].Value;
            return 0;
        }
        return Base::Evaluate(out, time, hint);
    }

    void PrepareInterpolation() override;

    // Hermite interpolation between k0 and k1 with their tangents.
    virtual void Interpolate(T& out, float time, const KeyTCB<T>& k0, const KeyTCB<T>& k1) const
    {
        // u runs from 0 at k0 to 1 at k1, and h0 to h3 are the cubic Hermite weights, so u = 0.5
        // gives h0 = h1 = 0.5, h2 = 0.125 and h3 = -0.125.
        const float u = Base::SegmentPosition(time, k0);
        const float u2 = u * u;
        const float u3 = u2 * u;
        const auto snap = [](float h) { return std::fabs(h) < 0.0001f ? 0.0f : h; };
        const float h1 = snap(3.0f * u2 - 2.0f * u3);
        const float h0 = snap(1.0f - (3.0f * u2 - 2.0f * u3));
        const float h2 = snap(u + (u3 - 2.0f * u2));
        const float h3 = snap(u3 - u2);
        out = k0.Value * h0 + k1.Value * h1 + k0.OutTangent * h2 + k1.InTangent * h3;
    }

protected:
    void Blend(T& out, float time, const KeyTCB<T>& k0, const KeyTCB<T>& k1) const override
    {
        if (this->InterpolationType == 1)
            Base::Blend(out, time, k0, k1);
        else
            Interpolate(out, time, k0, k1);
    }

private:
    // fp and fn scale the incoming and outgoing tangent for the key's place in time.
    static void SetTangents(KeyTCB<T>& key, const KeyTCB<T>& previous, const KeyTCB<T>& next, float fp, float fn)
    {
        // With tension, continuity and bias all 0, both tangents become (in + out) / 2 scaled by
        // fp or fn, the Catmull-Rom tangent.
        const float tm = (1.0f - key.Tension) / 2.0f;
        const float cm = 1.0f - key.Continuity, cp = 1.0f + key.Continuity;
        const float bm = 1.0f - key.Bias, bp = 1.0f + key.Bias;
        const T in = key.Value - previous.Value;
        const T out = next.Value - key.Value;
        key.InTangent = (in * (tm * cm * bp) + out * (tm * cp * bm)) * fp;
        key.OutTangent = (in * (tm * cp * bp) + out * (tm * cm * bm)) * fn;
    }

    static void SetTangentsSpacedInTime(KeyTCB<T>& key, const KeyTCB<T>& previous, const KeyTCB<T>& next)
    {
        // Half the span from previous to next, so keys evenly spaced in time give fp = fn = 1.
        const float dt = (next.Time - previous.Time) / 2.0f;
        float fp = 1.0f, fn = 1.0f;
        // Neighbours at one time give no spacing to scale by.
        if (dt != 0.0f)
        {
            const float c = key.Continuity;
            fp = (key.Time - previous.Time) / dt;
            fn = (next.Time - key.Time) / dt;
            fp = fp + c - c * fp;
            fn = fn + c - c * fn;
        }
        SetTangents(key, previous, next, fp, fn);
    }
};

template <class T> void TrackTCB<T>::PrepareInterpolation()
{
    auto& keys = this->Keys;
    const int n = int(keys.size());
    if (n <= 1)
        return;
    // Tangents equal to the value difference make the spline at Tension 0 the straight line
    // between the two keys, run at even speed.
    if (n == 2 && !this->Loop)
    {
        const T d = keys[1].Value - keys[0].Value;
        keys[0].OutTangent = d * (1.0f - keys[0].Tension);
        keys[1].InTangent = d * (1.0f - keys[1].Tension);
        return;
    }
    for (int k = 1; k <= n - 2; ++k)
    {
        // With three keys the only middle key is next to both ends.
        const bool nextToEnd = k == 1 || k == n - 2;
        if (!nextToEnd)
            SetTangentsSpacedInTime(keys[k], keys[k - 1], keys[k + 1]);
        else if (this->Loop)
            SetTangents(keys[k], keys[k - 1], keys[k + 1], keys[k].Continuity, 2.0f - keys[k].Continuity);
        else
            SetTangents(keys[k], keys[k - 1], keys[k + 1], 1.0f, 1.0f);
    }
    if (this->Loop)
    {
        SetTangentsSpacedInTime(keys[0], keys[n - 1], keys[1]);
        SetTangentsSpacedInTime(keys[n - 1], keys[n - 2], keys[0]);
        return;
    }
    // The end tangent is built from the neighbour tangent set in the loop above: 3 times the chord
    // minus that tangent, times (1 - Tension) / 2. So a neighbour tangent equal to the chord gives
    // the chord back at Tension 0.
    keys[0].OutTangent =
        ((keys[1].Value - keys[0].Value) * 3.0f - keys[1].InTangent) * ((1.0f - keys[0].Tension) / 2.0f);
    keys[n - 1].InTangent = ((keys[n - 1].Value - keys[n - 2].Value) * 3.0f - keys[n - 2].OutTangent) *
                            ((1.0f - keys[n - 1].Tension) / 2.0f);
}

} // namespace SPM
