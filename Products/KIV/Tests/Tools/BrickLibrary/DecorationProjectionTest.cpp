#include "BrickLibrary/DecorationProjection.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

// One face of a part, in the plane z = 0 and facing +z, under a print's quad one unit square
// from the origin: where an edge of the quad or of the face runs through a corner of the
// other, cutting the face to the quad meets that corner twice.
TEST(DecorationProjectionTest, APrintCutThroughACornerDrawsThatCornerOnce)
{
    const struct
    {
        const char* what;
        Vector3 face[3];
        float printedArea;
    } cases[] = {
        {"the face's edge through the quad's far corner",
         {Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f)},
         1.0f},
        {"the quad's edge through the face's corner",
         {Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)},
         0.5f},
    };
    for (const auto& probe : cases)
    {
        SCOPED_TRACE(probe.what);
        BrickMesh part;
        const Vector3 up(0.0f, 0.0f, 1.0f);
        const u32 a = part.AddVertex(probe.face[0], up);
        const u32 b = part.AddVertex(probe.face[1], up);
        const u32 c = part.AddVertex(probe.face[2], up);
        part.AddTriangle(a, b, c);
        DesignDecorationSurface print;
        print.corner = Vector3(0.0f, 0.0f, 0.5f);
        print.edgeU = Vector3(1.0f, 0.0f, 0.0f);
        print.edgeV = Vector3(0.0f, 1.0f, 0.0f);
        DecorationProjection::Project(part, print);
        ASSERT_FALSE(print.indices.IsEmpty());
        float area = 0.0f;
        for (u32 i = 0; i + 2 < print.indices.GetSize(); i += 3)
        {
            const u32 corners[3] = {print.indices[i], print.indices[i + 1], print.indices[i + 2]};
            const Vector3& first = print.vertices[corners[0]].position;
            const float twice = Cross(print.vertices[corners[1]].position - first,
                                      print.vertices[corners[2]].position - first)
                                    .z;
            EXPECT_GT(twice, 1e-6f) << "triangle " << i / 3 << " has no area or faces away";
            area += 0.5f * twice;
        }
        EXPECT_NEAR(area, probe.printedArea, 1e-5f);
        // Corners drawn twice would lie on one point: every corner of the print lies apart.
        for (u32 v = 0; v < print.vertices.GetSize(); ++v)
            for (u32 w = v + 1; w < print.vertices.GetSize(); ++w)
                EXPECT_GT(Distance(print.vertices[v].position, print.vertices[w].position), 1e-4f)
                    << "corners " << v << " and " << w;
    }
}

} // namespace
