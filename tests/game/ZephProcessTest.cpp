// Starts the real game as a child process on the sample data, headless under a
// virtual X display, and checks how it starts and how it ends.
// clang-format off
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <png.h>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

// After the test framework: Xlib's macros (None, Bool, Status) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(20);
// The engine's clear colour with the sample configuration, which sets none: red 188, green 230,
// blue 237.
constexpr unsigned long kBackground = 0xBCE6EDu;

// The child makes and destroys windows of its own while the test walks the window tree
// (a probe window during its GL start-up), so a window listed a moment ago may be gone
// when it is asked about: the query then fails instead of ending the test process.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

struct Child
{
    // True once the child has ended; its status is kept.
    bool Ended()
    {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }

    pid_t pid = -1;
    int errorOutput = -1;
    bool ended = false;
    int status = 0;
};

// Whether any process has read a file since the watch began.
class ReadWatch
{
public:
    explicit ReadWatch(const fs::path& file) : descriptor_(inotify_init1(IN_NONBLOCK))
    {
        if (descriptor_ >= 0)
            inotify_add_watch(descriptor_, file.c_str(), IN_ACCESS);
    }
    ~ReadWatch()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    bool WasRead() const
    {
        alignas(inotify_event) char events[4096];
        return descriptor_ >= 0 && read(descriptor_, events, sizeof events) > 0;
    }

private:
    int descriptor_;
};

// What a picture says of a pixel it cannot know (a 3D widget's content, a graph of frame times):
// transparent black, which no window pixel is.
constexpr uint32_t kAnyPixel = 0;

// A picture of opaque or translucent pixels, 0xAARRGGBB.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture ReadPicture(const fs::path& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return picture;
    image.format = PNG_FORMAT_BGRA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        picture = Picture();
    return picture;
}

