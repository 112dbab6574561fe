/*
 * Turns world placements into LDraw part lines, builds library bricks in memory, and reads files
 * back the way the application does. Test cases tie the two directions together through a grid: a
 * line or brick is put at GridPoint, and after loading, BricksByPlace uses GridIndex to find which
 * one each brick came from. The helpers report through EXPECT, which records a failure and carries
 * on, so a caller still gets a line, matrix or model after something went wrong.
 */
#include "LDrawImportSupport.h"

#include "GeneratedLibrary.h"

#include "BrickLibrary/LDrawMappingWriter.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/StoredModelValidator.h"
#include "Storage/RegisterStorageFactories.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace VARO::BrickLibraryTest {

void GeneratedLDrawMappingTest::SetUp()
{
    // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so tests may
    // rely on the database and the mapping file being there.
    ASSERT_TRUE(GeneratedLibrary::Get().loaded);
    // A test renderer's preferences scope earlier in the process takes the storage
    // registrations with it.
    RegisterStorageFactories();
    LDrawTest::SetUp();
    AString text;
    ASSERT_TRUE(LDrawMappingWriter::Write(LibraryCatalog(), text));
    resources.Write("ldraw.xml", std::string(text.GetData(), text.GetLength()));
}

std::string GeneratedLDrawMappingTest::Child(const std::string& name) const
{
    return (std::filesystem::path(resources.Native()) / name).string();
}

std::string PartLineOf(const Matrix3D& placement, u32 colour, const std::string& name)
{
    // The leading 1 is LDraw's line type for a part reference; the twelve numbers follow in the
    // order of PartLineElements, each bringing its own leading space.
    std::string line = "1 " + std::to_string(colour);
    char number[32];
    for (u32 element : LDrawUnits::PartLineElements)
    {
        std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(placement.m[element]));
        line += number;
    }
    return line + " " + name + "\r\n";
}

std::string MappedPartLine(ModelSaverLDraw& saver, const Matrix3D& world, u32 colour, const std::string& name,
                           const std::string& correctionOf)
{
    // A separate correctionOf lets a line carry one name while its placement is corrected as for
    // another.
    const std::string& correction = correctionOf.empty() ? name : correctionOf;
    Matrix3D placement;
    EXPECT_TRUE(saver.GetLDrawTransformation(placement, world, String(correction.c_str()))) << correction;
    return PartLineOf(placement, colour, name);
}

namespace {

// Between a line's layout (a, b, c in the first column) and the placement LDraw means (a, b,
// c its first row); the move stays.
Matrix3D TransposedTurn(const Matrix3D& matrix)
{
    // Starting from a copy keeps the move, and reading from the untouched source keeps the swaps
    // from overwriting each other. Applying this twice gives the original back.
    Matrix3D result(matrix);
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
            result.m[4 * column + row] = matrix.m[4 * row + column];
    }
    return result;
}

} // namespace

Matrix3D StubPlacement(const Matrix3D& targetPlacement, const std::string& stubLine)
{
    // The target stands at stub placement * stub line, so the stub's placement is target *
    // inverse(line), worked out in LDraw's meaning and turned back into line layout at the end.
    // With the line "0 -55 0 1 0 0 0 1 0 0 0 1" and an unturned target at the origin, the stub
    // lands at (0, 55, 0).
    std::istringstream numbers(stubLine);
    Matrix3D stub;
    for (u32 element : LDrawUnits::PartLineElements)
        numbers >> stub.m[element];
    // The stream fails when the line holds fewer than twelve readable numbers.
    EXPECT_TRUE(numbers) << stubLine;
    Matrix3D inverse;
    EXPECT_TRUE(inverse.Invert(TransposedTurn(stub)));
    return TransposedTurn(TransposedTurn(targetPlacement) * inverse);
}

RefPointer<StorageScene2::Brick> MakeLibraryBrick(BrickDatabase& database, u32 designID,
                                                  const Matrix3D& placement, u32 material)
{
    const BrickDatabase::Brick* record = database.GetBrick(designID);
    EXPECT_NE(record, nullptr) << designID;
    RefPointer<StorageScene2::Brick> brick = Make<StorageScene2::Brick>();
    brick->designID = designID;
    // An unknown design has already failed the test above; the empty array then yields a brick
    // without parts instead of a null access.
    for (const BrickDatabase::Part& entry : record ? record->parts : BasicArray<BrickDatabase::Part>())
    {
        RefPointer<StorageScene2::Part> part = Make<StorageScene2::Part>(entry.designID);
        part->brick = brick.Get();
        const Primitive& primitive = GeneratedLibrary::Get().GetPrimitive(entry.designID);
        // At least one slot, since slot 0 is written next even for a part without decoration
        // faces.
        part->materials.Resize(std::max(primitive.GetDecorationFaceCount(), 1u), 0u);
        part->materials[0] = material;
        for (const Matrix3D& boneTransform : entry.boneTransforms)
        {
            RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
            // The record's bone transforms are relative to the brick, so the placement goes on the
            // left.
            bone->transformation = placement * boneTransform;
            bone->part = part.Get();
            part->bones.Append(bone);
        }
        brick->parts.Append(part);
    }
    return brick;
}

