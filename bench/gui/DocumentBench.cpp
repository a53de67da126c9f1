// A 2,000-widget menu read from its document, and a mouse move over it. The menu: 40 panels in
// an 8 x 5 grid filling 1024 x 768, each holding 7 x 7 pressable cells, all placed by their
// geometry. Ours: the ".ui" document parsed and its widget tree made by the factories (a root's
// tree for the move, whose hover targets follow the mouse). Reference: CEGUI 0.8 on its null
// renderer with its Xerces parser loading the same tree of default windows from a ".layout" file
// (which it also validates against its schema), and taking the mouse position.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Window.h"
#include "core/XML/Platform.h"
#include "display/NullDevice.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/Root.h"
#include "gui/GUI/WindowHandler.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPanelColumns = 8;
constexpr int kPanelRows = 5;
constexpr int kCells = 7;
constexpr int kPanelWidth = kWidth / kPanelColumns;
constexpr int kPanelHeight = kHeight / kPanelRows;
constexpr int kCellWidth = kPanelWidth / kCells;
constexpr int kCellHeight = kPanelHeight / kCells;

// Two points the mouse moves between, over cells of different panels inside the root's screen,
// which is 640 x 480 until a display mode is chosen.
constexpr int kMoves[2][2] = {{70, 90}, {600, 420}};

struct Box
{
    int x, y, width, height;
};

// Calls add (name, box, depth) for the menu, each panel and each cell, parents first.
template <class Add> void ForEachItem(Add add)
{
    add("Menu", Box{0, 0, kWidth, kHeight}, 0);
    for (int panel = 0; panel < kPanelColumns * kPanelRows; ++panel)
    {
        const Box panelBox{panel % kPanelColumns * kPanelWidth, panel / kPanelColumns * kPanelHeight, kPanelWidth,
                           kPanelHeight};
        add("Panel" + std::to_string(panel), panelBox, 1);
        for (int cell = 0; cell < kCells * kCells; ++cell)
            add("Cell" + std::to_string(panel) + "_" + std::to_string(cell),
                Box{cell % kCells * kCellWidth, cell / kCells * kCellHeight, kCellWidth, kCellHeight}, 2);
    }
}

// The menu as a ".ui" document: containers of containers, the cells pressable coloured frames.
std::string UiDocument()
{
    std::string text = "<ui version=\"5.0\">";
    int open = 0;
    ForEachItem(
        [&](const std::string& name, Box box, int depth)
        {
            for (; open > depth; --open)
                text += "</widget>";
            text += "<widget class=\"" + std::string(depth == 2 ? "GUI::Frame" : "QWidget") + "\" name=\"" + name +
                    "\"><property name=\"geometry\"><rect><x>" + std::to_string(box.x) + "</x><y>" +
                    std::to_string(box.y) + "</y><width>" + std::to_string(box.width) + "</width><height>" +
                    std::to_string(box.height) + "</height></rect></property>";
            if (depth == 2)
                text += "<property name=\"color\"><string>FF4080C0</string></property>"
                        "<property name=\"pressable\"><bool>true</bool></property>"
                        "<property name=\"sizePolicy\"><sizepolicy><hsizetype>0</hsizetype><vsizetype>0</vsizetype>"
                        "<horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>";
            open = depth + 1;
        });
    for (; open > 0; --open)
        text += "</widget>";
    return text + "</ui>";
}

// The same tree as a CEGUI layout of default windows at absolute areas.
std::string Layout()
{
    std::string text = "<?xml version=\"1.0\" ?><GUILayout version=\"4\">";
    int open = 0;
    ForEachItem(
        [&](const std::string& name, Box box, int depth)
        {
            for (; open > depth; --open)
                text += "</Window>";
            text += "<Window type=\"DefaultWindow\" name=\"" + name + "\"><Property name=\"Area\" value=\"{{0," +
                    std::to_string(box.x) + "},{0," + std::to_string(box.y) + "},{0," +
                    std::to_string(box.x + box.width) + "},{0," + std::to_string(box.y + box.height) + "}}\"/>";
            open = depth + 1;
        });
    for (; open > 0; --open)
        text += "</Window>";
    return text + "</GUILayout>";
}

// A fresh folder made the data folder, then the window handler on the recording null device,
// with the menu's document in the folder.
class OurSide
{
public:
    OurSide() : folder_(MakeDataFolder()), window_(kWidth, kHeight, "gui document bench", 0)
    {
        XML::Initialize();
        started_ = DPY::StartRecordingDevice(window_);
        GUI::WindowHandler::Instance();
        std::ofstream("menu.ui") << UiDocument();
    }
    ~OurSide()
    {
        GUI::WindowHandler::Release();
        DPY::StopRecordingDevice();
        SYS_DiskFileSystem::Release();
        std::filesystem::remove_all(folder_);
    }
    OurSide(const OurSide&) = delete;
    OurSide& operator=(const OurSide&) = delete;

