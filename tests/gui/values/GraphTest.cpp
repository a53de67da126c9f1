/*
 * Checks a graph layer that maps data stores onto its rectangle and draws their points as line
 * segments or a filled polygon. AddStore starts a store with its graph range, and AddPoint appends
 * to the latest store. Drawing is recorded, and Lines keeps only the line quads. Graphs come from
 * NewGraph with a green enabled colour, from Lua, or from the UI loader for the property cases.
 */
#include "gui/GUI/Graph.h"

#include "gui/values/ValuesFixture.h"

using GUI::GraphLayer;
using ZephTest::RecordedQuad;

namespace
{
class GraphTest : public ZephTest::ValuesTest
{
protected:
    GraphLayer* NewGraph(GUI::Rect rect)
    {
        GraphLayer* graph = Add(new GraphLayer, rect);
        // This colour is what the segments and the fill are drawn with.
        graph->SetEnabledColorValue(0xFF00FF00);
        return graph;
    }

    static std::vector<RecordedQuad> Lines(GraphLayer* graph)
    {
        std::vector<RecordedQuad> lines;
        for (const RecordedQuad& quad : Drawn(graph))
            if (quad.kind == RecordedQuad::kLine)
                lines.push_back(quad);
        return lines;
    }
};

TEST_F(GraphTest, AStoreMapsOntoTheWidgetWithYUpwardBothWays)
{
    // Range (0, 0, 10, 10) on an 11 x 11 widget at (100, 50).
    GraphLayer* graph = NewGraph({100, 50, 11, 11});
    // A range of 10 over 11 pixels gives 10 one-pixel steps. y is flipped, so graph (0, 0) lands
    // at the widget's bottom-left, (100, 50 + 10), and the mapping runs back the same way.
    graph->AddStore(0.0f, 0.0f, 10.0f, 10.0f);
    const struct
    {
        SPM::V2d graphPoint, widgetPoint;
    } cases[] = {
        {{0.0f, 0.0f}, {100.0f, 60.0f}},
        {{10.0f, 10.0f}, {110.0f, 50.0f}},
        {{5.0f, 5.0f}, {105.0f, 55.0f}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(graph->GraphToWidget(c.graphPoint), c.widgetPoint) << c.graphPoint.x << "," << c.graphPoint.y;
        EXPECT_EQ(graph->WidgetToGraph(c.widgetPoint), c.graphPoint) << c.widgetPoint.x << "," << c.widgetPoint.y;
    }
    Publish(graph, "graph");
    EXPECT_EQ(Run("local x, y = graph:WidgetToGraphCoord(105, 55) assert(x == 5 and y == 5)\n"
                  "x, y = graph:GraphCoordToWidget(5, 5) assert(x == 105 and y == 55)"),
              "");
    // A non-number coordinate makes the Lua call fail with an error text.
    EXPECT_NE(Run("graph:WidgetToGraphCoord('a', 1)"), "");
}

TEST_F(GraphTest, WithoutARangeToMapThePointIsAnsweredUnchanged)
{
    GraphLayer* graph = NewGraph({0, 0, 11, 11});
    const SPM::V2d point(3.0f, 4.0f);
    EXPECT_EQ(graph->GraphToWidget(point), point) << "no store";
    // A range of zero width cannot be divided by, so points come back as given.
    graph->AddStore(0.0f, 0.0f, 0.0f, 10.0f);
    EXPECT_EQ(graph->WidgetToGraph(point), point) << "a range of zero width";
    // Reset gives a valid range again, and then a widget one pixel wide leaves no steps to map
    // onto.
    graph->Reset(0.0f, 0.0f, 10.0f, 10.0f);
    graph->Rect.width = 1;
    EXPECT_EQ(graph->GraphToWidget(point), point) << "a widget one pixel wide";
}

TEST_F(GraphTest, PolylinesCloseOnRequestAndStoresAreNeverJoined)
{
    GraphLayer* graph = NewGraph({0, 0, 11, 11});
    graph->AddStore(0.0f, 0.0f, 10.0f, 10.0f);
    for (const SPM::V2d& p : {SPM::V2d(0, 0), SPM::V2d(10, 0), SPM::V2d(10, 10)})
        graph->AddPoint(p.x, p.y);
    // Three points give two segments while the line is open.
    EXPECT_EQ(Lines(graph).size(), 2u) << "three points, open";
    graph->SetClosed(true);
    std::vector<RecordedQuad> lines = Lines(graph);
    // Closing adds a segment from the last point, graph (10, 10), which is widget (10, 0), back to
    // graph (0, 0), which is widget (0, 10).
    ASSERT_EQ(lines.size(), 3u) << "closed";
    EXPECT_EQ(lines[2].corner0, SPM::V2d(10.0f, 0.0f));
    EXPECT_EQ(lines[2].corner1, SPM::V2d(0.0f, 10.0f)) << "back to the first point";
    EXPECT_EQ(lines[2].color, 0xFF00FF00u);

    graph->SetClosed(false);
    // A second store's two points make one segment of their own. Nothing links them to the first
    // store, so there are three in all.
    graph->AddStore(0.0f, 0.0f, 10.0f, 10.0f);
    graph->AddPoint(0.0f, 10.0f);
    graph->AddPoint(5.0f, 10.0f);
    lines = Lines(graph);
    ASSERT_EQ(lines.size(), 3u) << "two and one, no segment between the stores";
    EXPECT_EQ(lines[2].corner0, SPM::V2d(0.0f, 0.0f));

    Publish(graph, "graph");
    // RemoveLastPoint empties the last store of both its points, and the first store keeps its
    // three.
    EXPECT_EQ(Run("graph:RemoveLastPoint()"), "");
    EXPECT_TRUE(graph->Stores.back().Points.empty()) << "every point of the last store goes";
    EXPECT_EQ(graph->Stores.front().Points.size(), 3u);
}

TEST_F(GraphTest, ThicknessZeroDrawsFillsOnly)
{
    GraphLayer* graph = NewGraph({0, 0, 11, 11});
    graph->AddStore(0.0f, 0.0f, 10.0f, 10.0f);
    for (const SPM::V2d& p : {SPM::V2d(0, 0), SPM::V2d(10, 0), SPM::V2d(5, 10)})
        graph->AddPoint(p.x, p.y);
    // Thickness 0 draws no segments, while the fill still triangulates the store: three points,
    // one triangle, ending at graph (5, 10), which is widget (5, 0).
    graph->SetThickness(0);
    graph->SetFilled(true);
    EXPECT_TRUE(Lines(graph).empty());
    EXPECT_EQ(graph->Polygon.TriangleCount(), 1u) << "the store was filled";
    EXPECT_EQ(graph->Polygon.points.back(), SPM::V2d(5.0f, 0.0f));
    EXPECT_EQ(graph->Polygon.color, 0xFF00FF00u);
}

TEST_F(GraphTest, TheRandomPropertyAddsATestStoreAndIsWrittenFalse)
{
    // "random" fills one store of 101 points from x 0.5 to 5.5, a step of 0.05, with whole-number
    // y values in [0, 200).
    GUI::Widget* widget = Create("<ui version='5.0'><widget class='Graph' name='graph'>"
                                 "<property name='random'><bool>true</bool></property>"
                                 "<property name='thickness'><number>3</number></property>"
                                 "<property name='closed'><bool>true</bool></property>"
                                 "</widget></ui>",
                                 "graph");
    auto* graph = dynamic_cast<GraphLayer*>(widget);
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->Stores.size(), 1u);
    const GUI::GraphDataStore& store = graph->Stores[0];
    EXPECT_EQ(store.Points.size(), 101u);
    EXPECT_EQ(store.X0, 0.5f);
    EXPECT_EQ(store.YSpan, 210.0f);
    EXPECT_FLOAT_EQ(store.Points.back().x, 5.5f);
    for (const SPM::V2d& point : store.Points)
        EXPECT_TRUE(point.y >= 0.0f && point.y < 200.0f && point.y == float(int(point.y)));
    EXPECT_EQ(graph->GetThickness(), 3u);
    EXPECT_TRUE(graph->Closed);
    GUI::GraphFactory& level = GUI::GraphFactory::Instance();
    // "random" writes back as false, so reading the written form adds no test store. Thickness is
    // written as it was read.
    EXPECT_EQ(Written(level, graph, "random"), "bool:false");
    EXPECT_EQ(Written(level, graph, "thickness"), "number:3");
    delete widget;
}

TEST_F(GraphTest, AWidgetUnderTwoPixelsOrAStoreWithoutRangeDrawsNothing)
{
    // A widget 1 pixel wide and a store with a y range of zero both draw no segments.
    GraphLayer* thin = NewGraph({0, 0, 1, 50});
    thin->AddStore(0.0f, 0.0f, 10.0f, 10.0f);
    thin->AddPoint(0.0f, 0.0f);
    thin->AddPoint(10.0f, 10.0f);
    EXPECT_TRUE(Lines(thin).empty());
    GraphLayer* flat = NewGraph({0, 0, 50, 50});
    flat->AddStore(0.0f, 0.0f, 10.0f, 0.0f);
    flat->AddPoint(0.0f, 0.0f);
    flat->AddPoint(10.0f, 10.0f);
    EXPECT_TRUE(Lines(flat).empty());
}
} // namespace
