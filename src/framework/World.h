#pragma once

#include "core/SYS/Singleton.h"
#include "display/FixedFunctionEffect.h"
#include "display/Shader.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Surface.h"
#include "effects/EffectHandler.h"
#include "world/EffectElt.h"
#include "world/SpatialBinaryTree.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <set>
#include <string>

namespace GAF::Detail
{
// Base of the simulation's world: the spatial tree it builds per level, the creator that gives
// the effect handler's pool world effect elements, and the dialogs the world shows.
template <class Traits> class World
{
public:
    using Dialog = typename Traits::Dialog;
    using EffectCreator = WLD::Detail::EffectCreator<Traits>;

    // The effects start before any world, so the handler already exists; it is read without a reference.
    // The creator is collected: the handler's pooled elements outlive the world and point to it.
    World() : effectCreator_(new (UseGC) EffectCreator)
    {
        using Handler = typename Traits::EffectHandler;
        if (Handler* handler = SYS::Singleton<Handler>::InstancePointer())
            handler->CreateEffectPool(effectCreator_, handler->GetPoolSize());
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Effects played from the pool before the next world is built are placed in no tree.
    virtual ~World()
    {
        ReleasePicking();
        effectCreator_->SetWorld(nullptr);
    }

    // The picking shader ("constcolor" whatever the file says), a 1x1 target and its system copy; stops at
    // the first step that gives nothing, leaving the later fields null.
    void InitPicking(const std::string& name)
    {
        DPY::ShaderDefHandler* definitions = DPY::ShaderDefHandler::InstancePointer();
        pickingDefinition_ = definitions ? definitions->Get(name) : nullptr;
        if (!pickingDefinition_)
            return;
        pickingDefinition_->preset = DPY_ShaderDef::kPresetConstColor;
        DPY_ShaderHandler* shaders = DPY_ShaderHandler::InstancePointer();
        if (name.empty() || !shaders || !(pickingShader_ = shaders->CreateShaderFromDef(pickingDefinition_)))
            return;
        if (auto* fixedFunction = dynamic_cast<DPY_FixedFunctionEffectDefDx9*>(pickingShader_->effect))
            fixedFunction->preset = DPY_ShaderDef::kPresetConstColor;
        pickingTarget_ = new DPY_Surface;
        pickingTarget_->Create(-1, 1, 1, 0, DPY_SurfaceApi::kTextureTarget);
        pickingCopy_ = new DPY_Surface;
        pickingCopy_->Create(-1, 1, 1, 0, DPY_SurfaceApi::kFbCopyDest);
    }

    // Bound as the close callback of a dialog that a script displayed.
    void RemoveDialog(Dialog* dialog) { displayedDialogs_.erase(dialog); }
    std::set<Dialog*>& DisplayedDialogs() { return displayedDialogs_; }

    WLD::Detail::SpatialBinaryTree* GetTree() const { return tree_; }
    EffectCreator* GetEffectCreator() const { return effectCreator_; }
    std::uint32_t GetColor() const { return color_; }
    DPY_ShaderDef* GetPickingDefinition() const { return pickingDefinition_; }
    DPY_Shader* GetPickingShader() const { return pickingShader_; }
    DPY_Surface* GetPickingTarget() const { return pickingTarget_; }
    DPY_Surface* GetPickingCopy() const { return pickingCopy_; }
    void SetColor(std::uint32_t color) { color_ = color; }

protected:
    // The derived world builds the tree per level and deletes the previous one first.
    void SetTree(WLD::Detail::SpatialBinaryTree* tree) { tree_ = tree; }

private:
    void ReleasePicking()
    {
        if (pickingTarget_)
        {
            delete pickingTarget_;
            delete pickingCopy_;
        }
        // The effect belongs to the shader handler.
        if (pickingShader_)
            pickingShader_->effect = nullptr;
        delete pickingShader_;
        pickingTarget_ = pickingCopy_ = nullptr;
        pickingShader_ = nullptr;
    }

    WLD::Detail::SpatialBinaryTree* tree_ = nullptr;
    DPY_ShaderDef* pickingDefinition_ = nullptr;
    DPY_Shader* pickingShader_ = nullptr;
    DPY_Surface* pickingTarget_ = nullptr;
    DPY_Surface* pickingCopy_ = nullptr;
    std::uint32_t color_ = 0xFF000000u;
    EffectCreator* effectCreator_;
    std::set<Dialog*> displayedDialogs_;
};
} // namespace GAF::Detail