std::string ReadText(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Source over target with the source's alpha, the source's colour tinted by tint (the vertex
// colour of a GUI quad), rounded to the nearest byte.
void Blend(Picture& target, int x, int y, uint32_t source, uint32_t tint = 0xFFFFFFFFu)
{
    if (x < 0 || y < 0 || x >= target.width || y >= target.height)
        return;
    const auto channel = [](uint32_t value, int shift) { return double((value >> shift) & 0xFF) / 255.0; };
    const double alpha = channel(source, 24) * channel(tint, 24);
    // A pixel the picture cannot know stays unknown under anything translucent.
    if (target.At(x, y) == kAnyPixel && alpha < 1.0)
        return;
    uint32_t result = 0xFF000000u;
    for (const int shift : {16, 8, 0})
    {
        const double value =
            channel(source, shift) * channel(tint, shift) * alpha + channel(target.At(x, y), shift) * (1.0 - alpha);
        result |= uint32_t(std::lround(value * 255.0)) << shift;
    }
    target.At(x, y) = result;
}

struct Box
{
    int x, y, width, height;
};

// A nine-patch of corner blocks block x block: corners as they are, edges and middle stretched.
void DrawNinePatch(Picture& target, const Picture& texture, int block, Box box)
{
    const auto source = [block](int at, int size, int textureSize)
    {
        if (at < block)
            return at;
        if (at >= size - block)
            return textureSize - (size - at);
        const int middle = textureSize - 2 * block;
        return block + (at - block) * middle / (size - 2 * block);
    };
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            Blend(target, box.x + x, box.y + y,
                  texture.At(source(x, box.width, texture.width), source(y, box.height, texture.height)));
}

// A bitmap font: its atlas and each code's region and pen advance from its ".fnt" table.
struct BitmapFont
{
    Picture atlas;
    std::map<int, std::map<std::string, int>> glyphs;
    int lineHeight = 0;

    int Width(const std::string& text) const
    {
        int width = 0;
        for (const unsigned char c : text)
            width += glyphs.at(c).at("xadvance");
        return width;
    }
};

BitmapFont ReadFont(const fs::path& atlas, const fs::path& table)
{
    BitmapFont font;
    font.atlas = ReadPicture(atlas);
    std::istringstream lines(ReadText(table));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::map<std::string, int> fields;
        for (std::string field; words >> field;)
            fields[field.substr(0, field.find('='))] = std::stoi(field.substr(field.find('=') + 1));
        if (word == "info")
            font.lineHeight = fields["size"];
        else if (word == "char")
            font.glyphs[fields["id"]] = fields;
    }
    return font;
}

// One line of text in the box, each glyph's region blitted at the pen: centred both ways, or
// from the box's left edge and centred vertically, or from its top left corner.
enum class Placement
{
    Centred,
    Left,
    TopLeft
};

void DrawText(Picture& target, const BitmapFont& font, const std::string& text, Box box, uint32_t colour,
              Placement placement = Placement::Centred)
{
    int pen = box.x + (placement == Placement::Centred ? (box.width - font.Width(text)) / 2 : 0);
    const int top = box.y + (placement == Placement::TopLeft ? 0 : (box.height - font.lineHeight) / 2);
    for (const unsigned char c : text)
    {
        const std::map<std::string, int>& glyph = font.glyphs.at(c);
        for (int y = 0; y < glyph.at("height"); ++y)
            for (int x = 0; x < glyph.at("width"); ++x)
                Blend(target, pen + glyph.at("xoffset") + x, top + glyph.at("yoffset") + y,
                      font.atlas.At(glyph.at("x") + x, glyph.at("y") + y), colour);
        pen += glyph.at("xadvance");
    }
}

// A widget of a ".ui" document: class, name, geometry, its own properties' texts and its children.
struct MenuWidget
{
    std::string className, name;
    Box box;
    std::map<std::string, std::string> properties;
    std::vector<MenuWidget> children;
};

// The widget trees of a ".ui" document (properties come before a widget's children).
std::vector<MenuWidget> ReadWidgets(const std::string& document)
{
    const std::regex tag(R"rx(<widget class="([^"]+)" name="([^"]+)"[^>]*>|</widget>)rx");
    const std::regex geometry(R"rx(<rect><x>(\d+)</x><y>(\d+)</y><width>(\d+)</width><height>(\d+)</height></rect>)rx");
    const std::regex property(R"rx(<property name="(\w+)"><\w+>([^<]*)</\w+></property>)rx");
    std::vector<MenuWidget> top;
    std::vector<MenuWidget*> open;
    for (std::sregex_iterator found(document.begin(), document.end(), tag), none; found != none; ++found)
    {
        if (!(*found)[1].matched)
        {
            open.pop_back();
            continue;
        }
        std::vector<MenuWidget>& siblings = open.empty() ? top : open.back()->children;
        siblings.push_back(MenuWidget{(*found)[1], (*found)[2], {0, 0, 0, 0}, {}, {}});
        MenuWidget& widget = siblings.back();
        const size_t from = size_t(found->position() + found->length());
        const std::string own = document.substr(from, document.find("<widget", from) - from);
        const std::string body = own.substr(0, own.find("</widget>"));
        std::smatch match;
        if (std::regex_search(body, match, geometry))
            widget.box = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
        for (std::sregex_iterator p(body.begin(), body.end(), property), end; p != end; ++p)
            widget.properties[(*p)[1]] = (*p)[2];
        open.push_back(&widget);
    }
    return top;
}

// How a test expects widgets to look where it differs from the document: a state texture
// ("texture" when not given, "pressedTexture" for a line edit in text mode), texts, shown or
// hidden widgets (the document's widgets have no "visible" property), and the line edit showing
// its cursor.
struct Look
{
    std::map<std::string, std::string> states = {};
    std::map<std::string, std::string> texts = {};
    std::map<std::string, bool> visible = {};
    std::string cursorIn = {};
};

// The sample menus as their files describe them: each menu centred in the window at its
// geometry's size; panels, buttons, check boxes, radio buttons and line edits with the textures,
// colours and spacing the resource file's style rules give their classes; texts in the font.
class MenuPainter
{
public:
    explicit MenuPainter(const fs::path& interface)
        : widgets_(ReadWidgets(ReadText(interface / "Menus.ui"))), resources_(ReadText(interface / "Resources.xml"))
    {
        const std::regex texture(
            R"rx(<file name="(\w+)"(?: type="Tile3x3" blockWidth="(\d+)"[^>]*)?>([^<]+)</file>)rx");
        for (std::sregex_iterator found(resources_.begin(), resources_.end(), texture), none; found != none; ++found)
            textures_[(*found)[1]] = {ReadPicture(interface / std::string((*found)[3])),
                                      (*found)[2].matched ? std::stoi((*found)[2]) : 0};
        std::smatch match;
        std::regex_search(resources_, match,
                          std::regex(R"rx(<file name="\w+" defaultFont="true">([^<]+)\.png</file>)rx"));
        const std::string font = match[1];
        font_ = ReadFont(interface / (font + ".png"), interface / (font + ".fnt"));
        const std::regex rule(R"rx(<style class="([\w:]+)"(?: name="(\w+)")?>([\s\S]*?)</style>)rx");
        const std::regex property(R"rx(<property name="(\w+)"><\w+>([^<]*)</\w+></property>)rx");
        for (std::sregex_iterator found(resources_.begin(), resources_.end(), rule), none; found != none; ++found)
        {
            const std::string body = (*found)[3];
            for (std::sregex_iterator p(body.begin(), body.end(), property), end; p != end; ++p)
                styles_[std::string((*found)[1]) + "/" + std::string((*found)[2])][(*p)[1]] = (*p)[2];
        }
    }

    // Where the menu's widget lies in the window, in window pixels.
    Box Place(const std::string& menu, const std::string& widget, int width, int height) const
    {
        Box found{0, 0, 0, 0};
        const MenuWidget& top = Menu(menu);
        if (!Find(top, widget, MenuBox(top, width, height), found))
            ADD_FAILURE() << widget << " is not in " << menu;
        return found;
    }

    void Paint(Picture& target, const std::string& menu, const Look& look = {}) const
    {
        const MenuWidget& top = Menu(menu);
        PaintWidget(target, top, MenuBox(top, target.width, target.height), look);
    }

private:
    const MenuWidget& Menu(const std::string& name) const
    {
        for (const MenuWidget& widget : widgets_)
            if (widget.name == name)
                return widget;
        throw std::runtime_error(name + " is not a menu");
    }

    static Box MenuBox(const MenuWidget& menu, int width, int height)
    {
        return {(width - menu.box.width) / 2, (height - menu.box.height) / 2, menu.box.width, menu.box.height};
    }

    static Box Inside(Box parent, Box child)
    {
        return {parent.x + child.x, parent.y + child.y, child.width, child.height};
    }

    static bool Find(const MenuWidget& widget, const std::string& name, Box box, Box& found)
    {
        if (widget.name == name)
        {
            found = box;
            return true;
        }
        for (const MenuWidget& child : widget.children)
            if (Find(child, name, Inside(box, child.box), found))
                return true;
        return false;
    }

    // A style rule's value for the class or, through the classes it derives from, theirs.
    std::string Style(const std::string& className, const std::string& property, const std::string& name = "") const
    {
        static const std::map<std::string, std::string> bases = {{"QPushButton", "GUI::AbstractButton"},
                                                                 {"QLineEdit", "GUI::AbstractButton"},
                                                                 {"QCheckBox", "GUI::AbstractButton"},
                                                                 {"QRadioButton", "QCheckBox"}};
        for (std::string level = className; !level.empty();)
        {
            for (const std::string& key : {level + "/" + name, level + "/"})
            {
                const auto rule = styles_.find(key);
                if (rule != styles_.end() && rule->second.count(property))
                    return rule->second.at(property);
            }
            const auto base = bases.find(level);
            level = base == bases.end() ? "" : base->second;
        }
        return "";
    }

    uint32_t Colour(const std::string& className, const std::string& styleName = "") const
    {
        return uint32_t(std::stoul(Style(className, "textColor", styleName), nullptr, 16));
    }

    // A nine-patch of its blocks, or a single image stretched over the box.
    void DrawTexture(Picture& target, const std::string& name, Box box) const
    {
        const auto& [picture, block] = textures_.at(name);
        if (block > 0)
        {
            DrawNinePatch(target, picture, block, box);
            return;
        }
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                Blend(target, box.x + x, box.y + y,
                      picture.At(x * picture.width / box.width, y * picture.height / box.height));
    }

    void PaintWidget(Picture& target, const MenuWidget& widget, Box box, const Look& look) const
    {
        const auto lookOf = [&widget](const std::map<std::string, std::string>& values, const std::string& fallback)
        {
            const auto found = values.find(widget.name);
            return found == values.end() ? fallback : found->second;
        };
        const auto property = [&widget](const std::string& name)
        {
            const auto found = widget.properties.find(name);
            return found == widget.properties.end() ? std::string() : found->second;
        };
        const std::string& type = widget.className;
        const std::string text = lookOf(look.texts, property("text"));
        const std::string texture = Style(type, lookOf(look.states, "texture"));
        if (IsUnknown(widget))
        {
            // Moving content, or widgets the test does not draw: a row holding a bar or spin box, a
            // scroll area with its vertical bar to the right.
            int right = box.x + box.width;
            for (const MenuWidget& child : widget.children)
                if (type == "QScrollArea" && child.className == "QScrollBar")
                    right += child.box.width;
            for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, target.height); ++y)
                for (int x = std::max(box.x, 0); x < std::min(right, target.width); ++x)
                    target.At(x, y) = kAnyPixel;
            return;
        }
        if (type == "QWidget" && !property("texture").empty())
            DrawTexture(target, property("texture"), box);
        else if (type == "QLabel")
            DrawText(target, font_, text, box, Colour(type, property("style")));
        else if (type == "QPushButton")
        {
            // The text lies inside the nine-patch's corner blocks.
            DrawTexture(target, texture, box);
            const int block = textures_.at(texture).second;
            DrawText(target, font_, text, {box.x + block, box.y + block, box.width - 2 * block, box.height - 2 * block},
                     Colour(type));
        }
        else if (type == "QCheckBox" || type == "QRadioButton")
        {
            // The box at the left edge, centred vertically, then the spacing and the text.
            const Picture& boxPicture = textures_.at(texture).first;
            const Box square{box.x, box.y + (box.height - boxPicture.height) / 2, boxPicture.width, boxPicture.height};
            DrawTexture(target, texture, square);
            if (property("checked") == "true")
                DrawTexture(target, Style(type, "checkedTexture"), square);
            const int indent = boxPicture.width + std::stoi(Style(type, "spacing"));
            DrawText(target, font_, text, {box.x + indent, box.y, box.width - indent, box.height}, Colour(type),
                     Placement::Left);
        }
        else if (type == "QLineEdit")
        {
            DrawTexture(target, texture, box);
            const int block = textures_.at(texture).second;
            const Box inside{box.x + block, box.y + block, box.width - 2 * block, box.height - 2 * block};
            const std::string shownText = property("password") == "true" ? std::string(text.size(), '*') : text;
            DrawText(target, font_, shownText, inside, Colour(type), Placement::TopLeft);
            if (look.cursorIn == widget.name)
            {
                const std::string cursor = Style(type, "cursorTexture");
                DrawTexture(
                    target, cursor,
                    {inside.x + font_.Width(shownText), inside.y, textures_.at(cursor).first.width, font_.lineHeight});
            }
        }
        // Of an exclusive container's children only the first one shown stays shown.
        bool earlierShown = false;
        for (const MenuWidget& child : widget.children)
        {
            const auto asked = look.visible.find(child.name);
            const bool shown = asked != look.visible.end()
                                   ? asked->second
                                   : !(earlierShown && property("exclusiveContent") == "true") &&
                                         child.properties.count("visible") == 0;
            earlierShown = earlierShown || shown;
            if (shown)
                PaintWidget(target, child, Inside(box, child.box), look);
        }
    }

    static bool IsUnknown(const MenuWidget& widget)
    {
        static const std::set<std::string> unknown = {"ModelDisplay", "Graph", "QScrollArea", "QScrollBar", "QSpinBox"};
        return unknown.count(widget.className) != 0 ||
               std::any_of(widget.children.begin(), widget.children.end(),
                           [](const MenuWidget& child)
                           { return child.className == "QScrollBar" || child.className == "QSpinBox"; });
    }

    std::vector<MenuWidget> widgets_;
    std::string resources_;
    std::map<std::string, std::pair<Picture, int>> textures_;
    std::map<std::string, std::map<std::string, std::string>> styles_;
    BitmapFont font_;
};

class ZephProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zeph-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        fs::create_directories(scratch_ / "home");
        fs::create_directories(scratch_ / "data");
    }

    void TearDown() override
    {
        // A child that a failed check left running.
        for (pid_t pid : started_)
            if (kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);
        if (display_)
            XCloseDisplay(display_);
        fs::remove_all(scratch_);
    }

    // Starts zeph in folder with the video driver given; its standard error is kept, its standard
    // output goes to StandardOutput().
    Child Start(const fs::path& folder, const char* videoDriver, const std::string& program = ZEPH_EXECUTABLE,
                const std::vector<std::string>& arguments = {})
    {
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        const pid_t pid = fork();
        if (pid == 0)
        {
            const int output = open(StandardOutput().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (output >= 0)
            {
                dup2(output, STDOUT_FILENO);
                close(output);
            }
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[0]);
            setenv("XDG_DATA_HOME", (scratch_ / "home").c_str(), 1);
            setenv("SDL_VIDEODRIVER", videoDriver, 1);
            if (chdir(folder.c_str()) == 0)
                execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        started_.push_back(pid);
        Child child;
        child.pid = pid;
        child.errorOutput = pipeEnds[0];
        return child;
    }

    // What the last child started wrote to its standard output: a file, since a pipe nobody reads
    // while the game runs would fill and stop it.
    fs::path StandardOutput() const { return scratch_ / "stdout.txt"; }

    // The exit code, or -1 when the child did not end normally in time (it is then killed).
    static int WaitForExit(Child& child)
    {
        const auto deadline = Clock::now() + kPatience;
        while (!child.Ended())
        {
            if (Clock::now() > deadline)
            {
                kill(child.pid, SIGKILL);
                waitpid(child.pid, &child.status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
    }

    static std::string ReadAll(int descriptor)
    {
        std::string text;
        char buffer[512];
        ssize_t count;
        while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(count));
        close(descriptor);
        return text;
    }

    bool OpenDisplay()
    {
        display_ = XOpenDisplay(nullptr);
        if (display_)
            XSetErrorHandler(IgnoreXError);
        return display_ != nullptr;
    }

    // A window named title anywhere under the root, or 0.
    Window FindWindow(Window parent, const std::string& title)
    {
        char* name = nullptr;
        if (XFetchName(display_, parent, &name) && name)
        {
            const bool found = title == name;
            XFree(name);
            if (found)
                return parent;
        }
        Window root, ancestor;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display_, parent, &root, &ancestor, &children, &count))
        {
            for (unsigned i = 0; i < count && !found; ++i)
                found = FindWindow(children[i], title);
            if (children)
                XFree(children);
        }
        return found;
    }

    bool IsMapped(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The window named title, once it is on screen when asked; 0 when none comes.
    Window WaitForWindow(Child& child, const std::string& title, bool onScreen = true)
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && !child.Ended())
        {
            Window window = FindWindow(DefaultRootWindow(display_), title);
            if (window && (!onScreen || IsMapped(window)))
                return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // The width and height of the window's icon, or 0 x 0 when it has none.
    std::pair<long, long> IconSize(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::pair<long, long> size{0, 0};
        if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0, 2, False,
                               AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
            data && format == 32 && count == 2)
        {
            const long* values = reinterpret_cast<const long*>(data);
            size = {values[0], values[1]};
        }
        if (data)
            XFree(data);
        return size;
    }

    // The icon's size once the child has set one; the window is on screen before
    // the start-up's last step gives it the icon.
    std::pair<long, long> WaitForIcon(Child& child, Window window)
    {
        const auto deadline = Clock::now() + kPatience;
        std::pair<long, long> size = IconSize(window);
        while (size.first == 0 && Clock::now() < deadline && !child.Ended())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            size = IconSize(window);
        }
        return size;
    }

    // True when the window tells the window manager that its size is fixed.
    bool HasFixedSize(Window window)
    {
        XSizeHints hints{};
        long supplied = 0;
        return XGetWMNormalHints(display_, window, &hints, &supplied) && (hints.flags & PMinSize) &&
               (hints.flags & PMaxSize) && hints.min_width == hints.max_width && hints.min_height == hints.max_height;
    }

    // True once a frame of the window's size is presented: its corners show the engine's clear
    // colour and its middle the main menu's panel (a GL window shows nothing of
    // its own until a frame is presented into it, and the menu is centred in the window).
    bool WaitForPresentedFrame(Child& child, Window window)
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && !child.Ended())
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, window, &attributes) && attributes.width > 0)
            {
                XImage* image = XGetImage(display_, window, 0, 0, unsigned(attributes.width),
                                          unsigned(attributes.height), AllPlanes, ZPixmap);
                const auto rgb = [image](int x, int y) { return XGetPixel(image, x, y) & 0xFFFFFF; };
                const int right = attributes.width - 1, bottom = attributes.height - 1;
                const bool presented = image && rgb(0, 0) == kBackground && rgb(right, 0) == kBackground &&
                                       rgb(0, bottom) == kBackground && rgb(right, bottom) == kBackground &&
                                       rgb(right / 2, bottom / 2) != kBackground;
                if (image)
                    XDestroyImage(image);
                if (presented)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // What a window manager sends when the user clicks the close button.
    void RequestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

    // Gives the window the keyboard, as a user's click would, and waits until the
    // server says it has it.
    bool Focus(Window window)
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline)
        {
            XRaiseWindow(display_, window);
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
            XSync(display_, False);
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(display_, &focused, &revert);
            if (focused == window)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Keys pressed in order and released at once in reverse, a quick tap: the release often
    // comes before the game's next read, which must still see the keys down.
    void TapKeys(std::initializer_list<KeySym> keys)
    {
        for (KeySym key : keys)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
        XSync(display_, False);
    }

    // The width and height in a PNG file's header, or 0 x 0 while the file is missing or short.
    static std::pair<uint32_t, uint32_t> PngSize(const fs::path& file)
    {
        unsigned char header[24] = {};
        std::ifstream stream(file, std::ios::binary);
        if (!stream.read(reinterpret_cast<char*>(header), sizeof header) ||
            std::string(reinterpret_cast<char*>(header) + 1, 3) != "PNG" ||
            std::string(reinterpret_cast<char*>(header) + 12, 4) != "IHDR")
            return {0, 0};
        const auto big = [&header](int at)
        {
            return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
                   header[at + 3];
        };
        return {big(16), big(20)};
    }

    // Presses the keys until the file holds a PNG header; its size then, or 0 x 0.
    // An X display on which XTest can press keys.
    bool OpenDisplayWithXTest()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return OpenDisplay() && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    // A copy of the sample data with Control+S bound to a script that saves "shot.png".
    fs::path GameWithScreenshotKey()
    {
        const fs::path game = scratch_ / "game";
        fs::copy(ZEPH_DATA, game, fs::copy_options::recursive);
        const fs::path commands = game / "Commands" / "GameCommands.xml";
        std::ifstream original(commands);
        std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
        original.close();
        text.replace(
            text.find("    <binary_command name=\"Quit\">"), 0,
            "    <binary_command name=\"Shot\">\n"
            "      <binary_on modifiers=\"CTRL\"><binary_control device=\"keyboard\" name=\"KEY_S\"/></binary_on>\n"
            "      <lua>GameEngine:TakeScreenshot(\"shot.png\")</lua>\n"
            "    </binary_command>\n");
        std::ofstream(commands) << text;
        return game;
    }

    // One tap: a second one could write a late picture after the caller has moved on.
    std::pair<uint32_t, uint32_t> WaitForPng(Child& child, const fs::path& file, std::initializer_list<KeySym> keys)
    {
        TapKeys(keys);
        const auto deadline = Clock::now() + kPatience;
        std::pair<uint32_t, uint32_t> size{0, 0};
        while (size.first == 0 && Clock::now() < deadline && !child.Ended())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            size = PngSize(file);
        }
        return size;
    }

    // Compiled effect shaders the child left in its home folder's cache: the fixed-function pipeline
    // compiles none, so there are some only where effects loaded.
    size_t CachedShaders() const
    {
        std::error_code error;
        size_t count = 0;
        for (fs::recursive_directory_iterator entry(scratch_ / "home" / "Zeph" / "ShaderCache", error), end;
             !error && entry != end; entry.increment(error))
            count += entry->is_regular_file();
        return count;
    }

    // The pointer moved to a point of the window.
    void MovePointer(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        XSync(display_, False);
    }

    // A quick left click at the middle of the box: pressed and released at once, so that a
    // frame rarely reads the button between the two.
    void Click(Window window, Box box)
    {
        MovePointer(window, box.x + box.width / 2, box.y + box.height / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }

    // Screenshots until one equals the picture within a few levels a channel; the last
    // difference found is described otherwise.
    bool WaitForPicture(Child& child, const fs::path& shot, const Picture& expected, std::string& difference)
    {
        return WaitForPicture(
            child,
            [&]
            {
                fs::remove(shot);
                return WaitForPng(child, shot, {XK_Control_L, XK_s}).first == 0 ? Picture() : ReadPicture(shot);
            },
            expected, difference);
    }

    // The same with the window's pixels as the X server shows them, for when the keyboard is
    // taken by a text field and cannot ask for a screenshot.
    bool WaitForWindowPicture(Child& child, Window window, const Picture& expected, std::string& difference)
    {
        return WaitForPicture(
            child, [&] { return WindowPixels(window); }, expected, difference);
    }

    Picture WindowPixels(Window window)
    {
        const auto [width, height] = WindowSize(window);
        XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image)
            return Picture();
        Picture picture{int(width), int(height), std::vector<uint32_t>(size_t(width) * size_t(height))};
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.At(x, y) = 0xFF000000u | uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return picture;
    }

    template <class Grab> bool WaitForPicture(Child& child, Grab grab, const Picture& expected, std::string& difference)
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && !child.Ended())
        {
            const Picture taken = grab();
            if (taken.width == 0)
                continue;
            if (taken.width != expected.width || taken.height != expected.height)
            {
                difference = "a picture of another size";
                continue;
            }
            size_t wrong = 0;
            for (int y = 0; y < taken.height; ++y)
                for (int x = 0; x < taken.width; ++x)
                {
                    const uint32_t a = taken.At(x, y), b = expected.At(x, y);
                    if (b == kAnyPixel)
                        continue;
                    bool near = true;
                    for (const int shift : {16, 8, 0})
                        near = near && std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= kLevels;
                    if (!near && wrong++ == 0)
                    {
                        std::ostringstream first;
                        first << std::hex << "at " << std::dec << x << "," << y << std::hex << " 0x" << (a & 0xFFFFFF)
                              << " instead of 0x" << (b & 0xFFFFFF);
                        difference = first.str();
                    }
                }
            if (wrong == 0)
                return true;
            difference = std::to_string(wrong) + " pixels differ, first " + difference;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // The sample game started, its window focused and the pointer in its corner; shown is true once
    // the main menu looks as its document says, its first button focused.
    struct MainMenuGame
    {
        Child child;
        Window window = 0;
        int width = 0;
        int height = 0;
        bool shown = false;
    };
    void StartAtMainMenu(MainMenuGame& game, const MenuPainter& menus, std::string& difference)
    {
        game.child = Start(ZEPH_DATA, "x11");
        game.window = WaitForWindow(game.child, "Zeph");
        ASSERT_NE(game.window, 0u);
        WaitForIcon(game.child, game.window);
        ASSERT_TRUE(Focus(game.window));
        const auto [width, height] = WindowSize(game.window);
        game.width = int(width);
        game.height = int(height);
        MovePointer(game.window, 1, 1);
        Picture expected = Blank(game.window);
        menus.Paint(expected, "MainMenu", {{{"Play", "focusTexture"}}});
        game.shown = WaitForWindowPicture(game.child, game.window, expected, difference);
    }

    // The window's size in the engine's clear colour.
    Picture Blank(Window window)
    {
        const auto [width, height] = WindowSize(window);
        return Picture{int(width), int(height),
                       std::vector<uint32_t>(size_t(width) * size_t(height), 0xFF000000u | kBackground)};
    }

    // What rounding in the blending may change in a channel.
    static constexpr int kLevels = 3;

    std::pair<uint32_t, uint32_t> WindowSize(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        return {uint32_t(attributes.width), uint32_t(attributes.height)};
    }

    fs::path scratch_;
    Display* display_ = nullptr;
    std::vector<pid_t> started_;
};

