#include "BrickMesh/FigureShapes.h"

#include "BrickMesh/MeshShapes.h"

namespace VARO {

namespace {

// A flat quad facing outward: its corners turned round when their winding faces the other way.
void AddQuadFacing(BrickMesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                   const Vector3& outward)
{
    const Vector3 normal = (b - a).Cross(c - a);
    if (normal.Dot(outward) >= 0.0f)
        mesh.AddFlatQuad(a, b, c, d);
    else
        mesh.AddFlatQuad(d, c, b, a);
}

} // namespace

BrickMesh FigureShapes::MakeBoxWithCavity(const Vector3& min, const Vector3& max, const Vector3& cavityMin,
                                          const Vector3& cavityMax)
{
    const bool fits = cavityMin.x > min.x && cavityMax.x < max.x && cavityMin.z > min.z && cavityMax.z < max.z &&
                      cavityMax.x > cavityMin.x && cavityMax.z > cavityMin.z && cavityMax.y > min.y &&
                      cavityMax.y < max.y;
    if (!fits)
        return MeshShapes::MakeBox(min, max);
    const float bottom = min.y;
    const float top = max.y;
    const float ceiling = cavityMax.y;
    // The outer corners and the cavity's, round the bottom counter-clockwise seen from above.
    const Vector3 outer[4] = {Vector3(min.x, bottom, min.z), Vector3(min.x, bottom, max.z), Vector3(max.x, bottom, max.z),
                              Vector3(max.x, bottom, min.z)};
    const Vector3 inner[4] = {Vector3(cavityMin.x, bottom, cavityMin.z), Vector3(cavityMin.x, bottom, cavityMax.z),
                              Vector3(cavityMax.x, bottom, cavityMax.z), Vector3(cavityMax.x, bottom, cavityMin.z)};
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 toTop(0.0f, top - bottom, 0.0f);
    const Vector3 toCeiling(0.0f, ceiling - bottom, 0.0f);
    const Vector3 outerMiddle((min.x + max.x) * 0.5f, bottom, (min.z + max.z) * 0.5f);
    const Vector3 innerMiddle((cavityMin.x + cavityMax.x) * 0.5f, bottom, (cavityMin.z + cavityMax.z) * 0.5f);
    BrickMesh mesh;
    AddQuadFacing(mesh, outer[0] + toTop, outer[1] + toTop, outer[2] + toTop, outer[3] + toTop, up);
    AddQuadFacing(mesh, inner[0] + toCeiling, inner[1] + toCeiling, inner[2] + toCeiling, inner[3] + toCeiling, -up);
    for (u32 k = 0; k < 4; ++k)
    {
        const u32 next = (k + 1) % 4;
        const Vector3 away = (outer[k] + outer[next]) * 0.5f - outerMiddle;
        const Vector3 inward = innerMiddle - (inner[k] + inner[next]) * 0.5f;
        AddQuadFacing(mesh, outer[k], outer[next], outer[next] + toTop, outer[k] + toTop, away);
        AddQuadFacing(mesh, inner[k], inner[next], inner[next] + toCeiling, inner[k] + toCeiling, inward);
        // The ring round the opening, one trapezoid a side, so that every edge meets one edge.
        AddQuadFacing(mesh, outer[k], outer[next], inner[next], inner[k], -up);
    }
    return mesh;
}

} // namespace VARO
