// Starts the real game as a child process on the sample data, headless under a
// virtual X display, and checks how it starts and how it ends.
// clang-format off
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

    // Starts zeph in folder with the video driver given; its standard error is kept.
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

    // True once every pixel of the window is the engine's clear colour, opaque black: a GL
    // window shows nothing of its own until a frame is presented into it.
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
                bool black = image != nullptr;
                for (int y = 0; black && y < attributes.height; y += 7)
                    for (int x = 0; black && x < attributes.width; x += 7)
                        black = (XGetPixel(image, x, y) & 0xFFFFFF) == 0;
                if (image)
                    XDestroyImage(image);
                if (black)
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

    // Key presses as the keyboard makes them, held long enough for frames to see them.
    void PressKeys(std::initializer_list<KeySym> keys)
    {
        for (KeySym key : keys)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

    std::pair<uint32_t, uint32_t> WaitForPng(Child& child, const fs::path& file, std::initializer_list<KeySym> keys)
    {
        const auto deadline = Clock::now() + kPatience;
        std::pair<uint32_t, uint32_t> size{0, 0};
        while (size.first == 0 && Clock::now() < deadline && !child.Ended())
        {
            PressKeys(keys);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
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
    PressKeys({XK_q});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(child.Ended());
    PressKeys({XK_Control_L, XK_q});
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
} // namespace
