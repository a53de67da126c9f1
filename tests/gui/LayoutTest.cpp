/*
 * Checks how vertical and horizontal boxes, grids and circles size and place widgets, each either
 * installed on the fixture's root or built alone. Most tests call a Compute method, which sets the
 * preferred size, then a Set geometry method, which places the items within a given offset and
 * length. They then read the children's Rect. Other tests cover moving widgets between layouts and
 * containers, and the layout tables handed to Lua. They also cover refusals that log an error and
 * leave the tree unchanged.
 */
#include "GuiFixture.h"
#include "UiText.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutCircular.h"
#include "gui/GUI/LayoutGrid.h"
#include "gui/GUI/ParsedXML.h"
#include "platform/lua/LuaObject.h"

#include <cmath>

using GUI::Container;
using GUI::Rect;
using GUI::Widget;

// Adds layout helpers, and a way to hand a layout to Lua, to the shared fixture.
class GuiLayoutTest : public GuiTest
{
protected:
    // A box installed as the root's layout.
    template <class L> L* Install()
    {
        auto* layout = new L;
        root->InstallLayout(layout);
        return layout;
    }

    // A block of that preferred size and stretch appended to the box.
    Block* Append(GUI::LayoutBox* box, uint32_t width, uint32_t height, uint8_t horizontal = 0, uint8_t vertical = 0)
    {
        auto* block = new Block(width, height);
        block->HorizontalStretch = horizontal;
        block->VerticalStretch = vertical;
        box->AppendWidget(block);
        return block;
    }

    void PublishLayout(GUI::Layout* layout, const char* name)
    {
        // Layout tables are made from the raw C state, while widget tables take the LuaState
        // itself.
        lua->GetGlobals().SetObject(name, GUI::Layout::NewLuaObject(layout, lua->GetCState()));
    }
};

TEST_F(GuiLayoutTest, AVerticalBoxSharesSpareHeightByWeight)
{
    // Preferred heights and stretch weights, with the heights and tops the box should give once
    // root is at least 100 high.
    struct Case
    {
        std::vector<uint32_t> heights;
        std::vector<uint8_t> weights;
        std::vector<int> placedHeights;
        std::vector<int> ys;
    };
    // Equal weights split 100 into 50 and 50. An 80-high item keeps its 80 and the other item gets
    // the 20 left over. Weights 1 and 2 give 33 and 66, leaving the pixel lost to rounding
    // unassigned. An item with weight 0 keeps its preferred 10, and the weighted item takes the
    // other 90.
    for (const Case& c : {Case{{10, 30}, {1, 1}, {50, 50}, {0, 50}}, Case{{10, 80}, {1, 1}, {20, 80}, {0, 20}},
                          Case{{0, 0}, {1, 2}, {33, 66}, {0, 33}}, Case{{10, 30}, {0, 1}, {10, 90}, {0, 10}}})
    {
        // Each case rebuilds the layout from nothing: the old box is deleted by hand and the
        // pointer cleared before a new box is installed.
        root->DeleteChildren();
        delete root->Layout;
        root->Layout = nullptr;
        auto* box = Install<GUI::LayoutVBox>();
        std::vector<Block*> blocks;
        for (size_t i = 0; i < c.heights.size(); ++i)
            blocks.push_back(Append(box, 5, c.heights[i], 0, c.weights[i]));
        root->MinHeight = 100;
        root->RecomputeLayout();
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            EXPECT_EQ(blocks[i]->Rect.height, c.placedHeights[i]) << c.heights[0] << "/" << c.heights[1] << " #" << i;
            EXPECT_EQ(blocks[i]->Rect.y, c.ys[i]) << c.heights[0] << "/" << c.heights[1] << " #" << i;
        }
    }
}

