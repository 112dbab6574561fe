/*
 * Tests the pictures a scene draws for debugging and the counts in its statistics. The first tests
 * call the shape helpers straight on an empty SimplePhysicsSceneDebugInfo and check the number of
 * shapes, their corners, normals and colours. The later ones put library bricks into a
 * LibraryScene, ask the scene for a picture by flag bits, and read its points, lines and triangles
 * back. A DebugInfo owns each picture for the length of its scope, whether the test made it or the
 * scene did.
 */
#include "LibrarySceneSupport.h"

#include "Base/Color.h"
#include "Base/Geometry/BoundingBox.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"
#include "Connectivity/PrimitiveConnection.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsScene.h"
#include "PhysicsInterfaces/SimplePhysicsSceneDebugInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>

namespace VARO::Testing {
namespace {

// Holds the one reference a maker hands over.
struct DebugInfo
{
    // Takes over the reference without adding one, so the result of a scene's create call can be
    // passed in directly. It must not be null, as the destructor releases it without asking.
    explicit DebugInfo(SimplePhysicsSceneDebugInfo* made = new SimplePhysicsSceneDebugInfo()) : info(made) {}
    ~DebugInfo() { info->Release(); }
    // A copy would release the same reference a second time.
    DebugInfo(const DebugInfo&) = delete;
    DebugInfo& operator=(const DebugInfo&) = delete;
    SimplePhysicsSceneDebugInfo* operator->() const { return info; }
    SimplePhysicsSceneDebugInfo* info;
};

// Exact on purpose, alpha included: a colour is expected to come through the drawing unchanged, so
// no tolerance is needed.
bool SameColour(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Counts the different positions among all triangle corners by collecting them in a set on a grid
// of 0.0001. So 1.00001 and 1.00002 both become 10000 and count as one corner.
u32 DistinctCorners(SimplePhysicsSceneDebugInfo* info)
{
    // The last vertex of a ring repeats the first up to rounding.
    const auto grid = [](float v) { return static_cast<long>(std::lround(v * 1e4f)); };
    std::set<std::tuple<long, long, long>> corners;
    for (u32 i = 0; i < info->GetTriangleCount(); ++i)
    {
        for (const Vector3& corner : info->GetTriangles()[i].corners)
            corners.emplace(grid(corner.x), grid(corner.y), grid(corner.z));
    }
    return static_cast<u32>(corners.size());
}

// Rings and bands grow with the radius: E bands of (1 + r)² + 16 rounded down to even.
TEST(SceneDebugInfoTest, SphereTessellationHasItsRingsAndBands)
{
    struct Case
    {
        float radius;
        u32 bands;
    };
    // By the formula above, radius 0.4 gives 1.96 + 16 = 17.96 and so 16 bands, radius 2 gives 9 +
    // 16 = 25 and so 24, and radius 3 gives exactly 32.
    for (const Case& c : {Case{0.4f, 16}, Case{2.0f, 24}, Case{3.0f, 32}})
    {
        SCOPED_TRACE(c.radius);
        Matrix3D placement = At(Vector3(3.0f, -1.0f, 2.0f), 0.7f);
        DebugInfo solid;
        const Color red(1.0f, 0.0f, 0.0f, 1.0f);
        Scene::AddDebugSphere(Sphere(Vector3(), c.radius), placement, &red, solid.info, true);
        const u32 e = c.bands;
        // Each of the E columns has one triangle at either pole and two in each of the E - 2 bands
        // between. For E = 16 that is 16 * (2 + 28) = 480.
        EXPECT_EQ(solid->GetTriangleCount(), e * (2 + 2 * (e - 2)));
        // E - 1 rings of E different corners and the two poles: 15 * 16 + 2 = 242 for E = 16.
        EXPECT_EQ(DistinctCorners(solid.info), (e - 1) * e + 2) << "rings of E + 1 with the last on the first";
        for (u32 i = 0; i < solid->GetTriangleCount(); ++i)
        {
            const PhysicsDebugTriangle& t = solid->GetTriangles()[i];
            for (int k = 0; k < 3; ++k)
            {
                ASSERT_NEAR(t.normals[k].GetLength(), 1.0f, 1e-4f);
                // The sphere is centred on its local origin, so its centre in the world is the
                // placement's translation alone, whatever the turn.
                ASSERT_NEAR(Distance(t.corners[k], placement.GetTranslation()), c.radius, 1e-4f);
            }
        }
        DebugInfo lines;
        Scene::AddDebugSphere(Sphere(Vector3(), c.radius), placement, &red, lines.info, false);
        EXPECT_EQ(lines->GetLineCount(), e * (3 + 2 * (e - 2)));
        EXPECT_EQ(lines->GetTriangleCount(), 0u);
    }
}

TEST(SceneDebugInfoTest, SphereOfRadiusZeroHasFifteenRingsOfSeventeen)
{
    // Radius 0 gives 1 + 16 = 17, rounded down to 16 bands, so even a sphere shrunk to a point
    // writes its full set of shapes.
    DebugInfo lines;
    Scene::AddDebugSphere(Sphere(Vector3(), 0.0f), Matrix3D(), nullptr, lines.info, false);
    // 16 columns: two cap lines, 14 pairs of ring lines and one bottom line each.
    EXPECT_EQ(lines->GetLineCount(), 16u * 31u);
    DebugInfo solid;
    Scene::AddDebugSphere(Sphere(Vector3(), 0.0f), Matrix3D(), nullptr, solid.info, true);
    EXPECT_EQ(solid->GetTriangleCount(), 16u * 30u);
}

TEST(SceneDebugInfoTest, SolidBoxHasTwelveTrianglesWithTurnedFaceNormals)
{
    Matrix3D turned = At(Vector3(5.0f, 6.0f, 7.0f), 1.5707964f);
    DebugInfo info;
    const Color blue(0.0f, 0.0f, 1.0f, 1.0f);
    Scene::AddDebugBox(BoundingBox(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f), turned, &blue, info.info, true);
    ASSERT_EQ(info->GetTriangleCount(), 12u);
    // The face normals before the turn, in the order the box writes its faces. With two triangles
    // to a face, i / 2 picks the entry: triangles 0 and 1 belong to +Z, 10 and 11 to +Y.
    const Vector3 faces[6] = {Vector3(0, 0, 1),  Vector3(0, 0, -1), Vector3(-1, 0, 0),
                              Vector3(1, 0, 0),  Vector3(0, -1, 0), Vector3(0, 1, 0)};
    for (u32 i = 0; i < 12; ++i)
    {
        // Multiplying by the matrix moves the normal as if it were a point; taking the translation
        // off again leaves only the turn.
        const Vector3 expected = faces[i / 2] * turned - turned.GetTranslation();
        const PhysicsDebugTriangle& t = info->GetTriangles()[i];
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(Distance(t.normals[k], expected), 0.0f, 1e-5f) << "triangle " << i;
            // Every corner lies on the face the normal names.
            const Vector3 outward = t.corners[k] - turned.GetTranslation();
            // A face normal has one axis that is not zero, so the sum picks the box's half size
            // along it: 3 for the Z faces, 1 for X, 2 for Y. A corner from the opposite face would
            // give the negative value.
            const float reach = std::fabs(faces[i / 2].x) * 1.0f + std::fabs(faces[i / 2].y) * 2.0f +
                                std::fabs(faces[i / 2].z) * 3.0f;
            EXPECT_NEAR(outward.Dot(expected), reach, 1e-4f) << "triangle " << i;
        }
        EXPECT_TRUE(SameColour(t.color, blue));
    }
    DebugInfo edges;
    Scene::AddDebugBox(BoundingBox(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f), turned, &blue, edges.info, false);
    EXPECT_EQ(edges->GetLineCount(), 12u);
}

TEST(SceneDebugInfoTest, WithoutAColourOneRandomColourServesTheCall)
{
    // Seeding twice with the same number replays the sequence, so the colour drawn here foretells
    // the one the box must draw. No other random draw may come between the second seeding and the
    // box.
    std::srand(7);
    const Color expected = Color::Random();
    std::srand(7);
    DebugInfo info;
    Scene::AddDebugBox(BoundingBox(0, 0, 0, 1, 1, 1), Matrix3D(), nullptr, info.info, true);
    // The box is solid and the sphere is drawn as lines, so both calls can share one picture and
    // still be told apart.
    Scene::AddDebugSphere(Sphere(Vector3(), 1.0f), Matrix3D(), nullptr, info.info, false);
    // Without a triangle the loop below would pass having checked nothing.
    ASSERT_GT(info->GetTriangleCount(), 0u);
    for (u32 i = 0; i < info->GetTriangleCount(); ++i)
        EXPECT_TRUE(SameColour(info->GetTriangles()[i].color, expected));
    const Color sphereColour = info->GetLines()[0].color;
    EXPECT_FALSE(SameColour(sphereColour, expected)) << "the second call draws a colour of its own";
    for (u32 i = 0; i < info->GetLineCount(); ++i)
        EXPECT_TRUE(SameColour(info->GetLines()[i].color, sphereColour));
}

TEST(SceneDebugInfoTest, QueryInterfaceAnswersItsOwnAndIUnknownOnly)
{
    DebugInfo info;
    void* out = nullptr;
    EXPECT_EQ(info->QueryInterface(PhysicsSceneDebugInfo::GetInterfaceId(), &out), 0u);
    EXPECT_EQ(out, static_cast<PhysicsSceneDebugInfo*>(info.info));
    // A query that succeeds hands out a reference of its own; this gives it back, and the
    // wrapper's destructor releases the first one.
    info->Release();
    EXPECT_EQ(info->QueryInterface(IUnknown::GetInterfaceId(), &out), 0u);
    info->Release();
    // Something other than null goes in, so the null found afterwards must have been written by
    // the refused query.
    out = &out;
    EXPECT_EQ(info->QueryInterface(PhysicsScene::GetInterfaceId(), &out), 0x80000008u);
    EXPECT_EQ(out, nullptr);
}

// A flag combination and the kinds of shape it must produce. False is checked as strictly as true,
// so a bit that draws an extra kind fails its case too.
struct FlagCase
{
    u32 flag;
    bool lines;
    bool triangles;
};

// One brick of each picture; every bit draws something of its own kind.
TEST(SceneDebugInfoTest, EachFlagBitDrawsItsShapes)
{
    LibraryScene library;
    RefPointer<Brick> brick = library.Put(Brick2x4, At(Vector3()));
    RigidElement* rigid = library.RigidOf(brick.Get());
    {
        // Without a bit set the picture still exists but holds no points, lines or triangles.
        DebugInfo none(library.scene->CreatePhysicsDebugInfo(rigid, 0, nullptr, Matrix3D()));
        EXPECT_EQ(none->GetPointCount() + none->GetLineCount() + none->GetTriangleCount(), 0u);
    }
    const FlagCase cases[] = {
        {Scene::DebugConnectionFields, true, false},
        {Scene::DebugCollisionVolumesEach, false, true},
        {Scene::DebugCollisionVolumesPerElement, false, true},
        {Scene::DebugCollisionVolumesEach | Scene::DebugVolumesAsLines, true, false},
        {Scene::DebugRigidBox, true, false},
        {Scene::DebugRigidSphere, true, false},
        {Scene::DebugPrimitiveRigidBox, true, false},
        {Scene::DebugPrimitiveRigidSphere, true, false},
        {Scene::DebugBoneBox, true, false},
        {Scene::DebugElementSphere, true, false},
    };
    for (const FlagCase& c : cases)
    {
        SCOPED_TRACE(c.flag);
        DebugInfo info(library.scene->CreatePhysicsDebugInfo(rigid, c.flag, nullptr, Matrix3D()));
        EXPECT_EQ(info->GetLineCount() != 0, c.lines);
        EXPECT_EQ(info->GetTriangleCount() != 0, c.triangles);
    }
    // The yellow box of the rigid element is the brick's box.
    DebugInfo box(library.scene->CreatePhysicsDebugInfo(rigid, Scene::DebugRigidBox, nullptr, Matrix3D()));
    ASSERT_EQ(box->GetLineCount(), 12u);
    EXPECT_TRUE(SameColour(box->GetLines()[0].color, Color(1.0f, 1.0f, 0.0f, 1.0f)));
    // Grown volumes reach further.
    DebugInfo bare(library.scene->CreatePhysicsDebugInfo(rigid, Scene::DebugCollisionVolumesEach, nullptr, Matrix3D()));
    DebugInfo grown(library.scene->CreatePhysicsDebugInfo(
        rigid, Scene::DebugCollisionVolumesEach | Scene::DebugGrowVolumes, nullptr, Matrix3D()));
    // With equal counts, triangle 0 of one picture can be set against triangle 0 of the other. The
    // brick stands at the origin, so the length of a corner is its distance from the brick's own
    // origin.
    ASSERT_EQ(bare->GetTriangleCount(), grown->GetTriangleCount());
    EXPECT_GT(grown->GetTriangles()[0].corners[0].GetLength(), bare->GetTriangles()[0].corners[0].GetLength());
    // A parts filter without the brick's part draws nothing of its elements.
    BasicArray<RefPointer<Part>> otherParts;
    // Null, as in the calls above, means no filter at all, while an empty list is a filter that
    // lets no part through.
    DebugInfo filtered(library.scene->CreatePhysicsDebugInfo(rigid, Scene::DebugBoneBox, &otherParts, Matrix3D()));
    EXPECT_EQ(filtered->GetLineCount(), 0u);
}

// The first design of the library with a field of the kind on its first bone.
u32 FindDesignWithField(u32 kind, u32& fieldIndex)
{
    BasicArray<u32> designs;
    GetLibraryDatabase()->GetDesignIDs(designs);
    for (u32 design : designs)
    {
        Primitive* primitive = GetLibraryDatabase()->GetPrimitive(design);
        // Only designs with a single bone will do: the index found on bone 0 is used later on the
        // fields of the brick's one element, so both lists must run in the same order.
        if (!primitive || primitive->GetBoneCount() != 1)
            continue;
        const auto& fields = primitive->GetBone(0).connectionFields;
        for (u32 i = 0; i < fields.GetSize(); ++i)
        {
            if (fields[i]->GetKind() == kind)
            {
                fieldIndex = i;
                return design;
            }
        }
    }
    // Stands for nothing found; fieldIndex then keeps the caller's value.
    return 0;
}

// The direction counts: a line drawn from the far end to the origin does not match. Ends may
// differ by less than 0.0001, the colour not at all.
bool HasLine(SimplePhysicsSceneDebugInfo* info, const Vector3& from, const Vector3& to, const Color& colour)
{
    for (u32 i = 0; i < info->GetLineCount(); ++i)
    {
        const PhysicsDebugLine& line = info->GetLines()[i];
        if (Distance(line.start, from) < 1e-4f && Distance(line.end, to) < 1e-4f && SameColour(line.color, colour))
            return true;
    }
    return false;
}

// Each kind's glyph has a spoke of its own from the field's origin, in the empty colour.
TEST(SceneDebugInfoTest, EachFieldKindHasItsGlyph)
{
    const Color yellow(1.0f, 1.0f, 0.0f, 1.0f), magenta(1.0f, 0.0f, 1.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f),
        cyan(0.0f, 1.0f, 1.0f, 1.0f);
    struct Case
    {
        u32 kind;
        Vector3 spoke;
        Color colour;
        // True where the spoke runs the length of the field, so (0, 1, 0) on a field of length 2
        // becomes (0, 2, 0). It may be set only for kinds built on ConnectionFieldLineHelper,
        // because the cast below gives null for others.
        bool alongLength;
    };
    const Case cases[] = {
        {ConnectionFieldKind::Planar, Vector3(0, 1, 0), black, false},
        {ConnectionFieldKind::Hinge, Vector3(-1, 0, 0), yellow, false},
        {ConnectionFieldKind::Axle, Vector3(0, 1, 0), yellow, true},
        {ConnectionFieldKind::Ball, Vector3(0.8f, 0, 0), magenta, false},
        {ConnectionFieldKind::Fixed, Vector3(0.8f, 0, 0), magenta, false},
        {ConnectionFieldKind::Rail, Vector3(0, 0, 1), cyan, true},
        {ConnectionFieldKind::Slider, Vector3(0, 1, 0), yellow, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        u32 fieldIndex = 0;
        const u32 design = FindDesignWithField(c.kind, fieldIndex);
        // The library may have no design with one bone for this kind; then there is nothing to
        // place and the row is passed over.
        if (design == 0)
            continue;
        LibraryScene library;
        const Matrix3D placement = At(Vector3(2.0f, 0.0f, 1.0f), 0.5f);
        RefPointer<Brick> brick = library.Put(design, placement);
        PrimitiveElement* element = library.ElementOf(brick.Get());
        Matrix3D world;
        element->GetTransformation(world);
        const ConnectionField* field = element->GetFields()[fieldIndex].Get();
        // Takes points from the field's own space to the world, so the origin and the tip of the
        // spoke can be looked up among the drawn lines.
        const Matrix3D frame = world * field->GetTransformation();
        Vector3 spoke = c.spoke;
        if (c.alongLength)
            spoke = spoke * dynamic_cast<const ConnectionFieldLineHelper*>(field)->GetLength();
        Matrix3D rigidWorld;
        library.RigidOf(brick.Get())->GetWorldTransformation(rigidWorld);
        // The rigid element's world placement is handed in so that the lines come out in world
        // coordinates, as the expected ends are.
        DebugInfo info(library.scene->CreatePhysicsDebugInfo(library.RigidOf(brick.Get()), Scene::DebugConnectionFields,
                                                             nullptr, rigidWorld));
        EXPECT_TRUE(HasLine(info.info, Vector3() * frame, spoke * frame, c.colour)) << "design " << design;
    }
}

TEST(SceneDebugInfoTest, CastPicturesRepeatTheirColours)
{
    LibraryScene library;
    library.Put(Brick2x4, At(Vector3()));
    library.Put(Brick2x4, At(Vector3(5.0f, 0.0f, 0.0f)));
    DebugInfo first(library.scene->CreateCastDebugInfo(Scene::DebugCollisionVolumesPerElement, Matrix3D()));
    // Moves the shared random sequence on by one, so colours taken from it would differ between
    // the two pictures.
    std::rand();
    DebugInfo second(library.scene->CreateCastDebugInfo(Scene::DebugCollisionVolumesPerElement, Moved(Vector3(0, 1, 0))));
    ASSERT_GT(first->GetTriangleCount(), 0u);
    ASSERT_EQ(first->GetTriangleCount(), second->GetTriangleCount());
    for (u32 i = 0; i < first->GetTriangleCount(); ++i)
    {
        EXPECT_TRUE(SameColour(first->GetTriangles()[i].color, second->GetTriangles()[i].color));
        // The second picture is moved up by 1 and keeps the order of its triangles, so the same
        // index gives the same corner 1 higher.
        EXPECT_NEAR(second->GetTriangles()[i].corners[0].y - first->GetTriangles()[i].corners[0].y, 1.0f, 1e-4f);
    }
}

TEST(SceneDebugInfoTest, StatisticsCountEachConnectionOnce)
{
    LibraryScene library;
    Scene::Statistics empty;
    // A leftover value shows that the call overwrites what it is given and does not add to it.
    empty.hingedElements = 99;
    library.scene->GetStatistics(empty);
    EXPECT_EQ(empty.hingedElements, 0u);
    EXPECT_EQ(empty.instanceBricks, 0u);

    library.Put(Brick2x4, At(Vector3()));
    library.Put(Brick2x4, At(Vector3(0.0f, BrickHeight, 0.0f)));
    Scene::Statistics stats;
    library.scene->GetStatistics(stats);
    // The stacked bricks weld, so two primitive elements share one rigid and one hinged element.
    EXPECT_EQ(stats.hingedElements, 1u);
    EXPECT_EQ(stats.rigidElements, 1u);
    EXPECT_EQ(stats.primitiveElements, 2u);
    // The connection joins two elements; counting it from both ends would give 2.
    EXPECT_EQ(stats.primitiveConnections, 1u);
    EXPECT_EQ(stats.instanceBricks, 2u);
    EXPECT_EQ(stats.instanceParts, 2u);
    EXPECT_EQ(stats.instanceBones, 2u);
    // Both bricks are of one design: the instance counts go up with each brick placed, the unique
    // ones with each new design.
    EXPECT_EQ(stats.uniqueBricks, 1u);
    EXPECT_EQ(stats.uniqueParts, 1u);
    EXPECT_EQ(stats.uniqueBones, 1u);
    PrimitiveElement* lower = library.elements[0];
    ASSERT_EQ(lower->GetConnections().GetSize(), 1u);
    // The lower brick's single connection holds all the field pairs of this scene, so its size is
    // the expected total.
    EXPECT_EQ(stats.fieldConnections, lower->GetConnections().GetConnection(0)->GetConnections().GetSize());
    EXPECT_EQ(stats.connectionFields, 2 * lower->GetFields().GetSize());
    EXPECT_GT(stats.defaultCollisionVolumes, 0u);
    EXPECT_GT(stats.activeCollisionVolumes, 0u);
}

} // namespace
} // namespace VARO::Testing
