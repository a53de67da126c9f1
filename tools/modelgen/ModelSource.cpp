/*
 * Parses the model source text line by line into a ModelSource. Tubes and crosses are built into
 * vertices, skin influences, indices and draw calls as their lines are read. ParseSource strips
 * "#" comments, takes the first word as the keyword, and hands the rest of the line to
 * ReadStatement through a Statement, which must use up every word. Order matters: a bone's parent
 * and the bones named by tube, key and hotpoint must be declared earlier. Tube and cross go into
 * the last mesh, key and move into the last animation, and shading and textureanim are checked
 * against the draw calls counted so far.
 */
#include "ModelSource.h"

#include "core/SYS/Report.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ModelGen
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// Reads typed words from one line. A failed read sets the stream's fail state, so every later read
// on the same line fails too.
class Statement
{
public:
    explicit Statement(const std::string& line) : words_(line) {}

    template <class T> bool Read(T& value) { return static_cast<bool>(words_ >> value); }
    // Reads left to right and stops at the first word that fails.
    template <class T, class... Rest> bool Read(T& value, Rest&... rest) { return Read(value) && Read(rest...); }
    bool Read(Vec3& v) { return Read(v.x, v.y, v.z); }
    // Read through an int, because extracting into uint8_t would take a single character; "200"
    // gives 200, while "300" or "-1" fail.
    bool Read(uint8_t& byte)
    {
        int value = -1;
        if (!Read(value) || value < 0 || value > 255)
            return false;
        byte = uint8_t(value);
        return true;
    }
    // One of two words: true for the first.
    bool ReadChoice(const char* first, const char* second, bool& choice)
    {
        std::string word;
        if (!Read(word) || (word != first && word != second))
            return false;
        choice = word == first;
        return true;
    }
    bool Expect(const char* word)
    {
        std::string read;
        return Read(read) && read == word;
    }
    // A failed stream also counts as the end, which lets the read-until-failure loop of "shading"
    // pass ParseSource's final AtEnd check.
    bool AtEnd() { return !(words_ >> std::ws).good(); }
    // The next word without taking it.
    std::string Peek()
    {
        // Clearing the state before seeking back matters, because reading the last word sets eof
        // and seekg would otherwise leave the stream unusable.
        const std::streampos at = words_.tellg();
        std::string word;
        words_ >> word;
        words_.clear();
        words_.seekg(at);
        return word;
    }

private:
    std::istringstream words_;
};

// Builds rings rows of sides+1 vertices; the last column repeats the first at angle 2π so u runs
// from 0 to 1 without wrapping. The x and z come from the from-bone only, since the caller
// requires both bones to share x and z. Weights blend linearly: with rings 3, t is 0, 0.5 and 1,
// so the middle ring weighs 0.5 on each bone.
void AddTube(Mesh& mesh, const ModelSource& source, const std::string& texture, int from, int to, float radius,
             int sides, int rings)
{
    const Vec3& a = source.bones[size_t(from)].position;
    const Vec3& b = source.bones[size_t(to)].position;
    const auto first = uint16_t(mesh.vertices.size());
    for (int r = 0; r < rings; ++r)
    {
        // The caller requires rings >= 2, so this never divides by zero.
        const float t = float(r) / float(rings - 1);
        for (int s = 0; s <= sides; ++s)
        {
            const float angle = 2.0f * kPi * float(s) / float(sides);
            const float c = std::cos(angle), z = std::sin(angle);
            mesh.vertices.push_back(
                {{a.x + radius * c, a.y + (b.y - a.y) * t, a.z + radius * z}, {c, 0, z}, {float(s) / float(sides), t}});
            Influence influence;
            influence.weight[0] = 1.0f - t;
            influence.bone[0] = uint8_t(from);
            influence.weight[1] = t;
            influence.bone[1] = uint8_t(to);
            mesh.influences.push_back(influence);
        }
    }
    // Taken before any index is pushed, so startIndex is this shape's first index. With sides 4
    // and rings 3, it holds 2*2*4 = 16 triangles over 3*5 = 15 vertices.
    DrawCall call{texture, uint32_t(mesh.indices.size()), uint32_t(2 * (rings - 1) * sides), first,
                  uint32_t(rings * (sides + 1))};
    // Clockwise seen from outside, whichever way the tube runs.
    const bool upwards = b.y >= a.y;
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < sides; ++s)
        {
            // low is column s of ring r, and high is the same column one ring further along.
            const auto low = uint16_t(first + r * (sides + 1) + s), high = uint16_t(low + sides + 1);
            const uint16_t quad[2][3] = {{low, high, uint16_t(low + 1)}, {uint16_t(low + 1), high, uint16_t(high + 1)}};
            for (const auto& triangle : quad)
            {
                mesh.indices.push_back(triangle[0]);
                mesh.indices.push_back(upwards ? triangle[1] : triangle[2]);
                mesh.indices.push_back(upwards ? triangle[2] : triangle[1]);
            }
        }
    mesh.drawCalls.push_back(call);
}