TEST_F(ZephProcessTest, SampleDataReachesTheMainLoopAndEndsWithZeroWhenItsWindowIsClosed)
{
    if (!OpenDisplay())
        GTEST_SKIP() << "no X display";
    Child child = Start(ZEPH_DATA, "x11");
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    // The start-up's last step gave it the game's icon.
    EXPECT_EQ(WaitForIcon(child, window), std::make_pair(32L, 32L));
    EXPECT_TRUE(HasFixedSize(window));
    // Only the main loop's message pump answers the close request; the user closes a window they see.
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, StartUpReadsTheSampleModelIndexBeforeTheMainLoop)
{
    if (!OpenDisplay())
        GTEST_SKIP() << "no X display";
    // A copy of its own: other tests read the sample data meanwhile.
    const fs::path game = scratch_ / "game";
    fs::copy(ZEPH_DATA, game, fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(game / "Models" / "index.xml"));
    const ReadWatch index(game / "Models" / "index.xml");
    Child child = Start(game, "x11");
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    // The icon comes with the start-up's last step, after the models step.
    EXPECT_EQ(WaitForIcon(child, window), std::make_pair(32L, 32L));
    EXPECT_TRUE(index.WasRead()) << "the models step reads the models folder's index";
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, ControlQFiresTheQuitCommandWhoseScriptEndsTheGameWithZero)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    Child child = Start(ZEPH_DATA, "x11");
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    // The icon comes with the start-up's last step: the commands are bound by then.
    WaitForIcon(child, window);
    ASSERT_TRUE(Focus(window));
    // Q alone is bound to nothing.
    TapKeys({XK_q});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(child.Ended());
    TapKeys({XK_Control_L, XK_q});
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, SampleDataPresentsFramesAlsoWithoutShaders)
{
    if (!OpenDisplay())
        GTEST_SKIP() << "no X display";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--noshaders"}})
    {
        SCOPED_TRACE(arguments.empty() ? "shaders" : "--noshaders");
        Child child = Start(ZEPH_DATA, "x11", ZEPH_EXECUTABLE, arguments);
        const Window window = WaitForWindow(child, "Zeph");
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(WaitForPresentedFrame(child, window));
        RequestClose(window);
        EXPECT_EQ(WaitForExit(child), 0);
        close(child.errorOutput);
    }
}

