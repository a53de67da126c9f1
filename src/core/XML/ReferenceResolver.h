#pragma once

#include <deque>
#include <string>
#include <xercesc/sax/EntityResolver.hpp>

// What documents name — a style sheet's href, document(), xsl:include and
// xsl:import — resolves like any path a data file names: a local file inside
// the data and home folders (SYS::ResolveDataPath), read through the bounded
// parse. A URL of any scheme but "file" is refused.
namespace XML
{
// The file that reference names, relative to the folder of the file from, or
// absolute, or a "file:" URL; false, with a report, when it is refused.
bool ResolveReference(const std::string& from, const std::string& reference, std::string& path);

// Xalan's resolver for the documents a transform reads: each is resolved as
// above and parsed with the bounds, then handed to Xalan as expanded text with
// nothing left to fetch. A refused or unusable document ends the transform.
class BoundedEntityResolver : public xercesc::EntityResolver
{
public:
    // Xalan hands document()'s names over unresolved: they are taken relative
    // to the style sheet's file.
    explicit BoundedEntityResolver(const std::string& styleSheetPath) : styleSheetPath_(styleSheetPath) {}

    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;

private:
    // Xalan parses each text after this returns; they live as long as the transform.
    std::string styleSheetPath_;
    std::deque<std::string> texts_;
};
} // namespace XML
