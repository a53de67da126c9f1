#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The text source of a model: one body of meshes on a skeleton, its hot points, shadings,
// texture animations, animations and the textures it is drawn with. One statement a line,
// words separated by blanks, "#" to the end of the line a comment. Lengths in metres, times
// in milliseconds, rotations as quaternions (x y z w).
//   model <name>                    the body "<name>.mdb", the model "<name>.mdm"
//   files <folder>                  where the model files go, under the data folder
//   textures <folder>               where the PNG textures go, under the data folder
//   version <major> <minor>         of the body file
//   archive <file>                  the loaded model also as this binary archive in the files
//                                   folder (a "bin" folder), listed in the index beside it
//   bone <name> <parent|none> <x y z>          offset from the parent, rest rotation none
//   texture <name> <width> <height> <stripes|checker|radial> <r g b a> <r g b a>
//   mesh <name> [rigid]             a mesh; its shapes follow, one draw call each
//   tube <texture> <from bone> <to bone> <radius> <sides> <rings>
//                                   an open vertical tube skinned from one bone to the other
//   cross <texture> <size>          two upright quads crossing at the origin
//   hotpoint <name> <bone> <x y z>
//   shading <name> <texture of each draw call of every mesh, in order>
//   textureanim <animation> <draw call> <loop|once> <linear|step> offsets <u v>... keys <ms index>...
//   animation <name> <loop|once> <time to switch>
//   key <bone> <ms> <x y z> <qx qy qz qw>      a key of the last animation's bone track
//   move <ms> <x y z>               a pivot step of the last animation, from the step before
namespace ModelGen
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

struct Bone
{
    std::string name;
    int parent = -1;
    Vec3 offset;
    // The rest position in model space.
    Vec3 position;
};

struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// Up to four weighted bones; unused slots weigh 0 on bone 0.
struct Influence
{
    float weight[4] = {};
    uint8_t bone[4] = {};
};

// A shape's triangles, over its own vertices.
struct DrawCall
{
    std::string texture;
    uint32_t startIndex = 0;
    uint32_t primitiveCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// A triangle list with 16-bit indices counted from the mesh's first vertex.
struct Mesh
{
    std::string name;
    bool skinned = true;
    std::vector<Vertex> vertices;
    std::vector<Influence> influences;
    std::vector<uint16_t> indices;
    std::vector<DrawCall> drawCalls;
};

struct HotPoint
{
    std::string name;
    int bone = -1;
    Vec3 offset;
};

struct Shading
{
    std::string name;
    std::vector<std::string> textures;
};

struct TextureAnimation
{
    std::string animation;
    int32_t subGeometry = 0;
    bool loop = false;
    bool linear = false;
    std::vector<std::pair<float, float>> offsets;
    // Milliseconds and offset index.
    std::vector<std::pair<int32_t, int32_t>> keys;
};

struct Key
{
    int32_t ms = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
};

struct Animation
{
    std::string name;
    bool loop = false;
    int32_t timeToSwitch = 0;
    // Keys by bone index; a bone without keys holds its rest pose.
    std::map<int, std::vector<Key>> tracks;
    std::vector<Key> moves;
};

struct Texture
{
    std::string name;
    int width = 0;
    int height = 0;
    std::string pattern;
    uint8_t first[4] = {};
    uint8_t second[4] = {};
};

struct ModelSource
{
    // The bone of that name, -1 when none.
    int FindBone(const std::string& bone) const;
    // Draw calls of every mesh in order: the body's sub-geometries.
    size_t SubGeometryCount() const;

    std::string name;
    std::string filesFolder;
    std::string texturesFolder;
    std::string archive;
    uint16_t major = 1;
    uint16_t minor = 7;
    std::vector<Bone> bones;
    std::vector<Texture> textures;
    std::vector<Mesh> meshes;
    std::vector<HotPoint> hotPoints;
    std::vector<Shading> shadings;
    std::vector<TextureAnimation> textureAnimations;
    std::vector<Animation> animations;
};

// The source with its shapes made into vertices; false with a report naming the line when a
// statement does not read.
bool ReadSource(const std::string& path, ModelSource& source);
bool ParseSource(const std::string& text, const std::string& name, ModelSource& source);
} // namespace ModelGen