TEST_F(GuiLayoutTest, AHorizontalBoxWithoutWeightCentresItsRunUnlessItOverflows)
{
    auto* box = Install<GUI::LayoutHBox>();
    box->Margin = 2;
    box->Spacing = 5;
    // Preferred width is margin 2, items 10, 20 and 30 with two gaps of 5, then margin 2, which
    // makes 74.
    std::vector<Block*> blocks{Append(box, 10, 4), Append(box, 20, 4), Append(box, 30, 4)};
    EXPECT_EQ(box->ComputeWidth(), 74);
    // At 100 the 26 spare pixels are halved to centre the run, so it starts at 2 + 13 = 15, then
    // 15 + 10 + 5 = 30 and 30 + 20 + 5 = 55. At 60 the run does not fit and starts at the margin.
    for (const auto& [width, xs] : {std::pair<int, std::vector<int>>{100, {15, 30, 55}}, {60, {2, 17, 42}}})
    {
        box->SetHorizontalGeometry(0, width);
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i]->Rect.x, xs[i]) << "width " << width << " #" << i;
    }
}

TEST_F(GuiLayoutTest, CollapsedAndHiddenItemsAndTheCrossAxis)
{
    auto* box = Install<GUI::LayoutVBox>();
    box->Spacing = 3;
    Block* collapsed = Append(box, 40, 10);
    Block* hidden = Append(box, 130, 10);
    Block* last = Append(box, 10, 10);
    collapsed->Collapsed = true;
    hidden->Visible = false;
    EXPECT_EQ(box->ComputeHeight(), 26) << "the collapsed item has no height, its spacing stays";
    EXPECT_EQ(box->ComputeWidth(), 130) << "the widest item";
    // Top to bottom: the collapsed item at 0 with no height, a gap of 3, the hidden item at 3,
    // then 3 + 10 + 3 = 16 for the last.
    box->SetVerticalGeometry(0, 26);
    EXPECT_EQ(hidden->Rect.y, 3);
    EXPECT_EQ(last->Rect.y, 16);
    collapsed->Collapsed = false;
    // The preferred widths are recomputed before placing, as the collapsed state has just changed.
    box->ComputeWidth();
    box->SetHorizontalGeometry(0, 100);
    EXPECT_EQ(collapsed->Rect.x, 30) << "a 40-pixel item centred in 100";
    EXPECT_EQ(hidden->Rect.x, -15) << "a 130-pixel item centred in 100";
    // Horizontal alignment 3 is what the alignment parser gives for right alignment, so the
    // 40-pixel item sits at 100 - 40.
    box->HorizontalAlignment = 3;
    box->SetHorizontalGeometry(0, 100);
    EXPECT_EQ(collapsed->Rect.x, 60) << "items inherit their layout's alignment";
}

