// The "physicmodel" reader of ElementDef. It reports nothing but kind clashes: whatever is
// missing or unreadable falls back to its default.
#include "PHY/ActorDef.h"
#include "PHY/ElementDef.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/MaterialDef.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"

#include <cmath>
#include <utility>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace PHY
{
namespace
{
using xercesc::DOMElement;

// An absent, empty, unreadable or non-finite number leaves value alone.
void ReadFloat(const DOMElement* parent, const char* tag, float& value)
{
    float read;
    // Non-finite text such as "inf" or "nan" is dropped, so value keeps what it held before.
    if (XML::GetTextAsFloat(XML::FindChildElement(parent, tag), read) && std::isfinite(read))
        value = read;
}

float FloatOrZero(const DOMElement* parent, const char* tag)
{
    // Unlike ReadFloat, this resets the value whenever the tag is missing: an actor read again
    // without "mass" gets a mass of 0.
    float value = 0.0f;
    ReadFloat(parent, tag, value);
    return value;
}

// Absent coordinates, or an absent vector, are 0.
SPM::V3d ReadVector(const DOMElement* parent, const char* tag)
{
    const DOMElement* vector = XML::FindChildElement(parent, tag);
    return {FloatOrZero(vector, "x"), FloatOrZero(vector, "y"), FloatOrZero(vector, "z")};
}

// "pos", and "rot" as pitch, yaw and roll in degrees.
SPM::Mtx4 ReadPlacement(const DOMElement* element)
{
    const SPM::V3d angles = ReadVector(element, "rot");
    SPM::Mtx3 rotation;
    rotation.SetPitchYawRoll(angles.x, angles.y, angles.z);
    return SPM::Mtx4(rotation, ReadVector(element, "pos"));
}

// An absent attribute keeps the name read before.
void ReadName(const DOMElement* element, std::string& name)
{
    XML::GetAttribute(element, "name", name);
}

bool IsGeometryTag(const std::string& tag)
{
    // Only these five tags count as geometry; any other child of an actor, such as "material" or
    // "pos", is skipped by ReadActor.
    return tag == "box" || tag == "sphere" || tag == "capsule" || tag == "plane" || tag == "ray";
}

void ReportClash(const char* what, const std::string& name, const char* kind)
{
    SYS::Report(SYS::Warning, 0, "PHY: %s \"%s\" is already defined as another kind than %s; element skipped", what,
                name.c_str(), kind);
}

class PhysicModelReader
{
public:
    explicit PhysicModelReader(ElementDef& definition) : definition_(definition) {}

    void ReadMaterials(const DOMElement* physicModel)
    {
        // The name lives outside the loop, so a material with no name attribute reuses the
        // previous material's name and updates that same definition.
        std::string name;
        for (const DOMElement* e = XML::FindChildElement(physicModel, "material"); e;
             e = XML::FindNextSiblingElement(e, "material"))
        {
            ReadName(e, name);
            ReadMaterial(e, name);
        }
    }

    void ReadActors(const DOMElement* physicModel)
    {
        // Name and type persist across iterations: an actor without "type" takes the type of the
        // actor before it, and with none read yet it is passive.
        std::string name;
        std::string type;
        for (const DOMElement* e = XML::FindChildElement(physicModel, "actor"); e;
             e = XML::FindNextSiblingElement(e, "actor"))
        {
            ReadName(e, name);
            XML::GetAttribute(e, "type", type);
            // Any type other than "active", including an empty one, makes a passive actor.
            if (type == "active")
            {
                if (auto* actor = FindOrCreate<ActiveActorDef>(name, "active"))
                {
                    ReadActor(*actor, e);
                    // The mass is written after ReadActor; it becomes 0 when "mass" is absent.
                    actor->Mass = FloatOrZero(e, "mass");
                }
            }
            else if (auto* actor = FindOrCreate<PassiveActorDef>(name, "passive"))
                ReadActor(*actor, e);
        }
    }

private:
    MaterialDef* ReadMaterial(const DOMElement* element, const std::string& name)
    {
        MaterialDef* material = definition_.GetMaterialDef(name);
        // Only "cfm" and "erp" are read; every other material field keeps its value.
        ReadFloat(element, "cfm", material->CFM);
        ReadFloat(element, "erp", material->ERP);
        return material;
    }

    // The material of a "material" child; one without a name is the one named "".
    MaterialDef* ReadChildMaterial(const DOMElement* material)
    {
        std::string name;
        ReadName(material, name);
        return ReadMaterial(material, name);
    }

    template <class ActorDefT> ActorDefT* FindOrCreate(const std::string& name, const char* kind)
    {
        // operator[] inserts a null slot for a new name, which is filled just below; on a clash
        // the stored definition stays, and the returned null makes the caller skip the element.
        ActorDef*& stored = definition_.ActorDefMap[name];
        if (!stored)
        {
            auto* actor = new ActorDefT;
            actor->Name = name;
            stored = actor;
        }
        auto* actor = dynamic_cast<ActorDefT*>(stored);
        if (!actor)
            ReportClash("actor", name, kind);
        return actor;
    }

    void ReadActor(ActorDef& actor, const DOMElement* element)
    {
        // The placement is always replaced, so an actor read again takes the new "pos" and "rot",
        // with absent parts reset to 0.
        actor.SetLocalMatrix(ReadPlacement(element));

        // The geometry elements read, with the definition their material goes to.
        std::vector<std::pair<const DOMElement*, std::string>> read;
        // The name is shared across children, so an unnamed geometry takes the previous geometry's
        // name and updates that same definition; the first unnamed one is "".
        std::string name;
        for (const DOMElement* child = XML::FirstChildElement(element); child; child = XML::NextSiblingElement(child))
        {
            const std::string tag = XML::GetTagName(child);
            if (!IsGeometryTag(tag))
                continue;
            ReadName(child, name);
            if (ReadGeometry(actor, tag, name, child))
                read.emplace_back(child, name);
        }

        // The actor's material is set only after all of its geometry has been read, and each
        // geometry's own material after that.
        if (const DOMElement* material = XML::FindChildElement(element, "material"))
            actor.SetMaterialDef(ReadChildMaterial(material));

        // A ray's name finds no definition (its transform is stored under "Transform" and
        // the name), so a ray keeps the material it was made with.
        for (const auto& [child, geomName] : read)
            if (const DOMElement* material = XML::FindChildElement(child, "material"))
            {
                const auto found = actor.GeomDefMap.find(geomName);
                if (found != actor.GeomDefMap.end() && found->second)
                    found->second->SetMaterialDef(ReadChildMaterial(material));
            }
    }

    bool ReadGeometry(ActorDef& actor, const std::string& tag, const std::string& name, const DOMElement* element)
    {
        if (tag == "box")
        {
            // The box size is replaced only when "size" is present, while a sphere or capsule
            // resets a missing radius or length to 0.
            auto* box = Find(actor, name, "box", &ActorDef::CreateBoxDef);
            if (box && XML::FindChildElement(element, "size"))
                box->Size = ReadVector(element, "size");
            // The pointer converts to false when Find reported a clash, so the element is not
            // added to the material list.
            return box;
        }
        if (tag == "sphere")
        {
            auto* sphere = Find(actor, name, "sphere", &ActorDef::CreateSphereDef);
            if (sphere)
                sphere->Radius = FloatOrZero(element, "radius");
            return sphere;
        }
        if (tag == "capsule")
        {
            auto* capsule = Find(actor, name, "capsule", &ActorDef::CreateCapsuleDef);
            if (capsule)
            {
                capsule->Rayon_ = FloatOrZero(element, "radius");
                capsule->Length_ = FloatOrZero(element, "length");
            }
            return capsule;
        }
        if (tag == "plane")
        {
            auto* plane = Find(actor, name, "plane", &ActorDef::CreatePlaneDef);
            if (plane)
            {
                // A missing "normal" keeps the previous normal, but a missing "distance" resets
                // Distance to 0.
                if (XML::FindChildElement(element, "normal"))
                    plane->Normal = ReadVector(element, "normal");
                plane->Distance = FloatOrZero(element, "distance");
            }
            return plane;
        }
        // IsGeometryTag admits no other tag, so whatever reaches this line is "ray".
        return ReadRay(actor, name, element);
    }

    // The transform "Transform" + name holds a new ray and takes the element's placement.
    bool ReadRay(ActorDef& actor, const std::string& name, const DOMElement* element)
    {
        // For example, the ray "r1" lives in GeomDefMap under the key "Transformr1".
        auto* transform = Find(actor, "Transform" + name, "ray", &ActorDef::CreateTransformDef);
        if (!transform)
            return false;
        // Each read puts a new RayDef into the transform, replacing whatever it held before.
        auto* ray = new Geoms::RayDef;
        ray->Name = name;
        transform->GeomDefTransformed = ray;
        transform->localMatrix = ReadPlacement(element);
        ray->Origin = ReadVector(element, "origin");
        const SPM::V3d direction = ReadVector(element, "dir");
        // Length is the length of "dir" and Direction is its unit vector: a dir of (0, 3, 4) gives
        // Length 5 and Direction (0, 0.6, 0.8).
        ray->Length = direction.Length();
        ray->Direction = direction * SPM::InvSqrt(direction.SquareLength());
        return true;
    }

    // The definition stored under the name, else a new one made by create; null, with a
    // warning, when the name holds another kind.
    template <class Def>
    Def* Find(ActorDef& actor, const std::string& name, const char* tag, Def* (ActorDef::*create)(const std::string&))
    {
        const auto found = actor.GeomDefMap.find(name);
        // A null slot counts as missing, so create is called for it.
        if (found == actor.GeomDefMap.end() || !found->second)
            return (actor.*create)(name);
        auto* stored = dynamic_cast<Def*>(found->second);
        // The stored definition has another kind; it is left in place and the null return skips
        // the element.
        if (!stored)
            ReportClash("geometry", name, tag);
        return stored;
    }

    ElementDef& definition_;
};
} // namespace

void ElementDef::ReadXML(const xercesc::DOMElement* physicModel)
{
    PhysicModelReader reader(*this);
    reader.ReadMaterials(physicModel);
    reader.ReadActors(physicModel);
}
} // namespace PHY