RefPointer<StorageScene2::Brick> CopyOfBrick(const StorageScene2::Brick& brick)
{
    // Copying the brick alone would leave both sharing their parts, so each is replaced by a copy.
    // No part may be null.
    RefPointer<StorageScene2::Brick> copy = Make<StorageScene2::Brick>(brick);
    for (RefPointer<StorageScene2::Part>& part : copy->parts)
        part = Make<StorageScene2::Part>(*part);
    return copy;
}

::testing::AssertionResult OpensAsLibraryBrick(const StorageScene2::Brick& brick, BrickDatabase& database)
{
    if (!KIVModelFiles::CreatePaletteBrick(brick, &database))
        return ::testing::AssertionFailure() << "the brick as read fits no brick of the library";
    // Validation may change the brick it is given, so it works on a copy and the caller's brick
    // stays as read.
    RefPointer<StorageScene2::Brick> validated = CopyOfBrick(brick);
    const BrickDatabase::BrickValidation result = StoredModelValidator::ValidateBrick(database, *validated);
    if (result != BrickDatabase::BrickValidation::Valid)
        return ::testing::AssertionFailure() << BrickDatabase::GetValidationText(result);
    if (!KIVModelFiles::CreatePaletteBrick(*validated, &database))
        return ::testing::AssertionFailure() << "the validated brick fits no brick of the library";
    return ::testing::AssertionSuccess();
}

RefPointer<StorageScene2> OpenAsTheApplicationDoes(const Path& file, BrickDatabase& database)
{
    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(&database);
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    EXPECT_TRUE(loader->Load(file, *model, ModelLoader::LoadSkipJoints));
    // Another format's loader accepting the file would also make Load succeed, so the deciding
    // attempt is checked as well.
    EXPECT_EQ(loader->GetDecidingAttempt(), ModelLoaderAbstract::LDrawAttempt);
    EXPECT_EQ(StoredModelValidator::ValidateBricks(database, *model), 0u);
    return model;
}

Vector3 GridPoint(u32 index)
{
    // Index 23 is column 3, row 1, which gives (240, 0, 80).
    return Vector3(GridSpacing * static_cast<float>(index % GridColumns), 0.0f,
                   GridSpacing * static_cast<float>(index / GridColumns));
}

u32 GridIndex(const Vector3& point)
{
    // Rounding to the nearest place tolerates offsets below half a spacing, 40 units, in x and z.
    // Rows have no upper limit here; BricksByPlace checks the index against its count.
    const long column = std::lround(point.x / GridSpacing);
    const long row = std::lround(point.z / GridSpacing);
    if (column < 0 || column >= static_cast<long>(GridColumns) || row < 0)
        return ~0u;
    return static_cast<u32>(row) * GridColumns + static_cast<u32>(column);
}

u32 GridIndex(const StorageScene2::Brick& brick)
{
    if (brick.parts.IsEmpty() || !brick.parts[0] || brick.parts[0]->bones.IsEmpty() ||
        !brick.parts[0]->bones[0])
        return ~0u;
    // This is the first bone's position, not the brick's own placement, so a design's bone offset
    // must stay within that tolerance.
    return GridIndex(brick.parts[0]->bones[0]->transformation.GetTranslation());
}

std::vector<std::vector<const StorageScene2::Brick*>> BricksByPlace(const StorageScene2& model, u32 places)
{
    // The lists hold plain pointers into the model, which must outlive them. A place without
    // bricks keeps an empty list, and bricks sharing a place stay in model order.
    std::vector<std::vector<const StorageScene2::Brick*>> byPlace(places);
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
    {
        const u32 index = brick ? GridIndex(*brick) : ~0u;
        EXPECT_LT(index, places) << "a brick off the grid";
        if (index < places)
            byPlace[index].push_back(brick.Get());
    }
    return byPlace;
}

} // namespace VARO::BrickLibraryTest
