// Ground names of cells: rays cast down through the landed triangle tree against a brute-force
// ray/triangle loop over every face.
#include "simulation/models/GroundShaderName.h"

#include "core/SYS/Symbol.h"
#include "model/EditableMesh.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace
{
// One test triangle: its three corners and the name its face carries in the mesh.
struct GroundTriangle
{
    SPM::V3d a, b, c;
    SYS::Symbol name;
};

// Elements of perElement values each.
template <class T> MDL::AttributeArray GroundArray(const std::vector<T>& values, size_t perElement)
{
    MDL::AttributeArray array;
    // Bytes per element, e.g. 3 floats = 12 bytes for a position; the raw copy below needs
    // values.size() to be a multiple of perElement.
    array.ElementSize = sizeof(T) * perElement;
    array.Bytes.resize(values.size() * sizeof(T));
    std::memcpy(array.Bytes.data(), values.data(), array.Bytes.size());
    return array;
}

// The mesh of the triangles, three vertices each.
void FillGroundMesh(MDL::EditableMesh& mesh, const std::vector<GroundTriangle>& triangles, bool named)
{
    // Each triangle gets three vertices of its own, so a face's indices are always the three
    // vertices just appended.
    std::vector<float> positions;
    std::vector<int32_t> indices;
    std::vector<SYS::Symbol> names;
    for (const GroundTriangle& t : triangles)
    {
        for (const SPM::V3d& v : {t.a, t.b, t.c})
        {
            // The next vertex's index is the count of vertices so far: the second triangle's first
            // corner gets 3.
            indices.push_back(int32_t(positions.size() / 3));
            positions.insert(positions.end(), {v.x, v.y, v.z});
        }
        // One name per face, in the same order as the faces.
        names.push_back(t.name);
    }
    mesh.SetVertexAttribute(MDL::EditableMesh::kPosition, GroundArray(positions, 3));
    mesh.SetFaceAttribute(MDL::EditableMesh::kFaceIndex, GroundArray(indices, 3));
    // Without this attribute the mesh has faces but no names to report.
    if (named)
        mesh.SetFaceAttribute(MDL::EditableMesh::kShaderName, GroundArray(names, 1));
    // Built once positions, indices and names are all set on the mesh.
    mesh.BuildCollisionModel();
}

// Möller and Trumbore's test in double precision: the distance along the ray, or none.
std::optional<double> RayHitsTriangle(const SPM::V3d& origin, const SPM::V3d& direction, const GroundTriangle& t)
{
    const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const double a[3] = {t.a.x, t.a.y, t.a.z}, b[3] = {t.b.x, t.b.y, t.b.z}, c[3] = {t.c.x, t.c.y, t.c.z};
    double e1[3], e2[3], s[3], p[3], q[3];
    for (int i = 0; i < 3; ++i)
        e1[i] = b[i] - a[i], e2[i] = c[i] - a[i], s[i] = o[i] - a[i];
    const auto cross = [](const double* u, const double* v, double* r)
    { r[0] = u[1] * v[2] - u[2] * v[1], r[1] = u[2] * v[0] - u[0] * v[2], r[2] = u[0] * v[1] - u[1] * v[0]; };
    const auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    cross(d, e2, p);
    const double determinant = dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle's plane, which counts as
    // a miss.
    if (std::fabs(determinant) < 1e-12)
        return std::nullopt;
    // u and v are the barycentric weights of the hit point; dividing by the determinant handles
    // either winding.
    const double u = dot(s, p) / determinant;
    cross(s, e1, q);
    const double v = dot(d, q) / determinant;
    const double distance = dot(e2, q) / determinant;
    // Points on an edge (u = 0, v = 0 or u + v = 1) still hit; only hits behind the origin are
    // rejected by distance.
    if (u < 0.0 || v < 0.0 || u + v > 1.0 || distance < 0.0)
        return std::nullopt;
    return distance;
}

// "Nothing" when no triangle is hit; the strict < keeps the earlier triangle when two hits are
// equally far.
std::string BruteForceGroundName(const std::vector<GroundTriangle>& triangles, const SPM::V3d& origin,
                                 const SPM::V3d& direction)
{
    std::optional<double> best;
    std::string name = "Nothing";
    for (const GroundTriangle& t : triangles)
        if (const auto distance = RayHitsTriangle(origin, direction, t); distance && (!best || *distance < *best))
        {
            best = distance;
            name = t.name.GetString();
        }
    return name;
}
} // namespace

