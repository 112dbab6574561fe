#include "BrickLibrary/DecorationProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VARO {

namespace {

// A corner of a face while it is cut to the quad. s and t say where it lies under the quad,
// 0 to 1 along edgeU and edgeV.
struct PrintCorner
{
    Vector3 position;
    Vector3 direction;
    float openness = 1.0f;
    float s = 0.0f;
    float t = 0.0f;
};

using PrintPolygon = std::vector<PrintCorner>;

// Faces seen this nearly edge-on from the quad take no print: it would smear across them.
constexpr float LeastFacing = 1e-3f;
// A face in front of another by less than this does not hide it: the two touch.
constexpr float HidingDepth = 1e-4f;
// Pieces smaller than this (a share of the quad) are slivers left by cutting; they print
// nothing one could see.
constexpr float SmallestPrintArea = 1e-9f;
// How much wider than itself (a share of the quad) a face in front covers.
constexpr float CoverMargin = 1e-5f;
// Cutting a face where a quad's edge or another face's edge passes through one of its corners
// leaves corners closer together than this (model units): one corner, drawn twice. Fanned into
// triangles, they would make triangles of no area and edges two triangles run the same way.
constexpr float SameCornerDistance = 2e-4f;

PrintCorner BetweenCorners(const PrintCorner& a, const PrintCorner& b, float f)
{
    PrintCorner corner;
    corner.position = a.position + (b.position - a.position) * f;
    corner.direction = a.direction + (b.direction - a.direction) * f;
    corner.openness = a.openness + (b.openness - a.openness) * f;
    corner.s = a.s + (b.s - a.s) * f;
    corner.t = a.t + (b.t - a.t) * f;
    return corner;
}

// The part of a convex polygon where inside(corner) is not negative (one step of
// Sutherland-Hodgman).
template <typename Inside> PrintPolygon KeepInside(const PrintPolygon& polygon, Inside inside)
{
    PrintPolygon kept;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const PrintCorner& from = polygon[i];
        const PrintCorner& to = polygon[(i + 1) % polygon.size()];
        const float a = inside(from);
        const float b = inside(to);
        if (a >= 0.0f)
            kept.push_back(from);
        if ((a >= 0.0f) != (b >= 0.0f))
            kept.push_back(BetweenCorners(from, to, a / (a - b)));
    }
    return kept;
}

PrintPolygon CutToQuad(const PrintPolygon& face)
{
    PrintPolygon cut = KeepInside(face, [](const PrintCorner& c) { return c.s; });
    cut = KeepInside(cut, [](const PrintCorner& c) { return 1.0f - c.s; });
    cut = KeepInside(cut, [](const PrintCorner& c) { return c.t; });
    return KeepInside(cut, [](const PrintCorner& c) { return 1.0f - c.t; });
}

float AreaUnderQuad(const PrintPolygon& polygon)
{
    float twice = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const PrintCorner& a = polygon[i];
        const PrintCorner& b = polygon[(i + 1) % polygon.size()];
        twice += a.s * b.t - b.s * a.t;
    }
    return 0.5f * twice;
}

// Where points lie under a quad: s along edgeU, t along edgeV, whatever their depth.
class QuadCoordinates
{
public:
    explicit QuadCoordinates(const DesignDecorationSurface& surface)
        : corner(surface.corner), facing(Cross(surface.edgeU, surface.edgeV))
    {
        const float scale = 1.0f / facing.GetSquaredLength();
        toS = Cross(surface.edgeV, facing) * scale;
        toT = Cross(facing, surface.edgeU) * scale;
        facing.Normalize();
    }

    PrintCorner At(const BrickMeshVertex& vertex) const
    {
        PrintCorner c;
        c.position = vertex.position;
        c.openness = vertex.normal.GetLength();
        c.direction = c.openness > 0.0f ? vertex.normal / c.openness : facing;
        c.s = Dot(vertex.position - corner, toS);
        c.t = Dot(vertex.position - corner, toT);
        return c;
    }

    Vector3 corner;
    Vector3 facing;
    Vector3 toS;
    Vector3 toT;
};