// Builds two quads of half-width size through the origin: one in the XY plane facing -z, one in
// the YZ plane facing -x. Corner bit 0 picks the side and bit 1 the top, and v is flipped so the
// top edge gets v = 0. No influences are added, which is why the caller allows crosses only in
// rigid meshes.
void AddCross(Mesh& mesh, const std::string& texture, float size)
{
    const auto first = uint16_t(mesh.vertices.size());
    DrawCall call{texture, uint32_t(mesh.indices.size()), 4, first, 8};
    for (int plane = 0; plane < 2; ++plane)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            const float across = (corner & 1) ? size : -size, up = (corner & 2) ? size : -size;
            const float u = (corner & 1) ? 1.0f : 0.0f, v = (corner & 2) ? 0.0f : 1.0f;
            if (plane == 0)
                mesh.vertices.push_back({{across, up, 0}, {0, 0, -1}, {u, v}});
            else
                mesh.vertices.push_back({{0, up, across}, {-1, 0, 0}, {u, v}});
        }
        const auto base = uint16_t(first + 4 * plane);
        for (uint16_t index : {0, 2, 1, 1, 2, 3})
            mesh.indices.push_back(uint16_t(base + index));
    }
    mesh.drawCalls.push_back(call);
}

// The draw call index must name one already read across all meshes. Offsets are u v pairs up to
// the word "keys", and each key's index must name one of them. If "keys" never comes, Peek returns
// an empty word at the end, the pair read fails, and the statement is rejected.
bool ReadTextureAnimation(Statement& line, const ModelSource& source, TextureAnimation& animation)
{
    if (!line.Read(animation.animation, animation.subGeometry) || animation.subGeometry < 0 ||
        size_t(animation.subGeometry) >= source.SubGeometryCount() ||
        !line.ReadChoice("loop", "once", animation.loop) || !line.ReadChoice("linear", "step", animation.linear) ||
        !line.Expect("offsets"))
        return false;
    while (line.Peek() != "keys")
    {
        float u, v;
        if (!line.Read(u, v))
            return false;
        animation.offsets.emplace_back(u, v);
    }
    // Its result can be ignored because the loop above only stops when the next word is "keys".
    line.Expect("keys");
    while (!line.AtEnd())
    {
        int32_t ms, index;
        if (!line.Read(ms, index) || index < 0 || size_t(index) >= animation.offsets.size())
            return false;
        animation.keys.emplace_back(ms, index);
    }
    // An animation with no offsets or no keys is rejected.
    return !animation.offsets.empty() && !animation.keys.empty();
}

