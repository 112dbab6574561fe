/*
 * Feeds short XML texts to a PrimitiveReader and checks the Primitive it fills, or that it refuses
 * the text. A test hands a body to InRoot, which adds a valid root, and then to Read, which builds
 * a fresh primitive and reader and keeps the result of Parse beside them. Accepted texts are
 * checked through the primitive's bones, boxes, paths and fields; for refused ones the tests look
 * at the flag and sometimes the failure reason. Much of what is pinned down is limits: how many
 * bones, faces, path points and grid points a text may ask for.
 */
#include "BrickDatabase/PrimitiveReader.h"

#include "BrickDatabase/Primitive.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldFactory.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VARO;

namespace {

// Keeps the primitive and its reader alive together after a parse, because tests ask the reader
// for its failure reason and camera. The reader was built on a plain pointer to the primitive; as
// members are destroyed in reverse order, it goes before the primitive does.
struct Parsed
{
    RefPointer<Primitive> primitive;
    std::unique_ptr<PrimitiveReader> reader;
    bool ok = false;
};

// Shared helpers for the suite. They are static, so they hold no state, and each call of Read
// starts from a new primitive; one test may therefore parse many texts without one affecting the
// next.
class PrimitiveReaderTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once before the first test of the suite, not before each one, so the
    // planar table is initialised before any text here makes a grid.
    static void SetUpTestSuite() { ConnectionFieldPlanar::InitializeCompatibilityTable(); }

    // Parses a complete document and reports the outcome without asserting it, so that tests which
    // expect a refusal can use it too. The text passes through c_str() and so ends at its first
    // zero byte. Returning Parsed leaves the primitive at its heap address, which keeps the
    // reader's pointer good.
    static Parsed Read(const std::string& xml)
    {
        Parsed parsed;
        parsed.primitive = Make<Primitive>(nullptr, 3001);
        parsed.reader = std::make_unique<PrimitiveReader>(parsed.primitive.Get());
        parsed.ok = parsed.reader->Parse(AString(xml.c_str()));
        return parsed;
    }

    // Wraps a body in a root of version 1.0, so that a refusal can only come from the body.
    // Nothing is escaped: the body must already be well-formed XML, except where a test breaks it
    // on purpose.
    static std::string InRoot(const std::string& body)
    {
        return "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">" + body + "</VAROPrimitive>";
    }
};

// Pins the defaults: a file that describes nothing still yields bone 0, with identity
// transformation and mass 1. The table of inverse transformations stays empty here, whereas a file
// with Flex bones gets one entry per bone.
TEST_F(PrimitiveReaderTest, EmptyRootGivesOneDefaultBone)
{
    Parsed parsed = Read("<VAROPrimitive versionMajor=\"1\"/>");
    ASSERT_TRUE(parsed.ok) << parsed.reader->GetFailureReason();
    const Primitive& primitive = *parsed.primitive;
    ASSERT_EQ(primitive.GetBoneCount(), 1u);
    EXPECT_TRUE(primitive.GetBone(0).transformation.IsIdentity());
    EXPECT_FLOAT_EQ(primitive.GetBone(0).mass, 1.0f);
    EXPECT_TRUE(primitive.GetBoundingBox().IsZero());
    EXPECT_TRUE(primitive.GetPaths().IsEmpty());
    EXPECT_EQ(primitive.GetDecorationFaceCount(), 0u);
    EXPECT_TRUE(primitive.GetSubMaterialRedirectTable().IsEmpty());
    EXPECT_TRUE(primitive.GetBoneInverseTransformations().IsEmpty());
    // The default camera is asked of the reader, not of the primitive, and has its own values when
    // the file names none.
    EXPECT_FLOAT_EQ(parsed.reader->GetDefaultCamera().x, -0.80046701f);
    EXPECT_FLOAT_EQ(parsed.reader->GetDefaultCamera().y, 0.76566267f);
}