    bool Started() const { return started_; }

    GUI::Widget* Load()
    {
        GUI::ParsedXML* document = GUI::WindowHandler::InstancePointer()->ParseUiFile("menu.ui");
        return document ? document->LoadWidget("Menu", nullptr) : nullptr;
    }

private:
    static std::string MakeDataFolder()
    {
        char pattern[] = "/tmp/zeph-ui-bench-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        if (chdir(folder.c_str()) != 0)
            std::abort();
        SYS::InitializeFileSystem();
        return folder;
    }

    std::string folder_;
    SYS_Window window_;
    bool started_ = false;
};

// CEGUI with its null renderer and Xerces parser, the layout in a folder of its own.
class ReferenceSide
{
public:
    ReferenceSide()
    {
        char pattern[] = "/tmp/zeph-cegui-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::ofstream(folder_ + "/menu.layout") << Layout();
        std::filesystem::copy_file(CEGUI_DATA "/xml_schemas/GUILayout.xsd", folder_ + "/GUILayout.xsd");
        new CEGUI::DefaultLogger();
        CEGUI::Logger::getSingleton().setLogFilename(folder_ + "/cegui.log");
        CEGUI::Logger::getSingleton().setLoggingLevel(CEGUI::Errors);
        CEGUI::System::setDefaultXMLParserName("XercesParser");
        CEGUI::NullRenderer::bootstrapSystem();
        auto* resources =
            static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
        // The layout and the schema it is checked against, found in the default group.
        resources->setResourceGroupDirectory("layouts", folder_);
        resources->setDefaultResourceGroup("layouts");
        CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(kWidth, kHeight));
    }
    ~ReferenceSide() { std::filesystem::remove_all(folder_); }
    ReferenceSide(const ReferenceSide&) = delete;
    ReferenceSide& operator=(const ReferenceSide&) = delete;

    CEGUI::Window* Load() { return CEGUI::WindowManager::getSingleton().loadLayoutFromFile("menu.layout"); }

    static void Destroy(CEGUI::Window* window)
    {
        CEGUI::WindowManager::getSingleton().destroyWindow(window);
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }

private:
    std::string folder_;
};

ReferenceSide& Reference()
{
    static ReferenceSide* side = new ReferenceSide;
    return *side;
}

void OursLoad(benchmark::State& state)
{
    OurSide side;
    if (!side.Started())
        return state.SkipWithError("no null display");
    for (auto _ : state)
    {
        GUI::Widget* menu = side.Load();
        if (!menu)
            return state.SkipWithError("the document did not load");
        delete menu;
    }
}

void ReferenceLoad(benchmark::State& state)
{
    ReferenceSide& side = Reference();
    for (auto _ : state)
        ReferenceSide::Destroy(side.Load());
}

void OursMouseMove(benchmark::State& state)
{
    OurSide side;
    if (!side.Started())
        return state.SkipWithError("no null display");
    auto root = std::make_unique<GUI::Root>();
    GUI::Widget* menu = side.Load();
    root->Container.AddChild(0, menu);
    // As the root's next update would: the tree laid out for its new child.
    root->UpdateSize();
    int move = 0;
    for (auto _ : state)
    {
        root->MouseX = kMoves[move][0];
        root->MouseY = kMoves[move][1];
        root->UpdateHoverTargets();
        benchmark::DoNotOptimize(root->HoveredPressable);
        move ^= 1;
    }
    if (!root->HoveredPressable)
        state.SkipWithError("no cell under the mouse");
}

void ReferenceMouseMove(benchmark::State& state)
{
    ReferenceSide& side = Reference();
    CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
    CEGUI::Window* menu = side.Load();
    context.setRootWindow(menu);
    // The null renderer leaves the cursor without an area to move in.
    const CEGUI::Rectf screen(0.0f, 0.0f, float(kWidth), float(kHeight));
    context.getMouseCursor().setConstraintArea(&screen);
    int move = 0;
    for (auto _ : state)
    {
        context.injectMousePosition(float(kMoves[move][0]), float(kMoves[move][1]));
        benchmark::DoNotOptimize(context.getWindowContainingMouse());
        move ^= 1;
    }
    if (context.getWindowContainingMouse() == menu)
        state.SkipWithError("no cell under the mouse");
    context.setRootWindow(nullptr);
    ReferenceSide::Destroy(menu);
}
} // namespace

BENCHMARK(OursLoad)->Name("UiDocument2000Load/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceLoad)->Name("UiDocument2000Load/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(OursMouseMove)->Name("UiDocument2000MouseMove/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReferenceMouseMove)->Name("UiDocument2000MouseMove/reference")->Unit(benchmark::kMicrosecond);
