#pragma once

// The level's grid: cells, rooms and navigation meshes, and the passes that build them.
#include "core/XML/Dom.h"
#include "framework/LoadingScreen.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/control/Parameters.h"
#include "simulation/elements/EltDef.h"
#include "simulation/level/Level.h"
#include "simulation/navigation/Cell.inl"
#include "simulation/navigation/LevelRoom.inl"

#include <algorithm>
#include <boost/algorithm/string/find.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <cmath>
#include <locale>
#include <map>
#include <regex>

namespace LSD
{
namespace Detail
{
// The nearest integer (ties to even) of value when it lies in [0, count).
inline bool NearestGridIndex(float value, std::int32_t count, std::int32_t& index)
{
    const float nearest = std::nearbyint(value);
    if (!(nearest >= 0.0f && nearest < float(count)))
        return false;
    index = std::int32_t(nearest);
    return true;
}

// Case folded by the locale, as names are compared.
inline bool ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    return !boost::algorithm::ifind_first(text, part, std::locale()).empty();
}
} // namespace Detail

template <class Traits> void Level<Traits>::ReadProperties(const xercesc::DOMElement* level)
{
    // A key absent, empty or not a number keeps its default.
    const auto readInt = [level](const char* key, int fallback)
    {
        int value = 0;
        return XML::GetTextAsInt(XML::FindChildElement(level, key), value) ? value : fallback;
    };
    const std::int32_t width = readInt("width", 16);
    const std::int32_t height = readInt("height", 16);
    loadingSteps = readInt("loadingsteps", 0);
    unsigned int step = 0;
    if (XML::GetTextAsUnsigned(XML::FindChildElement(level, "cellstep"), step))
        cellStep = step;
    SetGridSize(width, height);
}

template <class Traits> void Level<Traits>::SetGridSize(std::int32_t width, std::int32_t height)
{
    if (!Parameters::Instance().useCells.IsTrue() || width <= 0 || height <= 0)
        width_ = height_ = 0;
    else if (std::uint64_t(width) * std::uint64_t(height) <= kMaxCells)
        width_ = width, height_ = height;
    else
        width_ = height_ = 100;
}

template <class Traits> Cell<Traits>* Level<Traits>::CellAt(std::int32_t column, std::int32_t row) const
{
    if (column < 0 || row < 0 || column >= width_ || row >= height_ || !cells_)
        return nullptr;
    return &cells_[size_t(row) * size_t(width_) + size_t(column)];
}

template <class Traits> Cell<Traits>* Level<Traits>::CellNearest(float column, float row) const
{
    std::int32_t i = 0, j = 0;
    if (!Detail::NearestGridIndex(column, width_, i) || !Detail::NearestGridIndex(row, height_, j))
        return nullptr;
    return CellAt(i, j);
}

template <class Traits> Cell<Traits>* Level<Traits>::GetCell(float x, float z) const
{
    const float column = x / Cell<Traits>::kSize;
    const float row = z / Cell<Traits>::kSize;
    return CellNearest(column, row);
}

template <class Traits> void Level<Traits>::StepLoading(GAF::LoadingScreen* loadingScreen)
{
    if (!loadingScreen)
        return;
    ++loadingScreen->progress;
    loadingScreen->Update();
}

template <class Traits> void Level<Traits>::BuildNavigation(GAF::LoadingScreen* loadingScreen)
{
    if (!Parameters::Instance().useNavigationMesh.IsTrue())
        return;
    std::unique_ptr<Element<Traits>> collision(FindCollisionElement());
    // The meshes come from the collision and camera models' geometry.
    agentMesh.Clear();
    StepLoading(loadingScreen);
    LocateAgents();
    CreateCells(collision.get(), loadingScreen);
    StepLoading(loadingScreen);
    std::unique_ptr<Object<Traits>> camera(FindCameraObject());
    if (camera)
        RemoveObject(*camera);
    cameraMesh.Clear();
    StepLoading(loadingScreen);
    collision.reset();
    collisionDefinition_.reset();
}

