#pragma once

#include "PHY/Renderable.h"
#include "math/SPM/V3d.h"

#include <gc/gc_cpp.h>
#include <ode/ode.h>

namespace PHY::Joints
{
class JointDef;

// One ODE joint between the bodies of an element's actors. Its user data points back here
// (contact joints leave it unset). Anchor and axis calls need a body: without one they
// are skipped and reported once, as ODE would end the process.
class Joint : public Renderable, public gc
{
public:
    static constexpr uint32_t kJointColour = 0xFF57FFFFu;

    ~Joint() override;
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    // ODE's joint type; -1 for the base.
    virtual int GetType() const { return -1; }
    // The anchor minus the definition's anchor; zero for the kinds without anchor.
    virtual SPM::V3d GetAnchorOffset() { return {}; }
    // The anchor at the definition's anchor plus the offset; nothing without anchor.
    virtual void SetAnchorOffset(const SPM::V3d&) {}
    SPM::V3d GetDefinitionAnchor() const;
    // ODE ends the process when such a joint is attached to fewer than two bodies.
    virtual bool NeedsTwoBodies() const { return false; }

    // Destroys the ODE joint now and clears the id: its body is going.
    void DestroyOdeJoint();
    dJointID GetOdeJoint() const { return id_; }
    JointDef* GetDefinition() const { return definition_; }
    void SetDefinition(JointDef* definition) { definition_ = definition; }

    static Joint* FromOde(dJointID id);

protected:
    explicit Joint(dJointID id, bool pointsBack = true);
    // True when the joint holds a body; otherwise reports once per joint, naming the place.
    bool CheckAttached(const char* file, int line);
    // Sets an axis through the ODE setter when the joint holds a body and the axis is a direction.
    void SetAxisWith(void (*set)(dJointID, dReal, dReal, dReal), const SPM::V3d& axis, const char* file, int line);

private:
    dJointID id_;
    JointDef* definition_ = nullptr;
    bool unattachedReported_ = false;
};

// The kinds with an anchor share its offset from the definition's anchor.
class AnchoredJoint : public Joint
{
public:
    SPM::V3d GetAnchorOffset() override;
    void SetAnchorOffset(const SPM::V3d& offset) override;

protected:
    struct AnchorAccess
    {
        void (*get)(dJointID, dVector3);
        void (*set)(dJointID, dReal, dReal, dReal);
        const char* file;
        int getLine;
        int setLine;
    };
    AnchoredJoint(dJointID id, const AnchorAccess& access) : Joint(id), access_(access) {}

private:
    AnchorAccess access_;
};

class Ball : public AnchoredJoint
{
public:
    explicit Ball(dWorldID world);
    int GetType() const override { return dJointTypeBall; }
};

class Hinge : public AnchoredJoint
{
public:
    explicit Hinge(dWorldID world);
    int GetType() const override { return dJointTypeHinge; }
    void SetAxis(const SPM::V3d& axis);
};

class Slider : public Joint
{
public:
    explicit Slider(dWorldID world);
    int GetType() const override { return dJointTypeSlider; }
    void SetAxis(const SPM::V3d& axis);
};

class Universal : public AnchoredJoint
{
public:
    explicit Universal(dWorldID world);
    int GetType() const override { return dJointTypeUniversal; }
    void SetAxis1(const SPM::V3d& axis);
    void SetAxis2(const SPM::V3d& axis);
};

// ODE ends the process when the two axes are ever parallel, so they are set together, a
// single axis beside the other as it stands, and axes ODE cannot take are refused.
class Hinge2 : public AnchoredJoint
{
public:
    explicit Hinge2(dWorldID world);
    int GetType() const override { return dJointTypeHinge2; }
    bool NeedsTwoBodies() const override { return true; }
    void SetAxes(const SPM::V3d& axis1, const SPM::V3d& axis2);
    void SetAxis1(const SPM::V3d& axis);
    void SetAxis2(const SPM::V3d& axis);

    // Two directions that are not parallel.
    static bool AcceptsAxes(const SPM::V3d& axis1, const SPM::V3d& axis2);

private:
    void SetAxesAt(const SPM::V3d& axis1, const SPM::V3d& axis2, int line);
    SPM::V3d CurrentAxis(void (*get)(dJointID, dVector3)) const;
};

class Fixed : public Joint
{
public:
    explicit Fixed(dWorldID world);
    int GetType() const override { return dJointTypeFixed; }
};

// A contact joint made in the contact group; collectable, dropped with the group.
class Contact : public Joint
{
public:
    Contact(dWorldID world, dJointGroupID group, const dContact& contact);
    int GetType() const override { return dJointTypeContact; }
};
} // namespace PHY::Joints
