#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/LDrawTestSupport.h"
#include "ModelIO/ModelSaverLDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::BrickLibraryTest {

// The generated mapping file in a scratch folder that stands for the resources folder.
class GeneratedLDrawMappingTest : public ModelIOTest::LDrawTest
{
protected:
    void SetUp() override;

    // The native path of a file in the scratch folder.
    std::string Child(const std::string& name) const;
};

// An LDraw part line of a placement in LDraw's numbers.
std::string PartLineOf(const Matrix3D& placement, u32 colour, const std::string& name);

// An LDraw part line of the mapping's colour number under `name`: the world placement in
// LDraw's numbers, through the export's correction of `correctionOf` (the name's own when
// empty).
std::string MappedPartLine(ModelSaverLDraw& saver, const Matrix3D& world, u32 colour, const std::string& name,
                           const std::string& correctionOf = std::string());

// The line of a stub whose own line (its twelve numbers) places its target: where the stub
// must stand so that its target stands at `targetPlacement` (a line's placement in LDraw's
// numbers).
Matrix3D StubPlacement(const Matrix3D& targetPlacement, const std::string& stubLine);

// A brick of the library's design in its rest shape, every part's first material the one
// given, placed in the world.
RefPointer<StorageScene2::Brick> MakeLibraryBrick(BrickDatabase& database, u32 designID,
                                                  const Matrix3D& placement, u32 material);

// A brick with parts of its own, which validation may change.
RefPointer<StorageScene2::Brick> CopyOfBrick(const StorageScene2::Brick& brick);

// Whether the application takes a read brick as one of its library: as the start-up reads
// a model (the brick as read) and as File > Open does (after the database's validation).
::testing::AssertionResult OpensAsLibraryBrick(const StorageScene2::Brick& brick, BrickDatabase& database);

// Reads an LDraw file as File > Open does: the format-trying loader, then the database's
// validation, which must leave every brick it read valid.
RefPointer<StorageScene2> OpenAsTheApplicationDoes(const Path& file, BrickDatabase& database);

// Lines and bricks on a grid far wider than any design: where a brick stands tells the line
// or the brick it came from.
constexpr u32 GridColumns = 20;
constexpr float GridSpacing = 80.0f;

Vector3 GridPoint(u32 index);
// The grid place of a point in our units; ~0 off the grid.
u32 GridIndex(const Vector3& point);
// The grid place a brick's first part stands on; ~0 off the grid.
u32 GridIndex(const StorageScene2::Brick& brick);
// The bricks of a model by the grid place they stand on.
std::vector<std::vector<const StorageScene2::Brick*>> BricksByPlace(const StorageScene2& model, u32 places);

} // namespace VARO::BrickLibraryTest
