#pragma once

namespace IPT
{
// A loaded mouse cursor; Apply makes it the current one.
class MouseCursor
{
public:
    virtual ~MouseCursor() = default;

    virtual void Apply() = 0;
};
} // namespace IPT
