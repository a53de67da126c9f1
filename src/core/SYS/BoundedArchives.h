#pragma once

// Input archives for files from outside: Boost's binary and XML archives, except that a
// collection count or a string length larger than the bytes left in the stream is refused
// (archive_exception) before anything is allocated for it, so that a corrupt or hostile
// file cannot make the reader allocate gigabytes.

#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <cstddef>
#include <istream>
#include <string>

namespace SYS
{
// Where the stream ends, taken before the archive reads its header.
class StreamBounds
{
public:
    explicit StreamBounds(std::istream& stream);

    // Refuses a count of items, each at least one byte, that the rest cannot hold.
    void CheckCount(std::size_t count, const char* what) const;
    std::size_t BytesLeft() const;

private:
    std::streambuf& buffer_;
    std::streamoff end_ = 0;
};

class BoundedBinaryIArchive
    : private StreamBounds,
      public boost::archive::binary_iarchive_impl<BoundedBinaryIArchive, char, std::char_traits<char>>
{
    using Base = boost::archive::binary_iarchive_impl<BoundedBinaryIArchive, char, std::char_traits<char>>;
    friend class boost::archive::detail::interface_iarchive<BoundedBinaryIArchive>;
    friend class boost::archive::basic_binary_iarchive<BoundedBinaryIArchive>;
    friend class boost::archive::basic_binary_iprimitive<BoundedBinaryIArchive, char, std::char_traits<char>>;
    friend class boost::archive::load_access;

public:
    explicit BoundedBinaryIArchive(std::istream& stream, unsigned int flags = 0);

protected:
    template <class T> void load_override(T& t) { Base::load_override(t); }
    void load_override(boost::serialization::collection_size_type& count);
    using Base::load;
    void load(std::string& text);
    // Boost only asserts that a bool byte is 0 or 1.
    void load(bool& value);
};

class BoundedXmlIArchive : private StreamBounds, public boost::archive::xml_iarchive_impl<BoundedXmlIArchive>
{
    using Base = boost::archive::xml_iarchive_impl<BoundedXmlIArchive>;
    friend class boost::archive::detail::interface_iarchive<BoundedXmlIArchive>;
    friend class boost::archive::basic_xml_iarchive<BoundedXmlIArchive>;
    friend class boost::archive::load_access;

public:
    explicit BoundedXmlIArchive(std::istream& stream, unsigned int flags = 0);
    ~BoundedXmlIArchive() override;

protected:
    using Base::load;
    void load(boost::serialization::collection_size_type& count);
};
} // namespace SYS

BOOST_SERIALIZATION_REGISTER_ARCHIVE(SYS::BoundedBinaryIArchive)
BOOST_SERIALIZATION_REGISTER_ARCHIVE(SYS::BoundedXmlIArchive)
// Arrays of numbers as one block, as Boost's binary archives write them.
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(SYS::BoundedBinaryIArchive)
