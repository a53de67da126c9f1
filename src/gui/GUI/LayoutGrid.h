#pragma once

#include "gui/GUI/Layout.h"

#include <vector>

namespace GUI
{
// Items in cells of columns and rows, a cell spanning a rectangle of them. Column
// widths (row heights) come from the items of a single column (row); spare room
// goes to the columns by weight, or, with no weight, the grid is aligned in it.
// The grid only grows.
class LayoutGrid : public Layout
{
public:
    struct Cell
    {
        int32_t Column;
        int32_t Row;
        // Inclusive.
        int32_t LastColumn;
        int32_t LastRow;
        LayoutItem* Item;
    };

    // The lengths of the columns, or of the rows.
    struct Axis
    {
        std::vector<uint32_t> Sizes{0};
        // Prefix sums of Sizes, one entry more.
        std::vector<int32_t> Positions{0, 0};
        // Sum of Sizes as computed, before any distribution.
        int32_t SizeSum = 0;
        std::vector<uint32_t> Weights{0};
        uint32_t WeightSum = 0;

        uint32_t Count() const { return static_cast<uint32_t>(Sizes.size()); }
        void Clear();
    };

    // A grid grows by cells placed past its end up to this many columns and rows; a
    // cell further out is refused, so that one bad index cannot ask for millions.
    static constexpr int32_t kMaximumLines = 4096;

    LayoutGrid() : Layout(1, 1) {}
    ~LayoutGrid() override;

    int32_t ComputeLength(const Direction& direction) override;
    void Place(const Direction& direction, int32_t position, int32_t length) override;
    unsigned Count() const override { return static_cast<unsigned>(Cells.size()); }
    LayoutItem* ItemAt(unsigned index) const override { return index < Cells.size() ? Cells[index].Item : nullptr; }
    // A 1 x 1 cell at the cursor.
    void AddItem(LayoutItem* item) override;
    // Every cell of the item; sizes and cursor stay.
    void RemoveItem(LayoutItem* item) override;
    // Each "item" at its "row" and "column", spanning "rowspan" and "colspan".
    void ReadItems(ParsedXML* document, const xercesc::DOMElement* element) override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;

    // 0 counts as 1; every length and weight is cleared and the cursor goes home.
    void Resize(uint32_t columns, uint32_t rows);
    // Grows the grid to hold the cell first; a refused cell's item is destroyed.
    void AddItemAt(LayoutItem* item, int32_t column, int32_t row, int32_t lastColumn, int32_t lastRow);
    // To the cell after the one just filled; filling the last cell of the last row adds a row.
    void AdvanceCursor(int32_t lastColumn, int32_t lastRow);
    void AddWidgetAt(Widget* widget, int32_t column, int32_t row, int32_t lastColumn, int32_t lastRow);
    // Destroys the items of every cell covering (column, row).
    void RemoveCellsAt(int32_t column, int32_t row);

    std::vector<Cell> Cells;
    Axis ColumnAxis;
    Axis RowAxis;
    int32_t CursorColumn = 0;
    int32_t CursorRow = 0;
    // Added to Spacing between columns, and between rows.
    int32_t HSpacing = 0;
    int32_t VSpacing = 0;

private:
    // False, with a report, for a cell past kMaximumLines that the grid would grow for.
    bool CanGrowTo(int32_t lastColumn, int32_t lastRow) const;
};

template <> LayoutRegister<LayoutGrid>& LayoutRegister<LayoutGrid>::Instance();
} // namespace GUI
