#pragma once

#include "core/SYS/Symbol.h"
#include "platform/lua/LuaObject.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <gc/gc_cpp.h>
#include <optional>

namespace GUI
{
class Widget;

// A Lua function connected to a signal of a widget: it is called with a new table
// of that widget (in the function's state), then the coordinates or the elapsed
// seconds. A Lua error is reported with the signal's name and the emission goes on.
class LuaSlot
{
public:
    LuaSlot(Widget* widget, const LuaPlus::LuaObject& function, SYS::Symbol signal)
        : widget_(widget), function_(function), signal_(signal)
    {
    }

protected:
    // Calls the function with the widget's table and the numbers.
    void Run(std::initializer_list<double> numbers) const;

private:
    Widget* widget_;
    LuaPlus::LuaObject function_;
    SYS::Symbol signal_;
};

struct CallLuaSlot : LuaSlot
{
    using LuaSlot::LuaSlot;
    void operator()(Widget*) const { Run({}); }
};

struct CallLuaXYSlot : LuaSlot
{
    using LuaSlot::LuaSlot;
    void operator()(Widget*, int x, int y) const { Run({double(x), double(y)}); }
};

struct CallLuaTimeSlot : LuaSlot
{
    using LuaSlot::LuaSlot;
    void operator()(Widget*, float seconds) const { Run({double(seconds)}); }
};

// A connection handed to Lua: it does not own the slot, so collecting its table
// leaves the slot connected. Published to Lua while it lives.
class LuaConnection : public gc_cleanup
{
public:
    explicit LuaConnection(const boost::signals2::connection& connection);
    ~LuaConnection() override;

    // A new table with "__object" and the connection methods, in that state.
    static LuaPlus::LuaObject NewLuaObject(const boost::signals2::connection& connection, LuaPlus::LuaState* state);

    void Disconnect() { connection_.disconnect(); }
    bool Connected() const { return connection_.connected(); }
    // A blocked slot is skipped by emissions.
    void Block(bool blocked);
    void Unblock() { Block(false); }
    bool Blocked() const { return connection_.blocked(); }

private:
    boost::signals2::connection connection_;
    std::optional<boost::signals2::shared_connection_block> block_;
};
} // namespace GUI
