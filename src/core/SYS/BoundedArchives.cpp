/*
 * Implements the guard's checks and the two bounded archives. Boost calls the archive's overrides
 * as it reads; most of them let Boost read the value, then hand it to the guard. The guard
 * compares the value with the bytes left or with its mirrored class and object tables, and throws
 * archive_exception when it does not fit. NoteObject, CheckPointerClass and CheckClassName set
 * pendingClass_ and pendingPointer_, and CheckObjectId consumes and clears them. The explicit
 * instantiations at the end compile Boost's archive templates for these final classes.
 */
#include "core/SYS/BoundedArchives.h"

#include <algorithm>
#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_iarchive_impl.ipp>
#include <boost/serialization/extended_type_info.hpp>
#include <cstring>

namespace SYS
{
namespace
{
// Every guard refusal is one exception type with a text naming the bad value.
[[noreturn]] void Refuse(const std::string& text)
{
    throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error, text.c_str());
}
} // namespace

// The end is measured before anything is read, and the position is restored so reading starts
// where the caller left the stream.
ArchiveGuard::ArchiveGuard(std::istream& stream) : buffer_(*stream.rdbuf())
{
    const std::streamoff here = buffer_.pubseekoff(0, std::ios::cur, std::ios::in);
    end_ = buffer_.pubseekoff(0, std::ios::end, std::ios::in);
    buffer_.pubseekoff(here, std::ios::beg, std::ios::in);
}

std::size_t ArchiveGuard::BytesLeft() const
{
    const std::streamoff here = buffer_.pubseekoff(0, std::ios::cur, std::ios::in);
    // A failed position (-1) or one past the measured end counts as nothing left, so every later
    // count check refuses.
    return here < 0 || here > end_ ? 0 : std::size_t(end_ - here);
}

void ArchiveGuard::CheckCount(std::size_t count, const char* what) const
{
    const std::size_t left = BytesLeft();
    // For example, a string length of 1000 with 12 bytes left throws before anything is allocated
    // for it.
    if (count > left)
        Refuse(std::string(what) + " of " + std::to_string(count) + " is larger than the " + std::to_string(left) +
               " bytes left in the file");
}

// Returns the class's index in classes_, appending it when first met, so the first class is 0, the
// second 1, and so on.
int ArchiveGuard::Register(const Serializer& serializer)
{
    const auto found = std::find(classes_.begin(), classes_.end(), &serializer);
    if (found != classes_.end())
        return int(found - classes_.begin());
    classes_.push_back(&serializer);
    return int(classes_.size()) - 1;
}

void ArchiveGuard::NoteObject(const Serializer& serializer)
{
    pendingClass_ = Register(serializer);
    // With pendingPointer_ false, CheckObjectId files this object's id as kObject. A pointer,
    // whose class is never -2, can then never name it.
    pendingPointer_ = false;
}

void ArchiveGuard::NotePointer(const PointerSerializer* serializer)
{
    // Kept so CheckPointerClass can tell whether the pointer's class may be a derived one.
    pointerSerializer_ = serializer;
}

void ArchiveGuard::CheckPointerClass(int classId)
{
    // Reset first, so a null pointer (-1) leaves no class pending and no name awaited.
    pendingClass_ = kNone;
    pendingPointer_ = true;
    awaitingClassName_ = false;
    if (classId == -1)
        return;
    const int known = int(classes_.size());
    // Valid ids are the known classes plus the single next one. With 3 known, 0 to 2 reuse a
    // class, 3 introduces one, and 4 or -2 is refused.
    if (classId < 0 || classId > known)
        Refuse("a pointer names the class " + std::to_string(classId) + " of " + std::to_string(known));
    if (classId < known)
    {
        pendingClass_ = classId;
        return;
    }
    // A new class is named, when the pointer may hold a derived one; else the pointer's own
    // class, registered before, would take a second id.
    if (pointerSerializer_ && !pointerSerializer_->get_basic_serializer().is_polymorphic())
        Refuse("a pointer gives a new id to its own class");
    // The new class's serializer comes from the class name Boost reads next, in CheckClassName.
    awaitingClassName_ = true;
}

void ArchiveGuard::CheckClassName(const boost::archive::detail::basic_serializer* loader)
{
    // Only a name that follows a new class id is checked; other names pass unchanged.
    if (!awaitingClassName_)
        return;
    awaitingClassName_ = false;
    // An unknown name is Boost's own refusal; a known one must have a loader here.
    if (!loader)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unregistered_class);
    const Serializer& serializer = static_cast<const PointerSerializer*>(loader)->get_basic_serializer();
    // A name that resolves to a class already in the table would give it a second id.
    if (std::find(classes_.begin(), classes_.end(), &serializer) != classes_.end())
        Refuse("a pointer gives a new id to a class already met");
    // Takes the next index, which equals the class id just read.
    pendingClass_ = Register(serializer);
}

