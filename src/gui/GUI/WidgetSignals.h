#pragma once

#include "core/SYS/Symbol.h"

#include <algorithm>
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal_type.hpp>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace GUI
{
class Widget;

// Widgets live on the main thread only: their signals take no lock. Slots run in
// the order they were connected.
using SignalMutex = boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>;

// True when every slot answers true, and when none is connected.
struct AllTrue
{
    using result_type = bool;
    template <class Iterator> bool operator()(Iterator first, Iterator last) const
    {
        for (; first != last; ++first)
            if (!*first)
                return false;
        return true;
    }
};

using WidgetSignal = boost::signals2::signal_type<void(Widget*), SignalMutex>::type;
using WidgetXYSignal = boost::signals2::signal_type<void(Widget*, int, int), SignalMutex>::type;
using WidgetTimeSignal = boost::signals2::signal_type<void(Widget*, float), SignalMutex>::type;
using WidgetHitTestSignal = boost::signals2::signal_type<bool(const Widget*, int, int), SignalMutex,
                                                         boost::signals2::keywords::combiner_type<AllTrue>>::type;

// Named signals of one signature: made when a name is first connected, sorted by
// the symbol's index, one entry a name, destroyed with the widget.
template <class Signal> class SignalTable
{
public:
    using Entry = std::pair<SYS::Symbol, std::unique_ptr<Signal>>;

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // The signal of the name, made when missing.
    Signal& Get(SYS::Symbol name)
    {
        const auto found = LowerBound(name);
        if (found != entries_.end() && found->first == name)
            return *found->second;
        return *entries_.emplace(found, name, std::make_unique<Signal>())->second;
    }

    // The signal of the name, null when nobody connected to it. An empty table
    // leaves the name uninterned.
    Signal* Find(std::string_view name)
    {
        if (entries_.empty())
            return nullptr;
        const SYS::Symbol symbol(name);
        const auto found = LowerBound(symbol);
        return found != entries_.end() && found->first == symbol ? found->second.get() : nullptr;
    }

private:
    typename std::vector<Entry>::iterator LowerBound(SYS::Symbol name)
    {
        return std::lower_bound(entries_.begin(), entries_.end(), name,
                                [](const Entry& entry, SYS::Symbol wanted) { return entry.first < wanted; });
    }

    std::vector<Entry> entries_;
};
} // namespace GUI
