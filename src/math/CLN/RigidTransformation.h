#pragma once

#include "core/SYS/Singleton.h"
#include "math/CLN/Volumes.h"
#include "math/SPM/Mtx4.h"

#include <loki/AssocVector.h>
#include <loki/LokiTypeInfo.h>
#include <utility>

namespace CLN
{
// Writes into a destination volume its source moved by Transform. The destination must
// already be a copy of the source: only what the move changes is written.
class RigidTransformationExecutor
{
public:
    explicit RigidTransformationExecutor(const SPM::Mtx4& transform = SPM::Mtx4::GetIdentity()) : Transform(transform)
    {
    }

    void ApplySphere(const Sphere& source, Sphere& destination) const;
    // The box that encloses the moved source, since it cannot turn.
    void ApplyAABox(const AABox& source, AABox& destination) const;
    void ApplyOBox(const OBox& source, OBox& destination) const;
    // Cylinders stay upright: only the centre moves.
    void ApplyAACylinder(const AACylinder& source, AACylinder& destination) const;
    // The axis turns with the transform; its origin is only translated.
    void ApplyCapsule(const Capsule& source, Capsule& destination) const;

    SPM::Mtx4 Transform;
};

// Chooses the executor's operation by the pair of volume types, from a table sorted by
// the pair of type identities.
class RigidTransformationDispatcher : public SYS::Singleton<RigidTransformationDispatcher>
{
public:
    RigidTransformationDispatcher();

    // Throws std::runtime_error("Function not found") for a pair without an operation
    // (different types, a frustum); nothing is written then.
    void Apply(const Volume_ABC& source, Volume_ABC& destination, const RigidTransformationExecutor& executor) const;

private:
    using Operation = void (*)(const Volume_ABC&, Volume_ABC&, const RigidTransformationExecutor&);
    using Key = std::pair<Loki::TypeInfo, Loki::TypeInfo>;

    template <class T, void (RigidTransformationExecutor::*Member)(const T&, T&) const> void Register();

    Loki::AssocVector<Key, Operation> table_;
};
} // namespace CLN
