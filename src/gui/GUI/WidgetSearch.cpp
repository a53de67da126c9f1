/*
 * Searches a widget tree with one depth-first, pre-order walk from a start widget. ForEachWidget
 * visits every widget, and FindFirstWidgetIf stops at the first widget that passes a test. The two
 * name searches build a Perl-style regular expression once and match each widget's whole Name
 * against it, so all four see widgets in the same order.
 */
#include "gui/GUI/Widget.h"

#include <boost/regex.hpp>

namespace GUI
{
namespace
{
// The walk of the tree searches: pre-order with one stack, each child list taken
// when its parent has been visited. The visit answers true to stop.
template <class Visit> void Walk(Widget* start, Visit visit)
{
    std::vector<Widget*> pending{start};
    while (!pending.empty())
    {
        Widget* widget = pending.back();
        pending.pop_back();
        if (visit(widget))
            return;
        // Pushed in reverse so the first child is on top of the stack: children A, B, C are pushed
        // as C, B, A, so A and all of its subtree are visited before B, keeping document order.
        if (const std::vector<Widget*>* children = widget->GetChildren())
            pending.insert(pending.end(), children->rbegin(), children->rend());
    }
}
} // namespace

void ForEachWidget(const std::function<void(Widget*)>& operation, Widget* start)
{
    Walk(start,
         [&operation](Widget* widget)
         {
             operation(widget);
             // Never stops the walk, so every widget reachable from start is visited.
             return false;
         });
}

Widget* FindFirstWidgetIf(const std::function<bool(Widget*)>& test, Widget* start)
{
    Widget* found = nullptr;
    // The assignment stores a passing widget in found and, being non-null, answers true, which
    // stops the walk at the first match in pre-order.
    Walk(start, [&](Widget* widget) { return test(widget) ? (found = widget) != nullptr : false; });
    return found;
}

Widget* FindWidgetByName(Widget* start, const std::string& pattern)
{
    // regex_match needs the whole name to match: "btn" does not find "btnOk" but "btn.*" does. A
    // malformed pattern throws from this constructor.
    const boost::regex expression(pattern, boost::regex::perl);
    return FindFirstWidgetIf([&expression](Widget* widget) { return boost::regex_match(widget->Name, expression); },
                             start);
}

std::vector<Widget*> FindWidgetsByName(Widget* start, const std::string& pattern)
{
    const boost::regex expression(pattern, boost::regex::perl);
    std::vector<Widget*> found;
    ForEachWidget(
        [&](Widget* widget)
        {
            // The walk never stops here, so every match is collected, in pre-order.
            if (boost::regex_match(widget->Name, expression))
                found.push_back(widget);
        },
        start);
    return found;
}
} // namespace GUI