// A face of the part as the quad sees it: its corners under the quad, and how far in
// front of the quad's plane each lies (larger is nearer the quad's side).
struct FaceUnderQuad
{
    PrintPolygon corners;
    float depths[3] = {0.0f, 0.0f, 0.0f};
    float leastS = 0.0f;
    float mostS = 0.0f;
    float leastT = 0.0f;
    float mostT = 0.0f;

    // Where the face's plane lies at (s, t) under the quad: by the corners' weights there.
    float DepthAt(float s, float t) const
    {
        const PrintCorner& a = corners[0];
        const PrintCorner& b = corners[1];
        const PrintCorner& c = corners[2];
        const float area = (b.s - a.s) * (c.t - a.t) - (c.s - a.s) * (b.t - a.t);
        const float wb = ((s - a.s) * (c.t - a.t) - (c.s - a.s) * (t - a.t)) / area;
        const float wc = ((b.s - a.s) * (t - a.t) - (s - a.s) * (b.t - a.t)) / area;
        return depths[0] + (depths[1] - depths[0]) * wb + (depths[2] - depths[0]) * wc;
    }

    bool Overlaps(const FaceUnderQuad& other) const
    {
        return leastS < other.mostS && other.leastS < mostS && leastT < other.mostT && other.leastT < mostT;
    }

    // How far a corner lies on the inner side of edge k (counter-clockwise under the quad),
    // the face taken a hair wider than it is, so that where two faces in front meet no
    // sliver of what they cover is left between them.
    float InsideEdge(u32 k, const PrintCorner& corner) const
    {
        const PrintCorner& from = corners[k];
        const PrintCorner& to = corners[(k + 1) % 3];
        const float ds = to.s - from.s;
        const float dt = to.t - from.t;
        const float length = std::sqrt(ds * ds + dt * dt);
        return (ds * (corner.t - from.t) - dt * (corner.s - from.s)) / length + CoverMargin;
    }
};

FaceUnderQuad SeeFromQuad(const QuadCoordinates& quad, const BrickMeshVertex* const vertices[3])
{
    FaceUnderQuad face;
    for (u32 k = 0; k < 3; ++k)
    {
        face.corners.push_back(quad.At(*vertices[k]));
        face.depths[k] = Dot(vertices[k]->position - quad.corner, quad.facing);
    }
    face.leastS = face.mostS = face.corners[0].s;
    face.leastT = face.mostT = face.corners[0].t;
    for (const PrintCorner& c : face.corners)
    {
        face.leastS = std::min(face.leastS, c.s);
        face.mostS = std::max(face.mostS, c.s);
        face.leastT = std::min(face.leastT, c.t);
        face.mostT = std::max(face.mostT, c.t);
    }
    return face;
}

void KeepPrintPiece(PrintPolygon&& piece, std::vector<PrintPolygon>& into)
{
    if (piece.size() >= 3 && AreaUnderQuad(piece) > SmallestPrintArea)
        into.push_back(std::move(piece));
}

// What is left of the pieces of a face where another face covers them: the nearer face's
// plane cuts each piece where the two planes cross (a straight line under the quad, for
// faces that meet or pass through each other), and what lies behind the nearer face's
// plane is cut away along each of its edges in turn.
void TakeAwayCovered(std::vector<PrintPolygon>& pieces, const FaceUnderQuad& under,
                     const FaceUnderQuad& nearer)
{
    const auto ahead = [&](const PrintCorner& c) {
        return nearer.DepthAt(c.s, c.t) - under.DepthAt(c.s, c.t) - HidingDepth;
    };
    const auto behind = [&](const PrintCorner& c) { return -ahead(c); };
    std::vector<PrintPolygon> left;
    for (PrintPolygon& piece : pieces)
    {
        PrintPolygon covered = KeepInside(piece, ahead);
        for (u32 k = 0; k < 3 && covered.size() >= 3; ++k)
            covered = KeepInside(covered, [&](const PrintCorner& c) { return nearer.InsideEdge(k, c); });
        if (covered.size() < 3)
        {
            left.push_back(std::move(piece));
            continue;
        }
        KeepPrintPiece(KeepInside(piece, behind), left);
        PrintPolygon rest = KeepInside(piece, ahead);
        for (u32 k = 0; k < 3 && rest.size() >= 3; ++k)
        {
            KeepPrintPiece(KeepInside(rest, [&](const PrintCorner& c) { return -nearer.InsideEdge(k, c); }),
                           left);
            rest = KeepInside(rest, [&](const PrintCorner& c) { return nearer.InsideEdge(k, c); });
        }
    }
    pieces = std::move(left);
}

