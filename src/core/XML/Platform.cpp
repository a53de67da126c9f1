/*
 * Starts the XML libraries once per process and converts strings between the library's UTF-16 and
 * UTF-8, falling back on lossy conversions when transcoding fails. Transcoded strings come from
 * the atomic collector manager and must go back through ReleaseString to the same manager. Errors
 * go to the application's report and error box.
 */
#include "core/XML/Platform.h"

#include "core/SYS/ErrorBox.h"
#include "core/SYS/Report.h"
#include "core/XML/Memory.h"

#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace XML
{
bool Initialize()
{
    // A function-local static runs the lambda once; every later call returns its cached result and
    // never retries a failed start.
    static const bool started = []
    {
        Memory::GCMemoryManager& memory = Memory::GCMemoryManager::Instance();
        // The atomic manager is created here, before any string can be transcoded.
        Memory::GCAtomicMemoryManager::Instance();
        try
        {
            xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr, nullptr, &memory);
        }
        catch (const xercesc::XMLException& exception)
        {
            SYS::Report(SYS::FatalError, 0, "Error during initialization! :\n%s\n",
                        ToString(exception.getMessage()).c_str());
            return false;
        }
        // Xalan is initialized only after Xerces has started, because the failure path returns
        // before reaching it.
        xalanc::XalanTransformer::initialize();
        return true;
    }();
    return started;
}

void ReportError(const std::string& text)
{
    SYS::ReportMessage("#XML# " + text, SYS::Error, 0);
}

void ShowError(const std::string& caption, const std::string& text)
{
    SYS::ShowErrorBoxWhenEnabled(text, caption);
}

std::string GetExceptionMessage(const xercesc::DOMException& exception)
{
    return ToString(exception.getMessage());
}

namespace
{
// The manager without taking a reference on every transcoding.
xercesc::MemoryManager& StringMemory()
{
    Memory::GCAtomicMemoryManager* memory = Memory::GCAtomicMemoryManager::InstancePointer();
    return memory ? *memory : Memory::GCAtomicMemoryManager::Instance();
}
} // namespace

std::string ToString(const XMLCh* text)
{
    if (!text || !*text)
        return {};
    try
    {
        xercesc::TranscodeToStr bytes(text, "UTF-8", &StringMemory());
        return std::string(reinterpret_cast<const char*>(bytes.str()), bytes.length());
    }
    catch (const xercesc::XMLException&)
    {
        // Unpaired surrogates: keep what is plain ASCII.
        std::string narrow;
        for (; *text; ++text)
            narrow += *text < 128 ? static_cast<char>(*text) : '?';
        return narrow;
    }
}

XMLCh* Transcode(const std::string& text)
{
    xercesc::MemoryManager& memory = StringMemory();
    try
    {
        // An empty string skips the transcoder and takes the fallback below, which returns a
        // buffer holding only the terminator.
        if (!text.empty())
        {
            xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8",
                                           &memory);
            return wide.adopt();
        }
    }
    catch (const xercesc::XMLException&)
    {
        // Not UTF-8: read the bytes as Latin-1 below.
    }
    // Each byte widens to the code unit of the same value, which is its Latin-1 character; the
    // extra unit holds the terminator.
    auto* wide = static_cast<XMLCh*>(memory.allocate((text.size() + 1) * sizeof(XMLCh)));
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    wide[text.size()] = 0;
    return wide;
}

void ReleaseString(XMLCh* text)
{
    if (text)
        StringMemory().deallocate(text);
}
} // namespace XML
