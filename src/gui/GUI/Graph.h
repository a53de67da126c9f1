#pragma once

#include "display/Im2dPolygon.h"
#include "gui/GUI/Frame.h"
#include "math/SPM/V2d.h"

#include <vector>

namespace GUI
{
// One curve: points in graph coordinates and the range of them the widget shows, x0 at its left
// edge and y0 at its bottom edge.
struct GraphDataStore
{
    std::vector<SPM::V2d> Points;
    float X0 = 0.0f;
    float Y0 = 0.0f;
    float XSpan = 0.0f;
    float YSpan = 0.0f;

    // Nothing of a range of zero width or height can be shown.
    bool HasArea() const { return XSpan != 0.0f && YSpan != 0.0f; }
};

// p' = p * scale + translation, axis by axis.
struct GraphRectTransformer
{
    // A store's range onto the rectangle, y upward: x0 on the left pixel column, y0 on the bottom
    // row, the range's far ends on the right column and the top row.
    static GraphRectTransformer GraphToWidget(const GraphDataStore& store, const GUI::Rect& r);
    static GraphRectTransformer WidgetToGraph(const GraphDataStore& store, const GUI::Rect& r);

    SPM::V2d Apply(const SPM::V2d& p) const { return SPM::V2d(p.x * sx + tx, p.y * sy + ty); }

    float sx = 1.0f;
    float sy = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

// What draws one segment of a given thickness.
class Brush
{
public:
    virtual ~Brush() = default;
    virtual void DrawLine(const SPM::V2d& from, const SPM::V2d& to) = 0;

    float Thickness = 1.0f;
};

// A pen over a brush: each point joins the previous one while active.
class Painter
{
public:
    explicit Painter(Brush* brush) : brush_(brush) {}

    // The point snapped to whole pixels; a segment from the previous point when there is one.
    void LineTo(SPM::V2d point);
    void Begin() { active_ = true; }
    // Inactive, and the next polyline starts on its own.
    void End();

private:
    Brush* brush_;
    SPM::V2d current_;
    bool hasPrevious_ = false;
    bool active_ = false;
};

// Curves of points fed by scripts, each store mapped onto the widget's rectangle by its own
// range, drawn as a polyline of the brush thickness, optionally closed, optionally filled. The
// frame's current texture, when it has one, textures lines and fills; the widget's colour tints
// them. It draws no frame background.
class GraphLayer : public Frame, public Brush
{
public:
    GraphLayer();
    ~GraphLayer() override;

    void Draw() override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    // Moved by the drawing offset; a segment whose ends meet draws nothing.
    void DrawLine(const SPM::V2d& from, const SPM::V2d& to) override;

    void AddStore(float x0, float y0, float xSpan, float ySpan);
    // Only a new store of that range is left.
    void Reset(float x0, float y0, float xSpan, float ySpan);
    void Clear();
    // To the last store; nothing without one.
    void AddPoint(float x, float y);
    void ClearLastStore();
    void SetThickness(uint32_t thickness) { Thickness = float(thickness); }
    uint32_t GetThickness() const;
    void SetFilled(bool filled) { Filled = filled; }
    bool IsFilled() const { return Filled; }
    void SetClosed(bool closed) { Closed = closed; }
    bool IsClosed() const { return Closed; }
    // Through the last store's range; the point unchanged without a store, a range of zero
    // width or height, or a widget under two pixels wide or high.
    SPM::V2d WidgetToGraph(const SPM::V2d& point) const;
    SPM::V2d GraphToWidget(const SPM::V2d& point) const;
    // On: a new test store of 101 random values from 0 to 199 over x 0.5 to 5.5.
    void AddRandomStore(bool on);

    GUI::Painter Painter;
    std::vector<GraphDataStore> Stores;
    bool Filled = false;
    bool Closed = false;
    // The one polygon each store is filled through in turn.
    DPY::Im2dPolygon Polygon;

private:
    // The rectangle the stores map onto, null when it is under two pixels wide or high.
    const GUI::Rect* Plot() const;
    void FillStores(const GUI::Rect& r);
    void StrokeStores(const GUI::Rect& r);
};

// "Graph".
using GraphFactory = XMLFactory<GraphLayer, FrameFactory>;
template <> GraphFactory& GraphFactory::Instance();
} // namespace GUI