TEST_F(ZephProcessTest, TakeScreenshotWritesAPngOfTheWindowsSizeAlsoAfterTheWindowIsResized)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const fs::path game = GameWithScreenshotKey();
    Child child = Start(game, "x11");
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    WaitForIcon(child, window);
    ASSERT_TRUE(Focus(window));
    const fs::path shot = game / "shot.png";
    EXPECT_EQ(WaitForPng(child, shot, {XK_Control_L, XK_s}), WindowSize(window));
    // The physics set-up makes the sample's "DebugSnow" shader: its effect's pixel shader and its vertex shader
    // linked behind the transform, both needed for it to load.
    EXPECT_GE(CachedShaders(), 2u) << "the sample shaders' effects compiled on the GL device";

    // The back buffer and the screenshot follow the window's new size, and frames keep coming.
    XResizeWindow(display_, window, 640, 400);
    XSync(display_, False);
    const auto deadline = Clock::now() + kPatience;
    while (WindowSize(window) != std::make_pair(640u, 400u) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(WindowSize(window), std::make_pair(640u, 400u));
    fs::remove(shot);
    ASSERT_TRUE(Focus(window));
    EXPECT_EQ(WaitForPng(child, shot, {XK_Control_L, XK_s}), std::make_pair(640u, 400u));
    EXPECT_TRUE(WaitForPresentedFrame(child, window));
    EXPECT_FALSE(child.Ended()) << ReadAll(child.errorOutput);
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

// Hostile data: Sounds.xml names a style sheet outside the data folder, DebugSnow.fx includes itself, and
// a script saves a screenshot through a symbolic link out of the data folder. The game refuses each, reads
// and writes nothing outside, and runs its main loop.
TEST_F(ZephProcessTest, HostileDataIsRefusedAndTheGameStillRuns)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const fs::path game = GameWithScreenshotKey();
    const fs::path outside = scratch_ / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, game / "linkout");
    std::ofstream(scratch_ / "escape.xsl") << "<xsl:stylesheet version=\"1.0\" "
                                              "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                              "<xsl:template match=\"/\"><RCC/></xsl:template></xsl:stylesheet>";
    const auto edit = [](const fs::path& file, const std::string& find, const std::string& replace)
    {
        std::ifstream original(file);
        std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
        original.close();
        const size_t at = text.find(find);
        ASSERT_NE(at, std::string::npos) << file;
        text.replace(at, find.size(), replace);
        std::ofstream(file) << text;
    };
    edit(game / "Sounds" / "Sounds.xml", "<RCC>",
         "<?xml-stylesheet type=\"text/xsl\" href=\"../../escape.xsl\"?>\n<RCC>");
    edit(game / "Shaders" / "DebugSnow.fx", "#include \"DPY_DX9.fxh\"",
         "#include \"DPY_DX9.fxh\"\n#include \"DebugSnow.fx\"");
    edit(game / "Commands" / "GameCommands.xml", "GameEngine:TakeScreenshot(\"shot.png\")",
         "GameEngine:TakeScreenshot(\"linkout/shot.png\") GameEngine:TakeScreenshot(\"shot.png\")");
    const ReadWatch escape(scratch_ / "escape.xsl");

    Child child = Start(game, "x11");
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    // The icon comes with the start-up's last step: the sounds and the physics' shader were read before it.
    EXPECT_EQ(WaitForIcon(child, window), std::make_pair(32L, 32L));
    EXPECT_FALSE(escape.WasRead()) << "the escaping style sheet";
    EXPECT_EQ(CachedShaders(), 0u) << "DebugSnow's effect fails to compile, as with a missing include";
    ASSERT_TRUE(Focus(window));
    EXPECT_EQ(WaitForPng(child, game / "shot.png", {XK_Control_L, XK_s}), WindowSize(window));
    EXPECT_FALSE(fs::exists(outside / "shot.png")) << "the screenshot through the link";
    EXPECT_TRUE(WaitForPresentedFrame(child, window));
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, WithoutShadersFramesArePresentedAndAScreenshotTaken)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const fs::path game = GameWithScreenshotKey();
    Child child = Start(game, "x11", ZEPH_EXECUTABLE, {"--noshaders"});
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    WaitForIcon(child, window);
    EXPECT_TRUE(WaitForPresentedFrame(child, window));
    ASSERT_TRUE(Focus(window));
    EXPECT_EQ(WaitForPng(child, game / "shot.png", {XK_Control_L, XK_s}), WindowSize(window));
    EXPECT_EQ(CachedShaders(), 0u) << "every shader on its preset";
    EXPECT_FALSE(child.Ended()) << ReadAll(child.errorOutput);
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, ConfigurationBesideTheProgramIsFoundFromAnotherFolder)
{
    if (!OpenDisplay())
        GTEST_SKIP() << "no X display";
    const fs::path folder = scratch_ / "program";
    fs::create_directories(folder);
    fs::copy_file(ZEPH_EXECUTABLE, folder / "zeph");
    std::ofstream(folder / "zeph.cfg") << "[General]\r\nTitle = Beside\r\n";
    Child child = Start(scratch_ / "data", "x11", (folder / "zeph").string());
    const Window window = WaitForWindow(child, "Beside");
    ASSERT_NE(window, 0u);
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, FramesOptionRunsThatManyFramesPrintsTheirCostAndEndsWithZero)
{
    Child child = Start(ZEPH_DATA, "offscreen", ZEPH_EXECUTABLE, {"--frames", "30"});
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
    std::ifstream file(StandardOutput());
    const std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(
        output, summary, std::regex(R"((\d+) frames: ([0-9.]+) frames per second, ([0-9.]+) ms of CPU per frame)")))
        << output;
    EXPECT_EQ(summary[1], "30");
    EXPECT_GT(std::stod(summary[2]), 0.0);
    EXPECT_GT(std::stod(summary[3]), 0.0);
}

