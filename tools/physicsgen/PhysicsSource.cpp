/*
 * Builds a physics element definition from an XML source and writes it out with Boost
 * serialization. Read first loads the "physicmodel" through the definition's own XML reader, so
 * its actors exist before surfaces, joints and the root actor look them up by name. Write stores
 * the definition through a pointer, as a binary or XML archive.
 */
#include "PhysicsSource.h"

#include "PHY/ActorDef.h"
#include "PHY/ElementDef.h"
#include "PHY/ElementDefArchive.h"
#include "PHY/Joints/JointDef.h"
#include "PHY/MaterialDef.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <fstream>
#include <sstream>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace PhysicsSource
{
namespace
{
using xercesc::DOMElement;

// Returns null when no actor has that name, which leaves that side of a joint on the world.
PHY::ActorDef* FindActor(const PHY::ElementDef& definition, const std::string& name)
{
    const auto found = definition.ActorDefMap.find(name);
    return found == definition.ActorDefMap.end() ? nullptr : found->second;
}

SPM::V3d Vector(const DOMElement* parent, const char* tag)
{
    SPM::V3d v;
    SPM::V3d::ReadXml(v, XML::FindChildElement(parent, tag));
    return v;
}

// A missing friction or bounce attribute leaves that property of the material as it was; friction
// sets both the static and dynamic front values.
void ReadSurface(PHY::ElementDef& definition, const DOMElement* surface)
{
    std::string name;
    XML::GetAttribute(surface, "name", name);
    PHY::MaterialDef* material = definition.GetMaterialDef(name);
    float friction = 0.0f;
    if (XML::GetAttributeAsFloat(surface, "friction", friction))
        material->StaticFrictionFront = material->DynamicFrictionFront = friction;
    float bounce = 0.0f;
    if (XML::GetAttributeAsFloat(surface, "bounce", bounce))
    {
        material->IsBounce = true;
        material->BounceRatio = bounce;
    }
}

void ReadJoint(PHY::ElementDef& definition, const DOMElement* element)
{
    std::string name, actor1, actor2, free;
    XML::GetAttribute(element, "name", name);
    XML::GetAttribute(element, "actor1", actor1);
    XML::GetAttribute(element, "actor2", actor2);
    XML::GetAttribute(element, "free", free);

    // The joint is handed to JointDefMap under its name, so a later joint with the same name
    // replaces the entry.
    auto* joint = new PHY::Joints::JointDef;
    joint->ActorDef1 = FindActor(definition, actor1);
    joint->ActorDef2 = FindActor(definition, actor2);
    std::istringstream words(free);
    // Each word of "free" frees one axis; unknown words are only warned about and do not stop the
    // read.
    for (std::string word; words >> word;)
    {
        PHY::Joints::DOFType* freedom = word == "tx"   ? &joint->TransDOFTypeX
                                        : word == "ty" ? &joint->TransDOFTypeY
                                        : word == "tz" ? &joint->TransDOFTypeZ
                                        : word == "rx" ? &joint->RotDOFTypeX
                                        : word == "ry" ? &joint->RotDOFTypeY
                                        : word == "rz" ? &joint->RotDOFTypeZ
                                                       : nullptr;
        if (freedom)
            *freedom = PHY::Joints::Free;
        else
            SYS::Report(SYS::Warning, 0, "physics source: joint \"%s\" frees \"%s\", which is no degree of freedom",
                        name.c_str(), word.c_str());
    }
    joint->AnchorPosition = Vector(element, "anchor");
    joint->AnchorDirection = Vector(element, "axis");
    joint->AnchorDirection2 = Vector(element, "axis2");
    definition.JointDefMap[name] = joint;
}
} // namespace

// Returns null for a missing file or a wrong root tag. Surfaces and joints come after the model
// because both look up what it defines.
PHY::ElementDef* Read(const std::string& path)
{
    if (!XML::Initialize())
        return nullptr;
    xercesc::XercesDOMParser parser;
    const xercesc::DOMDocument* document = XML::LoadFile(parser, path);
    const DOMElement* root = document ? document->getDocumentElement() : nullptr;
    if (!root || XML::GetTagName(root) != "physicsdescription")
    {
        SYS::Report(SYS::Error, 0, "physics source \"%s\" holds no \"physicsdescription\"", path.c_str());
        return nullptr;
    }

    auto* definition = new PHY::ElementDef;
    definition->ReadXML(XML::FindChildElement(root, "physicmodel"));
    for (const DOMElement* e = XML::FindChildElement(root, "surface"); e; e = XML::FindNextSiblingElement(e, "surface"))
        ReadSurface(*definition, e);
    for (const DOMElement* e = XML::FindChildElement(root, "joint"); e; e = XML::FindNextSiblingElement(e, "joint"))
        ReadJoint(*definition, e);
    std::string rootActor;
    if (XML::GetAttribute(root, "root", rootActor))
        definition->RootActor = FindActor(*definition, rootActor);
    return definition;
}

bool Write(const PHY::ElementDef& definition, const std::string& path, bool xml)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return SYS::Fail(SYS::Error, 0, "physics source: cannot write \"%s\"", path.c_str());
    // Serialized as a pointer, so reading the file back must also load a pointer.
    const PHY::ElementDef* pointer = &definition;
    if (xml)
    {
        // Each archive lives in its own scope, so it is destroyed before the flush; destroying the
        // XML archive writes its closing tags.
        boost::archive::xml_oarchive archive(out);
        archive << boost::serialization::make_nvp("ElementDef", pointer);
    }
    else
    {
        boost::archive::binary_oarchive archive(out);
        archive << boost::serialization::make_nvp("ElementDef", pointer);
    }
    out.flush();
    // The stream state reflects any write error, including one during the final flush.
    return out ? true : SYS::Fail(SYS::Error, 0, "physics source: writing \"%s\" failed", path.c_str());
}
} // namespace PhysicsSource