template <class Traits> Element<Traits>* Level<Traits>::FindCollisionElement()
{
    const ObjectList& objects = GetObjects();
    for (Object<Traits>* object : objects)
        if (object->GetDef() &&
            Detail::ContainsIgnoringCase(object->GetDef()->GetNameSymbol().GetString(), "collision"))
        {
            RemoveObject(*object);
            return object;
        }
    const SYS::Symbol isBuilding("IsBuilding");
    const auto isBuildingObject = [&](const Object<Traits>* object)
    { return object->GetDef() && object->GetDef()->HasNonZeroAttribute(isBuilding); };
    auto building =
        std::find_if(objects.begin(), objects.end(),
                     [&](const Object<Traits>* object)
                     {
                         return isBuildingObject(object) &&
                                object->GetDef()->GetNameSymbol().GetString().find("Main") != std::string::npos;
                     });
    if (building == objects.end())
        building = std::find_if(objects.begin(), objects.end(), isBuildingObject);
    if (building == objects.end() || !GlobalLuaState())
        return nullptr;
    std::string name = (*building)->GetDef()->GetNameSymbol().GetString();
    boost::algorithm::replace_all(name, "Main", "Collisions");
    if (name.find("Collisions") == std::string::npos)
        name += "Collisions";
    collisionDefinition_ = std::make_unique<ObjectDef<Traits>>();
    collisionDefinition_->InitializeFromName(name, *GlobalLuaState());
    return collisionDefinition_->CreateElement("Collisions", *this);
}

template <class Traits> Object<Traits>* Level<Traits>::FindCameraObject() const
{
    for (Object<Traits>* object : GetObjects())
        if (object->GetDef() && Detail::ContainsIgnoringCase(object->GetDef()->GetNameSymbol().GetString(), "camera"))
            return object;
    return nullptr;
}

template <class Traits> void Level<Traits>::LocateAgents()
{
    for (Agent<Traits>* agent : GetAgents())
    {
        agent->SetNavigationTriangle(FindNavigationTriangle(agent->GetPosition()));
        agent->PlaceOnMesh();
    }
}

template <class Traits>
void Level<Traits>::CreateCells(Element<Traits>* /*collision*/, GAF::LoadingScreen* loadingScreen)
{
    // Nothing may keep a cell of the old grid.
    rooms_.clear();
    for (Agent<Traits>* agent : GetAgents())
        agent->LeaveCells();
    cellsAttached_ = false;
    const size_t count = size_t(width_) * size_t(height_);
    cells_.reset(count ? new Cell<Traits>[count] : nullptr);
    const std::uint32_t step = std::max(cellStep, 1u);
    for (size_t n = 0; n < count; ++n)
    {
        Cell<Traits>& cell = cells_[n];
        cell.level = this;
        cell.ix = std::int32_t(n % size_t(width_));
        cell.iz = std::int32_t(n / size_t(width_));
        // The ground's material under the cell comes with the collision model; until then it is
        // the ground of a level without one.
        const std::string ground = "Nothing";
        cell.SetPosition(cell.Centre());
        if (EltDef_ABC<Traits>* definition = cell.FindDefinition(ground))
            cell.Initialize(*definition, *this);
        if (n % step == 0)
            StepLoading(loadingScreen);
    }
}

template <class Traits> void Level<Traits>::BuildRooms()
{
    static const std::regex wallOrWindow(".*(wall|window).*", std::regex::icase);
    // Cells share a few grounds: each name is matched once.
    std::map<SYS::Symbol, bool> blockingGrounds;
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t n = 0; n < count; ++n)
        cells_[n].room = nullptr;
    rooms_.clear();
    for (size_t n = 0; n < count; ++n)
    {
        Cell<Traits>& cell = cells_[n];
        const EltDef_ABC<Traits>* definition = cell.GetDef();
        const SYS::Symbol name = definition ? definition->GetNameSymbol() : SYS::Symbol();
        auto blocking = blockingGrounds.find(name);
        if (blocking == blockingGrounds.end())
            blocking = blockingGrounds.emplace(name, std::regex_match(name.GetString(), wallOrWindow)).first;
        cell.isBlocked = blocking->second;
        if (cell.isBlocked || cell.isNearWall || cell.room || name == SYS::Symbol())
            continue;
        rooms_.push_back(std::make_unique<LevelRoom<Traits>>(*this, name, std::uint32_t(rooms_.size())));
        rooms_.back()->FillFrom(cell);
    }
}

