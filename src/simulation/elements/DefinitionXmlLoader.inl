#pragma once

#include "core/SYS/File.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "display/TextureHandler.h"
#include "framework/LoadingScreen.h"
#include "simulation/elements/DefinitionXmlLoader.h"
#include "simulation/elements/EltDefManager.inl"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace LSD
{
template <class Traits>
std::unique_ptr<EltDef_ABC<Traits>> DefinitionXmlLoader<Traits>::CreateDefinition(const std::string& type)
{
    if (type == "agent")
        return std::make_unique<AgentDef<Traits>>();
    if (type == "object")
        return std::make_unique<ObjectDef<Traits>>();
    if (type == "inventory")
        return std::make_unique<typename Traits::InventoryObjectDef>();
    if (type == "trigger")
        return std::make_unique<PhysicTriggerDef<Traits>>();
    return nullptr;
}

template <class Traits>
void DefinitionXmlLoader<Traits>::Load(const std::string& basePath, EltDefManager<Traits>& manager)
{
    GAF::LoadingScreen* loadingScreen = GAF::LoadingScreen::InstancePointer();
    if (loadingScreen)
        loadingScreen->SetText("Loading definitions");
    const std::string path = SYS::FileExists(basePath + ".def") ? basePath + ".def" : basePath + ".xml";
    xercesc::DOMDocument* document = XML::Interpret(path);
    if (!document)
        return;
    try
    {
        for (const xercesc::DOMElement* def = XML::FindChildElement(document->getDocumentElement(), "def"); def;
             def = XML::FindNextSiblingElement(def, "def"))
        {
            std::string type;
            XML::GetAttribute(def, "type", type);
            std::unique_ptr<EltDef_ABC<Traits>> definition = CreateDefinition(type);
            if (!definition)
                continue;
            definition->Load(def, manager.LuaState());
            definition.release()->Register(manager);
            if (loadingScreen)
            {
                ++loadingScreen->progress;
                loadingScreen->Update();
            }
        }
    }
    catch (const xercesc::DOMException&)
    {
    }
    catch (const xercesc::XMLException&)
    {
    }
    document->release();
}

template <class Traits> void ReadStandardDefinitions(const std::string& levelsPath, EltDefManager<Traits>& manager)
{
    const std::string basePath = levelsPath.empty() ? "Definitions" : levelsPath + "/Definitions";
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    const DPY::TextureFilter saved = textures ? textures->defaultFilter : DPY::kFilterPoint;
    if (textures)
        textures->defaultFilter = DPY::kFilterMinAniso | DPY::kFilterMagLinear | DPY::kFilterMipLinear;
    DefinitionXmlLoader<Traits>().Load(basePath, manager);
    if (textures)
        textures->defaultFilter = saved;
}
} // namespace LSD