void ArchiveGuard::CheckObjectId(unsigned int objectId)
{
    // An object loaded directly is filed as kObject, and a pointer's object under its class index.
    const int objectClass = pendingPointer_ ? pendingClass_ : kObject;
    const size_t known = objectClasses_.size();
    // Ids must arrive in order: with 5 known, 5 is new, 0 to 4 are earlier ones, and 6 is refused.
    if (objectId > known)
        Refuse("the object id " + std::to_string(objectId) + " skips ahead of " + std::to_string(known));
    if (objectId == known)
        objectClasses_.push_back(objectClass);
    else if (pendingPointer_ && objectClasses_[objectId] != objectClass)
        Refuse("a pointer names the object " + std::to_string(objectId) + " of another class");
    // Cleared so the next id is judged only by its own note.
    pendingClass_ = kNone;
    pendingPointer_ = false;
}

BoundedBinaryIArchive::BoundedBinaryIArchive(std::istream& stream, unsigned int flags)
    : Guarded(stream, *stream.rdbuf(), flags)
{
    // Boost reads the version byte after the signature without checking for the end.
    const std::size_t header = sizeof(std::size_t) + std::strlen(boost::archive::BOOST_ARCHIVE_SIGNATURE()) + 2;
    // With an 8-byte size_t and a signature of n characters, at least 8 + n + 2 bytes must remain.
    if ((flags & boost::archive::no_header) == 0 && BytesLeft() < header)
        throw boost::archive::archive_exception(boost::archive::archive_exception::invalid_signature);
    // The header is read only after the size check above has passed.
    init(flags);
}

void BoundedBinaryIArchive::load_override(boost::serialization::collection_size_type& count)
{
    Base::load_override(count);
    // Checked before the count returns to the code that sizes the collection from it.
    CheckCount(count, "a collection count");
}

void BoundedBinaryIArchive::load(std::string& text)
{
    std::size_t length = 0;
    Base::load(length);
    // Bounded before resize, so the allocation never exceeds the bytes remaining.
    CheckCount(length, "a string length");
    text.resize(length);
    if (length > 0)
        load_binary(&text[0], length);
}

void BoundedBinaryIArchive::load(bool& value)
{
    unsigned char byte = 0;
    Base::load(byte);
    // For example, a byte of 2 is refused rather than read as true.
    if (byte > 1)
        Refuse("a truth value that is neither 0 nor 1");
    value = byte == 1;
}

BoundedXmlIArchive::BoundedXmlIArchive(std::istream& stream, unsigned int flags)
    : Guarded(stream, stream, flags | boost::archive::no_xml_tag_checking)
{
    if ((flags & boost::archive::no_header) == 0)
        init();
}

// Boost reads the closing tag when the archive goes and throws from its destructor when it is not
// there, which ends the program: what follows the objects read stays unread.
BoundedXmlIArchive::~BoundedXmlIArchive()
{
    // The caller's stream stays failed after the archive goes, and must be cleared before it is
    // read again.
    get_is().setstate(std::ios::failbit);
}

void BoundedXmlIArchive::load_end(const char* name)
{
    Base::load_end(name);
    // Full string comparison, so a read name "ab" no longer matches an expected "abc". A null name
    // skips the check.
    if (name && gimpl->rv.object_name != name)
        throw boost::archive::xml_archive_exception(boost::archive::xml_archive_exception::xml_archive_tag_mismatch,
                                                    name);
}

void BoundedXmlIArchive::load(boost::serialization::collection_size_type& count)
{
    Base::load(count);
    // The same bound as in binary archives, although here the count is read as text.
    CheckCount(count, "a collection count");
}
} // namespace SYS

// Compiles Boost's archive templates for the bounded archives from the implementation files
// included above.
template class boost::archive::basic_binary_iprimitive<SYS::BoundedBinaryIArchive, char, std::char_traits<char>>;
template class boost::archive::basic_binary_iarchive<SYS::BoundedBinaryIArchive>;
template class boost::archive::binary_iarchive_impl<SYS::BoundedBinaryIArchive, char, std::char_traits<char>>;
template class boost::archive::detail::archive_serializer_map<SYS::BoundedBinaryIArchive>;
template class boost::archive::basic_xml_iarchive<SYS::BoundedXmlIArchive>;
template class boost::archive::xml_iarchive_impl<SYS::BoundedXmlIArchive>;
template class boost::archive::detail::archive_serializer_map<SYS::BoundedXmlIArchive>;