// One statement into the source; false when it does not read.
bool ReadStatement(const std::string& keyword, Statement& line, ModelSource& source)
{
    if (keyword == "model")
        return line.Read(source.name);
    if (keyword == "files")
        return line.Read(source.filesFolder);
    if (keyword == "textures")
        return line.Read(source.texturesFolder);
    if (keyword == "archive")
        return line.Read(source.archive);
    if (keyword == "version")
        return line.Read(source.major, source.minor);
    if (keyword == "bone")
    {
        Bone bone;
        std::string parent;
        // Capped at 256 bones because Influence stores bone indices as uint8_t.
        if (!line.Read(bone.name, parent, bone.offset) || source.bones.size() >= 256)
            return false;
        bone.parent = parent == "none" ? -1 : source.FindBone(parent);
        if (parent != "none" && bone.parent < 0)
            return false;
        // The rest position accumulates offsets down the chain: a parent at (0,1,0) and an offset
        // (0,0.5,0) give (0,1.5,0).
        bone.position = bone.offset;
        if (bone.parent >= 0)
        {
            const Vec3& at = source.bones[size_t(bone.parent)].position;
            bone.position = {at.x + bone.offset.x, at.y + bone.offset.y, at.z + bone.offset.z};
        }
        source.bones.push_back(bone);
        return true;
    }
    if (keyword == "texture")
    {
        Texture texture;
        bool read = line.Read(texture.name, texture.width, texture.height, texture.pattern);
        // Each colour is four bytes, each from 0 to 255.
        for (uint8_t* colour : {texture.first, texture.second})
            read = read && line.Read(colour[0], colour[1], colour[2], colour[3]);
        source.textures.push_back(texture);
        return read && texture.width > 0 && texture.height > 0 &&
               (texture.pattern == "stripes" || texture.pattern == "checker" || texture.pattern == "radial");
    }
    if (keyword == "mesh")
    {
        Mesh mesh;
        if (!line.Read(mesh.name))
            return false;
        // The mesh is skinned unless the word after its name is "rigid".
        mesh.skinned = line.AtEnd() || !line.Expect("rigid");
        source.meshes.push_back(mesh);
        return true;
    }
    if (keyword == "tube")
    {
        std::string texture, from, to;
        float radius;
        int sides, rings;
        // Tubes need skin influences, so they only go into a skinned mesh.
        if (source.meshes.empty() || !source.meshes.back().skinned ||
            !line.Read(texture, from, to, radius, sides, rings) || sides < 3 || rings < 2)
            return false;
        const int a = source.FindBone(from), b = source.FindBone(to);
        // The bones must share x and z because AddTube runs the tube straight along y. The total
        // of 65536 vertices keeps every index within 16 bits; for example, sides 8 and rings 4 add
        // 36 vertices.
        if (a < 0 || b < 0 || source.bones[size_t(a)].position.x != source.bones[size_t(b)].position.x ||
            source.bones[size_t(a)].position.z != source.bones[size_t(b)].position.z ||
            source.meshes.back().vertices.size() + size_t(rings) * size_t(sides + 1) > 65536)
            return false;
        AddTube(source.meshes.back(), source, texture, a, b, radius, sides, rings);
        return true;
    }
    if (keyword == "cross")
    {
        std::string texture;
        float size;
        if (source.meshes.empty() || source.meshes.back().skinned || !line.Read(texture, size))
            return false;
        AddCross(source.meshes.back(), texture, size);
        return true;
    }
    if (keyword == "hotpoint")
    {
        HotPoint hotPoint;
        std::string bone;
        if (!line.Read(hotPoint.name, bone, hotPoint.offset))
            return false;
        hotPoint.bone = source.FindBone(bone);
        source.hotPoints.push_back(hotPoint);
        return hotPoint.bone >= 0;
    }
    if (keyword == "shading")
    {
        Shading shading;
        if (!line.Read(shading.name))
            return false;
        std::string texture;
        while (line.Read(texture))
            shading.textures.push_back(texture);
        source.shadings.push_back(shading);
        // The count is the draw calls read so far, so shapes added after this line are not covered
        // by the shading.
        return shading.textures.size() == source.SubGeometryCount();
    }
    if (keyword == "textureanim")
    {
        TextureAnimation animation;
        if (!ReadTextureAnimation(line, source, animation))
            return false;
        source.textureAnimations.push_back(animation);
        return true;
    }
    if (keyword == "animation")
    {
        Animation animation;
        if (!line.Read(animation.name) || !line.ReadChoice("loop", "once", animation.loop) ||
            !line.Read(animation.timeToSwitch))
            return false;
        source.animations.push_back(animation);
        return true;
    }
    if (keyword == "key")
    {
        std::string bone;
        Key key;
        // Keys go to the last animation, filed under the bone's index in its tracks map.
        if (source.animations.empty() || !line.Read(bone, key.ms) ||
            !line.Read(key.position[0], key.position[1], key.position[2]) ||
            !line.Read(key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]))
            return false;
        const int index = source.FindBone(bone);
        if (index < 0)
            return false;
        source.animations.back().tracks[index].push_back(key);
        return true;
    }
    if (keyword == "move")
    {
        Key key;
        // A move sets only the time and position; its rotation keeps the identity default.
        if (source.animations.empty() || !line.Read(key.ms, key.position[0], key.position[1], key.position[2]))
            return false;
        source.animations.back().moves.push_back(key);
        return true;
    }
    // An unknown keyword fails, and ParseSource reports the line.
    return false;
}
} // namespace

// Linear search; with duplicate names, the earliest bone wins.
int ModelSource::FindBone(const std::string& bone) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == bone)
            return int(i);
    return -1;
}

// Adds up the draw calls of all meshes in order, so a global draw call index runs across mesh
// boundaries.
size_t ModelSource::SubGeometryCount() const
{
    size_t count = 0;
    for (const Mesh& mesh : meshes)
        count += mesh.drawCalls.size();
    return count;
}

// Lines are numbered from 1 for the report. A blank or comment-only line has no keyword and is
// skipped. Any words left over after a statement fail the line.
bool ParseSource(const std::string& text, const std::string& name, ModelSource& source)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        Statement statement(line);
        std::string keyword;
        if (!statement.Read(keyword))
            continue;
        if (!ReadStatement(keyword, statement, source) || !statement.AtEnd())
            return SYS::Fail(SYS::Error, 0, "%s:%d: cannot read \"%s\"", name.c_str(), number, line.c_str());
    }
    // Checked only after every line, since these statements may come in any order.
    if (source.name.empty() || source.filesFolder.empty() || source.meshes.empty())
        return SYS::Fail(SYS::Error, 0, "%s: a model needs its name, its files folder and a mesh", name.c_str());
    return true;
}

bool ReadSource(const std::string& path, ModelSource& source)
{
    std::ifstream file(path);
    if (!file)
        return SYS::Fail(SYS::Error, 0, "Cannot open model source %s", path.c_str());
    // The whole file is read into memory and parsed with its path as the report name.
    return ParseSource(std::string(std::istreambuf_iterator<char>(file), {}), path, source);
}
} // namespace ModelGen
