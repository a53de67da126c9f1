#pragma once

namespace LUA
{
// Identifies a native class for the registry of live objects.
using TypeTag = const void*;

template <class T> TypeTag TypeTagOf()
{
    static const char tag = 0;
    return &tag;
}

// The native objects that scripts may reach through "__object", each with the
// classes it was published as. A bound method checks its object here before
// using the address, so a script can neither pass one class's object to another
// class's method nor reach a destroyed object. Main thread only.
namespace LiveObjects
{
void Add(const void* object, TypeTag type);
bool Contains(const void* object, TypeTag type);
// Every native object published to Lua calls this before it goes.
void Remove(const void* object);
} // namespace LiveObjects
} // namespace LUA
