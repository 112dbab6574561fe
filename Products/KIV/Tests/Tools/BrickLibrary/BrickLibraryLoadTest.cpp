/*
 * Tests a generated brick library by reading it back through the database and comparing it with
 * the catalog it was written from. Each test takes the loaded library from the fixture, and most
 * walk the catalog's designs, fetch the matching primitive and check its geometry, fields, bones
 * or collision volumes. The free functions at the top turn collision volumes into world boxes and
 * test two parts for overlap, which the tests on stacking and on holes rely on. Loops over designs
 * open a scoped trace, so that a failure names the design it came from.
 */
#include "GeneratedLibrary.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/StoredModelView.h"
#include "BrickLibrary/DecorationImages.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionFieldRail.h"
#include "ConnectionFields/ConnectionFieldSlider.h"

#include "../BrickMesh/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

// Moves each face of the box outwards by the margin, so a box 0.8 wide grown by 0.05 is 0.9 wide.
// The tests use it as tolerance before calling Contains.
BoundingBox Grown(const BoundingBox& box, float margin)
{
    const Vector3 m(margin, margin, margin);
    return BoundingBox(box.min.x - m.x, box.min.y - m.y, box.min.z - m.z, box.max.x + m.x, box.max.y + m.y,
                       box.max.z + m.z);
}

// Points on a face count as inside. Testing the min and max corners of a second box is therefore
// enough to show that the whole of it lies within this one.
bool Contains(const BoundingBox& box, const Vector3& point)
{
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y &&
           point.z >= box.min.z && point.z <= box.max.z;
}

// Vectors are rows here and stand left of the matrix. The same order holds wherever this code
// chains transformations.
Vector3 TransformedPoint(const Matrix3D& m, const Vector3& local)
{
    return local * m;
}

// The collision volumes of a placed part as world boxes (spheres by their cubes). The
// library's volumes are not turned, so a part turned by quarter turns keeps exact boxes.
std::vector<BoundingBox> WorldVolumes(const Primitive& primitive, const Matrix3D& placement)
{
    // Just bone 0 is read, so for a part with several bones this gives the volumes of the first
    // one alone.
    std::vector<BoundingBox> boxes;
    for (const Primitive::CollisionVolume& volume : primitive.GetBone(0).collisionVolumes)
    {
        // The size is measured from the centre outwards: a size of 0.4 along x gives a box 0.8
        // wide. A sphere keeps its radius in x, which is copied to all three axes to give the cube
        // around it.
        const Vector3 half = volume.type == Primitive::CollisionVolume::Sphere
                                 ? Vector3(volume.size.x, volume.size.x, volume.size.x)
                                 : volume.size;
        // Of the volume's own transformation just the translation is used, which is enough as long
        // as volumes are not turned within their part.
        const Vector3 center = volume.transformation.GetTranslation();
        const BoundingBox local(center.x - half.x, center.y - half.y, center.z - half.z, center.x + half.x,
                                center.y + half.y, center.z + half.z);
        boxes.push_back(local * placement);
    }
    return boxes;
}

std::vector<BoundingBox> WorldVolumes(const Primitive& primitive, const Vector3& offset)
{
    return WorldVolumes(primitive, PlacedAt(offset));
}

// Part a stays at the origin and b is placed by the matrix. Two boxes overlap when their ranges
// overlap on all three axes. The comparisons are strict, so boxes that share a face, such as one
// ending at 0.8 and the next starting at 0.8, do not collide. A part without volumes collides with
// nothing.
bool Collide(const Primitive& a, const Primitive& b, const Matrix3D& placementOfB)
{
    for (const BoundingBox& x : WorldVolumes(a, Matrix3D()))
        for (const BoundingBox& y : WorldVolumes(b, placementOfB))
            if (x.min.x < y.max.x && y.min.x < x.max.x && x.min.y < y.max.y && y.min.y < x.max.y &&
                x.min.z < y.max.z && y.min.z < x.max.z)
                return true;
    return false;
}

bool Collide(const Primitive& a, const Primitive& b, const Vector3& offsetOfB)
{
    return Collide(a, b, PlacedAt(offsetOfB));
}

// Upright: a part lying along x turned to stand along y, then moved.
Matrix3D Upright(const Vector3& position)
{
    Matrix3D placement;
    // A quarter turn about z, in radians. It is made about the part's own origin, so the position
    // given is where that origin ends up.
    placement.SetRotationZ(1.5707964f);
    placement.SetTranslation(position);
    return placement;
}

class BrickLibraryLoadTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the database
    // without checking again that it loaded.
    void SetUp() override { ASSERT_TRUE(library.loaded); }

    GeneratedLibrary& library = GeneratedLibrary::Get();
};

TEST_F(BrickLibraryLoadTest, EveryDesignLoadsWithoutATrace)
{
    EXPECT_EQ(library.loadTrace, "");
    const auto& designs = LibraryCatalog().GetDesigns();
    EXPECT_GE(designs.GetSize(), 260u);
    // Catches a design number listed twice: insert reports false in its second member when the
    // number is already there.
    std::set<u32> seen;
    for (const BrickDesign& design : designs)
    {
        EXPECT_TRUE(seen.insert(design.designID).second) << "design " << design.designID << " twice";
        EXPECT_NE(library.database->GetPrimitive(design.designID), nullptr) << design.designID;
        // A part of an assembly is built only as part of its assembly.
        // A part of an assembly is offered only within its assembly; its primitive keeps
        // its name.
        if (IsAssemblyPart(LibraryCatalog(), design.designID))
        {
            const Primitive* primitive = library.database->GetPrimitive(design.designID);
            // A missing primitive leaves the name null too, so the one assertion below covers both
            // cases before the name is dereferenced.
            const String* name =
                primitive != nullptr ? primitive->GetAnnotations().Lookup(String("designname")) : nullptr;
            ASSERT_NE(name, nullptr) << design.designID;
            EXPECT_EQ(name->ToUTF8().GetData(), std::string(design.name.GetData()));
            // The checks on GetBrick and GetDesignName below are for designs that stand on their
            // own, so an assembly part leaves the loop here.
            continue;
        }
        EXPECT_NE(library.database->GetBrick(design.designID), nullptr) << design.designID;
        EXPECT_EQ(library.database->GetDesignName(design.designID).ToUTF8().GetData(),
                  std::string(design.name.GetData()));
    }
    // The loop has shown that the designs are distinct and that each has a primitive. With equal
    // counts the database can hold no primitive beyond those of the catalog.
    EXPECT_EQ(library.database->GetPrimitives().GetSize(), designs.GetSize());
    EXPECT_EQ(library.database->GetBrickSetVersion(), Version(1, 0, 0, 0));
    // Older numbers of a design lead to it.
    const u32* jumper = library.database->GetAliases().Lookup(15573);
    ASSERT_NE(jumper, nullptr);
    EXPECT_EQ(*jumper, 3794u);
}

TEST_F(BrickLibraryLoadTest, EveryDesignHasGeometryBoundsAndCollision)
{
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        const Primitive& primitive = library.GetPrimitive(design.designID);
        RefPointer<BrickGeometry> geometry = library.database->QueryMaterialGeometry(&primitive, 0);
        ASSERT_TRUE(geometry);
        EXPECT_GT(geometry->GetVertexCount(), 0u);
        EXPECT_GT(geometry->GetIndexCount(), 0u);
        // Indices come in threes, one triangle each, so a remainder would mean a triangle cut
        // short.
        EXPECT_EQ(geometry->GetIndexCount() % 3, 0u);
        EXPECT_NE(geometry->GetNormals(), nullptr);

        const BoundingBox& box = primitive.GetBoundingBox();
        // Strict on each axis: a part that is flat or has an empty box fails.
        EXPECT_LT(box.min.x, box.max.x);
        EXPECT_LT(box.min.y, box.max.y);
        EXPECT_LT(box.min.z, box.max.z);
        // The outline lies within the geometry's box; the collision volumes within the outline.
        const BoundingBox& outline = primitive.GetBone(0).boundingBox;
        EXPECT_TRUE(Contains(Grown(box, 1e-4f), outline.min) && Contains(Grown(box, 1e-4f), outline.max));
        // Has to be fatal, because the loop over the volumes would pass without checking anything
        // if there were none.
        ASSERT_FALSE(primitive.GetBone(0).collisionVolumes.IsEmpty());
        for (const BoundingBox& volume : WorldVolumes(primitive, Vector3()))
            EXPECT_TRUE(Contains(Grown(outline, 1e-4f), volume.min) &&
                        Contains(Grown(outline, 1e-4f), volume.max));

        // Surface 0 is the body; a printable design counts it among its faces.
        const u32 printable = design.decorationSurfaces.GetSize();
        // A design with two printable surfaces has three faces, 0 to 2, while one with none has no
        // faces at all, not even the body. The redirect table has one entry for each face.
        EXPECT_EQ(primitive.GetDecorationFaceCount(), printable == 0 ? 0 : printable + 1);
        EXPECT_EQ(primitive.GetSubMaterialRedirectTable().GetSize(), primitive.GetDecorationFaceCount());
        // Starts at 1 because face 0 is the body, and runs up to and including the last printable
        // surface.
        for (u32 face = 1; face <= printable; ++face)
        {
            RefPointer<BrickGeometry> surface =
                library.database->QueryDecorationFaceGeometry(&primitive, face, 0);
            ASSERT_TRUE(surface);
            EXPECT_NE(surface->GetTextureCoordinates(), nullptr);
        }
    }
}