template <class Traits> void Level<Traits>::LinkRooms()
{
    for (std::int32_t i = 0; i + 1 < width_; ++i)
        for (std::int32_t j = 0; j + 1 < height_; ++j)
        {
            LevelRoom<Traits>* room = CellAt(i, j)->room;
            if (!room)
                continue;
            for (const Cell<Traits>* next : {CellAt(i + 1, j), CellAt(i, j + 1)})
                if (next->room && next->room != room)
                    room->neighbours.insert(next->room);
        }
}

template <class Traits> void Level<Traits>::FlagWallMargins()
{
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t n = 0; n < count; ++n)
    {
        if (!cells_[n].isBlocked)
            continue;
        for (std::int32_t d = 0; d < 8; ++d)
            if (Cell<Traits>* near = cells_[n].GetNeighbour(d))
            {
                near->isNearWall = true;
                for (std::int32_t e = 0; e < 8; ++e)
                    if (Cell<Traits>* far = near->GetNeighbour(e))
                        far->isNearWall = true;
            }
    }
}

template <class Traits>
void Level<Traits>::MoveAgentBetweenRooms(Cell<Traits>* from, Cell<Traits>* to, Element<Traits>& agent)
{
    LevelRoom<Traits>* oldRoom = from ? from->room : nullptr;
    LevelRoom<Traits>* newRoom = to ? to->room : nullptr;
    if (oldRoom == newRoom)
        return;
    if (oldRoom)
        oldRoom->RemoveAgent(agent);
    if (newRoom)
        newRoom->AddAgent(agent);
}

template <class Traits>
void Level<Traits>::TransferReservations(Cell<Traits>* cell, Element<Traits>* from, Element<Traits>* to)
{
    if (!cell)
        return;
    const auto transfer = [&](Cell<Traits>* around)
    {
        if (around && around->reserver == from)
            around->reserver = to;
    };
    transfer(cell);
    // The four sides and the cell beyond each, then the four diagonals.
    for (std::int32_t d = 0; d < 4; ++d)
        if (Cell<Traits>* side = cell->GetNeighbour(d))
        {
            transfer(side);
            transfer(side->GetNeighbour(d));
        }
    for (std::int32_t d = 4; d < 8; ++d)
        transfer(cell->GetNeighbour(d));
}

template <class Traits> void Level<Traits>::AttachCells(World<Traits>& world)
{
    if (cellsAttached_)
        return;
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t n = 0; n < count; ++n)
        if (Element<Traits>* standing = world.FindStandingObject(cells_[n].GetPosition()))
            standing->Occupy(&cells_[n]);
    cellsAttached_ = true;
}

template <class Traits> void Level<Traits>::Rebuild(GAF::LoadingScreen* loadingScreen)
{
    BuildNavigation(loadingScreen);
    StepLoading(loadingScreen);
    StepLoading(loadingScreen);
    BuildRoomsAndMargins();
    StepLoading(loadingScreen);
}

template <class Traits> void Level<Traits>::BuildRoomsAndMargins()
{
    BuildRooms();
    LinkRooms();
    FlagWallMargins();
}

template <class Traits>
std::int32_t Level<Traits>::LocateTriangle(const NavigationMesh& mesh, SPM::V3d& position, std::int32_t hint) const
{
    return mesh.LocateTriangle(position, hint, Parameters::Instance().useCells.IsTrue());
}

template <class Traits> Cell<Traits>* Level<Traits>::FindCellWithRoom(const Cell<Traits>& cell) const
{
    if (cell.room)
        return const_cast<Cell<Traits>*>(&cell);
    const std::int32_t rings = std::max(width_, height_);
    for (std::int32_t ring = 1; ring <= rings; ++ring)
    {
        // The ring's cells in index order: its top row, the two sides row by row, its bottom row.
        for (std::int32_t j = cell.iz - ring; j <= cell.iz + ring; ++j)
        {
            const bool edgeRow = j == cell.iz - ring || j == cell.iz + ring;
            for (std::int32_t i = cell.ix - ring; i <= cell.ix + ring; i += edgeRow ? 1 : 2 * ring)
                if (Cell<Traits>* found = CellAt(i, j); found && found->room)
                    return found;
        }
    }
    return nullptr;
}
} // namespace LSD
