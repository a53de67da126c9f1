/*
 * Builds and drives a model component. The model is loaded once, with its name's folder added to
 * the effect-model search paths, and its root hangs from the component's node. Update advances its
 * animation clock. Render tints the model by the colour record at the component's age and draws it
 * with the definition's blend, clockwise culling and the body's constant colour, putting each back
 * afterwards. Stop and Reset hide the model, and Start shows it again from animation time 0.
 */
#include "effects/ModelElt.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "display/Driver.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/RenderStates.h"
#include "math/CLN/Sphere.h"
#include "model/Indexer.h"
#include "model/Model.h"
#include "model/ModelManager.h"

#include <algorithm>

namespace
{
// Example: "fx" and "fire" give "fx/fire", "fx/" gives "fx/fire" with no second slash, and an
// empty side gives a plain concatenation.
std::string JoinFolder(const std::string& folder, const std::string& relative)
{
    if (folder.empty() || relative.empty() || folder.back() == '/')
        return folder + relative;
    return folder + "/" + relative;
}

// The effect-model folders joined with the name's folder part are searched for as long as
// it lives; only the paths it added are taken away again, each by value.
class ScopedModelSearchPaths
{
public:
    ScopedModelSearchPaths(MDL::ModelManager& manager, const std::string& folder) : manager_(manager)
    {
        const VFX::EffectDefinitionHandler* handler = VFX::EffectDefinitionHandler::InstancePointer();
        if (!handler)
            return;
        for (const std::string& directory : handler->GetModelDirectories())
        {
            const std::string path = JoinFolder(directory, folder);
            const MDL::Indexer* indexer = manager_.GetCurrentIndexer();
            // A path counts as added only when the indexer's list grew, so paths that were already
            // present are never removed later; without an indexer, no path is recorded.
            const size_t before = indexer ? indexer->GetSearchPaths().size() : 0;
            manager_.AddSearchPath(path);
            if (indexer && indexer->GetSearchPaths().size() > before)
                added_.push_back(path);
        }
    }
    ~ScopedModelSearchPaths()
    {
        for (const std::string& path : added_)
            manager_.RemoveSearchPath(path);
    }
    ScopedModelSearchPaths(const ScopedModelSearchPaths&) = delete;
    ScopedModelSearchPaths& operator=(const ScopedModelSearchPaths&) = delete;

private:
    MDL::ModelManager& manager_;
    std::vector<std::string> added_;
};

// Null when the name is refused or no model of its name can be found.
std::unique_ptr<MDL::Model> MakeModel(const std::string& fileName)
{
    MDL::ModelManager* manager = MDL::ModelManager::InstancePointer();
    if (!manager || fileName.empty())
        return nullptr;
    std::string folder;
    std::string name;
    VFX::SplitModelFileName(fileName, folder, name);
    // The folder part comes from data files: it may not lead out of the effect-model folders.
    if (!SYS::StaysInsideFolder(folder))
    {
        SYS::Fail(SYS::Error, 1, "Effect model folder %s leaves the effect model folders", folder.c_str());
        return nullptr;
    }
    // The paths exist only for the GetModelDef lookup below and are removed when this function
    // returns.
    ScopedModelSearchPaths paths(*manager, folder);
    MDL::ModelDef* definition = manager->GetModelDef(name);
    if (!definition)
        return nullptr;
    return std::make_unique<MDL::Model>(definition);
}
} // namespace

VFX_ComponentElt_Model::VFX_ComponentElt_Model(VFX_ModelDefinition* definition)
    : VFX_ComponentElt(definition), modelDef_(*definition), model_(MakeModel(definition->FileName))
{
    startDelay = definition->startDelay;
    lifeSpan = definition->lifeSpan;
    // The time starts at minus the delay and reaches 0 when the component's life begins.
    time = -startDelay;
    if (model_)
        model_->GetRootNode().SetParent(&node);
}

VFX_ComponentElt_Model::~VFX_ComponentElt_Model() = default;

bool VFX_ComponentElt_Model::Start()
{
    animationTime_ = 0;
    if (model_)
    {
        model_->Visible = true;
        // The identity matrix places the model exactly at the node.
        model_->SetMatrix(SPM::Mtx4::GetIdentity());
        // Applies animation time 0 before the first frame.
        Update(0);
    }
    return true;
}

void VFX_ComponentElt_Model::Update(int32_t step)
{
    animationTime_ += uint32_t(step);
    if (model_)
        model_->SetAnimationTime(float(animationTime_) * 0.001f);
}

void VFX_ComponentElt_Model::Render(float)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!model_ || !driver)
        return;
    // Before the delay ends, the colour is taken at age 0.
    const float age = float(std::max(time, 0));
    const uint32_t color = modelDef_.color.Evaluate(age, float(lifeSpan));
    // A fully transparent colour skips the draw.
    if ((color >> 24) == 0)
        return;
    VFX::ScopedEffectBlend blend(modelDef_.blendSrc, modelDef_.blendDst);
    // The tint and the cull mode are set only for this draw; the blend and the fog colour are
    // restored when blend leaves scope at the end of the function.
    model_->GetBody().ConstColor = int32_t(color);
    const int32_t cullMode = driver->GetCullMode();
    driver->SetCullMode(DPY::kCullClockwise);
    model_->Render();
    model_->GetBody().ConstColor = MDL::Body::kNoConstColor;
    driver->SetCullMode(cullMode);
}

float VFX_ComponentElt_Model::GetRadius()
{
    const CLN::Volume_ABC* volume = model_ ? model_->GetBoundingVolume() : nullptr;
    // The radius is 0 without a model or a bounding volume.
    return volume ? volume->GetBoundingSphere().Radius : 0.0f;
}

void VFX_ComponentElt_Model::Stop(bool)
{
    // The model is hidden whatever atOnce says.
    if (model_)
        model_->Visible = false;
}

void VFX_ComponentElt_Model::Reset()
{
    if (!model_)
        return;
    model_->Visible = false;
    // animationTime_ keeps counting from its old value until Start zeroes it.
    model_->SetAnimationTime(0.0f);
}
