#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"
#include "core/XML/DomElementFwd.h"

#include <boost/regex.hpp>
#include <functional>
#include <gc/gc_cpp.h>
#include <map>
#include <string>
#include <vector>

namespace xercesc_3_2
{
class DOMDocument;
}

namespace GUI
{
class Font;
class TextureProperties;

// Property settings for the widgets whose class name and name both match whole.
struct StyleRule
{
    boost::regex ClassPattern;
    boost::regex NamePattern;
    const xercesc::DOMElement* Element;
};

// One parsed GUI resource file: the textures and fonts its groups define, and its style rules.
// Never changes once read.
class XMLResourceContainer : public gc_cleanup
{
public:
    XMLResourceContainer(const std::string& name, xercesc::DOMDocument* document);
    ~XMLResourceContainer() override;

    // Reads the "qresource" groups among first and its following siblings.
    void ReadGroups(const xercesc::DOMElement* first, const std::string& fileName);
    // The root's "style" children in file order; a pattern that is no regular expression
    // throws the library's exception, reported here.
    void ReadStyleRules(const xercesc::DOMElement* root);
    // Hands apply the element of each rule that selects the class name and the name, in file order.
    void ApplyStyles(const std::string& className, const std::string& name,
                     const std::function<void(const xercesc::DOMElement* rule)>& apply) const;
    // The definition of the name in this file, matched exactly or ignoring case.
    TextureProperties* FindTexture(const std::string& name, bool ignoreCase) const;

    std::string Name;
    xercesc::DOMDocument* Document = nullptr;
    std::map<std::string, TextureProperties*> Textures;
    // Kept alive for as long as the file stays loaded.
    std::vector<Font*> Fonts;
    std::vector<StyleRule> StyleRules;
    std::string CodeVersion = "5.0";
    std::string Version = "0.0";
};

// The parsed resource files by name (case-insensitive), kept weakly.
class ResourceFileHandler : public SYS::ResourceManager<XMLResourceContainer, std::string, SYS::CaseInsensitiveLess>,
                            public SYS::Singleton<ResourceFileHandler>
{
public:
    // The first definition of the name in the live files, in the cache's order: an exact match in
    // any file before a match that ignores case.
    TextureProperties* FindTextureDefinition(const std::string& name) const;

protected:
    // Parses the file; null for an empty name or a file that does not parse whole.
    XMLResourceContainer* Create(const std::string& name) override;
};
} // namespace GUI
