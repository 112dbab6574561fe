/*
 * Builds per-index edge distances and blended normals for a triangle list in three passes. The
 * first numbers the places vertices sit at, and the second adds each usable triangle's normal to
 * its places and lists the triangle under its three edges. The last compares normals across those
 * edges and writes the results. It can start only when the second is complete, since a later
 * triangle may still change a place's normal or turn an edge into a crease. Finally the geometry
 * receives two shared tables, each with one entry number per index.
 */
#include "BrickMesh/RoundEdges.h"

#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace VARO {

namespace {

using Vec = std::array<double, 3>;

Vec ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }

// Vertices at one place share their averaged normal and their edges, whatever
// their own normals; positions closer than this are one place.
constexpr double kWeldStep = 1.0e-4;

// Rounds each coordinate to a whole number of weld steps, so keys compare exactly: 0.12344 becomes
// 1234.
std::tuple<long long, long long, long long> PlaceKey(const Vector3& p)
{
    return {std::llround(p.x / kWeldStep), std::llround(p.y / kWeldStep), std::llround(p.z / kWeldStep)};
}

// Stays invalid, and out of the normal sums and edge lists, when an index is out of range or the
// area is nearly zero.
struct Triangle
{
    std::array<u32, 3> places{};
    std::array<Vec, 3> corners{};
    Vec normal{};
    bool valid = false;
};

} // namespace