// Catches fields turned the wrong way: every field starts and ends on its part.
TEST_F(BrickLibraryLoadTest, FieldsLieOnTheirParts)
{
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        const Primitive& primitive = library.GetPrimitive(design.designID);
        // The margin lets a field start or end slightly off the surface, yet a field pointing the
        // wrong way normally leaves the box by far more.
        const BoundingBox box = Grown(primitive.GetBoundingBox(), 0.05f);
        for (const RefPointer<ConnectionField>& field : primitive.GetBone(0).connectionFields)
        {
            const Matrix3D& frame = field->GetTransformation();
            // A grid's corner may stand off a round part; its middle may not.
            const auto* grid = dynamic_cast<const ConnectionFieldPlanar*>(field.Get());
            const Vector3 reference =
                grid ? TransformedPoint(frame, grid->GetCenter()) : frame.GetTranslation();
            EXPECT_TRUE(Contains(box, reference)) << "field of kind " << field->GetKind();
            Vector3 end;
            // Stays true for the kinds that have a length. Other kinds, grids among them, are
            // checked at their reference point alone.
            bool hasEnd = true;
            // Each kind runs along an axis of its own frame: axles and sliders along positive y,
            // rails along negative z. An axle field of length 0.8 thus ends at (0, 0.8, 0) in its
            // frame, which the frame then carries into the part's space.
            if (auto* axle = dynamic_cast<const ConnectionFieldAxle*>(field.Get()))
                end = TransformedPoint(frame, Vector3(0.0f, axle->GetLength(), 0.0f));
            else if (auto* slider = dynamic_cast<const ConnectionFieldSlider*>(field.Get()))
                end = TransformedPoint(frame, Vector3(0.0f, slider->GetLength(), 0.0f));
            else if (auto* rail = dynamic_cast<const ConnectionFieldRail*>(field.Get()))
                end = TransformedPoint(frame, Vector3(0.0f, 0.0f, -rail->GetLength()));
            else
                hasEnd = false;
            if (hasEnd)
            {
                EXPECT_TRUE(Contains(box, end)) << "end of a field of kind " << field->GetKind();
            }
        }
    }
}

// Every part's mesh is closed (studs included), a manifold without triangles of no area,
// and within the triangle budget of a part.
TEST_F(BrickLibraryLoadTest, MeshesAreClosedAndLight)
{
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        EXPECT_EQ(BrickMeshTest::FindUnmatchedEdge(design.mesh), "");
        EXPECT_EQ(BrickMeshTest::CountDuplicatedDirectedEdges(design.mesh), 0u);
        EXPECT_EQ(BrickMeshTest::CountDegenerateTriangles(design.mesh), 0u);
        // Baseplates draw up to a thousand round studs.
        const bool baseplate = design.designID == 3867 || design.designID == 3857 || design.designID == 3811;
        EXPECT_LE(design.mesh.GetTriangleCount(), baseplate ? 48000u : 12000u);
    }
    // Plates of one family draw their studs alike, however many they have.
    const auto studSides = [&](u32 designID) {
        const BrickMesh& mesh = LibraryCatalog().Find(designID)->mesh;
        u32 top = 0;
        for (const BrickMeshVertex& vertex : mesh.GetVertices())
            top += vertex.position.y > 0.32f + 0.17f - 1e-4f && vertex.normal.y > 0.99f ? 1u : 0u;
        return top;
    };
    // Divides by the number of studs, 72 on one plate and 64 on the other, to get the vertices for
    // a single stud. The division is in whole numbers.
    EXPECT_EQ(studSides(3028) / (6 * 12), studSides(41539) / (8 * 8));
}