TEST(GroundShaderNameTest, EveryCellsNameIsTheNearestFaceUnderItsCentre)
{
    // A rolling ground of 12 x 10 quads of 50 units, with smaller slabs floating over parts of
    // it, each face named by a material drawn at random; cells of 25 units sampled at centres.
    std::mt19937 random(42);
    // The ground's corner heights fall in [-5, 5].
    std::uniform_real_distribution<float> height(-5.0f, 5.0f);
    const SYS::Symbol materials[] = {SYS::Symbol("Grass"), SYS::Symbol("Sand"), SYS::Symbol("Rock"),
                                     SYS::Symbol("Water")};
    std::uniform_int_distribution<int> material(0, 3);
    // 12 × 10 quads of 50 units span x 0 to 600 and z 0 to 500.
    const int columns = 12, rows = 10;
    // 13 × 11 corner heights, one more than the quads in each direction.
    std::vector<float> heights((columns + 1) * (rows + 1));
    for (float& h : heights)
        h = height(random);
    const auto corner = [&](int i, int j)
    { return SPM::V3d(float(i) * 50.0f, heights[size_t(j * (columns + 1) + i)], float(j) * 50.0f); };
    std::vector<GroundTriangle> triangles;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            // The quad's two triangles share the diagonal from (i + 1, j) to (i, j + 1), each
            // drawing its own material.
            triangles.push_back({corner(i, j), corner(i + 1, j), corner(i, j + 1), materials[material(random)]});
            triangles.push_back(
                {corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1), materials[material(random)]});
        }
    // Slab origins land in x 0 to 550 and, after the 0.8 scale, z 0 to 440, at heights 5 to 15;
    // each slab spans 60 along x and 45 along z.
    std::uniform_real_distribution<float> place(0.0f, 550.0f);
    for (int k = 0; k < 20; ++k)
    {
        const float x = place(random), z = place(random) * 0.8f, y = 10.0f + height(random);
        triangles.push_back({{x, y, z}, {x + 60.0f, y + 2.0f, z}, {x, y - 1.0f, z + 45.0f}, SYS::Symbol("Bridge")});
    }
    MDL::EditableMesh mesh;
    FillGroundMesh(mesh, triangles, true);

    const SPM::V3d down(0.0f, -1.0f, 0.0f);
    int mismatches = 0;
    std::set<std::string> seen;
    // 28 × 24 cells of 25 units span x 0 to 700 and z 0 to 600; centres from x 612.5 or z 512.5 on
    // lie past the ground.
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 28; ++column)
        {
            // Cell centres, and one just off the ground past its far edges.
            const SPM::V3d origin(float(column) * 25.0f + 12.5f, 1000.0f, float(row) * 25.0f + 12.5f);
            const std::string expected = BruteForceGroundName(triangles, origin, down);
            const std::string found = LSD::GroundShaderName(mesh, origin, down);
            seen.insert(found);
            // Every mismatch is counted, but only the first five are reported.
            if (found != expected && ++mismatches <= 5)
                ADD_FAILURE() << "cell " << column << ", " << row << ": " << found << " instead of " << expected;
        }
    // Checks that both kinds of outcome occur, so the comparison covered slabs and empty cells.
    EXPECT_EQ(seen.count("Bridge"), 1u) << "the slabs lie over some cells";
    EXPECT_EQ(seen.count("Nothing"), 1u) << "cells past the ground";

    MDL::EditableMesh unnamed;
    FillGroundMesh(unnamed, triangles, false);
    // Same geometry, but without face names the search reports "Nothing" even over ground.
    EXPECT_EQ(LSD::GroundShaderName(unnamed, {12.5f, 1000.0f, 12.5f}, down), "Nothing") << "no face names";
    // Every face lies below y = 1000, so a ray cast upward from there finds none.
    EXPECT_EQ(LSD::GroundShaderName(mesh, {12.5f, 1000.0f, 12.5f}, SPM::V3d(0, 1, 0)), "Nothing") << "looking up";
}
