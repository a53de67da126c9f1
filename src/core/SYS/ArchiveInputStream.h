#pragma once

#include <boost/iostreams/device/mapped_file.hpp>
#include <boost/iostreams/stream.hpp>
#include <string>

namespace SYS
{
// A read-only, memory-mapped file as an input stream for a serialization archive,
// telling an XML archive from a binary one. A file that cannot be mapped raises the
// mapping library's exception.
class ArchiveInputStream : public boost::iostreams::stream<boost::iostreams::mapped_file_source>
{
public:
    explicit ArchiveInputStream(const std::string& path);

    // The file begins with "<?xml"; the stream is at its first byte either way.
    bool IsXml() const { return isXml_; }

private:
    bool isXml_ = false;
};
} // namespace SYS