TEST_F(ZephProcessTest, WithoutConfigurationAnywhereItEndsWithOneAndSaysWhy)
{
    Child child = Start(scratch_ / "data", "offscreen");
    EXPECT_EQ(WaitForExit(child), 1);
    EXPECT_NE(ReadAll(child.errorOutput).find("Cannot find data: Please launch Application from its directory"),
              std::string::npos);
}

TEST_F(ZephProcessTest, AFailingStartUpStepEndsWithOneAndOpensNoWindow)
{
    if (!OpenDisplay())
        GTEST_SKIP() << "no X display";
    // A configuration file that is no option file: reading the configuration fails.
    std::ofstream(scratch_ / "data" / "zeph.cfg") << "[General\r\nTitle = Broken\r\n";
    std::ofstream(scratch_ / "data" / "load-profile.lua") << "error('must not run')\n";
    Child child = Start(scratch_ / "data", "x11");
    EXPECT_EQ(WaitForWindow(child, "Zeph", false), 0u);
    EXPECT_EQ(WaitForExit(child), 1);
    close(child.errorOutput);
}
TEST_F(ZephProcessTest, WithoutMusicOrSoundOrWithASoundDeviceThatCannotOpenItStillRunsAndEndsWithZero)
{
    if (!OpenDisplay())
        GTEST_SKIP() << "no X display";
    // The sample data with a sound device that does not exist.
    const fs::path silent = scratch_ / "silent";
    fs::copy(ZEPH_DATA, silent, fs::copy_options::recursive);
    std::ifstream configuration(silent / "zeph.cfg");
    std::string text((std::istreambuf_iterator<char>(configuration)), std::istreambuf_iterator<char>());
    configuration.close();
    text.replace(text.find("[General]"), 9, "[General]\r\nSoundDevice = No Such Sound Device");
    std::ofstream(silent / "zeph.cfg") << text;

    const struct
    {
        const char* what;
        fs::path folder;
        std::vector<std::string> arguments;
    } cases[] = {
        {"--nosound", ZEPH_DATA, {"--nosound"}},
        {"--nomusic", ZEPH_DATA, {"--nomusic"}},
        {"a sound device that cannot open", silent, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Child child = Start(c.folder, "x11", ZEPH_EXECUTABLE, c.arguments);
        const Window window = WaitForWindow(child, "Zeph");
        ASSERT_NE(window, 0u);
        RequestClose(window);
        EXPECT_EQ(WaitForExit(child), 0);
        close(child.errorOutput);
    }
}

TEST_F(ZephProcessTest, TheMainMenuShowsAsItsDocumentSaysPlayChangesTheStatusAndEscapeAsksBeforeLeaving)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const fs::path game = GameWithScreenshotKey();
    const MenuPainter menus(game / "Interface");
    Child child = Start(game, "x11");
    const Window window = WaitForWindow(child, "Zeph");
    ASSERT_NE(window, 0u);
    WaitForIcon(child, window);
    ASSERT_TRUE(Focus(window));
    const auto [width, height] = WindowSize(window);
    const fs::path shot = game / "shot.png";
    std::string difference;

    // Nothing under the pointer: the main menu's first button has the focus.
    MovePointer(window, 1, 1);
    Picture expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{{"Play", "focusTexture"}}});
    EXPECT_TRUE(WaitForPicture(child, shot, expected, difference)) << difference;

    // Play's slot changes the status text; the pointer stays on Play.
    Click(window, menus.Place("MainMenu", "Play", int(width), int(height)));
    expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{{"Play", "hoverFocusTexture"}}, {{"StatusLabel", "Starting..."}}});
    EXPECT_TRUE(WaitForWindowPicture(child, window, expected, difference)) << difference;

    // Escape opens the question over the main menu, whose button loses its focus to Yes.
    MovePointer(window, 1, 1);
    expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{{"Play", "focusTexture"}}, {{"StatusLabel", "Starting..."}}});
    EXPECT_TRUE(WaitForPicture(child, shot, expected, difference)) << difference;
    TapKeys({XK_Escape});
    expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{}, {{"StatusLabel", "Starting..."}}});
    menus.Paint(expected, "ConfirmExit", {{{"Yes", "focusTexture"}}});
    EXPECT_TRUE(WaitForPicture(child, shot, expected, difference)) << difference;

    // Yes ends the game.
    Click(window, menus.Place("ConfirmExit", "Yes", int(width), int(height)));
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, TheOptionsPageTakesATypedNameThatTheGreetingShowsAndTabMovesOnToThePassword)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const MenuPainter menus(fs::path(ZEPH_DATA) / "Interface");
    std::string difference;
    MainMenuGame game;
    StartAtMainMenu(game, menus, difference);
    ASSERT_FALSE(HasFatalFailure());
    Child& child = game.child;
    const Window window = game.window;
    const int width = game.width, height = game.height;

    // The main menu is up; "Options" shows its page in the main page's place and a click on the
    // name field enters it.
    EXPECT_TRUE(game.shown) << difference;
    Click(window, menus.Place("MainMenu", "ShowOptions", int(width), int(height)));
    const std::map<std::string, bool> optionsShown = {{"Main", false}, {"Options", true}};
    Picture expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{}, {}, optionsShown});
    EXPECT_TRUE(WaitForWindowPicture(child, window, expected, difference)) << difference;
    Click(window, menus.Place("MainMenu", "PlayerName", int(width), int(height)));
    expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{{"PlayerName", "pressedTexture"}}, {}, optionsShown, "PlayerName"});
    EXPECT_TRUE(WaitForWindowPicture(child, window, expected, difference)) << difference;

    // Typed through the window's text input, committed by Return: the name's slot greets it.
    TapKeys({XK_Shift_L, XK_a});
    TapKeys({XK_d});
    TapKeys({XK_a});
    TapKeys({XK_Return});
    expected = Blank(window);
    menus.Paint(expected, "MainMenu", {{}, {{"PlayerName", "Ada"}, {"Greeting", "Hello, Ada"}}, optionsShown});
    EXPECT_TRUE(WaitForWindowPicture(child, window, expected, difference)) << difference;

    // Tab gives the password field the focus, which edits it.
    TapKeys({XK_Tab});
    expected = Blank(window);
    menus.Paint(expected, "MainMenu",
                {{{"Password", "pressedTexture"}},
                 {{"PlayerName", "Ada"}, {"Greeting", "Hello, Ada"}},
                 optionsShown,
                 "Password"});
    EXPECT_TRUE(WaitForWindowPicture(child, window, expected, difference)) << difference;
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}
TEST_F(ZephProcessTest, TheHeroWalksInItsDisplayWhileNothingElseOnTheMainMenuMoves)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const MenuPainter menus(fs::path(ZEPH_DATA) / "Interface");
    std::string difference;
    MainMenuGame game;
    StartAtMainMenu(game, menus, difference);
    ASSERT_FALSE(HasFatalFailure());
    Child& child = game.child;
    const Window window = game.window;
    const int width = game.width, height = game.height;
    ASSERT_TRUE(game.shown) << difference;

    const Picture first = WindowPixels(window);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Picture second = WindowPixels(window);
    ASSERT_TRUE(first.width == second.width && first.height == second.height && first.width > 0);
    const Box hero = menus.Place("MainMenu", "Hero", int(width), int(height));
    size_t inside = 0, outside = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            if ((first.At(x, y) & 0xFFFFFF) != (second.At(x, y) & 0xFFFFFF))
            {
                const bool inHero = x >= hero.x && x < hero.x + hero.width && y >= hero.y && y < hero.y + hero.height;
                ++(inHero ? inside : outside);
            }
    EXPECT_GT(inside, 0u) << "the hero walks and turns";
    EXPECT_EQ(outside, 0u) << "nothing else moves";
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}

