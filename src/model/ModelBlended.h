#pragma once

#include "model/Model.h"
#include "model/ModelDef.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <vector>

namespace MDL
{

class ModelBlended;

// A definition whose one geometry mixes the vertex positions of several source models' meshes;
// it knows, per source, which vertex of the source matches each vertex of the mix.
class ModelBlendedDef : public ModelDef
{
public:
    struct Entry
    {
        // Not owned: the caller keeps the source models.
        Model* Source = nullptr;
        MDL::Geometry* Geometry = nullptr;
        // Per matched sub-geometry, the source vertex of each blended vertex; -1 for none.
        std::vector<std::vector<int32_t>> Correspondences;
    };

    static ModelBlendedDef* Create() { return new ModelBlendedDef; }

    ModelBlendedDef();
    ~ModelBlendedDef() override;

    // A model of this definition: the first source at full weight.
    ModelBlended* CreateModel();
    // Appends a source, matching its mesh against the first source's; the first source also
    // gives the definition its resources. Returns the new entry's index.
    int AddModel(Model* source);
    // Takes the base's maps, hot points and default names, a clone of its clips and a deep
    // copy of its geometry as the blended geometry, which is recomputed after a device reset.
    void InitFromBase(const ModelDef& base);
    // Recomputes the blended positions when dirty: the weighted sum of the matched source vertices.
    void UpdateVertices(const std::vector<float>& weights);

    // The geometry a source model shows: its definition's "Default", else its default one,
    // else its first.
    static MDL::Geometry* SourceGeometry(const Model& source);

    MDL::Geometry* GetBlendedGeometry() const { return blendedGeometry_; }
    const std::vector<Entry>& GetEntries() const { return entries_; }
    void SetDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }

private:
    // Pairs the vertices of the entry's first sub-geometry with those of the first entry's.
    void MatchMeshes(Entry& entry);
    void CopyVertices(const Entry& entry, size_t subGeometry, uint8_t* vertices, size_t bytes) const;
    void AddWeightedPositions(const Entry& entry, size_t subGeometry, float weight, uint8_t* vertices,
                              uint32_t count, uint32_t stride) const;

    boost::signals2::scoped_connection deviceReset_;
    // Owned.
    MDL::Geometry* blendedGeometry_;
    std::vector<Entry> entries_;
    bool dirty_ = false;
    bool copyBase_ = false;
};

// A model showing its definition's blended mesh, posed as the weighted mix of its sources'
// postures, one weight per source.
class ModelBlended : public Model
{
public:
    explicit ModelBlended(ModelBlendedDef* definition);

    void SetAnimation(const ClipDescriptor& descriptor) override;
    void SetAnimationRatio(float ratio) override;
    void Render() override;
    void ApplyAnimation() override;
    void ResetAnimation(bool playDefault) override;

    // False for an index out of range.
    bool SetWeight(size_t index, float value);
    // Weight 1 becomes value; the others make room for it, then all are normalised.
    bool SetBalancedWeight(float value);
    const std::vector<float>& GetWeights() const { return weights_; }

private:
    // Takes the blended definition, its geometry and the first source's materials once the
    // definition has a source.
    void UpdateFromDef();
    // The sources' postures at their times, mixed by weight into the skeleton.
    void BlendSources(const std::function<void(Model&)>& placeSource);

    ModelBlendedDef* blendedDefinition_;
    std::vector<float> weights_;
};

} // namespace MDL