TEST_F(GuiLayoutTest, GridCellsGrowTheGridAndColumnsShareSpareWidth)
{
    auto* grid = Install<GUI::LayoutGrid>();
    // Items added without a position fill a single column downward, each going into the next row.
    for (int i = 0; i < 4; ++i)
        grid->AddItem(new GUI::LayoutWidgetItem(new Block(10, 10)));
    EXPECT_EQ(grid->RowAxis.Count(), 5u) << "filling the last cell adds an empty row";
    EXPECT_EQ(grid->ColumnAxis.Count(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->Cells[i].Row, i);
    grid->VSpacing = 2;
    EXPECT_EQ(grid->ComputeHeight(), 48) << "four rows of 10 and four gaps";

    auto* columns = new GUI::LayoutGrid;
    Block* narrow = new Block(20, 5);
    Block* wide = new Block(40, 5);
    wide->HorizontalStretch = 1;
    Block* spanning = new Block(10, 5);
    spanning->HorizontalStretch = 1;
    // The arguments are column, row, last column and last row, as the placed x positions below
    // bear out.
    columns->AddWidgetAt(narrow, 0, 0, 0, 0);
    columns->AddWidgetAt(wide, 1, 0, 1, 0);
    columns->AddWidgetAt(spanning, 0, 1, 1, 1);
    columns->HSpacing = 4;
    EXPECT_EQ(columns->ComputeWidth(), 64) << "the spanning item widens no column";
    // The 36 spare pixels go to the column of the weighted wide item, making it 40 + 36 = 76 wide
    // at x 20 + 4 = 24. The spanning cell then covers 20 + 4 + 76 = 100.
    columns->SetHorizontalGeometry(0, 100);
    EXPECT_EQ(narrow->Rect.x, 0);
    EXPECT_EQ(wide->Rect.x, 24);
    EXPECT_EQ(wide->Rect.width, 76) << "the weighted column takes the spare room";
    EXPECT_EQ(spanning->Rect.x, 0);
    EXPECT_EQ(spanning->Rect.width, 100) << "both columns and the gap between them";
    grid->AddItem(columns);
    // Removing at (1, 1) takes out the spanning cell, because its area covers that point even
    // though it starts at column 0.
    columns->RemoveCellsAt(1, 1);
    EXPECT_EQ(columns->Count(), 2u) << "the spanning cell covered (1, 1)";
    EXPECT_EQ(columns->ColumnAxis.Count(), 2u) << "the grid does not shrink";

    GUI::LayoutGrid alone;
    Block outside;
    // Rows 0 to 4 for the cell plus the empty row kept after the last filled one make six.
    alone.AddItemAt(new GUI::LayoutWidgetItem(&outside), 0, 0, 0, 4);
    EXPECT_EQ(alone.RowAxis.Count(), 6u) << "five rows for the cell, and a new one after it";
}

TEST_F(GuiLayoutTest, AUiGridPlacesItemsByRowColumnAndSpan)
{
    GUI::ParsedXML* document = ZephTest::ParseUi(R"(<ui version="5.0"><widget class="QWidget" name="Panel">
        <layout class="QGridLayout" name="Cells">
          <property name="hspacing"><number>4</number></property>
          <item row="0" column="0"><widget class="QWidget" name="A"/></item>
          <item row="0" column="1"><widget class="QWidget" name="B"/></item>
          <item row="1" column="0"><widget class="QWidget" name="C"/></item>
          <item row="1" column="1"><widget class="QWidget" name="D"/></item>
          <item row="2" column="0" colspan="2"><widget class="QWidget" name="E"/></item>
        </layout></widget></ui>)");
    // Rows 0 to 2 hold the five items and one empty row follows, giving 4 rows; the colspan of 2
    // makes the fifth cell's last column 1.
    auto* panel = static_cast<Container*>(document->CreateWidget(root, "Panel"));
    auto* grid = dynamic_cast<GUI::LayoutGrid*>(panel->Layout);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->HSpacing, 4);
    EXPECT_EQ(grid->ColumnAxis.Count(), 2u);
    EXPECT_EQ(grid->RowAxis.Count(), 4u);
    EXPECT_EQ(grid->Cells[4].LastColumn, 1);
    EXPECT_EQ(panel->Children.size(), 5u);
}

