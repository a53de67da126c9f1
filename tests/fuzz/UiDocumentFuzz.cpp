// ".ui" documents and the resource files they include come from the data folders: any pair
// must give widgets, style rules and layouts, or nothing, without crashing. The input is the
// resource file "res.xml", a zero byte, then the document; documents name "res.xml" to
// include it. Slot chunks are Lua, fuzzed on their own: no Lua state is given here.
#include "DataFolder.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "core/XML/Platform.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/window/TextEncoding.h"

#include <cstring>

// Widgets and documents live on the collected heap, which LeakSanitizer does not scan.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    FuzzData::Enter("/tmp/zeph-ui-fuzz-XXXXXX");
    SYS::InitializeFileSystem();
    GUI::WindowHandler::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* end = data + size;
    const auto* separator = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const uint8_t* document = separator ? separator + 1 : end;
    FuzzData::Write("res.xml", data, size_t((separator ? separator : end) - data));
    FuzzData::Write("fuzz.ui", document, size_t(end - document));

    GUI::WindowHandler& handler = *GUI::WindowHandler::InstancePointer();
    if (GUI::ParsedXML* parsed = handler.ParseUiFile("fuzz.ui"))
    {
        // Every named widget, alone and as a dialog's content.
        for (const std::string& name : parsed->Widgets.GetNames())
        {
            delete parsed->LoadWidget(Win::Latin1FromUtf8(name), nullptr);
            GUI::Dialog dialog;
            parsed->LoadIntoDialog(dialog, Win::Latin1FromUtf8(name));
        }
    }
    GUI::ResourceFileHandler::InstancePointer()->Remove("res.xml");
    GUI::TextureHandler::InstancePointer()->Clear();
    GUI::FontHandler::InstancePointer()->Clear();
    GUI::FontHandler::InstancePointer()->FontFiles.clear();
    GUI::DefaultFont = nullptr;
    return 0;
}
