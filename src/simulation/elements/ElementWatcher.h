#pragma once

namespace LSD
{
template <class Traits> class Element;

// Whatever holds an element by pointer and must forget it when the element goes: the element's
// destructor tells every watcher once per Watch not yet matched by an Unwatch.
template <class Traits> class ElementWatcher
{
public:
    virtual void OnElementDestroyed(Element<Traits>& element) = 0;

protected:
    ~ElementWatcher() = default;
};
} // namespace LSD
