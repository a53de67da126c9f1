#pragma once

#include <boost/noncopyable.hpp>

namespace SYS
{
// One process-wide instance of T, created on first use and counted by its users.
// Instance, Release and the count are main-thread only.
template <class T> class Singleton : private boost::noncopyable
{
public:
    virtual ~Singleton() = default;

    // Hooks: Initialize runs right after creation, Shutdown before the last release.
    virtual void Initialize() {}
    virtual void Shutdown() {}

    // Creates the instance when there is none; every call takes one reference.
    static T& Instance()
    {
        if (!instance_)
        {
            T* created = new T;
            // Stored before Initialize so that Initialize may reach Instance itself.
            instance_ = created;
            created->Initialize();
        }
        ++static_cast<Singleton&>(*instance_).referenceCount_;
        return *instance_;
    }

    // The instance without taking a reference; null when none exists.
    static T* InstancePointer() { return instance_; }

    // Gives one reference back; the last one shuts the instance down and destroys it.
    static void Release()
    {
        if (!instance_)
            return;
        Singleton& self = *instance_;
        if (--self.referenceCount_ == 0)
        {
            T* dying = instance_;
            dying->Shutdown();
            instance_ = nullptr;
            delete dying;
        }
    }

    int ReferenceCount() const { return referenceCount_; }

protected:
    Singleton() = default;

private:
    int referenceCount_ = 0;
    static inline T* instance_ = nullptr;
};
} // namespace SYS
