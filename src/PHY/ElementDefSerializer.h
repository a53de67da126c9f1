#pragma once

#include <string>

namespace SYS
{
class ArchiveInputStream;
} // namespace SYS

namespace PHY
{
class ElementDef;

// Loads a physics description (".phy"): one element definition in a binary or XML archive.
class ElementDefSerializer
{
public:
    virtual ~ElementDefSerializer() = default;

    // A new definition, or null: silently for an empty path or a missing file, with a
    // report for a path leaving the data and home folders or a file that does not read
    // whole.
    ElementDef* Load(const std::string& path) const;
    // True with the definition when the whole archive reads; false, with a report naming
    // the source, on any failure, leaving definition alone.
    bool LoadFromStream(SYS::ArchiveInputStream& stream, ElementDef*& definition,
                        const std::string& source = "a stream") const;
};
} // namespace PHY
