/*
 * Parses GUI resource files into containers and caches them by name. Create resolves the path and
 * parses the XML. While it reads, the root's "path" folder is added to the texture search. It
 * stores the container in the cache before reading the groups (fonts, sounds or textures, chosen
 * by prefix) and the style rules, and any exception removes it again. Later lookups search the
 * texture maps of the living containers, and style rules are matched against a widget's class name
 * and name.
 */
#include "gui/GUI/ResourceFile.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "display/TextureHandler.h"
#include "gui/GUI/TextureDefinitions.h"
#include "gui/GUI/Vocabulary.h"
#include "platform/window/TextEncoding.h"
#include "sound/SoundManager.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace GUI
{
namespace
{
// A folder the display searches for textures while a resource file is read.
class ScopedTextureFolder
{
public:
    // An empty folder or a missing texture handler means nothing is added; the destructor tests
    // the same two conditions before removing.
    explicit ScopedTextureFolder(const std::string& folder) : folder_(folder)
    {
        if (DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer(); textures && !folder_.empty())
            textures->AddDirectory(folder_);
    }
    ~ScopedTextureFolder()
    {
        if (DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer(); textures && !folder_.empty())
            textures->RemoveDirectoryNormalized(folder_);
    }
    ScopedTextureFolder(const ScopedTextureFolder&) = delete;
    ScopedTextureFolder& operator=(const ScopedTextureFolder&) = delete;

private:
    std::string folder_;
};

// Two strings are equal when neither sorts before the other under the case-insensitive order, so
// "Icon" and "ICON" compare equal.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    static const SYS::CaseInsensitiveLess less;
    return !less(a, b) && !less(b, a);
}
} // namespace

XMLResourceContainer::XMLResourceContainer(const std::string& name, xercesc::DOMDocument* document)
    : Name(name), Document(document)
{
}

// The document holds the elements that the style rules point at, so it must live as long as the
// container.
XMLResourceContainer::~XMLResourceContainer()
{
    if (Document)
        Document->release();
}

void XMLResourceContainer::ReadGroups(const xercesc::DOMElement* first, const std::string& fileName)
{
    for (const xercesc::DOMElement* group = first; group; group = XML::NextSiblingElement(group))
    {
        if (XML::GetTagName(group) != "qresource")
            continue;
        std::string prefix;
        XML::GetAttribute(group, "prefix", prefix);
        // Only "/Fonts" and "/Sounds" have their own readers; any other prefix, or none, is read
        // as textures.
        if (prefix == "/Fonts")
            ReadFontGroup(*this, group, fileName);
        else if (prefix == "/Sounds")
        {
            // Without a sound manager the group is skipped. The folder passed on is the file's
            // directory with its separator: "gui/main.qrc" gives "gui/". A name without a
            // separator gives npos + 1 = 0, an empty folder.
            if (SND::SoundManager* sounds = SND::SoundManager::InstancePointer())
                sounds->ReadSoundElements(group, fileName.substr(0, fileName.find_last_of("/\\") + 1));
        }
        else
            ReadTextureGroup(*this, group, fileName);
    }
}

void XMLResourceContainer::ReadStyleRules(const xercesc::DOMElement* root)
{
    for (const xercesc::DOMElement* rule = XML::FindChildElement(root, Vocabulary[kStyleRuleTag]); rule;
         rule = XML::FindNextSiblingElement(rule, Vocabulary[kStyleRuleTag]))
    {
        // A missing attribute keeps ".*", which matches anything, so a rule with neither attribute
        // applies to every widget.
        std::string classPattern = ".*";
        std::string namePattern = ".*";
        XML::GetAttribute(rule, Vocabulary[kClassAttribute], classPattern);
        XML::GetAttribute(rule, Vocabulary[kNameAttribute], namePattern);
        try
        {
            StyleRules.push_back(StyleRule{boost::regex(Win::Latin1FromUtf8(classPattern), boost::regex::perl),
                                           boost::regex(Win::Latin1FromUtf8(namePattern), boost::regex::perl), rule});
        }
        catch (const boost::regex_error& error)
        {
            SYS::Report(SYS::Error, 0,
                        "GUI: the style rule '%s' '%s' of '%s' is no regular expression (%s); the file is not read",
                        classPattern.c_str(), namePattern.c_str(), Name.c_str(), error.what());
            // Rethrown so that Create drops the whole file instead of keeping it with only part of
            // its rules.
            throw;
        }
    }
}

void XMLResourceContainer::ApplyStyles(const std::string& className, const std::string& name,
                                       const std::function<void(const xercesc::DOMElement* rule)>& apply) const
{
    // Every matching rule is handed over, later rules after earlier ones. regex_match needs the
    // whole string to match, so "Button" does not select "MyButton".
    for (const StyleRule& rule : StyleRules)
        if (boost::regex_match(className, rule.ClassPattern) && boost::regex_match(name, rule.NamePattern))
            apply(rule.Element);
}

TextureProperties* XMLResourceContainer::FindTexture(const std::string& name, bool ignoreCase) const
{
    if (!ignoreCase)
    {
        const auto found = Textures.find(name);
        return found == Textures.end() ? nullptr : found->second;
    }
    // The case-insensitive search walks the map in key order and returns the first key that
    // compares equal.
    for (const auto& [key, properties] : Textures)
        if (EqualIgnoringCase(key, name))
            return properties;
    return nullptr;
}

TextureProperties* ResourceFileHandler::FindTextureDefinition(const std::string& name) const
{
    TextureProperties* found = nullptr;
    // No file is searched ignoring case until the exact pass has found nothing in any file, so
    // "Button" in a later file wins over "button" in an earlier one.
    for (bool ignoreCase : {false, true})
    {
        ForEachLiving([&](const std::string&, XMLResourceContainer* container)
                      { return (found = container->FindTexture(name, ignoreCase)) != nullptr; });
        if (found)
            break;
    }
    return found;
}

XMLResourceContainer* ResourceFileHandler::Create(const std::string& name)
{
    std::string path;
    // An empty name, or one that does not resolve to a data path, gives null without parsing.
    if (name.empty() || !SYS::ResolveDataPath(name, path))
        return nullptr;
    xercesc::DOMDocument* document = nullptr;
    XMLResourceContainer* container = nullptr;
    try
    {
        document = XML::Interpret(path);
        const xercesc::DOMElement* root = document ? document->getDocumentElement() : nullptr;
        if (!root)
        {
            if (document)
                document->release();
            return nullptr;
        }
        std::string folder;
        XML::GetAttribute(root, "path", folder);
        // The folder gets a trailing slash, so "art" becomes "art/"; a folder that does not
        // resolve fails the whole file.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        std::string resolvedFolder;
        if (!folder.empty() && !SYS::ResolveDataPath(folder, resolvedFolder))
        {
            document->release();
            return nullptr;
        }
        // Added before any group is read and removed when the scope ends, also when reading
        // throws.
        const ScopedTextureFolder textureFolder(folder);
        container = new XMLResourceContainer(name, document);
        // The container now owns the document; clearing the local keeps the catch below from
        // releasing it a second time.
        document = nullptr;
        XML::GetAttribute(root, "version", container->Version);
        // Cached at once, so that the fonts it declares find the textures it has read before them.
        Store(name, container);
        container->ReadGroups(XML::FirstChildElement(root), container->Name);
        container->ReadStyleRules(root);
        return container;
    }
    catch (...)
    {
        if (document)
            document->release();
        // A half-read file must not be found in the cache.
        if (container)
            Remove(name);
        return nullptr;
    }
}
} // namespace GUI
