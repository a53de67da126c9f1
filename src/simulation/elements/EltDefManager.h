#pragma once

#include "core/SYS/Symbol.h"
#include "platform/lua/LuaObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LSD
{
template <class Traits> class EltDef_ABC;
template <class Traits> class ObjectDef;
template <class Traits> class AgentDef;

// The one registry of element definitions, by name. Its maps hold references; it owns every
// definition it was ever given and deletes each once when it goes, since a definition that a
// later one of the same name displaced may still be an element's.
template <class Traits> class EltDefManager
{
public:
    template <class Definition> using Map = std::map<SYS::Symbol, Definition*>;

    // Definitions make their Lua tables in lua.
    explicit EltDefManager(LuaPlus::LuaState& lua) : lua_(lua) {}
    virtual ~EltDefManager();
    EltDefManager(const EltDefManager&) = delete;
    EltDefManager& operator=(const EltDefManager&) = delete;

    // The entry of the map of that kind; else a new definition made from the name (its init
    // script run), stored in that map and in the map of all definitions.
    ObjectDef<Traits>* GetOrCreateObjectDef(SYS::Symbol name);
    AgentDef<Traits>* GetOrCreateAgentDef(SYS::Symbol name);
    // The entry of the map of all definitions; else a new object definition stored there only.
    EltDef_ABC<Traits>* GetOrCreateDefinition(SYS::Symbol name);
    // An agent definition of that name, else GetOrCreateObjectDef.
    EltDef_ABC<Traits>* FindDefinition(const std::string& name);

    // Takes the definition; it replaces any entry of its name in the object and all maps.
    void AddObjectDefinition(ObjectDef<Traits>* definition);
    // Takes the definition; stored only when no definition of any kind has its name yet.
    void AddAgentDefinition(AgentDef<Traits>* definition);

    // The compiled chunk run once for every definition, with the global "def" set to its table.
    void SetInitScript(const LuaPlus::LuaObject& script) { initScript_ = script; }
    // Nothing while no init script is set; a Lua error is reported and the definition stays.
    void RunInitScript(EltDef_ABC<Traits>& definition);
    void RunInitScriptForAll();

    const Map<ObjectDef<Traits>>& ObjectDefinitions() const { return objects_; }
    const Map<AgentDef<Traits>>& AgentDefinitions() const { return agents_; }
    const Map<EltDef_ABC<Traits>>& AllDefinitions() const { return all_; }
    LuaPlus::LuaState& LuaState() const { return lua_; }

private:
    template <class Definition> Definition* CreateFromName(SYS::Symbol name);
    void Own(EltDef_ABC<Traits>* definition);

    Map<ObjectDef<Traits>> objects_;
    Map<AgentDef<Traits>> agents_;
    Map<EltDef_ABC<Traits>> all_;
    LuaPlus::LuaObject initScript_;
    LuaPlus::LuaState& lua_;
    std::vector<std::unique_ptr<EltDef_ABC<Traits>>> owned_;
};
} // namespace LSD
