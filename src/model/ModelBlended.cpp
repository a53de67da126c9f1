/*
 * Blends several source models into one. The definition keeps an ordered list of entries, each a
 * source model with its geometry, and fills a geometry of its own whose vertex positions are the
 * weighted sum of the entries' positions. The first entry added is the base: its definition seeds
 * this one, and each later entry's first sub-geometry is matched vertex by vertex against it. A
 * ModelBlended holds one weight per entry, forwards animation calls to every source, and mixes the
 * sources' newest postures into its own skeleton with the same weights. Weight changes and device
 * resets mark the definition dirty, and the next Render rebuilds the positions before drawing.
 */
#include "model/ModelBlended.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Mesh.h"
#include "math/CLN/Sphere.h"
#include "model/MeshMatching.h"
#include "platform/gpu/Types.h"
#include "model/AbstractClip.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/Shading.h"

#include <algorithm>
#include <cstring>

namespace MDL
{

namespace
{
const SYS::Symbol& DefaultName()
{
    // This name is both the key of the blended geometry in this definition and the first name
    // SourceGeometry looks up in a source.
    static const SYS::Symbol name("Default");
    return name;
}
} // namespace

// The blended geometry is registered before any base is known. This definition owns it and deletes
// it, while the base's geometries are only pointed at.
ModelBlendedDef::ModelBlendedDef() : blendedGeometry_(new MDL::Geometry)
{
    Geometry[DefaultName()] = blendedGeometry_;
}

ModelBlendedDef::~ModelBlendedDef()
{
    delete blendedGeometry_;
}

ModelBlended* ModelBlendedDef::CreateModel()
{
    return new ModelBlended(this);
}

MDL::Geometry* ModelBlendedDef::SourceGeometry(const Model& source)
{
    const ModelDef* definition = source.GetDefinition();
    if (!definition)
        return nullptr;
    // Fall-back order: the geometry named "Default", then the definition's default geometry, then
    // the first one by key order. With no geometries the result is null.
    const auto named = definition->Geometry.find(DefaultName());
    if (named != definition->Geometry.end() && named->second)
        return named->second;
    if (MDL::Geometry* geometry = definition->GetDefaultGeometry())
        return geometry;
    return definition->Geometry.empty() ? nullptr : definition->Geometry.begin()->second;
}

int ModelBlendedDef::AddModel(Model* source)
{
    Entry entry;
    entry.Source = source;
    entry.Geometry = source ? SourceGeometry(*source) : nullptr;
    // The first entry is the base and is never matched; each later entry is matched against
    // entries_.front().
    const bool first = entries_.empty();
    if (!first)
        MatchMeshes(entry);
    entries_.push_back(std::move(entry));
    if (first && source && source->GetDefinition())
        InitFromBase(*source->GetDefinition());
    dirty_ = true;
    // The entry's index, as SetWeight takes it: the third call returns 2. A ModelBlended sizes its
    // weights at construction, so entries added afterwards get no weight in models made earlier.
    return int(entries_.size()) - 1;
}

void ModelBlendedDef::InitFromBase(const ModelDef& base)
{
    Key = base.Key;
    // The geometry and shading maps copy pointers, so those items stay shared with the base.
    Geometry = base.Geometry;
    Shading = base.Shading;
    // Clones: this definition deletes its clips, and the base keeps its own.
    for (auto& entry : Animation)
        delete entry.second;
    Animation.clear();
    for (const auto& [name, clip] : base.Animation)
        Animation[name] = clip ? clip->Clone() : nullptr;
    HotPoints = base.HotPoints;
    DefaultGeometry = base.DefaultGeometry;
    DefaultShading = base.DefaultShading;
    DefaultClip = base.DefaultClip;

    // The base's geometry of the blended name, if any, stays the base's: this one is ours.
    Geometry[DefaultName()] = blendedGeometry_;
    // ResolveDefaults runs after the blended geometry is back under its name, so a default naming
    // "Default" finds this one.
    ResolveDefaults();
    // The blended geometry takes the base's own "Default" geometry when it has one, else whatever
    // FindGeometry gives for that name; with neither, it stays as it was.
    if (const auto named = base.Geometry.find(DefaultName()); named != base.Geometry.end() && named->second)
        *blendedGeometry_ = *named->second;
    else if (const MDL::Geometry* geometry = base.FindGeometry(DefaultName()))
        *blendedGeometry_ = *geometry;

    // Dropping the previous connection keeps a second InitFromBase from leaving two handlers in
    // place.
    deviceReset_.disconnect();
    if (DPY_Api* api = DPY_Api::InstancePointer())
        deviceReset_ = api->ConnectDeviceReset([this] {
            dirty_ = true;
            // copyBase_ makes the next UpdateVertices copy the base's whole vertices first, other
            // attributes included, before positions are summed again.
            copyBase_ = true;
        });
}

ModelBlended::ModelBlended(ModelBlendedDef* definition) : blendedDefinition_(definition)
{
    // Entry 0 starts at weight 1 and the rest at 0, so a new model shows the base alone.
    const size_t count = definition ? definition->GetEntries().size() : 0;
    weights_.assign(count, 0.0f);
    if (count > 0)
        weights_[0] = 1.0f;
}

void ModelBlended::UpdateFromDef()
{
    // Setup is deferred and runs only until the body has a geometry; it also does nothing without
    // a definition or entries.
    if (GetBody().Geometry || !blendedDefinition_ || blendedDefinition_->GetEntries().empty())
        return;
    SetDefinition(blendedDefinition_);
    // This replaces whatever default geometry SetDefinition chose with the blended one.
    ShowGeometry(blendedDefinition_->GetBlendedGeometry());
    if (Model* first = blendedDefinition_->GetEntries().front().Source)
    {
        GetShading().Key = first->GetShading().Key;
        // The first source's materials are copied by value, so this model shows that instance's
        // current shading.
        GetShading().Materials = first->GetShading().Materials;
    }
}

bool ModelBlended::SetWeight(size_t index, float value)
{
    if (index >= weights_.size())
        return false;
    // Setting the same value again leaves the dirty flag untouched.
    if (weights_[index] != value)
    {
        weights_[index] = value;
        if (blendedDefinition_)
            blendedDefinition_->SetDirty();
    }
    return true;
}

bool ModelBlended::SetBalancedWeight(float value)
{
    // The balanced weight is always entry 1. With fewer than two weights, SetWeight fails and the
    // call returns false.
    if (weights_.size() > 1 && weights_[1] == value)
        return true;
    if (!SetWeight(1, value))
        return false;
    float sum = 0.0f;
    for (const float weight : weights_)
        sum += weight;
    // For example, weights {1, 0, 0} with entry 1 set to 0.6 give a sum of 1.6 and a shift of 0.3.
    // Entry 0 becomes 0.7 and entry 2 clamps to 0; dividing by 1.3 then gives about {0.538, 0.462,
    // 0}.
    const float shift = (sum - 1.0f) / float(weights_.size() - 1);
    for (size_t i = 0; i < weights_.size(); ++i)
        if (i != 1)
            weights_[i] = std::clamp(weights_[i] - shift, 0.0f, 1.0f);
    float balanced = 0.0f;
    for (const float weight : weights_)
        balanced += weight;
    if (balanced != 0.0f)
    {
        for (float& weight : weights_)
            weight /= balanced;
        blendedDefinition_->SetDirty();
    }
    else
        weights_[0] = 1.0f;
    return true;
}

void ModelBlended::SetAnimation(const ClipDescriptor& descriptor)
{
    UpdateFromDef();
    if (!blendedDefinition_)
        return;
    for (const auto& entry : blendedDefinition_->GetEntries())
        if (entry.Source)
            entry.Source->SetAnimation(descriptor);
}

void ModelBlended::ResetAnimation(bool playDefault)
{
    if (!blendedDefinition_)
        return;
    for (const auto& entry : blendedDefinition_->GetEntries())
        if (entry.Source)
            entry.Source->ResetAnimation(playDefault);
}

void ModelBlended::ApplyAnimation()
{
    const float time = GetAnimationPlayer().Time;
    // This model's own player time is given to every source so they stay in step.
    BlendSources([time](Model& source) { source.SetAnimationTime(time); });
}

void ModelBlended::SetAnimationRatio(float ratio)
{
    // The ratio is scaled by each source's own duration, so sources of different lengths reach the
    // same phase: 0.5 puts a 2 s clip at 1 s and a 4 s clip at 2 s.
    BlendSources([ratio](Model& source) { source.SetAnimationTime(ratio * source.GetAnimationDuration()); });
}

void ModelBlended::BlendSources(const std::function<void(Model&)>& placeSource)
{
    UpdateFromDef();
    ApplyPivotDisplacement();
    if (!blendedDefinition_)
        return;
    SkelPosture& skeleton = GetBody().Posture;
    // Every bone restarts from the identity on each call before the mix is applied.
    for (size_t i = 0; i < skeleton.GetBoneCount(); ++i)
        skeleton.GetBone(i).SetLocalMatrix(SPM::Mtx4::GetIdentity());
    PlainPosture mixed;
    mixed.Skeleton = skeleton.GetSkeleton();
    mixed.Keys.assign(skeleton.GetBoneCount(), AnimKey::GetZero());
    float sum = 0.0f;
    const auto& entries = blendedDefinition_->GetEntries();
    for (size_t k = 0; k < entries.size() && k < weights_.size(); ++k)
    {
        const float weight = weights_[k];
        if (weight == 0.0f || !entries[k].Source)
            continue;
        Model& source = *entries[k].Source;
        placeSource(source);
        const TransitionCoupleBlender* newest = source.GetAnimationPlayer().GetNewest();
        if (!newest || !newest->Clip || !newest->Clip->IsPostureClip())
            continue;
        // sum counts only sources that give a posture. Scaling each step by weight over the
        // running sum gives factors 1 and 0.75 for weights 0.25 and 0.75.
        sum += weight;
        mixed.BlendTowards(newest->Posture, weight / sum);
    }
    // When no source contributed, the all-zero keys are applied.
    skeleton.Apply(mixed);
}

void ModelBlended::Render()
{
    UpdateFromDef();
    // Positions are rebuilt only while the definition is dirty, right before drawing.
    if (blendedDefinition_ && blendedDefinition_->IsDirty())
        blendedDefinition_->UpdateVertices(weights_);
    Model::Render();
}

namespace
{
// Sub-geometry i of a geometry when it has a mesh, else null.
const SGGeometry* SubGeometryWithMesh(const MDL::Geometry* geometry, size_t index)
{
    // Null for a missing geometry, an index out of range, a null sub-geometry or a sub-geometry
    // without a mesh.
    if (!geometry || index >= geometry->SubGeometries.size())
        return nullptr;
    const SGGeometry* subGeometry = geometry->SubGeometries[index].second;
    return subGeometry && subGeometry->GetMesh() ? subGeometry : nullptr;
}

// The vertices of a sub-geometry's mesh as the matching reads them, with its skin and the
// neighbours its draw calls' triangles give.
MatchMesh ReadMatchMesh(const SGGeometry& subGeometry)
{
    DPY_Mesh& mesh = *subGeometry.GetMesh();
    DPY_VertexBuffer& buffer = mesh.VertexBuffer();
    MatchMesh vertices;
    // If the lock fails, the vertex data stays default-constructed, yet the skin link and
    // neighbours are still filled in.
    if (const auto* locked = static_cast<const uint8_t*>(buffer.Lock(0, 0, GPU::LOCK_READONLY)))
    {
        vertices = MatchMesh::FromVertices(locked, buffer.VertexCount(), buffer.Fvf());
        buffer.Unlock();
    }
    if (subGeometry.Skin)
        vertices.Influences = &subGeometry.Skin->VertexBoneInfluence;

    DPY_IndexBuffer* indices = mesh.IndexBuffer();
    if (!indices)
        return vertices;
    std::vector<std::vector<uint32_t>> neighbours;
    const bool strip = mesh.primitiveType == DPY_Mesh::kTriangleStrip;
    for (const DPY_MeshShader& drawCall : subGeometry.DrawCalls)
        for (const DPY::IndexBufferRange& range : drawCall.Ranges)
        {
            // Negative counts and starts are clamped to zero before use.
            const auto primitives = uint32_t(std::max(range.PrimitiveCount, 0));
            const auto start = uint32_t(std::max(range.StartIndex, 0));
            // A list reads primitives × 3 indices as consecutive triples. In a strip, triangle p
            // reads indices start+p to start+p+2, so four triangles read four overlapping triples
            // from six indices.
            if (!strip)
                indices->CollectVertexNeighbours(neighbours, 3, vertices.Count(), drawCall.BaseVertexIndex, start,
                                                 primitives * 3);
            else
                // A strip's triangles overlap: one triple of indices each.
                for (uint32_t p = 0; p < primitives; ++p)
                    indices->CollectVertexNeighbours(neighbours, 3, vertices.Count(), drawCall.BaseVertexIndex,
                                                     start + p, 3);
        }
    // Each vertex gets one neighbour list, sorted ascending; vertices beyond those collected get
    // empty lists.
    vertices.Neighbours.resize(vertices.Count());
    for (size_t v = 0; v < vertices.Neighbours.size() && v < neighbours.size(); ++v)
    {
        vertices.Neighbours[v].assign(neighbours[v].begin(), neighbours[v].end());
        std::sort(vertices.Neighbours[v].begin(), vertices.Neighbours[v].end());
    }
    return vertices;
}

// The base's bone indices in the entry's skeleton; none, with the report, when the names differ.
std::vector<int32_t> BoneRemap(const Skeleton* base, const Skeleton* entry)
{
    const size_t baseCount = base ? base->Bones.size() : 0;
    const size_t entryCount = entry ? entry->Bones.size() : 0;
    std::vector<int32_t> remap;
    bool matches = baseCount == entryCount;
    for (size_t i = 0; matches && i < baseCount; ++i)
    {
        // remap[i] is the entry's index of base bone i, found by name. For example, base {hip,
        // arm} and entry {arm, hip} give {1, 0}. Two skeletons that are both absent give an empty
        // remap without a report.
        remap.push_back(entry->FindBone(base->Bones[i].Name));
        matches = remap.back() >= 0;
    }
    if (matches)
        return remap;
    SYS::Report(SYS::Error, 0, "Blending two meshes with different skinning !!");
    return {};
}
} // namespace

void ModelBlendedDef::MatchMeshes(Entry& entry)
{
    const MDL::Geometry* base = entries_.front().Geometry;
    // Without a base geometry, or when the geometry is the base's own, the correspondences stay
    // empty and every vertex pairs with its own index.
    if (!base || base == entry.Geometry)
        return;
    // A single list is made, from sub-geometry 0 only. It stays empty when either side has no mesh
    // there.
    entry.Correspondences.assign(1, {});
    const SGGeometry* baseMesh = SubGeometryWithMesh(base, 0);
    const SGGeometry* entryMesh = SubGeometryWithMesh(entry.Geometry, 0);
    if (!baseMesh || !entryMesh)
        return;

    // Without a volume only coincident vertices pair.
    const float radius = base->BV ? 0.375f * base->BV->GetBoundingSphere().Radius : 0.0f;
    const MatchMesh baseVertices = ReadMatchMesh(*baseMesh);
    const MatchMesh entryVertices = ReadMatchMesh(*entryMesh);
    const std::vector<int32_t> remap = BoneRemap(base->Skeleton, entry.Geometry->Skeleton);
    const VertexSpatialHash candidates(entryVertices.Positions, radius);
    entry.Correspondences.front() = MatchVertices(baseVertices, entryVertices, radius, remap, candidates);
}

void ModelBlendedDef::UpdateVertices(const std::vector<float>& weights)
{
    // Nothing happens while clean or without entries.
    if (!dirty_ || entries_.empty())
        return;
    for (size_t i = 0; i < blendedGeometry_->SubGeometries.size(); ++i)
    {
        const SGGeometry* blended = blendedGeometry_->SubGeometries[i].second;
        DPY_Mesh* mesh = blended ? blended->GetMesh() : nullptr;
        if (!mesh)
            continue;
        DPY_VertexBuffer& buffer = mesh->VertexBuffer();
        // An assigned mesh shares its source's device buffer: written through, it would move
        // the source models too.
        buffer.MakeUnique();
        const uint32_t stride = buffer.VertexSize();
        // Dynamic buffers are locked with discard; all others are locked with no flags.
        const bool dynamic = (buffer.CapabilityWord() & GPU::USAGE_DYNAMIC) != 0;
        auto* vertices = static_cast<uint8_t*>(buffer.Lock(0, 0, dynamic ? uint32_t(GPU::LOCK_DISCARD) : 0u));
        // Positions are read as three floats at the start of each vertex, so a stride under 12
        // bytes cannot hold one. Returning here leaves dirty_ set and skips the remaining
        // sub-geometries.
        if (!vertices || stride < 12)
        {
            if (vertices)
                buffer.Unlock();
            return;
        }
        const uint32_t count = buffer.VertexCount();
        // Copies the base's full vertex data, not only its positions.
        if (copyBase_)
            CopyVertices(entries_.front(), i, vertices, size_t(count) * stride);
        for (uint32_t v = 0; v < count; ++v)
            std::memset(vertices + size_t(v) * stride, 0, 12);
        for (size_t k = 0; k < entries_.size() && k < weights.size(); ++k)
            if (weights[k] != 0.0f)
                AddWeightedPositions(entries_[k], i, weights[k], vertices, count, stride);
        buffer.Unlock();
    }
    // The flag clears only once every sub-geometry has been written.
    dirty_ = false;
}

void ModelBlendedDef::CopyVertices(const Entry& entry, size_t subGeometry, uint8_t* vertices, size_t bytes) const
{
    const SGGeometry* source = SubGeometryWithMesh(entry.Geometry, subGeometry);
    DPY_VertexBuffer* buffer = source ? &source->GetMesh()->VertexBuffer() : nullptr;
    const auto* locked = buffer ? static_cast<const uint8_t*>(buffer->Lock(0, 0, GPU::LOCK_READONLY)) : nullptr;
    if (!locked)
        return;
    // The smaller of the destination size and the source's size is copied.
    std::memcpy(vertices, locked, std::min(bytes, size_t(buffer->VertexCount()) * buffer->VertexSize()));
    buffer->Unlock();
}

void ModelBlendedDef::AddWeightedPositions(const Entry& entry, size_t subGeometry, float weight, uint8_t* vertices,
                                           uint32_t count, uint32_t stride) const
{
    const SGGeometry* source = SubGeometryWithMesh(entry.Geometry, subGeometry);
    DPY_VertexBuffer* buffer = source ? &source->GetMesh()->VertexBuffer() : nullptr;
    const auto* locked = buffer ? static_cast<const uint8_t*>(buffer->Lock(0, 0, GPU::LOCK_READONLY)) : nullptr;
    if (!locked)
        return;
    const uint32_t sourceCount = buffer->VertexCount();
    const uint32_t sourceStride = buffer->VertexSize();
    const std::vector<int32_t>* partners = entry.Correspondences.empty() ? nullptr : &entry.Correspondences.front();
    // Only the first min(count, sourceCount) blended vertices receive this entry's share.
    const uint32_t shared = std::min(count, sourceCount);
    for (uint32_t j = 0; j < shared; ++j)
    {
        // A vertex without partner takes the source vertex of its own index.
        int32_t v = partners && j < partners->size() ? (*partners)[j] : int32_t(j);
        // A partner outside the source buffer falls back to the vertex's own index.
        if (v < 0 || uint32_t(v) >= sourceCount)
            v = int32_t(j);
        float position[3], sum[3];
        // The first 12 bytes of each vertex are read as three floats, in both the source and the
        // blended buffer.
        std::memcpy(position, locked + size_t(v) * sourceStride, 12);
        std::memcpy(sum, vertices + size_t(j) * stride, 12);
        for (int c = 0; c < 3; ++c)
            sum[c] += weight * position[c];
        std::memcpy(vertices + size_t(j) * stride, sum, 12);
    }
    buffer->Unlock();
}

} // namespace MDL
