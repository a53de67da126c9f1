#include "core/SYS/BoundedArchives.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_iarchive_impl.ipp>
#include <cstring>

namespace SYS
{
StreamBounds::StreamBounds(std::istream& stream) : buffer_(*stream.rdbuf())
{
    const std::streamoff here = buffer_.pubseekoff(0, std::ios::cur, std::ios::in);
    end_ = buffer_.pubseekoff(0, std::ios::end, std::ios::in);
    buffer_.pubseekoff(here, std::ios::beg, std::ios::in);
}

std::size_t StreamBounds::BytesLeft() const
{
    const std::streamoff here = buffer_.pubseekoff(0, std::ios::cur, std::ios::in);
    return here < 0 || here > end_ ? 0 : std::size_t(end_ - here);
}

void StreamBounds::CheckCount(std::size_t count, const char* what) const
{
    const std::size_t left = BytesLeft();
    if (count <= left)
        return;
    const std::string text = std::string(what) + " of " + std::to_string(count) + " is larger than the " +
                             std::to_string(left) + " bytes left in the file";
    throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error, text.c_str());
}

BoundedBinaryIArchive::BoundedBinaryIArchive(std::istream& stream, unsigned int flags)
    : StreamBounds(stream), Base(*stream.rdbuf(), flags)
{
    // Boost reads the version byte after the signature without checking for the end.
    const std::size_t header = sizeof(std::size_t) + std::strlen(boost::archive::BOOST_ARCHIVE_SIGNATURE()) + 2;
    if ((flags & boost::archive::no_header) == 0 && BytesLeft() < header)
        throw boost::archive::archive_exception(boost::archive::archive_exception::invalid_signature);
    init(flags);
}

void BoundedBinaryIArchive::load_override(boost::serialization::collection_size_type& count)
{
    Base::load_override(count);
    CheckCount(count, "a collection count");
}

void BoundedBinaryIArchive::load(std::string& text)
{
    std::size_t length = 0;
    Base::load(length);
    CheckCount(length, "a string length");
    text.resize(length);
    if (length > 0)
        load_binary(&text[0], length);
}

void BoundedBinaryIArchive::load(bool& value)
{
    unsigned char byte = 0;
    Base::load(byte);
    if (byte > 1)
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a truth value that is neither 0 nor 1");
    value = byte == 1;
}

BoundedXmlIArchive::BoundedXmlIArchive(std::istream& stream, unsigned int flags)
    : StreamBounds(stream), Base(stream, flags)
{
    if ((flags & boost::archive::no_header) == 0)
        init();
}

BoundedXmlIArchive::~BoundedXmlIArchive() = default;

void BoundedXmlIArchive::load(boost::serialization::collection_size_type& count)
{
    Base::load(count);
    CheckCount(count, "a collection count");
}
} // namespace SYS

template class boost::archive::basic_binary_iprimitive<SYS::BoundedBinaryIArchive, char, std::char_traits<char>>;
template class boost::archive::basic_binary_iarchive<SYS::BoundedBinaryIArchive>;
template class boost::archive::binary_iarchive_impl<SYS::BoundedBinaryIArchive, char, std::char_traits<char>>;
template class boost::archive::detail::archive_serializer_map<SYS::BoundedBinaryIArchive>;
template class boost::archive::basic_xml_iarchive<SYS::BoundedXmlIArchive>;
template class boost::archive::xml_iarchive_impl<SYS::BoundedXmlIArchive>;
template class boost::archive::detail::archive_serializer_map<SYS::BoundedXmlIArchive>;