TEST_F(GuiLayoutTest, ACircleSetsItsItemsClockwiseFromTheTop)
{
    // HSpacing and VSpacing act as horizontal and vertical radii: the circle is 2 × 100 + 20 wide
    // and 2 × 50 + 20 high, with the centre in the middle.
    auto* circle = Install<GUI::LayoutCircular>();
    circle->HSpacing = 100;
    circle->VSpacing = 50;
    std::vector<Block*> blocks;
    for (int i = 0; i < 4; ++i)
    {
        blocks.push_back(new Block(20, 20));
        circle->AddItem(new GUI::LayoutWidgetItem(blocks.back()));
    }
    EXPECT_EQ(circle->ComputeWidth(), 220);
    EXPECT_EQ(circle->ComputeHeight(), 120);
    EXPECT_EQ(circle->CenterX, 110);
    EXPECT_EQ(circle->CenterY, 60);
    circle->SetHorizontalGeometry(0, 220);
    circle->SetVerticalGeometry(0, 120);
    // Centre offsets for four items a quarter turn apart, starting at the top and turning
    // clockwise, with y growing downward.
    const std::vector<std::pair<int, int>> centres{{0, -50}, {100, 0}, {0, 50}, {-100, 0}};
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i]->Rect.x + 10 - 110, centres[i].first) << i;
        EXPECT_EQ(blocks[i]->Rect.y + 10 - 60, centres[i].second) << i;
    }

    // A span of 180 degrees spreads the four items 45 degrees apart, so item i sits at angle 45i
    // with x = 100 sin and y = -50 cos, rounded.
    circle->Span = 180.0f;
    circle->ComputeWidth();
    circle->ComputeHeight();
    // Sizes are recomputed first, as the new span changes how far the items reach.
    circle->SetHorizontalGeometry(0, circle->PreferredWidth);
    circle->SetVerticalGeometry(0, circle->PreferredHeight);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const float radians = 45.0f * static_cast<float>(i) * (6.2831855f / 360.0f);
        EXPECT_EQ(blocks[i]->Rect.x + 10 - circle->CenterX, std::lrint(100.0f * std::sin(radians))) << i;
        EXPECT_EQ(blocks[i]->Rect.y + 10 - circle->CenterY, std::lrint(-50.0f * std::cos(radians))) << i;
    }

    // Symmetric makes the height reach as far below the centre as above, bringing it back to 2 ×
    // 50 + 20.
    circle->Symmetric = true;
    EXPECT_EQ(circle->ComputeHeight(), 120) << "as far below the centre as above";
}

TEST_F(GuiLayoutTest, WidgetsMoveBetweenLayoutsAndContainers)
{
    auto* box = Install<GUI::LayoutVBox>();
    Container* other = Add<Container>(root, "other");
    auto* otherBox = new GUI::LayoutHBox;
    other->InstallLayout(otherBox);
    Block* moved = Append(otherBox, 5, 5);
    EXPECT_EQ(moved->Parent, other);

    // Attaching a widget that already has a layout item moves it: the old item goes, and the
    // widget's parent becomes the new layout's container.
    GUI::Layout::AttachWidget(moved, box);
    EXPECT_EQ(otherBox->Count(), 0u) << "the old item is destroyed";
    EXPECT_EQ(moved->Parent, root);
    EXPECT_EQ(moved->LayoutItem, box->ItemAt(0));

    auto* nested = new GUI::LayoutHBox;
    nested->AppendWidget(new Block);
    nested->AppendWidget(new Block);
    EXPECT_TRUE(nested->Container == nullptr);
    // Until it is added the nested box has no container; adding it puts its two blocks under root
    // beside other and moved.
    box->AddItem(nested);
    EXPECT_EQ(root->Children.size(), 4u) << "a nested layout brings its widgets into the container at once";
    EXPECT_EQ(nested->Container, root);
}

