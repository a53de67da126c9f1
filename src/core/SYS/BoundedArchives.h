#pragma once

// Input archives for files from outside: Boost's binary and XML archives, made safe for
// any bytes. Boost trusts its files: it allocates whatever count a file gives, indexes its
// class table with the class id a file gives and hands out the object a file's object id
// names, whatever its class. These archives refuse (archive_exception), before Boost acts
// on them, a collection count or string length larger than the bytes left, a class id
// that is not the next one or a known one, a class name with no loader for the archive,
// an object id that skips ahead, and a pointer to an object of another class.

#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <cstddef>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace SYS
{
// What both archives check: the stream's end, taken before the header is read, and a
// mirror of Boost's class and object tables, kept from the loads Boost asks for.
class ArchiveGuard
{
public:
    using Serializer = boost::archive::detail::basic_iserializer;
    using PointerSerializer = boost::archive::detail::basic_pointer_iserializer;

    explicit ArchiveGuard(std::istream& stream);

    // Refuses a count of items, each at least one byte, that the rest cannot hold.
    void CheckCount(std::size_t count, const char* what) const;
    std::size_t BytesLeft() const;

protected:
    // Boost registers the class a pointer is declared with before reading it.
    void NoteClass(const Serializer& serializer) { Register(serializer); }
    // An object of that class is loaded; its object id, when tracked, comes next.
    void NoteObject(const Serializer& serializer);
    // A pointer is loaded; its class id comes next: -1 (null), a class already met, or
    // the next one, whose serializer is the pointer's own or the one its name gives.
    void NotePointer(const PointerSerializer* serializer);
    void CheckPointerClass(int classId);
    void CheckClassName(const boost::archive::detail::basic_serializer* loader);
    // The next object id for a new object; an earlier one only for a pointer of its class.
    void CheckObjectId(unsigned int objectId);

private:
    int Register(const Serializer& serializer);

    static constexpr int kNone = -1;
    static constexpr int kObject = -2;

    std::streambuf& buffer_;
    std::streamoff end_ = 0;
    std::vector<const Serializer*> classes_;
    std::vector<int> objectClasses_;
    const PointerSerializer* pointerSerializer_ = nullptr;
    bool awaitingClassName_ = false;
    // The class of the object whose id comes next, or kObject for one loaded as an object.
    int pendingClass_ = kNone;
    bool pendingPointer_ = false;
};

// One of Boost's input archives with the guard's checks on the loads that name classes and
// objects. Archive is the final class, which Boost's templates call back.
template <class Archive, class Base> class GuardedIArchive : protected ArchiveGuard, public Base
{
public:
    // For loaders that size a block from numbers they read, before allocating it.
    using ArchiveGuard::CheckCount;

    void register_basic_serializer(const Serializer& serializer)
    {
        NoteClass(serializer);
        Base::register_basic_serializer(serializer);
    }
    void load_object(void* object, const Serializer& serializer)
    {
        NoteObject(serializer);
        Base::load_object(object, serializer);
    }
    const PointerSerializer*
    load_pointer(void*& pointer, const PointerSerializer* serializer,
                 const PointerSerializer* (*finder)(const boost::serialization::extended_type_info&))
    {
        NotePointer(serializer);
        return Base::load_pointer(pointer, serializer, finder);
    }

protected:
    template <class... BaseArguments>
    GuardedIArchive(std::istream& stream, BaseArguments&&... arguments)
        : ArchiveGuard(stream), Base(std::forward<BaseArguments>(arguments)...)
    {
    }

    template <class T> void load_override(T& t) { Base::load_override(t); }
    void load_override(boost::archive::class_id_type& classId)
    {
        Base::load_override(classId);
        CheckPointerClass(classId);
    }
    void load_override(boost::archive::class_name_type& name)
    {
        Base::load_override(name);
        const boost::serialization::extended_type_info* type = boost::serialization::extended_type_info::find(name);
        CheckClassName(type ? boost::archive::detail::archive_serializer_map<Archive>::find(*type) : nullptr);
    }
    void load_override(boost::archive::object_id_type& objectId)
    {
        Base::load_override(objectId);
        CheckObjectId(objectId);
    }
};

class BoundedBinaryIArchive
    : public GuardedIArchive<BoundedBinaryIArchive,
                             boost::archive::binary_iarchive_impl<BoundedBinaryIArchive, char, std::char_traits<char>>>
{
    using Base = boost::archive::binary_iarchive_impl<BoundedBinaryIArchive, char, std::char_traits<char>>;
    using Guarded = GuardedIArchive<BoundedBinaryIArchive, Base>;
    friend class boost::archive::detail::interface_iarchive<BoundedBinaryIArchive>;
    friend class boost::archive::basic_binary_iarchive<BoundedBinaryIArchive>;
    friend class boost::archive::basic_binary_iprimitive<BoundedBinaryIArchive, char, std::char_traits<char>>;
    friend class boost::archive::load_access;

public:
    explicit BoundedBinaryIArchive(std::istream& stream, unsigned int flags = 0);

protected:
    using Guarded::load_override;
    void load_override(boost::serialization::collection_size_type& count);
    using Base::load;
    void load(std::string& text);
    // Boost only asserts that a bool byte is 0 or 1.
    void load(bool& value);
};

class BoundedXmlIArchive
    : public GuardedIArchive<BoundedXmlIArchive, boost::archive::xml_iarchive_impl<BoundedXmlIArchive>>
{
    using Base = boost::archive::xml_iarchive_impl<BoundedXmlIArchive>;
    using Guarded = GuardedIArchive<BoundedXmlIArchive, Base>;
    friend class boost::archive::detail::interface_iarchive<BoundedXmlIArchive>;
    friend class boost::archive::basic_xml_iarchive<BoundedXmlIArchive>;
    friend class boost::archive::load_access;

public:
    explicit BoundedXmlIArchive(std::istream& stream, unsigned int flags = 0);
    ~BoundedXmlIArchive() override;

protected:
    using Base::load;
    using Guarded::load_override;
    void load(boost::serialization::collection_size_type& count);
    // Boost compares an end tag by reading the expected name at the read name's length,
    // past the end of a shorter one.
    void load_end(const char* name);
};
} // namespace SYS

BOOST_SERIALIZATION_REGISTER_ARCHIVE(SYS::BoundedBinaryIArchive)
BOOST_SERIALIZATION_REGISTER_ARCHIVE(SYS::BoundedXmlIArchive)
// Arrays of numbers as one block, as Boost's binary archives write them.
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(SYS::BoundedBinaryIArchive)
