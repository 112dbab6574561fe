#include "GeneratedLibrary.h"
#include "LDrawImportSupport.h"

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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;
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

class BrickLibraryFigureLDrawImportTest : public BrickLibraryTest::GeneratedLDrawMappingTest
{
protected:
    // The mapping both ways, and the whole figure's parts as it holds them.
    void LoadFigure()
    {
        mapping = Make<ModelLoaderLDraw>();
        ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
        saver = Make<ModelSaverLDraw>();
        ASSERT_TRUE(saver->LoadMapping());
        figure = mapping->GetAssemblyMap().Lookup(String("75107.dat"));
        ASSERT_NE(figure, nullptr);
        ASSERT_EQ(figure->parts.GetSize(), 8u);
    }

    RefPointer<ModelLoaderLDraw> mapping;
    RefPointer<ModelSaverLDraw> saver;
    const LdrawMapXMLLoader::Assembly* figure = nullptr;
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
        EXPECT_TRUE(OpensAsLibraryBrick(*brick, database));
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
            text += MappedPartLine(saver, places[index], assembly.parts[index].colour,
                                   ToStd(assembly.parts[index].name));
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

// Reads a file of two posed figures: both open as our whole figure with nothing left out,
// each standing as expected (the one placed at +x, the one at -x); the model read.
RefPointer<StorageScene2> ReadTwoFigures(ModelLoaderLDraw& loader, const std::string& file,
                                         BrickDatabase& database, const PosedFigure& atPlusX,
                                         const PosedFigure& atMinusX)
{
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    EXPECT_TRUE(loader.Read(AString(file.c_str()), *model, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->bricks.GetSize(), 2u);
    if (model->bricks.GetSize() != 2)
        return model;
    for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
    {
        EXPECT_EQ(brick->designID, 75107u);
        EXPECT_TRUE(OpensAsLibraryBrick(*brick, database));
    }
    const bool plusXFirst = PartPlace(*model->bricks[0]->parts[0]).GetTranslation().x > 0.0f;
    {
        SCOPED_TRACE("the figure at +x");
        ExpectFigurePose(*model->bricks[plusXFirst ? 0 : 1], atPlusX);
    }
    {
        SCOPED_TRACE("the figure at -x");
        ExpectFigurePose(*model->bricks[plusXFirst ? 1 : 0], atMinusX);
    }
    return model;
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
    ASSERT_NO_FATAL_FAILURE(LoadFigure());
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
    const RefPointer<StorageScene2> model = ReadTwoFigures(*loader, file, database, raised, swungAllowed);
    EXPECT_EQ(loader->GetReposedCount(), 2u) << "the swung leg and the hand turned across its wrist";
    EXPECT_EQ(model->loadCounts.reposedParts, 2u) << "what the load report is given";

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

// A line of a file as another editor writes it, with the figure's hand turned by `angle`
// about its own z axis, the hand's post, as LDraw editors turn a hand in its wrist.
std::string TurnedAboutOwnZ(const std::string& line, float angle)
{
    std::istringstream in(line);
    std::string type;
    u32 colour = 0;
    float numbers[12] = {};
    std::string name;
    in >> type >> colour;
    for (float& number : numbers)
        in >> number;
    in >> name;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    std::string turned = "1 " + std::to_string(colour);
    char number[32];
    for (u32 axis = 0; axis < 3; ++axis)
    {
        std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(numbers[axis]));
        turned += number;
    }
    for (u32 row = 0; row < 3; ++row)
    {
        // The row times a turn about z.
        const float* r = numbers + 3 + 3 * row;
        const float values[3] = {r[0] * c + r[1] * s, -r[0] * s + r[1] * c, r[2]};
        for (const float value : values)
        {
            std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(value));
            turned += number;
        }
    }
    return turned + " " + name + "\r\n";
}

// Where the import puts the design of one part line, the line read alone.
Matrix3D PlaceOfLine(ModelLoaderLDraw& mapping, const std::string& line)
{
    std::string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    u32 type = 0;
    String rest;
    ModelLoaderLDraw::GetLineType(String(trimmed.c_str()), type, rest);
    u32 colour = 0;
    Matrix3D matrix;
    String name;
    String fullName;
    EXPECT_TRUE(ModelLoaderLDraw::ParsePartLine(rest, colour, matrix, name, fullName)) << line;
    Matrix3D place;
    EXPECT_TRUE(mapping.GetTransformation(matrix, place, name)) << line;
    return place;
}

// Figures as another editor writes them: one with both hands turned in their wrists about
// their posts as LDraw editors turn them, a little and nearly round, and one whose torso,
// with an arm raised, is turned on its hips. The hands keep their turn and stand where the
// file puts them; the turned torso goes back on the hips, and its arms and hands go with it
// keeping their own pose. Only the torso's pose changed, and only it is counted.
TEST_F(BrickLibraryFigureLDrawImportTest, HandsTurnedInTheirWristsStayAndOnlyPartsWhosePoseChangedCount)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    ASSERT_NO_FATAL_FAILURE(LoadFigure());
    constexpr u32 Torso = 3;
    constexpr u32 Arm = 4;
    constexpr u32 FirstHand = 6;

