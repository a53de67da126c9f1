/*
 * Draws scripted data curves inside a widget's rectangle and converts points between graph and
 * widget coordinates. Each store has its own range. GraphRectTransformer maps that range onto the
 * rectangle with y pointing up. On Draw, the layer fills each store through the one shared
 * polygon, then strokes it through its own Painter. The Painter sends each segment back to the
 * layer's DrawLine, since the layer is its own Brush. Scripts fill the stores through the Lua
 * methods. XML sets thickness, closing, filling and an optional random test store.
 */
#include "gui/GUI/Graph.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Random.h"
#include "display/Immediate2dQuad.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WidgetProperties.h"
#include "gui/GUI/WindowHandler.h"

#include <cmath>
#include <lua.hpp>

namespace GUI
{
namespace
{
// The test store's range and points.
constexpr float kRandomX0 = 0.5f;
constexpr float kRandomY0 = -10.0f;
constexpr float kRandomXSpan = 5.0f;
constexpr float kRandomYSpan = 210.0f;
constexpr int kRandomPoints = 101;

// Lengths less one, as unsigned values: a side of 0 gives 4294967295, not -1.
float LastPixel(int32_t length)
{
    // Plot only passes rectangles at least two pixels wide and high, so the result used here is at
    // least 1 and the divisions below never divide by zero.
    return float(uint32_t(length) - 1u);
}

SPM::V2d Snapped(const SPM::V2d& point)
{
    // Rounds half up to a whole pixel: 3.5 gives 4, -3.5 gives -3.
    return SPM::V2d(std::floor(point.x + 0.5f), std::floor(point.y + 0.5f));
}

GUI::Rect Moved(GUI::Rect r, const DrawingOffset& offset)
{
    r.x += offset.x;
    r.y += offset.y;
    return r;
}

// The two numbers of a conversion, each checked by the Lua library.
SPM::V2d PointArgument(lua_State* state)
{
    // Argument 1 is the widget's own table, so the point is read from arguments 2 and 3.
    return SPM::V2d(float(luaL_checknumber(state, 2)), float(luaL_checknumber(state, 3)));
}

int PushPoint(lua_State* state, const SPM::V2d& point)
{
    lua_pushnumber(state, point.x);
    lua_pushnumber(state, point.y);
    return 2;
}

bool ReadThickness(ParsedXML*, GraphLayer* graph, const xercesc::DOMElement* value)
{
    int thickness;
    if (ReadNumberValue(value, thickness))
        graph->SetThickness(uint32_t(thickness));
    return false;
}

void WriteThickness(GraphLayer* graph, xercesc::DOMElement* element)
{
    WriteValue(element, kNumberTag, std::to_string(graph->GetThickness()));
}

// Written back as "false" always: the test store is not a setting.
void WriteRandom(GraphLayer*, xercesc::DOMElement* element)
{
    WriteValue(element, kBoolTag, BoolToString(false));
}
} // namespace

// Example: X0 0, XSpan 10, Y0 0, YSpan 100 on a rectangle at 20,30 of size 11×101. This gives sx
// 1, sy -1, tx 20, ty 130, so graph point (0,0) lands on pixel (20,130) and (10,100) on (30,30).
GraphRectTransformer GraphRectTransformer::GraphToWidget(const GraphDataStore& store, const GUI::Rect& r)
{
    GraphRectTransformer map;
    map.sx = LastPixel(r.width) / store.XSpan;
    map.sy = -LastPixel(r.height) / store.YSpan;
    map.tx = float(r.x) - store.X0 * map.sx;
    // The bottom row is y + height - 1, and y0 must land there; the negative sy then climbs toward
    // the top row.
    map.ty = (float(r.y) + LastPixel(r.height)) - map.sy * store.Y0;
    return map;
}

// The inverse of GraphToWidget. With the same example, sx 1, sy -1, tx -20, ty 130, so pixel
// (20,130) gives back (0,0) and (30,30) gives (10,100).
GraphRectTransformer GraphRectTransformer::WidgetToGraph(const GraphDataStore& store, const GUI::Rect& r)
{
    GraphRectTransformer map;
    map.sx = store.XSpan / LastPixel(r.width);
    map.sy = -(store.YSpan / LastPixel(r.height));
    map.tx = store.X0 - float(r.x) * map.sx;
    // The top row maps to the range's top, Y0 + YSpan, because widget y grows downward.
    map.ty = (store.Y0 + store.YSpan) - map.sy * float(r.y);
    return map;
}

// While inactive, the point only moves the pen. The first point after Begin also only moves it, so
// n points make n - 1 segments.
void Painter::LineTo(SPM::V2d point)
{
    point = Snapped(point);
    if (active_)
    {
        if (hasPrevious_)
            brush_->DrawLine(current_, point);
        hasPrevious_ = true;
    }
    current_ = point;
}

void Painter::End()
{
    active_ = false;
    hasPrevious_ = false;
}

// The layer is its own Brush, so the Painter's segments come back to GraphLayer::DrawLine.
GraphLayer::GraphLayer() : Painter(this) {}

GraphLayer::~GraphLayer() = default;

void GraphLayer::AddStore(float x0, float y0, float xSpan, float ySpan)
{
    GraphDataStore store;
    store.X0 = x0;
    store.Y0 = y0;
    store.XSpan = xSpan;
    store.YSpan = ySpan;
    Stores.push_back(std::move(store));
}

void GraphLayer::Reset(float x0, float y0, float xSpan, float ySpan)
{
    // The old stores go first, so the new store is the only one and becomes the last store that
    // AddPoint and the coordinate conversions use.
    Clear();
    AddStore(x0, y0, xSpan, ySpan);
}

void GraphLayer::Clear()
{
    Stores.clear();
}

void GraphLayer::AddPoint(float x, float y)
{
    if (!Stores.empty())
        Stores.back().Points.emplace_back(x, y);
}

void GraphLayer::ClearLastStore()
{
    if (!Stores.empty())
        Stores.back().Points.clear();
}

// Rounded to the nearest whole number. Going through 64 bits, a thickness of 2^32 comes out as 0,
// which turns stroking off.
uint32_t GraphLayer::GetThickness() const
{
    // A thickness set from 4294967295 reads as 2^32 in single precision.
    return uint32_t(uint64_t(std::nearbyint(Thickness)));
}

const GUI::Rect* GraphLayer::Plot() const
{
    const GUI::Rect& r = GetRect();
    return r.width >= 2 && r.height >= 2 ? &r : nullptr;
}

SPM::V2d GraphLayer::WidgetToGraph(const SPM::V2d& point) const
{
    const GUI::Rect* r = Plot();
    // Conversions use the last store only. With several stores of different ranges, the others are
    // ignored here.
    if (!r || Stores.empty() || !Stores.back().HasArea())
        return point;
    return GraphRectTransformer::WidgetToGraph(Stores.back(), *r).Apply(point);
}

SPM::V2d GraphLayer::GraphToWidget(const SPM::V2d& point) const
{
    const GUI::Rect* r = Plot();
    if (!r || Stores.empty() || !Stores.back().HasArea())
        return point;
    return GraphRectTransformer::GraphToWidget(Stores.back(), *r).Apply(point);
}

void GraphLayer::AddRandomStore(bool on)
{
    if (!on)
        return;
    AddStore(kRandomX0, kRandomY0, kRandomXSpan, kRandomYSpan);
    for (int i = 0; i < kRandomPoints; ++i)
        AddPoint(float(i) * 5.0f / 100.0f + 0.5f, float(SYS::Random() % 200));
}

void GraphLayer::Draw()
{
    const GUI::Rect* r = Plot();
    if (!r)
        return;
    // The fill comes first so that the outline is drawn over it.
    if (Filled)
        FillStores(*r);
    if (GetThickness() > 0)
        StrokeStores(*r);
}

void GraphLayer::FillStores(const GUI::Rect& r)
{
    const GUI::Texture* texture = GetCurrentTexture();
    // A texture with nothing to display suppresses the fill entirely rather than falling back to
    // plain colour.
    if (texture && !texture->DisplayTexture)
        return;
    // What was queued before lies under the fill.
    if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->Flush();
    if (texture)
    {
        // The texture's properties choose the UV rectangle for the widget's colour.
        const TextureDrawContext c = texture->Properties->MakeDrawContext(texture->DisplayTexture, Color);
        Polygon.SetTexture(texture->DisplayTexture, c.U0, c.V0, c.U1, c.V1);
    }
    else
        Polygon.SetTexture(nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
    Polygon.color = Color;
    // Unlike the stroke, the fill is mapped straight onto the drawing target, so the offset is
    // added to the rectangle here and not per point.
    const GUI::Rect onTarget = Moved(r, CurrentDrawingOffset());
    for (const GraphDataStore& store : Stores)
    {
        if (!store.HasArea())
            continue;
        const GraphRectTransformer map = GraphRectTransformer::GraphToWidget(store, onTarget);
        Polygon.points.clear();
        for (const SPM::V2d& point : store.Points)
            Polygon.points.push_back(map.Apply(point));
        // The polygon's point list was just replaced, so its geometry is flagged before rendering.
        Polygon.geometryValid = false;
        Polygon.Render();
    }
}

void GraphLayer::StrokeStores(const GUI::Rect& r)
{
    for (const GraphDataStore& store : Stores)
    {
        if (!store.HasArea())
            continue;
        // Begin after End clears any previous point, so each store starts a new polyline.
        Painter.Begin();
        const GraphRectTransformer map = GraphRectTransformer::GraphToWidget(store, r);
        for (const SPM::V2d& point : store.Points)
            Painter.LineTo(map.Apply(point));
        // Closing repeats the first point. A store of one point then yields a segment from that
        // point to itself, which DrawLine drops.
        if (Closed && !store.Points.empty())
            Painter.LineTo(map.Apply(store.Points.front()));
        // Stores are never joined to each other.
        Painter.End();
    }
}

void GraphLayer::DrawLine(const SPM::V2d& from, const SPM::V2d& to)
{
    // The quad of a segment without length has no direction.
    if (from.x == to.x && from.y == to.y)
        return;
    const DrawingOffset offset = CurrentDrawingOffset();
    const SPM::V2d shift(float(offset.x), float(offset.y));
    const SPM::V2d a(from.x + shift.x, from.y + shift.y), b(to.x + shift.x, to.y + shift.y);
    // A texture draws the segment itself. Without one, an untextured quad is queued. Without a
    // texture or a quad batch, nothing is drawn.
    if (const GUI::Texture* texture = GetCurrentTexture())
        texture->DrawLine(a, b, Thickness, Color);
    else if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->AddLine(a, b, Thickness, nullptr, Color, SPM::V2d(1.0f, 1.0f), SPM::V2d(0.0f, 0.0f), 0.0f);
}

void GraphLayer::UpdateWidth()
{
    // The size comes only from the limits, not the data. A MinWidth of 0 counts as 1, so MinWidth
    // 0 and MaxWidth 300 give width 1, under the two pixels Plot needs.
    Rect.width = int32_t(std::min(MinWidth != 0 ? MinWidth : 1u, MaxWidth));
}

void GraphLayer::UpdateHeight()
{
    Rect.height = int32_t(std::min(MinHeight != 0 ? MinHeight : 1u, MaxHeight));
}

void GraphLayer::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::RegisterMethod<GraphLayer>(table, "Clear", &GraphLayer::Clear);
    LUA::RegisterMethod<GraphLayer>(table, "AddStore", &GraphLayer::AddStore);
    LUA::RegisterMethod<GraphLayer>(table, "Reset", &GraphLayer::Reset);
    LUA::RegisterMethod<GraphLayer>(table, "AddPoint", &GraphLayer::AddPoint);
    LUA::RegisterMethod<GraphLayer>(table, "ClearLastStore", &GraphLayer::ClearLastStore);
    // Kept as scripts know it: every point of the last store goes, not only the last one.
    LUA::RegisterMethod<GraphLayer>(table, "RemoveLastPoint", &GraphLayer::ClearLastStore);
    LUA::RegisterObjectFunction<GraphLayer>(
        table, "SetBrushThickness", [](GraphLayer& self, int thickness) { self.SetThickness(uint32_t(thickness)); });
    LUA::RegisterMethod<GraphLayer>(table, "SetFilled", &GraphLayer::SetFilled);
    LUA::RegisterMethod<GraphLayer>(table, "SetClosed", &GraphLayer::SetClosed);
    LUA::RegisterObjectFunction<GraphLayer>(table, "WidgetToGraphCoord",
                                            [](GraphLayer& self, lua_State* state)
                                            { return PushPoint(state, self.WidgetToGraph(PointArgument(state))); });
    LUA::RegisterObjectFunction<GraphLayer>(table, "GraphCoordToWidget",
                                            [](GraphLayer& self, lua_State* state)
                                            { return PushPoint(state, self.GraphToWidget(PointArgument(state))); });
}

// Built once on first use and kept for the program's life.
template <> GraphFactory& GraphFactory::Instance()
{
    static GraphFactory* instance = []
    {
        auto* factory = new GraphFactory(Vocabulary[kGraph]);
        // Reading true adds a test store through AddRandomStore; reading false adds nothing.
        factory->RegisterProperty(Vocabulary[kRandomProperty], &ReadBoolProperty<&GraphLayer::AddRandomStore>,
                                  &WriteRandom);
        factory->RegisterProperty(Vocabulary[kThicknessProperty], &ReadThickness, &WriteThickness);
        factory->RegisterProperty(Vocabulary[kClosedProperty], &ReadBoolProperty<&GraphLayer::SetClosed>,
                                  &WriteBoolProperty<&GraphLayer::Closed>);
        factory->RegisterProperty(Vocabulary[kFilledProperty], &ReadBoolProperty<&GraphLayer::SetFilled>,
                                  &WriteBoolProperty<&GraphLayer::Filled>);
        return factory;
    }();
    return *instance;
}
} // namespace GUI
