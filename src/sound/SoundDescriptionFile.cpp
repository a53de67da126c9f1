// Sound description files: sounds ("sound") and emitter groups ("source") by name.
#include "core/SYS/File.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"
#include "sound/DescriptionElements.h"
#include "sound/PlaylistProperties.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"
#include "sound/SoundPaths.h"
#include "sound/SoundVocabulary.h"

#include <cfloat>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace SND
{
namespace V = Vocabulary;

namespace
{
// Keeps the parser's first complaint, for the report of a rejected file.
class FirstError : public xercesc::HandlerBase
{
public:
    // Overriding fatalError also keeps HandlerBase from throwing on it, so the parse runs on and
    // the first complaint of either kind is kept.
    void error(const xercesc::SAXParseException& exception) override { Keep(exception); }
    void fatalError(const xercesc::SAXParseException& exception) override { Keep(exception); }

    // Stays at this text when the second parse reports nothing.
    std::string message = "unreadable document";

private:
    void Keep(const xercesc::SAXParseException& exception)
    {
        if (kept_)
            return;
        kept_ = true;
        message = "line " + std::to_string(exception.getLineNumber()) + ": " + XML::ToString(exception.getMessage());
    }

    bool kept_ = false;
};

// The document, or null with the parser's complaint in message. Whatever the
// parser throws stays here: a bad file is skipped, never fatal.
xercesc::DOMDocument* ParseDescriptionFile(const std::string& path, std::string& message)
{
    try
    {
        if (xercesc::DOMDocument* document = XML::Interpret(path))
            return document;
        // Parsed again, under the same bounds, only for the parser's first complaint.
        xercesc::XercesDOMParser parser;
        FirstError errors;
        parser.setErrorHandler(&errors);
        // Only the handler's message is used from this parse; the parser owns and frees its own
        // document when it goes out of scope.
        XML::LoadFile(parser, path);
        message = errors.message;
    }
    catch (const xercesc::DOMException& exception)
    {
        message = XML::GetExceptionMessage(exception);
    }
    catch (const xercesc::XMLException& exception)
    {
        message = XML::ToString(exception.getMessage());
    }
    catch (const xercesc::SAXException& exception)
    {
        message = XML::ToString(exception.getMessage());
    }
    // Reached after every failure, caught exceptions included, so callers only test for null.
    return nullptr;
}

// The reader fills value and reports success; on false the fallback is returned. E.g. a gain
// property with text "loud" fails GetTextAsFloat and yields 1.0f.
template <class T, class Reader> T ReadOr(const xercesc::DOMElement* property, Reader read, T fallback)
{
    T value;
    return read(property, value) ? value : fallback;
}

void ReadSoundProperty(const xercesc::DOMElement* property, SoundBufferProperties& description)
{
    // The name attribute picks the field; unknown names are ignored without a report.
    const std::string name = GetAttributeText(property, V::kName);
    if (name == V::kStream)
        description.stream = ReadOr(property, XML::GetTextAsBool, false);
    else if (name == V::kLoop)
        description.loop = ReadOr(property, XML::GetTextAsBool, false);
    else if (name == V::kGain)
        description.gain = ReadOr(property, XML::GetTextAsFloat, 1.0f);
}

void ApplyGroupProperty(const xercesc::DOMElement* property, SoundEmitterGroup& group)
{
    // Each fallback is applied, not skipped: an unreadable maxSounds sets 1 and deletes emitters
    // past the first, an unreadable max distance sets FLT_MAX, and the -FLT_MAX attenuation
    // fallback is ignored by SetAttenuationDistance because it is not above 0.
    const std::string name = GetAttributeText(property, V::kName);
    if (name == V::kMaxSounds)
        group.SetMaxSounds(ReadOr(property, XML::GetTextAsUnsigned, 1u));
    else if (name == V::k2d)
        group.Set2D(ReadOr(property, XML::GetTextAsBool, true));
    else if (name == V::kMinDistance)
        group.SetReferenceDistance(ReadOr(property, XML::GetTextAsFloat, 1.0f));
    else if (name == V::kMaxDistance)
        group.SetMaxDistance(ReadOr(property, XML::GetTextAsFloat, FLT_MAX));
    else if (name == V::kRolloff)
        group.SetRolloff(ReadOr(property, XML::GetTextAsFloat, 1.0f));
    else if (name == V::kAttenuationDistance)
        group.SetAttenuationDistance(ReadOr(property, XML::GetTextAsFloat, -FLT_MAX));
    else if (name == V::kCategory)
        group.SetCategory(GetElementText(property));
}
} // namespace

bool SoundManager::CheckFileName(const std::string& sound, const std::string& file)
{
    // When the path is not native, SYS::Fail both reports and supplies the result.
    return IsNativeSoundPath(file) ||
           SYS::Fail(SYS::Error, 0, "SND Invalid file name \"%s\" of sound %s.", file.c_str(), sound.c_str());
}

void SoundManager::LoadSoundFile(const std::string& path)
{
    // A missing file is skipped without a report; only an existing but unparsable one is reported.
    if (!SYS::FileExists(path))
        return;
    std::string message;
    xercesc::DOMDocument* document = ParseDescriptionFile(path, message);
    if (!document)
    {
        SYS::Report(SYS::Error, 0, "The file does not exist or is corrupt : %s\nError message : %s", path.c_str(),
                    message.c_str());
        return;
    }
    // Keeps everything up to and including the last slash or backslash, e.g. "data/sfx/a.xml"
    // gives "data/sfx/"; with neither, npos + 1 wraps to 0 and the directory is empty.
    const std::string directory = NormalizeSoundPath(path.substr(0, path.find_last_of("/\\") + 1));
    // Only the root's kQresource children are read; each brings its own sounds and sources.
    ForEachChild(document->getDocumentElement(), V::kQresource,
                 [&](const xercesc::DOMElement* element) { ReadSoundElements(element, directory); });
    // Released only after every child has been read, since the elements passed down belong to the
    // document.
    document->release();
}

void SoundManager::ReadSoundElements(const xercesc::DOMElement* element, const std::string& directory)
{
    // The directory is checked under an empty sound name, so a bad directory drops every sound and
    // source of the element with one report.
    if (!CheckFileName("", directory))
        return;
    const std::string root = NormalizeSoundPath(directory);
    ForEachChild(element, V::kSound,
                 [&](const xercesc::DOMElement* sound)
                 {
                     const std::string name = GetAttributeText(sound, V::kName);
                     // Any other type, or none, builds a basic sound.
                     const bool playlist = GetAttributeText(sound, V::kType) == V::kPlaylist;
                     // The first file child, the same one BasicSoundProperties::Read takes.
                     const std::string file = GetElementText(XML::FindChildElement(sound, V::kFile));
                     // A playlist checks each of its files as it reads them.
                     if (!playlist && !CheckFileName(name, file))
                         return;
                     SoundBufferProperties* description = nullptr;
                     if (playlist)
                         description = new PlaylistProperties;
                     else
                         description = new BasicSoundProperties;
                     // Without a name attribute the description stays unnamed until SetFile in
                     // Read names it after its file.
                     if (!name.empty())
                         description->SetName(name);
                     description->SetRoot(root);
                     // Common properties come first; Read then adds what the description's own
                     // type reads.
                     ForEachChild(sound, V::kProperty,
                                  [&](const xercesc::DOMElement* property)
                                  { ReadSoundProperty(property, *description); });
                     description->Read(sound);
                     // Descriptions are replaced by name, so a later sound of the same name takes
                     // this one's place.
                     StoreDescription(description);
                 });
    ForEachChild(element, V::kSource,
                 [&](const xercesc::DOMElement* source)
                 {
                     // A known name reuses its group, so several files may add to one group;
                     // properties then apply in document order, later ones winning.
                     SoundEmitterGroup* group = emitterManager_.GetOrCreateGroup(GetAttributeText(source, V::kName));
                     ForEachChild(source, V::kProperty,
                                  [&](const xercesc::DOMElement* property) { ApplyGroupProperty(property, *group); });
                 });
}
} // namespace SND