    // The turned hands, written from the figure's own lines.
    PosedFigure handsTurned(*figure, Vector3(4.0f, 0.0f, 0.0f));
    std::string handsFile;
    {
        std::istringstream lines(handsTurned.Lines(*saver));
        u32 index = 0;
        for (std::string line; std::getline(lines, line); ++index)
        {
            if (index >= FirstHand)
            {
                line = TurnedAboutOwnZ(line, index == FirstHand ? 0.5f : -2.6f);
                handsTurned.places[index] = PlaceOfLine(*mapping, line);
            }
            else
            {
                line += "\n";
            }
            handsFile += line;
        }
    }

    PosedFigure torsoTurned(*figure, Vector3(-4.0f, 0.0f, 2.0f));
    torsoTurned.Turn(Arm, torsoTurned.JointAxis(Arm), 1.2f);
    // The arm raised alone is where the torso turned on the hips comes back to.
    PosedFigure armRaised = torsoTurned;
    torsoTurned.Turn(Torso, Vector3(0.0f, 1.0f, 0.0f), 0.3f);

    const std::string file = "0 posed figures\r\n" + handsFile + torsoTurned.Lines(*saver);
    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>(&database);
    const RefPointer<StorageScene2> model = ReadTwoFigures(*loader, file, database, handsTurned, armRaised);
    EXPECT_EQ(loader->GetReposedCount(), 1u) << "the torso turned on its hips";
    EXPECT_EQ(model->loadCounts.reposedParts, 1u);
}

// The LDraw library's shortcut files of our assemblies, line by line as those files hold
// them, and the design of ours each line's part is.
struct ShortcutLine
{
    const char* shortcut;
    const char* line;
};

