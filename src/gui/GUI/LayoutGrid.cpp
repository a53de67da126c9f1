/*
 * Keeps a grid's cells as column, row, last column, last row and item, and lays them out one axis
 * at a time. Each axis holds per-line sizes, weights and prefix positions. ComputeLength fills
 * sizes and weights from single-line cells, and Place stretches weighted lines and derives
 * positions, so computing a direction must precede placing it. Cells go either to explicit
 * positions, which grow the grid, or to a cursor that moves past the last filled cell. Indices are
 * read modulo the line count, so negative ones count from the end.
 */
#include "gui/GUI/LayoutGrid.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Direction.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/WidgetLua.h"
#include "gui/GUI/WidgetProperties.h"

#include <algorithm>

namespace GUI
{
namespace
{
// An index brought into 0 .. count - 1 as placement reads it: -1 is the last one.
uint32_t Reduce(int32_t index, uint32_t count)
{
    // For -1 with 5 lines, the unsigned sum wraps to 4; an index already in range is unchanged.
    // Resize keeps every axis at one line or more.
    return (static_cast<uint32_t>(index) + count) % count;
}

int32_t AttributeOr(const xercesc::DOMElement* element, int word, int32_t fallback)
{
    int value;
    return XML::GetAttributeAsInt(element, Vocabulary[word], value) ? value : fallback;
}

int LuaAddWidgetAt(LayoutGrid& grid, lua_State* state)
{
    Widget* widget = GetWidgetFromLua(state, 2);
    int32_t column = LUA::GetCheckedArgument<int>(state, 3);
    int32_t row = LUA::GetCheckedArgument<int>(state, 4);
    int32_t lastColumn = column, lastRow = row;
    // The last column and row are read only when both are numbers; otherwise the cell covers one
    // line each way.
    if (lua_gettop(state) >= 6 && lua_type(state, 5) == LUA_TNUMBER && lua_type(state, 6) == LUA_TNUMBER)
    {
        lastColumn = static_cast<int32_t>(lua_tointeger(state, 5));
        lastRow = static_cast<int32_t>(lua_tointeger(state, 6));
    }
    if (!widget)
        return 0;
    // Negative indices count from the end of the grid as it is before growing: with 3 columns, -1
    // becomes 2.
    const auto reduce = [](int32_t& index, uint32_t count)
    {
        if (index < 0)
            index = static_cast<int32_t>(Reduce(index, count));
    };
    reduce(column, grid.ColumnAxis.Count());
    reduce(lastColumn, grid.ColumnAxis.Count());
    reduce(row, grid.RowAxis.Count());
    reduce(lastRow, grid.RowAxis.Count());
    grid.AddWidgetAt(widget, column, row, lastColumn, lastRow);
    if (!widget->IsCollapsed())
        widget->RecomputeTreeLayout();
    return 0;
}

int GetPosition(LayoutGrid& grid, lua_State* state)
{
    Widget* widget = GetWidgetFromLua(state, 2);
    // Gives the column and row stored for the first cell wrapping the widget, or two nils when
    // there is none.
    for (const LayoutGrid::Cell& cell : grid.Cells)
    {
        const auto* item = dynamic_cast<const LayoutWidgetItem*>(cell.Item);
        if (widget && item && item->Widget == widget)
        {
            lua_pushnumber(state, cell.Column);
            lua_pushnumber(state, cell.Row);
            return 2;
        }
    }
    lua_pushnil(state);
    lua_pushnil(state);
    return 2;
}
} // namespace

void LayoutGrid::Axis::Clear()
{
    std::fill(Sizes.begin(), Sizes.end(), 0u);
    std::fill(Positions.begin(), Positions.end(), 0);
    std::fill(Weights.begin(), Weights.end(), 0u);
    WeightSum = 0;
}

LayoutGrid::~LayoutGrid()
{
    // Items go from last to first, and each cell leaves Cells before its item is deleted, so the
    // vector never refers to an item under destruction.
    while (!Cells.empty())
    {
        LayoutItem* last = Cells.back().Item;
        Cells.pop_back();
        delete last;
    }
}

void LayoutGrid::Resize(uint32_t columns, uint32_t rows)
{
    // Resizing keeps old entries, so Clear then zeroes them all; Positions keeps one entry more
    // than there are lines.
    for (auto [axis, count] : {std::pair{&ColumnAxis, columns}, std::pair{&RowAxis, rows}})
    {
        count = std::max(count, 1u);
        axis->Sizes.resize(count);
        axis->Positions.resize(count + 1);
        axis->Weights.resize(count);
        axis->Clear();
    }
    CursorColumn = 0;
    CursorRow = 0;
}

bool LayoutGrid::CanGrowTo(int32_t lastColumn, int32_t lastRow) const
{
    const auto beyond = [](int32_t last, uint32_t count)
    { return last >= static_cast<int32_t>(count) && last >= kMaximumLines; };
    if (!beyond(lastColumn, ColumnAxis.Count()) && !beyond(lastRow, RowAxis.Count()))
        return true;
    SYS::Report(SYS::Error, 0, "GUI: a grid cell reaching column %d, row %d is beyond %d columns or rows; not placed",
                lastColumn, lastRow, kMaximumLines);
    return false;
}

void LayoutGrid::AddItemAt(LayoutItem* item, int32_t column, int32_t row, int32_t lastColumn, int32_t lastRow)
{
    if (!CanGrowTo(lastColumn, lastRow))
    {
        delete item;
        return;
    }
    const auto columns = static_cast<int32_t>(ColumnAxis.Count());
    const auto rows = static_cast<int32_t>(RowAxis.Count());
    // Each axis grows to one line past the cell's last index and never shrinks; 2 columns and a
    // cell ending at column 4 make 5. Resize also clears lengths and the cursor, which
    // AdvanceCursor then sets.
    if (lastColumn >= columns || lastRow >= rows)
        Resize(static_cast<uint32_t>(std::max(columns, lastColumn + 1)),
               static_cast<uint32_t>(std::max(rows, lastRow + 1)));
    item->SetParent(this);
    Cells.push_back(Cell{column, row, lastColumn, lastRow, item});
    AdvanceCursor(lastColumn, lastRow);
}

void LayoutGrid::AdvanceCursor(int32_t lastColumn, int32_t lastRow)
{
    const uint32_t columns = ColumnAxis.Count(), rows = RowAxis.Count();
    const uint32_t row = Reduce(lastRow, rows);
    // With 3 columns and 2 rows, filling (2, 1) gives column 3, past the row, so a third row is
    // added and the cursor goes to (0, 2); the reset done by Resize is overwritten.
    const uint32_t column = Reduce(lastColumn, columns) + 1;
    if (column < columns)
    {
        CursorColumn = static_cast<int32_t>(column);
        CursorRow = static_cast<int32_t>(row);
        return;
    }
    if (row + 1 >= rows)
        Resize(columns, row + 2);
    CursorColumn = 0;
    CursorRow = static_cast<int32_t>(row + 1);
}

void LayoutGrid::AddItem(LayoutItem* item)
{
    item->SetParent(this);
    Cells.push_back(Cell{CursorColumn, CursorRow, CursorColumn, CursorRow, item});
    AdvanceCursor(CursorColumn, CursorRow);
}

void LayoutGrid::AddWidgetAt(Widget* widget, int32_t column, int32_t row, int32_t lastColumn, int32_t lastRow)
{
    // Both checks run before the widget leaves its old container, so a refused widget stays where
    // it was.
    if (!CanHold(widget) || !CanGrowTo(lastColumn, lastRow))
        return;
    TakeFromOtherContainer(widget);
    AddItemAt(new LayoutWidgetItem(widget), column, row, lastColumn, lastRow);
}

void LayoutGrid::RemoveItem(LayoutItem* item)
{
    Cells.erase(std::remove_if(Cells.begin(), Cells.end(), [item](const Cell& cell) { return cell.Item == item; }),
                Cells.end());
    ForgetLayout(item);
}

void LayoutGrid::RemoveCellsAt(int32_t column, int32_t row)
{
    const auto covers = [column, row](const Cell& cell)
    { return cell.Column <= column && column <= cell.LastColumn && cell.Row <= row && row <= cell.LastRow; };
    for (const Cell& cell : Cells)
        if (covers(cell))
            delete cell.Item;
    Cells.erase(std::remove_if(Cells.begin(), Cells.end(), covers), Cells.end());
}

void LayoutGrid::ReadItems(ParsedXML* document, const xercesc::DOMElement* element)
{
    for (const xercesc::DOMElement* item = XML::FindChildElement(element, Vocabulary[kItemTag]); item;
         item = XML::FindNextSiblingElement(item, Vocabulary[kItemTag]))
    {
        LayoutItem* created = document->CreateItem(item);
        if (!created)
            continue;
        const int32_t row = AttributeOr(item, kRowAttribute, 0);
        const int32_t column = AttributeOr(item, kColumnAttribute, 0);
        // Spans default to 1, so column 1 with colspan 3 covers columns 1 to 3; row and column
        // default to 0.
        AddItemAt(created, column, row, column + AttributeOr(item, kColspanAttribute, 1) - 1,
                  row + AttributeOr(item, kRowspanAttribute, 1) - 1);
    }
}

int32_t LayoutGrid::ComputeLength(const Direction& direction)
{
    const bool horizontal = &direction == &Horizontal;
    Axis& axis = horizontal ? ColumnAxis : RowAxis;
    int32_t& preferred = this->*direction.Preferred;
    preferred = 0;
    if (Cells.empty())
        return 0;
    const int32_t gap = (horizontal ? HSpacing : VSpacing) + Spacing;
    // With Margin 5, Spacing 2, HSpacing 3 and two columns, gap is 5 and fixed is 10 + 5 = 15.
    const int32_t fixed = 2 * Margin + static_cast<int32_t>(axis.Count() - 1) * gap;
    axis.Clear();
    for (const Cell& cell : Cells)
    {
        const int32_t first = horizontal ? cell.Column : cell.Row;
        // Spanning cells are skipped, so only single-line cells decide line lengths and weights; a
        // spanning cell just receives the room its lines get.
        if (first != (horizontal ? cell.LastColumn : cell.LastRow))
            continue;
        const uint32_t index = Reduce(first, axis.Count());
        const int32_t length = cell.Item->ComputeLength(direction);
        const auto weight = static_cast<int32_t>((cell.Item->*direction.GetStretch)());
        // Compared as signed values so that a negative length never beats 0. With (0,0) 30 wide,
        // (1,0) 50 wide at weight 1, and (0,1) 40 wide, the sizes are 40 and 50 and the preferred
        // width is 90 + 15 = 105.
        axis.Sizes[index] = static_cast<uint32_t>(std::max(static_cast<int32_t>(axis.Sizes[index]), length));
        axis.Weights[index] = static_cast<uint32_t>(std::max(static_cast<int32_t>(axis.Weights[index]), weight));
    }
    axis.SizeSum = 0;
    for (uint32_t i = 0; i < axis.Count(); ++i)
    {
        axis.SizeSum += static_cast<int32_t>(axis.Sizes[i]);
        axis.WeightSum += axis.Weights[i];
    }
    preferred = axis.SizeSum + std::max(fixed, 0);
    return preferred;
}

void LayoutGrid::Place(const Direction& direction, int32_t position, int32_t length)
{
    if (Cells.empty())
        return;
    const bool horizontal = &direction == &Horizontal;
    Axis& axis = horizontal ? ColumnAxis : RowAxis;
    const uint32_t count = axis.Count();
    const int32_t gap = (horizontal ? HSpacing : VSpacing) + Spacing;
    // Built from ComputeLength's SizeSum without clamping, so this direction must have been
    // computed first.
    const int32_t needed = 2 * Margin + static_cast<int32_t>(count - 1) * gap + axis.SizeSum;
    // Continuing at width 125: the extra 20 all goes to the weighted column, whose 50 becomes 70.
    if (axis.WeightSum > 0 && static_cast<uint32_t>(needed) < static_cast<uint32_t>(length))
    {
        const float ratio = StretchRatio(
            length - needed, count, [&](size_t i) { return static_cast<int32_t>(axis.Sizes[i]); },
            [&](size_t i) { return axis.Weights[i]; });
        for (uint32_t i = 0; i < count; ++i)
            if (axis.Weights[i] > 0)
                axis.Sizes[i] = StretchedLength(axis.Sizes[i], axis.Weights[i], ratio);
    }
    axis.Positions[0] = 0;
    for (uint32_t i = 0; i < count; ++i)
        axis.Positions[i + 1] = axis.Positions[i] + static_cast<int32_t>(axis.Sizes[i]);
    // Alignment applies only when no line has weight; with weight but no spare room, the grid
    // starts at the margin.
    const int32_t offset = axis.WeightSum > 0 ? 0 : AlignmentOffset(direction, length, needed);
    const int32_t base = position + offset + Margin;
    for (const Cell& cell : Cells)
    {
        const uint32_t first = Reduce(horizontal ? cell.Column : cell.Row, count);
        const uint32_t last = Reduce(horizontal ? cell.LastColumn : cell.LastRow, count);
        // Positions exclude gaps, which are added per index. In the example, with gap 5 and
        // positions 0, 40, 110, a cell over both columns starts at 0 with span 110 + 5 = 115, and
        // one in column 1 starts at 5 + 40 = 45 with span 70.
        const int32_t start = static_cast<int32_t>(first) * gap + axis.Positions[first];
        const int32_t span = axis.Positions[last + 1] + static_cast<int32_t>(last) * gap - start;
        cell.Item->Place(direction, base + start, span);
    }
}

void LayoutGrid::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    Layout::RegisterLuaMethods(table);
    LUA::RegisterObjectFunction<LayoutGrid>(table, "AddWidgetAt", &LuaAddWidgetAt);
    LUA::RegisterObjectFunction<LayoutGrid>(table, "GetPosition", &GetPosition);
}

template <> LayoutRegister<LayoutGrid>& LayoutRegister<LayoutGrid>::Instance()
{
    // Built once on the first call, adding the two extra spacings as document properties.
    static LayoutRegister* instance = []
    {
        auto* level = new LayoutRegister(Vocabulary[kQGridLayout]);
        level->RegisterProperty(Vocabulary[kHspacingProperty], &ReadNumberProperty<&LayoutGrid::HSpacing>,
                                &WriteNumberProperty<&LayoutGrid::HSpacing>);
        level->RegisterProperty(Vocabulary[kVspacingProperty], &ReadNumberProperty<&LayoutGrid::VSpacing>,
                                &WriteNumberProperty<&LayoutGrid::VSpacing>);
        return level;
    }();
    return *instance;
}
} // namespace GUI
