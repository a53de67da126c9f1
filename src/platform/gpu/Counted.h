#pragma once

#include <cstdint>

namespace GPU
{
// Counted like Direct3D's interfaces: made with one reference, deleted at the last Release.
class Counted
{
public:
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    uint32_t AddRef() { return ++references_; }
    uint32_t Release()
    {
        const uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    Counted() = default;
    virtual ~Counted() = default;

private:
    uint32_t references_ = 1;
};
} // namespace GPU