const ShortcutLine ShortcutFileLines[] = {
    {"3680c01", "1 7 0 0 0 1 0 0 0 1 0 0 0 1 3679.dat"},
    {"3680c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3680.dat"},
    {"3815c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3815.dat"},
    {"3815c01", "1 16 0 12 0 1 0 0 0 1 0 0 0 1 3816.dat"},
    {"3815c01", "1 16 0 12 0 1 0 0 0 1 0 0 0 1 3817.dat"},
    {"3829c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3829a.dat"},
    {"3829c01", "1 0 0 -26.32 -0.24 0 0 1 -0.8 0.6 0 -0.6 -0.8 0 3828.dat"},
    {"3937c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3937.dat"},
    {"3937c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3938.dat"},
    {"4624c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 4624.dat"},
    {"4624c01", "1 256 0 0 0 1 0 0 0 1 0 0 0 1 3641.dat"},
    {"60592c01", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 60592.dat"},
    {"60592c01", "1 47 0 0 0 1 0 0 0 1 0 0 0 1 60601.dat"},
    {"73200b", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3815b.dat"},
    {"73200b", "1 16 0 12 0 1 0 0 0 1 0 0 0 1 3816c.dat"},
    {"73200b", "1 16 0 12 0 1 0 0 0 1 0 0 0 1 3817c.dat"},
    {"73587a", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 4592.dat"},
    {"73587a", "1 16 0 -2 0 1 0 0 0 1 0 0 0 1 4593.dat"},
    {"73983", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 2429.dat"},
    {"73983", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 2430.dat"},
    {"76382", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 973.dat"},
    {"76382", "1 16 -15.552 9 0 0.985 -0.17 0 0.17 0.985 0 0 0 1 3818.dat"},
    {"76382", "1 16 15.552 9 0 0.985 0.17 0 -0.17 0.985 0 0 0 1 3819.dat"},
    {"76382", "1 16 -23.69 26.774 -9.898 0.985 -0.12 0.12 0.17 0.696 -0.696 0 0.707 0.707 3820.dat"},
    {"76382", "1 16 23.69 26.774 -9.898 0.985 0.12 -0.12 -0.17 0.696 -0.696 0 0.707 0.707 3820.dat"},
};

// A part line's numbers and name; its placement in LDraw's axes and units.
struct PartLineNumbers
{
    u32 colour = 0;
    float numbers[12] = {};
    std::string name;

    explicit PartLineNumbers(const std::string& line)
    {
        std::istringstream in(line);
        std::string type;
        in >> type >> colour;
        for (float& number : numbers)
            in >> number;
        in >> name;
    }

    Matrix3D Placement() const
    {
        Matrix3D placement;
        for (u32 row = 0; row < 3; ++row)
        {
            for (u32 column = 0; column < 3; ++column)
                placement.m[4 * column + row] = numbers[3 + 3 * row + column];
            placement.m[12 + row] = numbers[row];
        }
        // The files round their turns to a few digits.
        placement.NormalizeAxes();
        return placement;
    }
};

std::vector<std::string> ShortcutNames()
{
    std::vector<std::string> names;
    for (const ShortcutLine& row : ShortcutFileLines)
    {
        if (names.empty() || names.back() != row.shortcut)
            names.push_back(row.shortcut);
    }
    return names;
}

std::vector<PartLineNumbers> ShortcutLines(const std::string& shortcut)
{
    std::vector<PartLineNumbers> lines;
    for (const ShortcutLine& row : ShortcutFileLines)
    {
        if (shortcut == row.shortcut)
            lines.emplace_back(row.line);
    }
    return lines;
}

// The angle between two turns, in degrees.
float DegreesBetween(const Matrix3D& a, const Matrix3D& b)
{
    float trace = 0.0f;
    for (u32 row = 0; row < 3; ++row)
        for (u32 k = 0; k < 3; ++k)
            trace += a.m[4 * row + k] * b.m[4 * row + k];
    return std::acos(std::clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

// Whether a part stands from its base as the shortcut's line does from the shortcut's base:
// within 0.1 LDU and half a degree.
::testing::AssertionResult StandsAsTheShortcutPutsIt(const Matrix3D& ours, const Matrix3D& theirs)
{
    const float distance = std::sqrt(TranslationDistanceSquared(ours, theirs));
    const float degrees = DegreesBetween(ours, theirs);
    if (distance <= 0.1f && degrees <= 0.5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << distance << " LDU and " << degrees << " degrees away";
}

Matrix3D Inverse(const Matrix3D& matrix)
{
    Matrix3D inverse;
    EXPECT_TRUE(inverse.Invert(matrix));
    return inverse;
}

class BrickLibraryShortcutPlacementTest : public BrickLibraryTest::GeneratedLDrawMappingTest
{
};

// Every assembly of ours that the LDraw library has a shortcut file for, exported each at a
// place of its own, writes its parts where that file puts them, from the part the file
// places first.
TEST_F(BrickLibraryShortcutPlacementTest, EveryAssemblyExportsWhereItsShortcutFilePutsItsParts)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>(&database);
    ASSERT_TRUE(saver->LoadMapping());
    const u32* red = mapping->GetMaterialMap().Lookup(4);
    ASSERT_NE(red, nullptr);
    const std::vector<std::string> shortcuts = ShortcutNames();
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    for (u32 i = 0; i < shortcuts.size(); ++i)
    {
        const LdrawMapXMLLoader::Assembly* assembly =
            mapping->GetAssemblyMap().Lookup(String((shortcuts[i] + ".dat").c_str()));
        ASSERT_NE(assembly, nullptr) << shortcuts[i];
        model->bricks.Append(MakeLibraryBrick(database, assembly->designID, PlacedAt(GridPoint(i)), *red));
    }
    ASSERT_TRUE(saver->Save(PathIn(resources.Native(), "assemblies.ldr"), *model));
    std::ifstream in(Child("assemblies.ldr"), std::ios::binary);
    std::vector<std::vector<PartLineNumbers>> written(shortcuts.size());
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("1 ", 0) != 0)
            continue;
        const PartLineNumbers numbers(line);
        const Vector3 at =
            LDrawUnits::FromLDraw(Vector3(numbers.numbers[0], numbers.numbers[1], numbers.numbers[2]));
        const long column = std::lround(at.x / GridSpacing);
        const long row = std::lround(at.z / GridSpacing);
        const long index = row * static_cast<long>(GridColumns) + column;
        ASSERT_TRUE(index >= 0 && index < static_cast<long>(shortcuts.size())) << line;
        written[static_cast<size_t>(index)].push_back(numbers);
    }

    const auto designOf = [&](const std::string& name) {
        const u32* design = mapping->GetBrickMap().Lookup(String(name.c_str()));
        EXPECT_NE(design, nullptr) << name;
        return design != nullptr ? *design : 0u;
    };
    for (u32 i = 0; i < shortcuts.size(); ++i)
    {
        SCOPED_TRACE(shortcuts[i]);
        const std::vector<PartLineNumbers> theirs = ShortcutLines(shortcuts[i]);
        const std::vector<PartLineNumbers>& ours = written[i];
        ASSERT_EQ(ours.size(), theirs.size());
        // The base: the part the shortcut places first.
        const u32 baseDesign = designOf(theirs[0].name);
        const PartLineNumbers* ourBase = nullptr;
        for (const PartLineNumbers& line : ours)
            ourBase = ourBase == nullptr && designOf(line.name) == baseDesign ? &line : ourBase;
        ASSERT_NE(ourBase, nullptr);
        const Matrix3D fromOurBase = Inverse(ourBase->Placement());
        const Matrix3D fromTheirBase = Inverse(theirs[0].Placement());
        std::vector<bool> used(ours.size(), false);
        for (const PartLineNumbers& line : theirs)
        {
            SCOPED_TRACE(line.name);
            const Matrix3D expected = fromTheirBase * line.Placement();
            // The part of ours of the line's design that stands nearest (the hands are one design).
            u32 nearest = ~0u;
            for (u32 k = 0; k < ours.size(); ++k)
            {
                if (used[k] || designOf(ours[k].name) != designOf(line.name))
                    continue;
                if (nearest == ~0u ||
                    TranslationDistanceSquared(fromOurBase * ours[k].Placement(), expected) <
                        TranslationDistanceSquared(fromOurBase * ours[nearest].Placement(), expected))
                    nearest = k;
            }
            ASSERT_NE(nearest, ~0u) << "no part of the line's design";
            used[nearest] = true;
            EXPECT_TRUE(StandsAsTheShortcutPutsIt(fromOurBase * ours[nearest].Placement(), expected));
        }
    }
}

// The lines of every shortcut file, written out as parts (each file at a place of its own,
// turned, in red), open as our assembly with every part where its line puts it: nothing left out,
// nothing moved.
TEST_F(BrickLibraryShortcutPlacementTest, EveryShortcutFilesLinesOpenAsOurAssemblyWithNothingMoved)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
    const std::vector<std::string> shortcuts = ShortcutNames();
    std::string file = "0 shortcut files as parts\r\n";
    std::vector<std::vector<std::string>> linesOf(shortcuts.size());
    for (u32 i = 0; i < shortcuts.size(); ++i)
    {
        Matrix3D place;
        place.SetRotation(Vector3(0.0f, 1.0f, 0.0f), 0.7f * static_cast<float>(i));
        place.SetTranslation(LDrawUnits::ToLDraw(GridPoint(i)));
        for (const PartLineNumbers& line : ShortcutLines(shortcuts[i]))
        {
            const Matrix3D placed = place * line.Placement();
            // As a file places the shortcut in red: its lines in LDraw's main colour take it.
            const u32 colour = line.colour == 16 ? 4u : line.colour;
            std::string text = "1 " + std::to_string(colour);
            char number[32];
            for (u32 axis = 0; axis < 3; ++axis)
            {
                std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(placed.m[12 + axis]));
                text += number;
            }
            for (u32 row = 0; row < 3; ++row)
            {
                for (u32 column = 0; column < 3; ++column)
                {
                    std::snprintf(number, sizeof(number), " %.6f",
                                  static_cast<double>(placed.m[4 * column + row]));
                    text += number;
                }
            }
            text += " " + line.name;
            linesOf[i].push_back(text);
            file += text + "\r\n";
        }
    }

    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(&database);
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(file.c_str()), *model, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(loader->GetDecidingAttempt(), ModelLoaderAbstract::LDrawAttempt);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->loadCounts.reposedParts, 0u) << "parts moved to the nearest place their joint can hold";
    EXPECT_EQ(model->bricks.GetSize(), shortcuts.size());
    const auto byPlace = BricksByPlace(*model, static_cast<u32>(shortcuts.size()));
    for (u32 i = 0; i < shortcuts.size(); ++i)
    {
        SCOPED_TRACE(shortcuts[i]);
        ASSERT_EQ(byPlace[i].size(), 1u) << "bricks made by the file's lines";
        const StorageScene2::Brick& brick = *byPlace[i][0];
        const LdrawMapXMLLoader::Assembly* assembly =
            mapping->GetAssemblyMap().Lookup(String((shortcuts[i] + ".dat").c_str()));
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(brick.designID, assembly->designID);
        EXPECT_TRUE(OpensAsLibraryBrick(brick, database));
        // Every line's part where the line puts it, after the database's validation.
        RefPointer<StorageScene2::Brick> validated = CopyOfBrick(brick);
        ASSERT_EQ(StoredModelValidator::ValidateBrick(database, *validated),
                  BrickDatabase::BrickValidation::Valid);
        ASSERT_EQ(validated->parts.GetSize(), linesOf[i].size());
        std::vector<bool> used(validated->parts.GetSize(), false);
        for (const std::string& line : linesOf[i])
        {
            SCOPED_TRACE(line);
            const Matrix3D expected = PlaceOfLine(*mapping, line);
            bool found = false;
            for (u32 k = 0; k < validated->parts.GetSize() && !found; ++k)
            {
                const Matrix3D read = PartPlace(*validated->parts[k]);
                if (used[k] || TranslationDistanceSquared(read, expected) > 0.004f * 0.004f ||
                    DegreesBetween(read, expected) > 0.5f)
                    continue;
                found = used[k] = true;
            }
            EXPECT_TRUE(found) << "no part stands where the line puts it";
        }
    }
}

} // namespace FigureLDrawPlacementTest