TEST_F(ZephProcessTest, DraggingTheVolumeHandleToTheLeftEndShowsZeroBesideIt)
{
    if (!OpenDisplayWithXTest())
        GTEST_SKIP() << "no X display with XTest";
    const MenuPainter menus(fs::path(ZEPH_DATA) / "Interface");
    std::string difference;
    MainMenuGame game;
    StartAtMainMenu(game, menus, difference);
    ASSERT_FALSE(HasFatalFailure());
    Child& child = game.child;
    const Window window = game.window;
    const int width = game.width, height = game.height;
    ASSERT_TRUE(game.shown) << difference;

    // The options page as its document shows it, the volume's label saying the text.
    const std::map<std::string, bool> optionsShown = {{"Main", false}, {"Options", true}};
    const auto optionsShowing = [&](const std::string& volume)
    {
        Picture options = Blank(window);
        menus.Paint(options, "MainMenu", {{}, {{"VolumeValue", volume}}, optionsShown});
        return options;
    };
    Click(window, menus.Place("MainMenu", "ShowOptions", int(width), int(height)));
    ASSERT_TRUE(WaitForWindowPicture(child, window, optionsShowing("80"), difference)) << difference;

    // The bar fills its row between two 16-pixel step buttons. Its handle (the page's share of the
    // track, never below the texture's 16 pixels) sits at the document's value 80, four fifths along
    // the rest of the track; dragged from its middle past the left end, the value clamps to 0.
    const Box row = menus.Place("MainMenu", "MusicRow", int(width), int(height));
    const int track = row.width - 2 * 16;
    const int handle = std::max(16, int(std::lround(track * 10.0 / 110.0)));
    const int grip = row.x + 16 + int(std::nearbyint((track - handle) * 0.8 + 0.5)) + handle / 2;
    const int middle = row.y + row.height / 2;
    MovePointer(window, grip, middle);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    for (int step = 1; step <= 5; ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        MovePointer(window, grip - step * 40, middle);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    EXPECT_TRUE(WaitForWindowPicture(child, window, optionsShowing("0"), difference)) << difference;
    RequestClose(window);
    EXPECT_EQ(WaitForExit(child), 0);
    close(child.errorOutput);
}
} // namespace
