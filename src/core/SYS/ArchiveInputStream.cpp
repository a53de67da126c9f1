/*
 * Maps the file and peeks at its first five bytes to tell XML from binary.
 */
#include "core/SYS/ArchiveInputStream.h"

#include "core/SYS/Paths.h"

#include <cstring>

namespace SYS
{
ArchiveInputStream::ArchiveInputStream(const std::string& path)
    : boost::iostreams::stream<boost::iostreams::mapped_file_source>(
          boost::iostreams::mapped_file_source(ResolvePath(path)))
{
    char head[5] = {};
    read(head, sizeof head);
    isXml_ = gcount() == sizeof head && std::memcmp(head, "<?xml", sizeof head) == 0;
    // A file shorter than five bytes fails the read, so clearing lets the seek and later reads
    // work.
    clear();
    seekg(0);
}
} // namespace SYS