// The polygon with each corner once; fewer than three corners when nothing one could see is
// left.
PrintPolygon WithoutRepeatedCorners(const PrintPolygon& polygon)
{
    PrintPolygon kept;
    for (const PrintCorner& corner : polygon)
        if (kept.empty() || Distance(kept.back().position, corner.position) >= SameCornerDistance)
            kept.push_back(corner);
    while (kept.size() > 1 && Distance(kept.back().position, kept.front().position) < SameCornerDistance)
        kept.pop_back();
    return kept;
}

void AppendPrintPolygon(const PrintPolygon& cut, DesignDecorationSurface& surface)
{
    const PrintPolygon polygon = WithoutRepeatedCorners(cut);
    if (polygon.size() < 3)
        return;
    const u32 first = surface.vertices.GetSize();
    for (const PrintCorner& c : polygon)
    {
        Vector3 direction = c.direction;
        direction.Normalize();
        surface.vertices.Append(DecorationVertex{c.position + direction * DecorationProjection::Lift,
                                                 direction * c.openness, Vector2(c.s, 1.0f - c.t)});
    }
    for (u32 i = 1; i + 1 < polygon.size(); ++i)
    {
        surface.indices.Append(first);
        surface.indices.Append(first + i);
        surface.indices.Append(first + i + 1);
    }
}

void UseFlatQuad(DesignDecorationSurface& surface)
{
    Vector3 normal = Cross(surface.edgeU, surface.edgeV);
    normal.Normalize();
    const Vector3 corners[4] = {surface.corner, surface.corner + surface.edgeU,
                                surface.corner + surface.edgeU + surface.edgeV,
                                surface.corner + surface.edgeV};
    const Vector2 texturePoints[4] = {Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(1.0f, 0.0f),
                                      Vector2(0.0f, 0.0f)};
    for (u32 i = 0; i < 4; ++i)
        surface.vertices.Append(DecorationVertex{corners[i], normal, texturePoints[i]});
    for (u32 index : {0u, 1u, 2u, 0u, 2u, 3u})
        surface.indices.Append(index);
}

} // namespace

void DecorationProjection::Project(const BrickMesh& part, DesignDecorationSurface& surface)
{
    surface.vertices.Clear();
    surface.indices.Clear();
    const QuadCoordinates quad(surface);
    const auto& vertices = part.GetVertices();
    const auto& indices = part.GetIndices();
    // Only faces turned towards the quad can cover one another: the part is closed, so
    // behind every face turned away lies one turned towards it.
    std::vector<FaceUnderQuad> seen;
    std::vector<bool> printable;
    for (u32 i = 0; i + 2 < indices.GetSize(); i += 3)
    {
        const BrickMeshVertex* const corners[3] = {&vertices[indices[i]], &vertices[indices[i + 1]],
                                                   &vertices[indices[i + 2]]};
        Vector3 faceNormal =
            Cross(corners[1]->position - corners[0]->position, corners[2]->position - corners[0]->position);
        faceNormal.Normalize();
        const float facing = Dot(faceNormal, quad.facing);
        if (facing <= 0.0f)
            continue;
        FaceUnderQuad face = SeeFromQuad(quad, corners);
        if (AreaUnderQuad(face.corners) <= SmallestPrintArea)
            continue;
        seen.push_back(std::move(face));
        printable.push_back(facing >= LeastFacing);
    }
    for (size_t f = 0; f < seen.size(); ++f)
    {
        if (!printable[f])
            continue;
        std::vector<PrintPolygon> pieces{CutToQuad(seen[f].corners)};
        if (pieces[0].size() < 3 || AreaUnderQuad(pieces[0]) <= SmallestPrintArea)
            continue;
        for (size_t g = 0; g < seen.size() && !pieces.empty(); ++g)
            if (g != f && seen[f].Overlaps(seen[g]))
                TakeAwayCovered(pieces, seen[f], seen[g]);
        for (const PrintPolygon& piece : pieces)
            AppendPrintPolygon(piece, surface);
    }
    if (surface.indices.IsEmpty())
        UseFlatQuad(surface);
}

} // namespace VARO
