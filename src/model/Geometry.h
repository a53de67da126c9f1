#pragma once

#include "model/SGGeometry.h"
#include "model/Skeleton.h"

#include <string>
#include <utility>
#include <vector>

namespace CLN
{
class Volume_ABC;
}

namespace MDL
{

// A model's shape: its sub-geometries in drawing order, its skeleton when skinned, its bounds.
class Geometry : public ArchiveItem
{
public:
    using SubGeometry = std::pair<SYS::Symbol, SGGeometry*>;

    Geometry() = default;
    Geometry(const Geometry&) = delete;
    // A deep copy: a clone of the skeleton and of every sub-geometry, a duplicate of the volume.
    Geometry& operator=(const Geometry& other);

    // Writes the sub-geometries' names, index buffers and first draw calls as an XML archive,
    // replacing the file at once.
    bool SaveOptimization(const std::string& file) const;
    // Reads such a file back into the sub-geometries. A file that cannot be read, or whose count,
    // ranges or indices do not fit them, is reported and changes nothing.
    bool LoadOptimization(const std::string& file);
    // Moves the vertex buffers read for software processing to hardware buffers.
    void UploadVertexBuffers();

    // Owned.
    MDL::Skeleton* Skeleton = nullptr;
    // In model space.
    CLN::Volume_ABC* BV = nullptr;
    std::vector<SubGeometry> SubGeometries;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

} // namespace MDL