// The hinge halves that carry limits, and the balls of flexible parts, carry the angles the
// joint allows; the balls of ball joint plates are of a regular pair, which the hinge tool
// turns.
TEST_F(BrickLibraryLoadTest, JointsCarryTheirLimits)
{
    // Tells whether the field has an attribute of that name, whatever its value.
    const auto has = [](const DesignField& field, const char* name) {
        for (const DesignAttribute& attribute : field.attributes)
            if (attribute.name == AString(name))
                return true;
        return false;
    };
    // Reads the type attribute as a number and gives 0 when there is none. Since 0 is even, a
    // hinge without a type is held to the limits as well, and a ball without one fails the range
    // checks below.
    const auto typeOf = [](const DesignField& field) {
        for (const DesignAttribute& attribute : field.attributes)
            if (attribute.name == AString("type"))
                return static_cast<u32>(std::stoul(attribute.value.GetData()));
        return 0u;
    };
    u32 hinges = 0;
    u32 flexibleBalls = 0;
    u32 plateBalls = 0;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        // Gathers the design's own fields and those of its bones in a local array, so that both go
        // through the same checks and the catalog stays as it is.
        BasicArray<DesignField> fields = design.fields;
        for (const DesignBone& bone : design.bones)
            for (const DesignField& field : bone.fields)
                fields.Append(field);
        for (const DesignField& field : fields)
        {
            // Even types are the halves that carry the limits. A hinge of type 2 is checked, one
            // of type 3 is passed over.
            if (field.element == AString("Hinge") && typeOf(field) % 2 == 0)
            {
                ++hinges;
                for (const char* limit : {"LimMin", "LimMax", "FlipLimMin", "FlipLimMax"})
                    EXPECT_TRUE(has(field, limit)) << limit;
            }
            if (field.element == AString("Ball"))
            {
                // A design with bones is a flexible part; its balls have types from 999000 up,
                // apart from those of the plates.
                const bool flexible = !design.bones.IsEmpty();
                (flexible ? flexibleBalls : plateBalls) += 1;
                if (flexible)
                {
                    EXPECT_GE(typeOf(field), 999000u);
                    EXPECT_TRUE(has(field, "flexAttributes"));
                }
                else
                {
                    EXPECT_LT(typeOf(field), 999000u);
                    // Whole-number division maps exactly types 2 and 3 to 1, the two halves of the
                    // pair.
                    EXPECT_EQ(typeOf(field) / 2, 1u) << "balls and sockets are one pair";
                }
            }
        }
    }
    // The lower bounds keep the test from passing when the loop finds no such fields. The count of
    // plate balls is exact, so it has to be changed along with the catalog when a ball joint plate
    // is added or removed.
    EXPECT_GE(hinges, 6u);
    EXPECT_GE(flexibleBalls, 6u);
    EXPECT_EQ(plateBalls, 5u) << "14417, 14418, 14419 (two) and 14704";
}

// Flexible parts: bones joined ball to socket, each bone with its own volumes.
TEST_F(BrickLibraryLoadTest, FlexiblePartsHaveBones)
{
    u32 flexible = 0;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        if (design.bones.IsEmpty())
            continue;
        SCOPED_TRACE(design.designID);
        ++flexible;
        const Primitive& primitive = library.GetPrimitive(design.designID);
        ASSERT_EQ(primitive.GetBoneCount(), design.bones.GetSize());
        ASSERT_GE(primitive.GetBoneCount(), 2u);
        for (u32 i = 0; i < primitive.GetBoneCount(); ++i)
        {
            EXPECT_FALSE(primitive.GetBone(i).collisionVolumes.IsEmpty());
            // The bone's origin in the space of the part. The first bone has no predecessor, so
            // just its volumes are checked.
            const Vector3 start = primitive.GetBone(i).transformation.GetTranslation();
            if (i == 0)
                continue;
            // Bone i starts where the ball of bone i - 1 is.
            const Primitive::Bone& previous = primitive.GetBone(i - 1);
            // Becomes true if any ball of the previous bone hits the start, since that bone may
            // have more than one. A field's position is relative to its bone, so it goes through
            // the bone's transformation before the two points are compared.
            bool meets = false;
            for (const RefPointer<ConnectionField>& field : previous.connectionFields)
                if (field->GetKind() == ConnectionFieldKind::Ball)
                    meets |= (field->GetTransformation().GetTranslation() * previous.transformation - start)
                                 .GetLength() < 1e-4f;
            EXPECT_TRUE(meets) << "bone " << i;
        }
    }
    EXPECT_GE(flexible, 2u);
}