// The major version must be given and be 1; a missing minor version counts as 0. A root nested in
// itself, a foreign root and an unclosed root are refused as well, whatever their version says.
TEST_F(PrimitiveReaderTest, VersionMustBeOnePointZero)
{
    const struct
    {
        // A complete document, passed to Read without InRoot because the root itself is what
        // varies.
        const char* root;
        bool ok;
    } cases[] = {
        {"<VAROPrimitive versionMajor=\"1\"/>", true},
        {"<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"/>", true},
        {"<VAROPrimitive versionMajor=\"2\"/>", false},
        {"<VAROPrimitive versionMajor=\"1\" versionMinor=\"1\"/>", false},
        {"<VAROPrimitive/>", false},
        {"<VAROPrimitive versionMajor=\"1\"><VAROPrimitive versionMajor=\"1\"/></VAROPrimitive>", false},
        {"<Other/>", false},
        {"<VAROPrimitive versionMajor=\"1\">", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Read(entry.root).ok, entry.ok) << entry.root;
}

// Known elements are tied to their place: a Hinge needs its Connectivity, a Path its Paths, a Bone
// its Flex, and one section may not open inside another. The Path row has valid text with a
// trailing space, so that its position is its sole mistake. The last row differs in kind: its
// closing tag does not match. Names the reader does not know are treated differently, see
// UnknownElementsAreTransparent.
TEST_F(PrimitiveReaderTest, ElementsOutsideTheirSectionFail)
{
    const char* bodies[] = {
        "<Hinge type=\"0\"/>",
        "<Box/>",
        "<AABB minX=\"1\"/>",
        "<Bone boneId=\"1\"/>",
        "<Path type=\"1\" points=\"2\">0,0,0,1,1,1 </Path>",
        "<Collision><Connectivity/></Collision>",
        "<Annotation a=\"b\"/>",
        "<Flex><Bone boneId=\"0\"><GeometryBounding/></Bone></Flex>",
        "<Bounding></Collision>",
    };
    for (const char* body : bodies)
        EXPECT_FALSE(Read(InRoot(body)).ok) << body;
}

// The primitive's box spans both boxes while the bone keeps the outline alone. In x the outline
// runs from -1 to 1 and the geometry starts at -3, so the primitive gets -3 to 1 and bone 0 still
// starts at -1. With no geometry box, the outline serves as the primitive's box.
TEST_F(PrimitiveReaderTest, OutlineAndGeometryBoxes)
{
    Parsed both = Read(InRoot("<Bounding><AABB minX=\"-1\" maxX=\"1\" maxY=\"2\"/></Bounding>"
                              "<GeometryBounding><AABB minX=\"-3\"/></GeometryBounding>"));
    ASSERT_TRUE(both.ok);
    EXPECT_FLOAT_EQ(both.primitive->GetBoundingBox().min.x, -3.0f);
    EXPECT_FLOAT_EQ(both.primitive->GetBoundingBox().max.x, 1.0f);
    EXPECT_FLOAT_EQ(both.primitive->GetBone(0).boundingBox.min.x, -1.0f);

    Parsed outlineOnly = Read(InRoot("<Bounding><AABB minX=\"-1\" maxX=\"1\"/></Bounding>"));
    ASSERT_TRUE(outlineOnly.ok);
    EXPECT_FLOAT_EQ(outlineOnly.primitive->GetBoundingBox().min.x, -1.0f);
    EXPECT_FLOAT_EQ(outlineOnly.primitive->GetBoundingBox().max.x, 1.0f);
}

// Volumes keep the order of the file and share one size vector: a sphere puts its radius in x, a
// capsule its length in x and its radius in y. Attributes left out read as zero, so a bare Box has
// zero size and an identity transformation.
TEST_F(PrimitiveReaderTest, CollisionVolumesAndTransformations)
{
    Parsed parsed =
        Read(InRoot("<Collision><Box/>"
                    "<Sphere radius=\"0.5\" angle=\"90\" ax=\"0\" ay=\"0\" az=\"0\" tx=\"2\"/>"
                    "<Capsule radius=\"0.25\" length=\"3\" ax=\"0\" ay=\"0\" az=\"1\" angle=\"90\"/>"
                    "</Collision>"));
    ASSERT_TRUE(parsed.ok);
    const auto& volumes = parsed.primitive->GetBone(0).collisionVolumes;
    ASSERT_EQ(volumes.GetSize(), 3u);
    EXPECT_EQ(volumes[0].type, Primitive::CollisionVolume::Box);
    EXPECT_TRUE(volumes[0].size.IsZero());
    EXPECT_TRUE(volumes[0].transformation.IsIdentity());
    // A zero axis makes the angle irrelevant: a pure translation.
    EXPECT_EQ(volumes[1].type, Primitive::CollisionVolume::Sphere);
    EXPECT_FLOAT_EQ(volumes[1].size.x, 0.5f);
    // The expected matrix is built from the translation alone; if the sphere's angle of 90 had any
    // effect, the comparison within 1e-6 would fail.
    Matrix3D translation;
    translation.SetTranslationMatrix(Vector3(2, 0, 0));
    EXPECT_TRUE(volumes[1].transformation.IsEqual(translation, 1e-6f));
    EXPECT_EQ(volumes[2].type, Primitive::CollisionVolume::Capsule);
    EXPECT_FLOAT_EQ(volumes[2].size.x, 3.0f);
    EXPECT_FLOAT_EQ(volumes[2].size.y, 0.25f);
    // 90 degrees about z turns x into y.
    const Vector3 turned = Vector3(1, 0, 0).GetRotated(volumes[2].transformation);
    // Compared with a tolerance, as the sine and cosine of the converted angle carry rounding
    // errors.
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
}

// Entries the file leaves out are filled with their own index: four faces and the text "2,0," give
// 2, 0, 2, 3. The trailing comma is allowed and adds no entry.
TEST_F(PrimitiveReaderTest, RedirectTableIsFilledUpToTheFaces)
{
    Parsed parsed = Read(InRoot("<Decoration faces=\"4\" subMaterialRedirectLookupTable=\"2,0,\"/>"));
    ASSERT_TRUE(parsed.ok);
    const BasicArray<u32>& table = parsed.primitive->GetSubMaterialRedirectTable();
    ASSERT_EQ(table.GetSize(), 4u);
    EXPECT_EQ(table[0], 2u);
    EXPECT_EQ(table[1], 0u);
    EXPECT_EQ(table[2], 2u);
    EXPECT_EQ(table[3], 3u);

    // Two entries for one face are refused rather than cut off, and so is an entry that is not a
    // number.
    EXPECT_FALSE(Read(InRoot("<Decoration faces=\"1\" subMaterialRedirectLookupTable=\"2,0,\"/>")).ok);
    EXPECT_FALSE(Read(InRoot("<Decoration faces=\"4\" subMaterialRedirectLookupTable=\"1,x\"/>")).ok);
    // A hostile face count must not make us fill a table of billions.
    EXPECT_FALSE(Read(InRoot("<Decoration faces=\"4294967295\"/>")).ok);
}

// A number in a path's text counts as finished only when a character follows it, so a final digit
// directly before the closing tag makes the file fail. Files therefore need at least a space or
// line break there.
TEST_F(PrimitiveReaderTest, PathTextNeedsATrailingCharacter)
{
    // Both texts share this opening, so they differ in nothing but what follows the last digit.
    const std::string open = "<Paths><Path type=\"1\" points=\"2\">";
    EXPECT_FALSE(Read(InRoot(open + "0,0,0,1,2,3</Path></Paths>")).ok);

    Parsed parsed = Read(InRoot(open + "0,0,0,1,2,3\n      </Path></Paths>"));
    ASSERT_TRUE(parsed.ok) << parsed.reader->GetFailureReason();
    const Primitive::Path& path = parsed.primitive->GetPaths()[0];
    // Two points take six numbers: 0,0,0 is the first point and 1,2,3 the second.
    ASSERT_EQ(path.points.GetSize(), 2u);
    EXPECT_FLOAT_EQ(path.points[1].x, 1.0f);
    EXPECT_FLOAT_EQ(path.points[1].z, 3.0f);

    // Each text ends in a space, so the rule about the trailing character is not what refuses it.
    // In order: no type, a type of 3, a single point, three points with six numbers where nine are
    // needed, and a count far beyond the text.
    const char* bad[] = {
        "<Paths><Path points=\"2\">0,0,0,1,1,1 </Path></Paths>",
        "<Paths><Path type=\"3\" points=\"2\">0,0,0,1,1,1 </Path></Paths>",
        "<Paths><Path type=\"1\" points=\"1\">0,0,0 </Path></Paths>",
        "<Paths><Path type=\"1\" points=\"3\">0,0,0,1,1,1 </Path></Paths>",
        // More points than the file could hold: refused before anything is allocated.
        "<Paths><Path type=\"2\" points=\"4000000000\">0,0,0,1,1,1 </Path></Paths>",
    };
    for (const char* body : bad)
        EXPECT_FALSE(Read(InRoot(body)).ok) << body;
}

// Bones are addressed by id, not by order. Ids 0 and 3 give four bones, and 1 and 2 are made with
// defaults, including identity inverses. The sphere inside bone 3 goes to that bone; the box after
// the Flex section goes to bone 0, so the reader must return to bone 0 when a bone ends.
TEST_F(PrimitiveReaderTest, FlexBonesGrowWithDefaults)
{
    Parsed parsed =
        Read(InRoot("<Flex><Bone boneId=\"0\"/><Bone boneId=\"3\" ty=\"2\" flexCheckConnection=\"4,5,6\">"
                    "<Collision><Sphere radius=\"1\"/></Collision></Bone></Flex>"
                    "<Collision><Box sX=\"1\"/></Collision>"));
    ASSERT_TRUE(parsed.ok) << parsed.reader->GetFailureReason();
    const Primitive& primitive = *parsed.primitive;
    ASSERT_EQ(primitive.GetBoneCount(), 4u);
    ASSERT_EQ(primitive.GetBoneInverseTransformations().GetSize(), 4u);
    EXPECT_TRUE(primitive.GetBone(1).transformation.IsIdentity());
    EXPECT_TRUE(primitive.GetBoneInverseTransformations()[1].IsIdentity());
    // The stored matrix is the inverse of the bone's own: a bone moved by +2 in y gives -2.
    EXPECT_FLOAT_EQ(primitive.GetBoneInverseTransformations()[3].GetTranslation().y, -2.0f);
    EXPECT_EQ(primitive.GetBone(3).flexCheckConnection[2], 6u);
    EXPECT_EQ(primitive.GetBone(3).collisionVolumes.GetSize(), 1u);
    // Outside the bones everything belongs to bone 0.
    EXPECT_EQ(primitive.GetBone(0).collisionVolumes.GetSize(), 1u);
}

// The id decides how many bones are made, so it is checked before the list grows. For 4294967295
// the needed count, id + 1, would wrap to 0 in 32 bits. The check connection must hold three
// numbers, so "1,2" is refused too.
TEST_F(PrimitiveReaderTest, HostileBoneValuesAreRefused)
{
    const char* bodies[] = {
        "<Flex><Bone boneId=\"4294967295\"/></Flex>",
        "<Flex><Bone boneId=\"-1\"/></Flex>",
        "<Flex><Bone boneId=\"1024\"/></Flex>",
        "<Flex><Bone boneId=\"1\" flexCheckConnection=\"1,2\"/></Flex>",
        "<Flex><Bone boneId=\"1\" flexCheckConnection=\"\"/></Flex>",
    };
    for (const char* body : bodies)
    {
        Parsed parsed = Read(InRoot(body));
        EXPECT_FALSE(parsed.ok) << body;
        // A refusal must also explain itself; STRNE compares the characters, not the pointers.
        EXPECT_STRNE(parsed.reader->GetFailureReason(), "") << body;
    }
}

// Without a Flex section the target is bone 0. The nine tensor numbers form a 3x3 block inside a
// 4x4 matrix, and both lists of numbers must be complete: three for nine or two for three fail the
// file.
TEST_F(PrimitiveReaderTest, PhysicsAttributesFillTheTargetBone)
{
    Parsed parsed =
        Read(InRoot("<PhysicsAttributes inertiaTensor=\"1,2,3,4,5,6,7,8,9\" centerOfMass=\"1,2,3\" "
                    "mass=\"4.5\" frictionType=\"2\"/>"));
    ASSERT_TRUE(parsed.ok);
    const Primitive::Bone& bone = parsed.primitive->GetBone(0);
    // Rows are four floats wide, so the fourth number lands at m[4], the ninth at m[10], and m[15]
    // keeps the 1 of a homogeneous matrix.
    EXPECT_FLOAT_EQ(bone.inertiaTensor.m[4], 4.0f);
    EXPECT_FLOAT_EQ(bone.inertiaTensor.m[10], 9.0f);
    EXPECT_FLOAT_EQ(bone.inertiaTensor.m[15], 1.0f);
    EXPECT_FLOAT_EQ(bone.centerOfMass.z, 3.0f);
    EXPECT_FLOAT_EQ(bone.mass, 4.5f);
    EXPECT_EQ(bone.frictionType, 2u);

    EXPECT_FALSE(Read(InRoot("<PhysicsAttributes inertiaTensor=\"1,2,3\"/>")).ok);
    EXPECT_FALSE(Read(InRoot("<PhysicsAttributes centerOfMass=\"1,2\"/>")).ok);
}

// Attribute names serve as keys across all Annotation elements, so the second designname replaces
// the first. The text is decoded as UTF-8: the bytes C3 BC become U+00FC and C3 9F become U+00DF,
// two characters instead of four.
TEST_F(PrimitiveReaderTest, AnnotationsKeepTheLastValueAndDecodeUTF8)
{
    Parsed parsed = Read(InRoot("<Annotations><Annotation designname=\"A\"/>"
                                "<Annotation designname=\"B\" other=\"Gr\xC3\xBC\xC3\x9F\"/></Annotations>"));
    ASSERT_TRUE(parsed.ok);
    const auto& annotations = parsed.primitive->GetAnnotations();
    EXPECT_EQ(*annotations.Lookup(String("designname")), String("B"));
    EXPECT_EQ(*annotations.Lookup(String("other")), String(u"Gr\u00FC\u00DF"));
}

// A grid of width 1 and height 1 has (1+1) * (1+1) = 4 points, so four entries are needed. An
// entry is type:capacity, optionally followed by flags and a mark index, and white space between
// entries is skipped.
TEST_F(PrimitiveReaderTest, CustomGridPoints)
{
    Parsed parsed = Read(InRoot("<Connectivity><Custom2DField type=\"23\" width=\"1\" height=\"1\">\n"
                                "  31:2,0:1:4,\n  0:1:4:7,30:3\n  </Custom2DField></Connectivity>"));
    ASSERT_TRUE(parsed.ok) << parsed.reader->GetFailureReason();
    // The bone stores fields by their base type; the cast gives null for any other kind, which the
    // assertion below catches before the points are read.
    const auto* grid =
        dynamic_cast<const ConnectionFieldPlanar*>(parsed.primitive->GetBone(0).connectionFields[0].Get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetPoint(0).flags, ConnectionPoint::StudFlag);
    // A new point has its whole capacity free: 31:2 gives 2 and 2.
    EXPECT_EQ(grid->GetPoint(0).free, 2);
    EXPECT_EQ(grid->GetPoint(0).capacity, 2);
    // The flags of the text are added to those the type brings: type 0 has the stud flag, and the
    // 4 joins it.
    EXPECT_EQ(grid->GetPoint(1).flags, ConnectionPoint::StudFlag | 4u);
    EXPECT_EQ(grid->GetPoint(2).markIndex, 7);
    EXPECT_TRUE(grid->IsCoarse());

    const char* bad[] = {
        "38:1,0:1,0:1,0:1 ", // unknown point type
        "0:1,0:1,0:1",       // too few entries
        "0:1;0:1,0:1,0:1",   // bad separator between entries
        "0:1,0:1,0:1,0:1 x", // only white space may follow the last entry
        "0,0:1,0:1,0:1",     // entry without its capacity
    };
    for (const char* text : bad)
    {
        // All texts go into the same 1 by 1 grid, so four well-formed entries would be accepted
        // and each row breaks one rule.
        const std::string xml = "<Connectivity><Custom2DField type=\"23\" width=\"1\" height=\"1\">" +
                                std::string(text) + "</Custom2DField></Connectivity>";
        EXPECT_FALSE(Read(InRoot(xml)).ok) << text;
    }
}

// The size is checked before points are made: width 1000000000 and height 2 would mean 1000000001
// * 3 = 3000000003 points. The last text has a harmless size, so its type 9999 alone decides.
TEST_F(PrimitiveReaderTest, HugeGridsAreRefused)
{
    EXPECT_FALSE(Read(InRoot("<Connectivity><Simple2DField type=\"3\" width=\"1000000000\" height=\"2\"/>"
                             "</Connectivity>"))
                     .ok);
    EXPECT_FALSE(Read(InRoot("<Connectivity><Custom2DField type=\"23\" width=\"2\" height=\"1000000000\">"
                             "0:1</Custom2DField></Connectivity>"))
                     .ok);
    EXPECT_FALSE(Read(InRoot("<Connectivity><Simple2DField type=\"9999\" width=\"2\" height=\"2\"/>"
                             "</Connectivity>"))
                     .ok);
}

// A Custom2DField of a plain grid type is made as that grid, and its text still sets the points.
TEST_F(PrimitiveReaderTest, CustomGridTextAppliesToAnyGridType)
{
    // Type 3 is not the type of the other custom grid test, 23, yet the four entries are applied
    // in the same way.
    Parsed parsed = Read(InRoot("<Connectivity><Custom2DField type=\"3\" width=\"1\" height=\"1\">"
                                "22:4,0:1,0:1,31:2:0:5\n</Custom2DField></Connectivity>"));
    ASSERT_TRUE(parsed.ok) << parsed.reader->GetFailureReason();
    const auto* grid =
        dynamic_cast<const ConnectionFieldPlanar*>(parsed.primitive->GetBone(0).connectionFields[0].Get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetType(), 3u);
    EXPECT_EQ(grid->GetPoint(0).type, 22);
    EXPECT_EQ(grid->GetPoint(0).capacity, 4);
    // Type 22 brings no stud flag, unlike type 31 below, so the flags depend on the point's type
    // even when the text gives none.
    EXPECT_EQ(grid->GetPoint(0).flags, 0u);
    EXPECT_EQ(grid->GetPoint(3).type, 31);
    // The mark index is the fourth number, so the text must write a 0 for the flags to reach it;
    // that 0 does not remove the stud flag of type 31.
    EXPECT_EQ(grid->GetPoint(3).markIndex, 5);
    EXPECT_EQ(grid->GetPoint(3).flags, ConnectionPoint::StudFlag);
    EXPECT_TRUE(grid->IsCoarse());

    EXPECT_FALSE(Read(InRoot("<Connectivity><Custom2DField type=\"9999\" width=\"1\" height=\"1\">"
                             "0:1,0:1,0:1,0:1\n</Custom2DField></Connectivity>"))
                     .ok)
        << "a type no grid knows is still refused";
}

// A few dozen bytes may ask for a grid of a million points: the file's size bounds the
// points of all its grids together.
TEST_F(PrimitiveReaderTest, GridPointsAreBoundedByTheFileSize)
{
    // 1025 * 1025 = 1050625 points from an element of 52 characters.
    const std::string largest = "<Simple2DField type=\"3\" width=\"1024\" height=\"1024\"/>";
    // 97 * 97 = 9409 points, so the two grids of the last case ask for 18818 and must still pass
    // in a file of about 200 bytes.
    const std::string baseplate = "<Simple2DField type=\"3\" width=\"96\" height=\"96\"/>";
    std::string twelveLargest;
    for (int i = 0; i < 12; ++i)
        twelveLargest += largest;
    // Makes the file a little over 20000 bytes long without adding points, which is enough for one
    // largest grid.
    const std::string padding =
        "<Annotations><Annotation note=\"" + std::string(20000, 'x') + "\"/></Annotations>";
    const struct
    {
        const char* name;
        std::string body;
        bool ok;
    } cases[] = {
        {"twelve largest grids in a short file", "<Connectivity>" + twelveLargest + "</Connectivity>", false},
        {"one largest grid in a short file", "<Connectivity>" + largest + "</Connectivity>", false},
        {"one largest grid in a long file", padding + "<Connectivity>" + largest + "</Connectivity>", true},
        {"a large baseplate's two grids", "<Connectivity>" + baseplate + baseplate + "</Connectivity>", true},
    };
    for (const auto& entry : cases)
    {
        Parsed parsed = Read(InRoot(entry.body));
        EXPECT_EQ(parsed.ok, entry.ok) << entry.name << ": " << parsed.reader->GetFailureReason();
    }
    // Guards the first case itself: it asks for over twelve million points, and the test means
    // little unless that text is really short (718 bytes).
    EXPECT_LT(InRoot(cases[0].body).size(), 800u);
}

// Naming bone 1 alone also creates bone 0, which must stay without fields.
TEST_F(PrimitiveReaderTest, FieldsInsideABoneGoToThatBone)
{
    Parsed parsed =
        Read(InRoot("<Flex><Bone boneId=\"1\"><Connectivity><Hinge type=\"0\"/></Connectivity></Bone>"
                    "</Flex>"));
    ASSERT_TRUE(parsed.ok) << parsed.reader->GetFailureReason();
    EXPECT_TRUE(parsed.primitive->GetBone(0).connectionFields.IsEmpty());
    ASSERT_EQ(parsed.primitive->GetBone(1).connectionFields.GetSize(), 1u);
    EXPECT_EQ(parsed.primitive->GetBone(1).connectionFields[0]->GetKind(), ConnectionFieldKind::Hinge);
}

// Volumes and studs share one numbering. The two boxes take 0 and 1, so featureBase is 2 and a
// feature's volume number minus 2 is its index in features. The lookup has one list per connection
// field; the first field, of type 12, gets an empty one.
TEST_F(PrimitiveReaderTest, FeatureLookupNumbersInteriorStudsAfterTheVolumes)
{
    Parsed parsed = Read(InRoot("<Collision><Box/><Box/></Collision>"
                                "<Connectivity><Simple2DField type=\"12\" width=\"4\" height=\"4\"/>"
                                "<Simple2DField type=\"3\" width=\"4\" height=\"4\"/></Connectivity>"));
    ASSERT_TRUE(parsed.ok);
    // Parse does not stand in for this step here: the test fills the lookups itself, once volumes
    // and fields are complete, since the numbering starts after the last volume.
    parsed.primitive->FillFeatureLookups();
    const Primitive::Bone& bone = parsed.primitive->GetBone(0);
    const auto& lookup = bone.featureLookup;
    ASSERT_TRUE(lookup.IsFilled());
    EXPECT_EQ(lookup.featureBase, 2);
    ASSERT_EQ(lookup.fieldPointVolumes.GetSize(), 2u);
    EXPECT_TRUE(lookup.fieldPointVolumes[0].IsEmpty());
    const auto* grid = static_cast<const ConnectionFieldPlanar*>(bone.connectionFields[1].Get());
    const BasicArray<u32>& volumes = lookup.fieldPointVolumes[1];
    u32 interiorStuds = 0;
    // Width 4 gives five points a row, numbered row * 5 + column; rows and columns 1 to 3 leave
    // out the rim. Row 2, column 3 is point 13.
    for (u32 row = 1; row < 4; ++row)
    {
        for (u32 column = 1; column < 4; ++column)
        {
            const u32 point = row * 5 + column;
            if ((grid->GetPoint(point).flags & ConnectionPoint::StudFlag) == 0)
                continue;
            ++interiorStuds;
            ASSERT_FALSE(volumes.IsEmpty());
            const u32 volume = volumes[point];
            // Stops the test before volume - 2 could wrap around as an unsigned number and index
            // far outside features.
            ASSERT_GE(volume, 2u);
            EXPECT_EQ(lookup.features[volume - 2].fieldIndex, 1u);
            EXPECT_EQ(lookup.features[volume - 2].pointIndex, point);
        }
    }
    // Without this the loop would also pass on a grid that has no interior studs at all.
    EXPECT_GT(interiorStuds, 0u);
    EXPECT_GE(lookup.features.GetSize(), interiorStuds);
}

// The reader looks through an element it does not know: the Collision inside Extra counts as if it
// stood directly in the root, and its box goes to bone 0.
TEST_F(PrimitiveReaderTest, UnknownElementsAreTransparent)
{
    Parsed parsed = Read(InRoot("<Extra><Collision><Box sX=\"2\"/></Collision></Extra>"));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.primitive->GetBone(0).collisionVolumes.GetSize(), 1u);
}

} // namespace
