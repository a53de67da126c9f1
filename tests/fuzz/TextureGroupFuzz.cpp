// GUI resource files come from the data folders: any document must read into texture and font
// definitions, or into none, without crashing and without leaving the data folder.
#include "DataFolder.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "core/XML/Platform.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/TextureHandler.h"

// Definitions live on the collected heap, which LeakSanitizer does not scan.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    // The resource file is read from the data folder: a fresh one holding a font's table.
    FuzzData::Enter("/tmp/zeph-gui-fuzz-XXXXXX");
    SYS::InitializeFileSystem();
    FuzzData::Write("face.fnt", "size=10 spacing=1\nid=65 x=0 y=0 width=4 height=6 xoffset=0 yoffset=0 xadvance=5\n");
    GUI::FontHandler::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzData::Write("fuzz.xml", data, size);
    GUI::ResourceFileHandler& files = *GUI::ResourceFileHandler::InstancePointer();
    if (GUI::XMLResourceContainer* container = files.Get("fuzz.xml"))
        for (const auto& [name, properties] : container->Textures)
            GUI::FindTexture(name);
    files.Remove("fuzz.xml");
    GUI::TextureHandler::InstancePointer()->Clear();
    GUI::FontHandler::InstancePointer()->Clear();
    GUI::FontHandler::InstancePointer()->FontFiles.clear();
    GUI::DefaultFont = nullptr;
    return 0;
}