// The designs whose planar connections stay rigid are written with the library, and the
// database reads them back.
TEST_F(BrickLibraryLoadTest, RigidDesignListIsReadBack)
{
    const BasicArray<u32> listed = LibraryCatalog().GetRigidDesigns();
    ASSERT_FALSE(listed.IsEmpty());
    const BasicArray<u32>& read = library.database->GetRigidDesigns().GetDesignIDs();
    // Fatal, because the loop indexes both lists with the same counter. The entries are compared
    // place by place, so their order has to survive as well.
    ASSERT_EQ(read.GetSize(), listed.GetSize());
    for (u32 i = 0; i < listed.GetSize(); ++i)
    {
        EXPECT_EQ(read[i], listed[i]);
        EXPECT_NE(LibraryCatalog().Find(listed[i]), nullptr) << listed[i];
    }
}

TEST_F(BrickLibraryLoadTest, EveryConnectionFieldKindIsUsed)
{
    // Collects the distinct kinds found on the first bones. When a new kind raises Count, this
    // test fails until some design of the library uses it.
    std::set<u32> kinds;
    for (const auto& entry : library.database->GetPrimitives())
        for (const RefPointer<ConnectionField>& field : entry.second->GetBone(0).connectionFields)
            kinds.insert(field->GetKind());
    EXPECT_EQ(kinds.size(), ConnectionFieldKind::Count);
}

// Parts stacked or set side by side only touch; parts in one another collide.
TEST_F(BrickLibraryLoadTest, CollisionVolumesFollowTheShape)
{
    const u32 designs[] = {3001, 3003, 3004, 3005, 3020, 3023, 3024, 3068, 3062, 3941,  4032,
                           3039, 3040, 3660, 3700, 3701, 3709, 3867, 2429, 3937, 14417, 41533};
    for (u32 designID : designs)
    {
        SCOPED_TRACE(designID);
        const Primitive& part = library.GetPrimitive(designID);
        const BoundingBox& outline = part.GetBone(0).boundingBox;
        // The volumes lie within the outline, so a shift by its full size leaves them touching at
        // most, and touching is no collision to Collide.
        EXPECT_FALSE(Collide(part, part, Vector3(0.0f, outline.GetHeight(), 0.0f)));
        EXPECT_FALSE(Collide(part, part, Vector3(outline.GetWidth(), 0.0f, 0.0f)));
        EXPECT_FALSE(Collide(part, part, Vector3(0.0f, 0.0f, outline.GetDepth())));
        EXPECT_TRUE(Collide(part, part, Vector3()));
        // A small shift sideways and a quarter of the height upwards, well short of the part's
        // size, must still give an overlap.
        EXPECT_TRUE(Collide(part, part, Vector3(0.1f, outline.GetHeight() * 0.25f, 0.1f)));
    }
}

// Pins and axles pass through holes without touching the part around them.
TEST_F(BrickLibraryLoadTest, HolesLeaveRoomForPinsAndAxles)
{
    const Primitive& beam = library.GetPrimitive(32316);
    const Primitive& brick = library.GetPrimitive(3701);
    const Primitive& plate = library.GetPrimitive(3709);
    const Primitive& round = library.GetPrimitive(3941);
    const Primitive& axle = library.GetPrimitive(3706);
    const Primitive& pin = library.GetPrimitive(3673);
    const Primitive& bush = library.GetPrimitive(3713);
    const Primitive& wheel = library.GetPrimitive(56145);
    EXPECT_FALSE(Collide(beam, axle, Vector3(0.0f, 0.4f, 0.0f)));
    EXPECT_FALSE(Collide(beam, pin, Vector3(0.4f, 0.4f, 0.8f)));
    // Holes lie at z 0 and 0.8, as the two checks above show, so 0.4 is halfway between them and
    // the axle must hit the beam. Without such a case the test would also pass for parts that have
    // no volumes.
    EXPECT_TRUE(Collide(beam, axle, Vector3(0.0f, 0.4f, 0.4f)));
    EXPECT_FALSE(Collide(brick, axle, Vector3(0.0f, 0.58f, 0.0f)));
    EXPECT_FALSE(Collide(bush, axle, Vector3()));
    EXPECT_FALSE(Collide(wheel, axle, Vector3()));
    // The holes of the plate and the round brick run along y while pins and axles lie along x, so
    // these have to be stood up first. Moving the pin by 0.4 along x takes it out of the hole and
    // into the plate.
    EXPECT_FALSE(Collide(plate, pin, Upright(Vector3(0.0f, 0.16f, 0.0f))));
    EXPECT_TRUE(Collide(plate, pin, Upright(Vector3(0.4f, 0.16f, 0.0f))));
    EXPECT_FALSE(Collide(round, axle, Upright(Vector3(0.0f, 0.48f, 0.0f))));
}

