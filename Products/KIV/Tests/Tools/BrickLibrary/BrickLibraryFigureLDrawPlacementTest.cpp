#include "GeneratedLibrary.h"

#include "BrickLibrary/LDrawMappingWriter.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "ModelIO/LDrawTestSupport.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "ModelIO/StoredModelValidator.h"
#include "Storage/RegisterStorageFactories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::ModelIOTest;

namespace FigureLDrawPlacementTest {

// A part line's numbers: a row-major rotation and a translation, in LDraw's axes and units.
struct LDrawPlace
{
    u32 designID;
    const char* file;
    float translation[3];
    float rotation[9];
};

// Where LDraw's shortcuts put the figure's parts, from the torso's origin: the torso with
// arms and hands as 76382.dat holds them, the hips 32 under the torso's origin as LDraw
// editors stand them, and the legs 12 under the hips as 3815c01.dat holds them.
const LDrawPlace ShortcutPlaces[] = {
    {3814, "973.dat", {0.0f, 0.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {3818, "3818.dat", {-15.552f, 9.0f, 0.0f}, {0.985f, -0.17f, 0, 0.17f, 0.985f, 0, 0, 0, 1}},
    {3819, "3819.dat", {15.552f, 9.0f, 0.0f}, {0.985f, 0.17f, 0, -0.17f, 0.985f, 0, 0, 0, 1}},
    {3820,
     "3820.dat",
     {-23.69f, 26.774f, -9.898f},
     {0.985f, -0.12f, 0.12f, 0.17f, 0.696f, -0.696f, 0, 0.707f, 0.707f}},
    {3820,
     "3820.dat",
     {23.69f, 26.774f, -9.898f},
     {0.985f, 0.12f, -0.12f, -0.17f, 0.696f, -0.696f, 0, 0.707f, 0.707f}},
    {3815, "3815.dat", {0.0f, 32.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {3816, "3816.dat", {0.0f, 44.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {3817, "3817.dat", {0.0f, 44.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
};

// The shortcut's place of a part; the two hands by the side they are on.
const LDrawPlace* FindShortcutPlace(u32 designID, float x)
{
    for (const LDrawPlace& place : ShortcutPlaces)
        if (place.designID == designID && (designID != 3820 || (place.translation[0] < 0.0f) == (x < 0.0f)))
            return &place;
    return nullptr;
}

// Where a part's LDraw frame lies in its assembly (our axes and units): its placement
// after the inverse of its design's correction, which takes the design to that frame.
Matrix3D LDrawFrameInAssembly(const AssemblyPart& part)
{
    const BrickDesign* design = BrickLibraryTest::LibraryCatalog().Find(part.designID);
    EXPECT_NE(design, nullptr) << part.designID;
    Matrix3D back;
    if (design != nullptr)
        back.Invert(LDrawMappingWriter::GetCorrection(*design));
    return part.placement * back;
}

// A move and turn in our axes and units as LDraw's numbers.
LDrawPlace AsLDraw(const Matrix3D& move, u32 designID)
{
    LDrawPlace place{designID, "", {}, {}};
    const float* flip = LDrawUnits::AxisFlip;
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
            place.rotation[3 * row + column] = flip[row] * flip[column] * move.m[4 * column + row];
        place.translation[row] = flip[row] * move.m[12 + row] * LDrawUnits::PerModelUnit;
    }
    return place;
}

const BrickAssembly* FindAssembly(u32 designID)
{
    for (const BrickAssembly& assembly : BrickLibraryTest::LibraryCatalog().GetAssemblies())
        if (assembly.designID == designID)
            return &assembly;
    return nullptr;
}

// Each figure assembly, exported, puts every part where the shortcuts do, measured from the
// torso (or, without one, from where the torso would stand on the hips), within 1 LDU, and
// turned as they turn it.
TEST(BrickLibraryFigureLDrawPlacementTest, FigureAssembliesStandWhereTheShortcutsPutTheirParts)
{
    for (const u32 assemblyID : {76382u, 73200u, 75107u})
    {
        SCOPED_TRACE(assemblyID);
        const BrickAssembly* assembly = FindAssembly(assemblyID);
        ASSERT_NE(assembly, nullptr);
        // The torso's LDraw frame, or the hips' moved up to where the torso's would be.
        const AssemblyPart* torsoPart = nullptr;
        const AssemblyPart* hipsPart = nullptr;
        for (const AssemblyPart& part : assembly->parts)
        {
            torsoPart = part.designID == 3814 ? &part : torsoPart;
            hipsPart = part.designID == 3815 ? &part : hipsPart;
        }
        ASSERT_TRUE(torsoPart != nullptr || hipsPart != nullptr);
        Matrix3D torso;
        if (torsoPart != nullptr)
        {
            torso = LDrawFrameInAssembly(*torsoPart);
        }
        else
        {
            Matrix3D up;
            up.SetTranslation(LDrawUnits::FromLDraw(Vector3(0.0f, -32.0f, 0.0f)));
            torso = LDrawFrameInAssembly(*hipsPart) * up;
        }
        Matrix3D fromTorso;
        ASSERT_TRUE(fromTorso.Invert(torso));
        for (const AssemblyPart& part : assembly->parts)
        {
            SCOPED_TRACE(part.designID);
            const LDrawPlace placed = AsLDraw(fromTorso * LDrawFrameInAssembly(part), part.designID);
            const LDrawPlace* expected = FindShortcutPlace(part.designID, placed.translation[0]);
            ASSERT_NE(expected, nullptr);
            for (u32 axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(placed.translation[axis], expected->translation[axis], 1.0f) << "axis " << axis;
            for (u32 k = 0; k < 9; ++k)
                EXPECT_NEAR(placed.rotation[k], expected->rotation[k], 0.01f) << "rotation element " << k;
        }
    }
}

// The generated mapping file in a scratch folder that stands for the resources folder.
class BrickLibraryFigureLDrawImportTest : public ModelIOTest::LDrawTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BrickLibraryTest::GeneratedLibrary::Get().loaded);
        RegisterStorageFactories();
        LDrawTest::SetUp();
        AString text;
        ASSERT_TRUE(LDrawMappingWriter::Write(BrickLibraryTest::LibraryCatalog(), text));
        resources.Write("ldraw.xml", std::string(text.GetData(), text.GetLength()));
    }

    std::string Child(const std::string& name) const
    {
        return (std::filesystem::path(resources.Native()) / name).string();
    }
};

// A part line at the torso's place `at` moved by the shortcut place.
std::string FigurePartLine(const LDrawPlace& place, u32 colour, const float* at)
{
    std::string line = "1 " + std::to_string(colour);
    char number[32];
    for (u32 axis = 0; axis < 3; ++axis)
    {
        std::snprintf(number, sizeof(number), " %g", static_cast<double>(place.translation[axis] + at[axis]));
        line += number;
    }
    for (const float value : place.rotation)
    {
        std::snprintf(number, sizeof(number), " %g", static_cast<double>(value));
        line += number;
    }
    return line + " " + place.file + "\r\n";
}

// Whether File > Open takes a read brick as one of the library's, after the database's
// validation.
::testing::AssertionResult IsLibraryBrickAfterValidation(const StorageScene2::Brick& brick,
                                                         BrickDatabase& database)
{
    RefPointer<StorageScene2::Brick> validated = Make<StorageScene2::Brick>(brick);
    for (RefPointer<StorageScene2::Part>& part : validated->parts)
        part = Make<StorageScene2::Part>(*part);
    const BrickDatabase::BrickValidation result = StoredModelValidator::ValidateBrick(database, *validated);
    if (result != BrickDatabase::BrickValidation::Valid)
        return ::testing::AssertionFailure() << BrickDatabase::GetValidationText(result);
    if (!KIVModelFiles::CreatePaletteBrick(*validated, &database))
        return ::testing::AssertionFailure() << "the validated brick fits no brick of the library";
    return ::testing::AssertionSuccess();
}

// A figure as another editor writes it, nine separate part lines where the shortcuts put
// them (hips, two legs, torso, two arms, two hands and a head), opens as our figure with
// every part, nothing left out.
TEST_F(BrickLibraryFigureLDrawImportTest, AFigureOfSeparatePartLinesOpensWithEveryPart)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    const float torsoAt[3] = {40.0f, -72.0f, 20.0f};
    std::string file = "0 FILE figure.ldr\r\n0 figure\r\n0 Name: figure.ldr\r\n0 BFC CERTIFY CCW\r\n";
    std::map<u32, u32> expectedParts;
    for (const LDrawPlace& place : ShortcutPlaces)
    {
        const u32 colour = place.designID == 3820                                                       ? 14
                           : place.designID == 3814 || place.designID == 3818 || place.designID == 3819 ? 4
                                                                                                        : 1;
        file += FigurePartLine(place, colour, torsoAt);
        ++expectedParts[place.designID];
    }
    const LDrawPlace head{3626, "3626b.dat", {0.0f, -24.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    file += FigurePartLine(head, 14, torsoAt);
    ++expectedParts[3626];
    {
        std::ofstream out(Child("figure.ldr"), std::ios::binary);
        out << file;
    }

    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(&database);
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    ASSERT_TRUE(loader->Load(PathIn(resources.Native(), "figure.ldr"), *model, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(loader->GetDecidingAttempt(), ModelLoaderAbstract::LDrawAttempt);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    std::map<u32, u32> openedParts;
    for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
    {
        SCOPED_TRACE(brick->designID);
        EXPECT_TRUE(KIVModelFiles::CreatePaletteBrick(*brick, &database)) << "fits no brick of the library";
        EXPECT_TRUE(IsLibraryBrickAfterValidation(*brick, database));
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
            ++openedParts[part->designID];
    }
    EXPECT_EQ(openedParts, expectedParts);
}

// The whole figure's parts as the mapping holds them, posed: where each part of the figure
// stands, and the LDraw text of a file listing them part by part.
class PosedFigure
{
public:
    PosedFigure(const LdrawMapXMLLoader::Assembly& figure, const Vector3& at) : assembly(figure)
    {
        Matrix3D placement;
        placement.SetTranslation(at);
        for (const LdrawMapXMLLoader::AssemblyPart& part : assembly.parts)
            places.push_back(placement * part.transformation);
    }

    // Turns a part, and the parts hanging on it, by `angle` about `axis` (in the part's own
    // frame when `partAxis`, else the world's) through its joint.
    void Turn(u32 partIndex, const Vector3& axis, float angle, bool partAxis = false)
    {
        const LdrawMapXMLLoader::AssemblyJoint& joint = assembly.parts[partIndex].joint;
        const Matrix3D parent = places[joint.on] * Inverse(assembly.parts[joint.on].transformation);
        Matrix3D turn;
        turn.SetRotation(partAxis ? axis.GetRotated(places[partIndex]) : axis, angle, Vector3(),
                         joint.point * parent);
        for (u32 index = partIndex; index < places.size(); ++index)
        {
            if (index == partIndex || HangsOn(index, partIndex))
                places[index] = turn * places[index];
        }
    }

    // The axis a part turns about at its joint, in the world.
    Vector3 JointAxis(u32 partIndex) const
    {
        const LdrawMapXMLLoader::AssemblyJoint& joint = assembly.parts[partIndex].joint;
        return joint.axis.GetRotated(places[joint.on] * Inverse(assembly.parts[joint.on].transformation));
    }

    std::string Lines(ModelSaverLDraw& saver) const
    {
        std::string text;
        for (u32 index = 0; index < places.size(); ++index)
        {
            const LdrawMapXMLLoader::AssemblyPart& part = assembly.parts[index];
            Matrix3D placement;
            EXPECT_TRUE(saver.GetLDrawTransformation(placement, places[index], part.name));
            std::string line = "1 " + std::to_string(part.colour);
            char number[32];
            for (u32 element : LDrawUnits::PartLineElements)
            {
                std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(placement.m[element]));
                line += number;
            }
            text += line + " " + ToStd(part.name) + "\r\n";
        }
        return text;
    }

    const LdrawMapXMLLoader::Assembly& assembly;
    std::vector<Matrix3D> places;

private:
    static Matrix3D Inverse(const Matrix3D& matrix)
    {
        Matrix3D inverse;
        EXPECT_TRUE(inverse.Invert(matrix));
        return inverse;
    }

    bool HangsOn(u32 index, u32 partIndex) const
    {
        for (u32 at = index; assembly.parts[at].joint.present && at != 0; at = assembly.parts[at].joint.on)
        {
            if (assembly.parts[at].joint.on == partIndex)
                return true;
        }
        return false;
    }
};

// A read part's place: its first bone's.
Matrix3D PartPlace(const StorageScene2::Part& part)
{
    EXPECT_FALSE(part.bones.IsEmpty());
    return part.bones.IsEmpty() || !part.bones[0] ? Matrix3D() : part.bones[0]->transformation;
}

// Whether the read figure's parts stand, from its hips, as the expected ones do (within
// 1 LDU and half a degree); the hands matched by their side.
void ExpectFigurePose(const StorageScene2::Brick& brick, const PosedFigure& expected)
{
    ASSERT_EQ(brick.parts.GetSize(), expected.places.size());
    Matrix3D fromHips;
    ASSERT_TRUE(fromHips.Invert(PartPlace(*brick.parts[0])));
    Matrix3D fromExpectedHips;
    ASSERT_TRUE(fromExpectedHips.Invert(expected.places[0]));
    std::vector<bool> used(expected.places.size(), false);
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        SCOPED_TRACE(part->designID);
        const Matrix3D read = fromHips * PartPlace(*part);
        bool matched = false;
        for (u32 index = 0; index < expected.places.size() && !matched; ++index)
        {
            const Matrix3D place = fromExpectedHips * expected.places[index];
            if (used[index] || TranslationDistanceSquared(read, place) > 0.04f * 0.04f)
                continue;
            matched = true;
            used[index] = true;
            Matrix3D relative;
            ASSERT_TRUE(relative.Invert(place));
            relative = read * relative;
            const float cosine = (relative.m[0] + relative.m[5] + relative.m[10] - 1.0f) * 0.5f;
            EXPECT_GE(cosine, std::cos(0.5f * 3.14159265f / 180.0f))
                << "part " << index << " turned otherwise";
        }
        EXPECT_TRUE(matched) << "no part of the expected pose stands there";
    }
}

// Figures as another editor writes them, part by part: one with an arm raised about its
// shoulder (its hand going along), one with a leg swung at the hip, a hand turned in its
// wrist and the other hand turned across its wrist. Every part opens as our figure; the
// raised arm and the hand turned in its wrist keep their pose, the swung leg and the hand
// turned across end where our joints let them stand, and the read counts those two. Then
// the posed figure goes out through the LDraw export and comes back as it was.
TEST_F(BrickLibraryFigureLDrawImportTest,
       APosedFigureOpensInTheNearestPoseOurJointsAllowAndSurvivesARoundTrip)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    ASSERT_TRUE(saver->LoadMapping());
    const LdrawMapXMLLoader::Assembly* figure = mapping->GetAssemblyMap().Lookup(String("75107.dat"));
    ASSERT_NE(figure, nullptr);
    ASSERT_EQ(figure->parts.GetSize(), 8u);
    // Hips, legs, torso, arms, and the hands on the arms.
    constexpr u32 Leg = 1;
    constexpr u32 Arm = 4;
    constexpr u32 HandOnArm = 6;
    constexpr u32 OtherHand = 7;
    ASSERT_TRUE(figure->parts[HandOnArm].joint.present && figure->parts[HandOnArm].joint.on == Arm);

    PosedFigure raised(*figure, Vector3(4.0f, 0.0f, 0.0f));
    raised.Turn(Arm, raised.JointAxis(Arm), 1.9f);
    PosedFigure swung(*figure, Vector3(-4.0f, 0.0f, 2.0f));
    swung.Turn(Leg, Vector3(1.0f, 0.0f, 0.0f), 0.5f);
    swung.Turn(OtherHand, swung.JointAxis(OtherHand), 0.6f);
    swung.Turn(HandOnArm, Vector3(1.0f, 0.0f, 0.0f), 0.4f, true);
    // Where our joints let the swung figure stand: the leg back on the hips, the hand
    // turned across its wrist back in line with it (its turn about the wrist is none).
    PosedFigure swungAllowed(*figure, Vector3(-4.0f, 0.0f, 2.0f));
    swungAllowed.Turn(OtherHand, swungAllowed.JointAxis(OtherHand), 0.6f);

    const std::string file = "0 posed figures\r\n" + raised.Lines(*saver) + swung.Lines(*saver);
    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>(&database);
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(file.c_str()), *model, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(loader->GetReposedCount(), 2u) << "the swung leg and the hand turned across its wrist";
    EXPECT_EQ(model->loadCounts.reposedParts, 2u) << "what the load report is given";
    ASSERT_EQ(model->bricks.GetSize(), 2u);
    for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
    {
        EXPECT_EQ(brick->designID, 75107u);
        EXPECT_TRUE(IsLibraryBrickAfterValidation(*brick, database));
    }
    const bool raisedFirst = PartPlace(*model->bricks[0]->parts[0]).GetTranslation().x > 0.0f;
    {
        SCOPED_TRACE("the raised arm");
        ExpectFigurePose(*model->bricks[raisedFirst ? 0 : 1], raised);
    }
    {
        SCOPED_TRACE("the swung leg and the turned hands");
        ExpectFigurePose(*model->bricks[raisedFirst ? 1 : 0], swungAllowed);
    }

    // The round trip: only the raised figure, out through the export and back.
    RefPointer<StorageScene2> single = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(raised.Lines(*saver).c_str()), *single, ModelLoader::LoadSkipJoints));
    ASSERT_TRUE(saver->Save(PathIn(resources.Native(), "raised.ldr"), *single));
    std::ifstream in(Child("raised.ldr"), std::ios::binary);
    const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RefPointer<StorageScene2> back = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(exported.c_str()), *back, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(back->loadCounts.leftOut, 0u);
    EXPECT_EQ(loader->GetReposedCount(), 0u);
    ASSERT_EQ(back->bricks.GetSize(), 1u);
    EXPECT_EQ(back->bricks[0]->designID, 75107u);
    SCOPED_TRACE("the raised arm after the round trip");
    ExpectFigurePose(*back->bricks[0], raised);
}

} // namespace FigureLDrawPlacementTest
