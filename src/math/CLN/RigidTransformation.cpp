/*
 * Moves volumes by a rigid transform, one executor operation per volume type. The dispatcher's
 * constructor fills a table keyed by the pair of dynamic type identities of source and
 * destination. Apply finds the entry for both references and calls it, and the entry downcasts
 * both references before calling the executor's member. Only pairs of the same type are
 * registered.
 */
#include "math/CLN/RigidTransformation.h"

#include <cmath>
#include <stdexcept>

namespace CLN
{
void RigidTransformationExecutor::ApplySphere(const Sphere& source, Sphere& destination) const
{
    // The radius is left as copied, since a rigid move keeps it.
    destination.Center = Transform.TransformPoint(source.Center);
}

void RigidTransformationExecutor::ApplyAABox(const AABox& source, AABox& destination) const
{
    const SPM::Mtx3& rot = Transform.rot;
    const SPM::V3d& h = source.HalfSize;
    // Each world half extent sums the source half sizes times the absolute components of the
    // rotation rows along that world axis. The identity rotation gives back the same half size.
    const SPM::V3d extent(h.x * std::fabs(rot.right.x) + h.y * std::fabs(rot.up.x) + h.z * std::fabs(rot.at.x),
                          h.x * std::fabs(rot.right.y) + h.y * std::fabs(rot.up.y) + h.z * std::fabs(rot.at.y),
                          h.x * std::fabs(rot.right.z) + h.y * std::fabs(rot.up.z) + h.z * std::fabs(rot.at.z));
    destination.Set(extent * 2.0f, Transform.TransformPoint(source.GetCenter()));
}

void RigidTransformationExecutor::ApplyOBox(const OBox& source, OBox& destination) const
{
    destination.BoundingSphere.Center = Transform.TransformPoint(source.GetCenter());
    // Half size and bounding radius are left as copied; only the centre and the orientation
    // change.
    destination.Orientation.Multiply(source.Orientation, Transform.rot);
}

void RigidTransformationExecutor::ApplyAACylinder(const AACylinder& source, AACylinder& destination) const
{
    destination.BoundingSphere.Center = Transform.TransformPoint(source.GetCenter());
}

void RigidTransformationExecutor::ApplyCapsule(const Capsule& source, Capsule& destination) const
{
    // Set rebuilds the capsule from the moved axis and the unchanged radius.
    const Segment axis(source.Segment.Origin + Transform.pos, Transform.rot.TransformVector(source.Segment.Direction),
                       source.Segment.Length);
    destination.Set(axis, source.Radius);
}

template <class T, void (RigidTransformationExecutor::*Member)(const T&, T&) const>
void RigidTransformationDispatcher::Register()
{
    // The lambda captures nothing, since the member is a template argument, so it converts to the
    // plain Operation pointer. The static_casts hold because the entry is found only for exactly
    // these dynamic types.
    table_[Key(typeid(T), typeid(T))] =
        [](const Volume_ABC& source, Volume_ABC& destination, const RigidTransformationExecutor& executor)
    { (executor.*Member)(static_cast<const T&>(source), static_cast<T&>(destination)); };
}

RigidTransformationDispatcher::RigidTransformationDispatcher()
{
    Register<Capsule, &RigidTransformationExecutor::ApplyCapsule>();
    Register<AACylinder, &RigidTransformationExecutor::ApplyAACylinder>();
    Register<Sphere, &RigidTransformationExecutor::ApplySphere>();
    Register<OBox, &RigidTransformationExecutor::ApplyOBox>();
    // Model files describe boxes as axis-aligned too.
    Register<AABox, &RigidTransformationExecutor::ApplyAABox>();
}

void RigidTransformationDispatcher::Apply(const Volume_ABC& source, Volume_ABC& destination,
                                          const RigidTransformationExecutor& executor) const
{
    // typeid on the references gives the dynamic types, so the destination's type must match the
    // source's for a lookup to succeed.
    const auto entry = table_.find(Key(typeid(source), typeid(destination)));
    if (entry == table_.end())
        throw std::runtime_error("Function not found");
    entry->second(source, destination, executor);
}
} // namespace CLN