TEST_F(BrickLibraryLoadTest, DecorationsAreMappedToPrintableSurfaces)
{
    for (u32 decorationID : DecorationImages::GetDecorationIDs())
        EXPECT_TRUE(library.database->HasDecoration(decorationID)) << decorationID;
    const auto mappings = DecorationImages::GetMappings();
    // Compares the totals, while the loop below looks up each mapping by design and surface.
    EXPECT_EQ(library.database->GetDecorationMapping().GetSize(), mappings.GetSize());
    // A mapped surface is a printable one: inside the design's faces, past the body's surface 0,
    // and drawn from a face mesh of its own.
    for (const DecorationImages::Mapping& m : mappings)
    {
        SCOPED_TRACE(m.designID);
        EXPECT_TRUE(library.database->HasDecorationSurface(m.designID, m.surfaceID));
        EXPECT_GE(m.surfaceID, 1u);
        const Primitive& primitive = library.GetPrimitive(m.designID);
        EXPECT_TRUE(library.database->QueryDecorationFaceGeometry(&primitive, m.surfaceID, 0));
    }
}

// What a reader stores for a printed part (no decoration on the body, the print on surface 1)
// survives validation whole, so the print is neither cut off nor the brick refused.
TEST_F(BrickLibraryLoadTest, PrintedPartKeepsItsDecorationThroughValidation)
{
    for (const DecorationImages::Mapping& m : DecorationImages::GetMappings())
    {
        SCOPED_TRACE(m.designID);
        // Figure parts are printed too, but only inside their assembly.
        if (!library.database->GetBrick(m.designID))
            continue;
        StoredModelView::Part part;
        part.designID = m.designID;
        part.materials = {21, 1};
        // The index is the surface: 0 on the body means no decoration, and the print follows at
        // index 1. The materials above are two to match.
        part.decorations = {0, m.decorationID};
        part.boneTransforms.Append(Matrix3D());
        StoredModelView::Brick brick;
        brick.designID = m.designID;
        brick.parts.Append(part);
        ASSERT_EQ(library.database->ValidateBrick(brick), BrickDatabase::BrickValidation::Valid);
        // Read from the brick that was passed to validation, not from the local part, which would
        // still hold both entries if validation had cut them off.
        const StoredModelView::Part& validated = brick.parts[0];
        EXPECT_EQ(validated.materials.GetSize(), 2u);
        ASSERT_EQ(validated.decorations.GetSize(), 2u);
        EXPECT_EQ(validated.decorations[1], m.decorationID);
    }
}

TEST_F(BrickLibraryLoadTest, MaterialsAreTheBuiltInTable)
{
    EXPECT_EQ(library.database->GetMaterials()->GetMaterials().GetSize(),
              MaterialManual::BuiltInMaterialCount);
    for (const u32 material : {1u, 21u, 24u})
    {
        EXPECT_TRUE(library.database->HasMaterial(material)) << material;
        EXPECT_FALSE(library.database->IsMaterialRetired(material)) << material;
    }
    // Retired and known are separate questions: the three materials above have to be both present
    // and still in use, this one has to be marked as retired.
    EXPECT_TRUE(library.database->IsMaterialRetired(8));
    // Starts with a value other than the expected one, so a call that reports success without
    // setting the type is caught.
    MaterialManual::MaterialType type = MaterialManual::shinyPlastic;
    EXPECT_TRUE(library.database->GetMaterialType(131, type));
    EXPECT_EQ(type, MaterialManual::shinySteel);
    EXPECT_TRUE(library.database->IsMaterialTransparent(40));
}

} // namespace