void RoundEdges::Add(BrickGeometry& geometry, float radius)
{
    const u32 vertexCount = geometry.GetVertexCount();
    const u32 indexCount = geometry.GetIndexCount();
    const u32 triangleCount = indexCount / 3;
    const Vector3* positions = geometry.GetPositions();
    const u32* indices = geometry.GetIndices();

    std::map<std::tuple<long long, long long, long long>, u32> placeOf;
    std::vector<u32> vertexPlace(vertexCount);
    // The size is read before the insertion, so new places are numbered 0, 1, 2 in order of first
    // appearance, while a known key keeps its number.
    for (u32 v = 0; v < vertexCount; ++v)
        vertexPlace[v] = placeOf.emplace(PlaceKey(positions[v]), u32(placeOf.size())).first->second;

    std::vector<Triangle> triangles(triangleCount);
    std::vector<Vec> placeNormal(placeOf.size(), Vec{0.0, 0.0, 0.0});
    std::map<std::pair<u32, u32>, std::vector<u32>> edgeTriangles;
    for (u32 t = 0; t < triangleCount; ++t)
    {
        Triangle& triangle = triangles[t];
        // All three indices are checked before any of them is used to read a position.
        bool inRange = true;
        for (u32 k = 0; k < 3; ++k)
            inRange = inRange && indices[3 * t + k] < vertexCount;
        if (!inRange)
            continue;
        for (u32 k = 0; k < 3; ++k)
        {
            triangle.places[k] = vertexPlace[indices[3 * t + k]];
            triangle.corners[k] = ToVec(positions[indices[3 * t + k]]);
        }
        const Vec cross = Cross(Sub(triangle.corners[1], triangle.corners[0]), Sub(triangle.corners[2], triangle.corners[0]));
        const double area = Length(cross);
        // The cross product's length is twice the triangle's area. Stopping here keeps the
        // divisions below, by this length and by the side lengths, away from zero.
        if (area <= 1.0e-12)
            continue;
        triangle.normal = {cross[0] / area, cross[1] / area, cross[2] / area};
        triangle.valid = true;
        for (u32 k = 0; k < 3; ++k)
        {
            // Each face counts with its angle at the corner, so a face split
            // into many triangles does not outweigh its neighbours.
            const Vec a = Sub(triangle.corners[(k + 1) % 3], triangle.corners[k]);
            const Vec b = Sub(triangle.corners[(k + 2) % 3], triangle.corners[k]);
            const double cosine = Dot(a, b) / (Length(a) * Length(b));
            // Rounding can push the cosine just past 1, where acos gives NaN and would spoil the
            // whole sum for this place.
            const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
            for (u32 axis = 0; axis < 3; ++axis)
                placeNormal[triangle.places[k]][axis] += triangle.normal[axis] * angle;
            // Edge k lies opposite corner k. Putting the smaller place first lets neighbours that
            // run the edge in opposite directions share a key: 7 to 3 and 3 to 7 both become (3,
            // 7).
            const u32 from = triangle.places[(k + 1) % 3];
            const u32 to = triangle.places[(k + 2) % 3];
            edgeTriangles[{std::min(from, to), std::max(from, to)}].push_back(t);
        }
    }

    // acos(-1) is pi, so 30 degrees gives about 0.866. Faces at a right angle have a dot product
    // of 0 and crease; coplanar ones have 1 and do not.
    const double creaseCosine = std::cos(kCreaseAngle * std::acos(-1.0) / 180.0);
    // An edge with no other triangle on it is no crease. Where several meet, one that is steep
    // enough against this triangle suffices.
    auto isCrease = [&](u32 t, u32 opposite) {
        const Triangle& triangle = triangles[t];
        const u32 from = triangle.places[(opposite + 1) % 3];
        const u32 to = triangle.places[(opposite + 2) % 3];
        for (u32 other : edgeTriangles[{std::min(from, to), std::max(from, to)}])
            if (other != t && Dot(triangles[other].normal, triangle.normal) < creaseCosine)
                return true;
        return false;
    };

    std::map<std::array<u32, 4>, u32> texelOf;
    std::vector<u32> data;
    std::vector<u32> dataPerIndex(indexCount, 0);
    std::map<std::array<float, 3>, u32> vectorOf;
    std::vector<Vector3> vectors;
    std::vector<u32> vectorPerIndex(indexCount, 0);
    auto addTexel = [&](const std::array<float, 4>& words) {
        std::array<u32, 4> bits;
        for (u32 w = 0; w < 4; ++w)
            bits[w] = std::bit_cast<u32>(words[w]);
        // The stored value is an offset in words, not a texel number: the first texel is at 0, the
        // second at 4. Vectors below are counted whole instead.
        auto [entry, added] = texelOf.emplace(bits, u32(data.size()));
        if (added)
            data.insert(data.end(), bits.begin(), bits.end());
        return entry->second;
    };
    auto addVector = [&](const Vec& v) {
        const std::array<float, 3> key = {float(v[0]), float(v[1]), float(v[2])};
        auto [entry, added] = vectorOf.emplace(key, u32(vectors.size()));
        if (added)
            vectors.push_back(Vector3(key[0], key[1], key[2]));
        return entry->second;
    };

    const u32 flatTexel = addTexel({kNoEdgeDistance, kNoEdgeDistance, kNoEdgeDistance, 0.0f});
    for (u32 t = 0; t < triangleCount; ++t)
    {
        const Triangle& triangle = triangles[t];
        if (!triangle.valid)
        {
            const u32 up = addVector({0.0, 1.0, 0.0});
            for (u32 k = 0; k < 3; ++k)
            {
                dataPerIndex[3 * t + k] = flatTexel;
                vectorPerIndex[3 * t + k] = up;
            }
            continue;
        }
        std::array<bool, 3> crease{};
        std::array<double, 3> height{};
        for (u32 e = 0; e < 3; ++e)
        {
            crease[e] = isCrease(t, e);
            const Vec along = Sub(triangle.corners[(e + 2) % 3], triangle.corners[(e + 1) % 3]);
            const Vec toCorner = Sub(triangle.corners[e], triangle.corners[(e + 1) % 3]);
            // Twice the area over the base gives the height. For corners (0,0,0), (3,0,0), (0,4,0)
            // and e = 0 that is 12 / 5 = 2.4.
            height[e] = Length(Cross(along, toCorner)) / std::fmax(Length(along), 1.0e-12);
        }
        const bool rounded = crease[0] || crease[1] || crease[2];
        for (u32 k = 0; k < 3; ++k)
        {
            // If only edge 0 is a crease, with height 2.4, corner 0 gets 2.4, 1000, 1000 and the
            // others 0, 1000, 1000.
            std::array<float, 4> words{};
            for (u32 e = 0; e < 3; ++e)
                words[e] = !crease[e] ? kNoEdgeDistance : (e == k ? float(height[e]) : 0.0f);
            words[3] = rounded ? radius : 0.0f;
            dataPerIndex[3 * t + k] = rounded ? addTexel(words) : flatTexel;

            Vec average = placeNormal[triangle.places[k]];
            const double length = Length(average);
            // Opposed faces can cancel out, as on the two sides of a sheet without thickness; the
            // face's own normal then stands in.
            average = length > 1.0e-6 ? Vec{average[0] / length, average[1] / length, average[2] / length}
                                      : triangle.normal;
            vectorPerIndex[3 * t + k] = addVector(average);
        }
    }
    // The last indices of a list that is not a whole number of triangles read the flat texel.
    for (u32 i = triangleCount * 3; i < indexCount; ++i)
    {
        // With 8 indices there are two triangles, and indices 6 and 7 are filled here.
        dataPerIndex[i] = flatTexel;
        vectorPerIndex[i] = addVector({0.0, 1.0, 0.0});
    }
    // The per-index arrays go without a length and hold one entry for each index of the geometry.
    geometry.SetRoundEdgeData(data.data(), u32(data.size()), dataPerIndex.data());
    geometry.SetRoundEdgeVectors(vectors.data(), u32(vectors.size()), vectorPerIndex.data());
}

} // namespace VARO
