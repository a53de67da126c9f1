#pragma once

#include "math/CLN/AABox.h"
#include "math/CLN/Shapes2D.h"
#include "simulation/elements/Element.h"
#include "simulation/navigation/NavigationMesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GAF
{
class LoadingScreen;
}

namespace LSD
{
template <class Traits> class Agent;
template <class Traits> class EltDefManager;
template <class Traits> class Object;
template <class Traits> class ObjectDef;
template <class Traits> class Cell;
template <class Traits> class LevelRoom;
template <class Traits> class World;

// The loaded level: its elements (agents, objects and inventory objects, owned, in the order
// they were added) and the box of its contents. It watches each listed element, so an element
// destroyed elsewhere leaves the lists at once.
template <class Traits> class Level : private ElementWatcher<Traits>
{
public:
    using ObjectList = std::vector<Object<Traits>*>;
    using AgentList = std::vector<Agent<Traits>*>;
    using InventoryObjectList = std::vector<typename Traits::InventoryObject*>;

    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // Deletes its objects, inventory objects and agents.
    virtual ~Level();

    // Once per frame: every agent's Update in list order, then every object's. Elements deleted
    // meanwhile (DeleteElement) leave the lists at once and are destroyed after the walk.
    virtual void Update();

    // Appended to the lists; the level owns them from then on.
    void AddObject(Object<Traits>& object);
    void AddAgent(Agent<Traits>& agent);
    void AddInventoryObject(typename Traits::InventoryObject& object);
    // Grows the bounds by the element's bounding sphere once its model is valid, when the
    // sphere is not a point (3 r^2 of at least 0.1); empty bounds become the sphere's box.
    void AddToBounds(const Element<Traits>& element);

    // Takes the element (its children first) out of every list without deleting it, after its
    // ResetState: another level takes it over.
    void RemoveElement(Element<Traits>& element);
    // Every occurrence of the element leaves that list; the others keep their order.
    void RemoveAgent(Element<Traits>& element);
    void RemoveObject(Element<Traits>& element);
    void RemoveInventoryObject(Element<Traits>& element);
    // Out of the lists and destroyed; while the level walks its lists, destroyed after the walk.
    void DeleteElement(Element<Traits>* element);

    // The first element of the list with that name, or null.
    template <class List> static typename List::value_type FindElementByName(const List& list, const std::string& name);
    // The first agent that IsPlayer, else the first agent; with no agent at all, a new agent
    // "Player" of the agent definition "Player", added to the lists. Null without a definition
    // registry to make it from.
    Agent<Traits>* GetPlayerAgent();
    // Visits the agents in list order, then the objects; inventory objects and cells are not
    // visited.
    template <class Visit> void ForEachElement(Visit&& visit) const;

    // The sub-table "All" of table, each agent's then each object's Lua table under its name.
    void RegisterAllTable(const LuaPlus::LuaObject& table);
    // One element made at run time into table's "All".
    void RegisterInAllTable(Element<Traits>& element, const LuaPlus::LuaObject& table);

    const ObjectList& GetObjects() const { return objects_; }
    const AgentList& GetAgents() const { return agents_; }
    const InventoryObjectList& GetInventoryObjects() const { return inventoryObjects_; }
    const CLN::AABox& GetBounds() const { return bounds_; }
    // Loading starts from the empty box.
    void ResetBounds() { bounds_ = CLN::AABox(); }

    std::string name;
    // The registry elements of the level find their definitions in.
    EltDefManager<Traits>* definitions = nullptr;
    // The game's time step of the frame, in milliseconds, given to the elements' models.
    std::uint32_t timeStep = 0;

    // Grid: the cells over the ground, their rooms and the two navigation meshes.

    // The file's "width", "height", "loadingsteps" and "cellstep" (a key absent, empty or not a
    // number keeps its default), then the grid size.
    virtual void ReadProperties(const xercesc::DOMElement* level);
    // No cells while "UseCells" is off or a side is not positive; 100 x 100 past 300,000 cells.
    void SetGridSize(std::int32_t width, std::int32_t height);
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    // The cell under a point: column and row the nearest integers (ties to even) of x / 25 and
    // z / 25 as floats; null off the grid. y is ignored.
    Cell<Traits>* GetCell(float x, float z) const;
    Cell<Traits>* GetCell(const SPM::V3d& position) const { return GetCell(position.x, position.z); }
    // Null off the grid.
    Cell<Traits>* CellAt(std::int32_t column, std::int32_t row) const;
    // The cell of the nearest integer column and row (ties to even), null off the grid.
    Cell<Traits>* CellNearest(float column, float row) const;

    // With "UseNavigationMesh": the collision element, the agents located on the agent mesh, the
    // cells, the camera object; the collision element and the camera object go afterwards.
    void BuildNavigation(GAF::LoadingScreen* loadingScreen);
    // Fresh cells, each on the definition of its ground; a loading step every cellStep cells.
    void CreateCells(Element<Traits>* collision, GAF::LoadingScreen* loadingScreen);
    // Every agent on the first agent-mesh triangle holding it, then onto the mesh.
    void LocateAgents();
    // Blocks the wall and window grounds and floods a room from every free cell without one,
    // replacing the rooms there were.
    void BuildRooms();
    // A room records the rooms right of and below its cells.
    void LinkRooms();
    // Every cell within two of a blocked cell is near a wall.
    void FlagWallMargins();
    void BuildRoomsAndMargins();
    // The passes again on the loaded level.
    void Rebuild(GAF::LoadingScreen* loadingScreen);
    // The first object whose definition's name holds "camera" in any case.
    Object<Traits>* FindCameraObject() const;
    // An object whose definition's name holds "collision" in any case, taken out of the objects;
    // else a new element of the main building's collision definition; else null. The caller owns it.
    Element<Traits>* FindCollisionElement();
    // Once per level: each cell taken by the object standing over it.
    void AttachCells(World<Traits>& world);
    // The agent leaves the old cell's room for the new cell's when they differ.
    void MoveAgentBetweenRooms(Cell<Traits>* from, Cell<Traits>* to, Element<Traits>& agent);
    // Reservations by from become to's on the cell, its sides and the cells beyond them, and its
    // diagonals.
    void TransferReservations(Cell<Traits>* cell, Element<Traits>* from, Element<Traits>* to);
    // The mesh's triangle under position from the hint, with "UseCells".
    std::int32_t LocateTriangle(const NavigationMesh& mesh, SPM::V3d& position, std::int32_t hint) const;
    // The first agent-mesh triangle holding (x, z), -1 when none.
    std::int32_t FindNavigationTriangle(const SPM::V3d& position) const
    {
        return agentMesh.FindTriangle(position.x, position.z);
    }
    // The cell itself when it has a room, else the first cell with a room in growing square rings
    // around it, in index order; null when none.
    Cell<Traits>* FindCellWithRoom(const Cell<Traits>& cell) const;
    // In the order of their first cell.
    const std::vector<std::unique_ptr<LevelRoom<Traits>>>& GetRooms() const { return rooms_; }

    NavigationMesh agentMesh;
    NavigationMesh cameraMesh;
    // The level's ground, from (0, 0) to (width x 25, height x 25).
    CLN::AARect ground;
    std::int32_t loadingSteps = 0;
    // Cells created per loading step; 0 counts as 1.
    std::uint32_t cellStep = 100;

private:
    static constexpr std::uint64_t kMaxCells = 300000;
    // One loading-bar step, drawn.
    static void StepLoading(GAF::LoadingScreen* loadingScreen);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    // Row by row: column i of row j is i + j x width.
    std::unique_ptr<Cell<Traits>[]> cells_;
    std::vector<std::unique_ptr<LevelRoom<Traits>>> rooms_;
    bool cellsAttached_ = false;
    // The definition of a collision element made from a building, while the navigation is built.
    std::unique_ptr<ObjectDef<Traits>> collisionDefinition_;

    void OnElementDestroyed(Element<Traits>& element) override { Forget(element); }
    // Out of the three lists, unwatched.
    void Forget(Element<Traits>& element);
    bool IsPendingDeletion(const Element<Traits>* element) const;

    ObjectList objects_;
    InventoryObjectList inventoryObjects_;
    AgentList agents_;
    CLN::AABox bounds_;
    // What the walk visits, kept between frames so that it allocates once.
    std::vector<Element<Traits>*> walkOrder_;
    // Deleted during the walk of the lists, destroyed after it.
    std::vector<Element<Traits>*> pendingDeletions_;
    bool walking_ = false;
};

// The native object in the "__object" of the table at the argument; null for nil or a table
// without one.
void* GetNativeArgument(lua_State* state, int index);
} // namespace LSD
