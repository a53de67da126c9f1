#pragma once

#include <memory>
#include <string>

namespace LSD
{
template <class Traits> class EltDef_ABC;
template <class Traits> class EltDefManager;

// Reads definition files: the "def" children of the document element (after the style sheet
// the file names, if any), each made by its "type", loaded and registered.
template <class Traits> class DefinitionXmlLoader
{
public:
    virtual ~DefinitionXmlLoader() = default;

    // base path + ".def" when that file exists, else + ".xml". A missing or malformed file
    // reads nothing and reports nothing; an XML failure while reading ends the file there,
    // the definitions registered so far staying.
    void Load(const std::string& basePath, EltDefManager<Traits>& manager);
    // "agent", "object", "inventory" or "trigger"; null for any other text.
    virtual std::unique_ptr<EltDef_ABC<Traits>> CreateDefinition(const std::string& type);
};

// The standard definitions "Definitions" of the "Levels" folder (levelsPath, may be empty),
// read with the textures' default filter flags at 530 (anisotropic, linear, mipmapped).
template <class Traits> void ReadStandardDefinitions(const std::string& levelsPath, EltDefManager<Traits>& manager);
} // namespace LSD