TEST_F(GuiLayoutTest, LayoutTablesReachItemsAndWidgets)
{
    auto* box = Install<GUI::LayoutVBox>();
    Block* first = Append(box, 5, 5);
    first->Name = "first";
    Append(box, 5, 5)->Name = "second";
    Block* loose = new Block(5, 5);
    loose->Name = "loose";
    PublishLayout(box, "box");
    Publish(loose, "loose");
    Publish(first, "first");
    // GetWidget counts from 0 and gives nil for -1, and a margin of 3.9 is truncated to 3. Adding
    // first again moves it last. RemoveWidget takes second out of the box only, while DeleteWidget
    // destroys loose.
    EXPECT_EQ(Run(R"lua(
        size = box:GetSize()
        secondName = box:GetWidget(1):Name()
        none = box:GetWidget(-1)
        box:SetMargin(3.9)
        margin = box:GetMargin()
        box:AddWidget(loose)
        box:AddWidget(first)
        order = box:GetWidget(0):Name() .. box:GetWidget(1):Name() .. box:GetWidget(2):Name()
        box:RemoveWidget(0)
        box:DeleteWidget(loose)
    )lua"),
              "");
    EXPECT_EQ(lua->GetGlobal("size").GetNumber(), 2);
    EXPECT_EQ(std::string(lua->GetGlobal("secondName").GetString()), "second");
    EXPECT_TRUE(lua->GetGlobal("none").IsNil());
    EXPECT_EQ(box->Margin, 3);
    EXPECT_EQ(std::string(lua->GetGlobal("order").GetString()), "secondloosefirst")
        << "adding a widget already there moves it to the end";
    EXPECT_EQ(box->Count(), 1u) << "removed second, deleted loose";
    EXPECT_EQ(root->Children.size(), 2u) << "second stays a child; loose is gone";
    // A numeric string is still refused, because the argument must be a Lua number.
    EXPECT_NE(Run("box:SetSpacing('2')").find("bad argument"), std::string::npos);
}

TEST_F(GuiLayoutTest, GridTablesAddAtNegativeIndicesFromTheEnd)
{
    auto* grid = Install<GUI::LayoutGrid>();
    // Three columns and two rows, so a column of -1 resolves to the last column, 2.
    grid->Resize(3, 2);
    PublishLayout(grid, "grid");
    Block* widget = new Block(5, 5);
    Publish(widget, "widget");
    // GetPosition answers column then row, and nil for a table that is not a placed widget.
    EXPECT_EQ(Run(R"lua(
        grid:AddWidgetAt(widget, -1, 0)
        column, row = grid:GetPosition(widget)
        missing = grid:GetPosition({})
    )lua"),
              "");
    EXPECT_EQ(lua->GetGlobal("column").GetNumber(), 2);
    EXPECT_EQ(lua->GetGlobal("row").GetNumber(), 0);
    EXPECT_TRUE(lua->GetGlobal("missing").IsNil());
    EXPECT_EQ(widget->Parent, root);
}

TEST_F(GuiLayoutTest, NothingIsPlacedInsideItselfOrFarBeyondTheGrid)
{
    // Three refused moves follow, each logging one error: putting root inside its own child,
    // attaching root to its child's layout, and placing panel in panel's own grid.
    Container* panel = Add<Container>(root, "panel");
    auto* grid = new GUI::LayoutGrid;
    panel->InstallLayout(grid);
    panel->AddChild(0, root);
    GUI::Layout::AttachWidget(root, grid);
    grid->AddWidgetAt(panel, 0, 0, 0, 0);
    EXPECT_EQ(root->Parent, nullptr);
    EXPECT_EQ(panel->Parent, root);
    EXPECT_EQ(grid->Count(), 0u);
    EXPECT_EQ(errors->lines.size(), 3u);

    Block* far = Add(root, "far");
    // A column at the limit is refused and the grid keeps its single column. A row just under the
    // limit is accepted, and the grid grows to the limit plus the empty row after the last used
    // one. The two placements log one more error line between them.
    grid->AddWidgetAt(far, GUI::LayoutGrid::kMaximumLines, 0, GUI::LayoutGrid::kMaximumLines, 0);
    EXPECT_EQ(grid->ColumnAxis.Count(), 1u);
    EXPECT_EQ(far->Parent, root) << "a refused widget stays where it was";
    grid->AddWidgetAt(far, 0, GUI::LayoutGrid::kMaximumLines - 1, 0, GUI::LayoutGrid::kMaximumLines - 1);
    EXPECT_EQ(grid->RowAxis.Count(), static_cast<uint32_t>(GUI::LayoutGrid::kMaximumLines) + 1);
    EXPECT_EQ(far->Parent, panel);
    EXPECT_EQ(errors->lines.size(), 4u);
}
