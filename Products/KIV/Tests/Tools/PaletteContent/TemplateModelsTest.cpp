/*
 * Reads each template the palette table lists from the LibraryGroups assets and checks it first as
 * data, against the shipped brick database, then as a model in a scene. Read turns a file into the
 * StorageScene2 tree that both tests work on. The scene test loads that tree in one go, then
 * builds it again brick by brick in stored order, so connections and collisions are checked
 * against the bricks already there. A shipped database that did not load stops each test in SetUp.
 */
#include "Connectivity/LibrarySceneSupport.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "KIVLib/Core/ModelBrand.h"
#include "PaletteContent/PaletteContentTable.h"
#include "ShippedContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VARO::PaletteContentTest {
namespace {

using Testing::LibraryScene;

struct WorldBox
{
    Vector3 min;
    Vector3 max;
};

// The world boxes of a placed rigid part's collision volumes; the templates turn parts by
// quarter turns only, so a turned box stays a box along the axes.
std::vector<WorldBox> CollisionBoxes(const Primitive& primitive, const Matrix3D& placement)
{
    std::vector<WorldBox> boxes;
    // Volumes of bone 0 alone are taken, which covers a rigid part; volumes on further bones of a
    // part would go unchecked.
    for (const Primitive::CollisionVolume& volume : primitive.GetBone(0).collisionVolumes)
    {
        const Matrix3D world = placement * volume.transformation;
        // The size counts from the centre to a face, as the corners below use it with both signs.
        // A volume that is not a box is measured by size.x alone and becomes a cube around its
        // centre.
        const Vector3 size = volume.type == Primitive::CollisionVolume::Box
                                 ? volume.size
                                 : Vector3(volume.size.x, volume.size.x, volume.size.x);
        // Starts inside out, so the first corner replaces both limits and later corners only widen
        // the box.
        WorldBox box{Vector3(1e9f, 1e9f, 1e9f), Vector3(-1e9f, -1e9f, -1e9f)};
        for (int corner = 0; corner < 8; ++corner)
        {
            // The three bits of corner pick the signs of x, y and z: corner 5, binary 101, gives
            // (+x, -y, +z). The eight values reach each corner once.
            const Vector3 local(corner & 1 ? size.x : -size.x, corner & 2 ? size.y : -size.y,
                                corner & 4 ? size.z : -size.z);
            const Vector3 p = local * world;
            box.min = Vector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
            box.max = Vector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
        }
        boxes.push_back(box);
    }
    return boxes;
}

bool Overlap(const WorldBox& a, const WorldBox& b)
{
    // Boxes overlap only if they reach into each other by more than the margin on all three axes.
    // Stacked bricks share faces, and those must pass: with a.max.x and b.min.x both 1.0, the test
    // 1.0 < 0.999 is false.
    const float margin = 1e-3f;
    return a.min.x < b.max.x - margin && b.min.x < a.max.x - margin && a.min.y < b.max.y - margin &&
           b.min.y < a.max.y - margin && a.min.z < b.max.z - margin && b.min.z < a.max.z - margin;
}

class TemplateModelsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(shipped.loaded); }

    // The template as the library-group loading reads it.
    RefPointer<StorageScene2> Read(const PaletteContentTable::Brand& brand,
                                   const PaletteContentTable::Template& model)
    {
        RefPointer<Directory> folder = OpenAssets("LibraryGroups");
        folder = folder ? folder->OpenDirectory(String(brand.folder), false) : folder;
        AString text;
        String name(model.guid);
        name += ".qbzml";
        // ASSERT_TRUE cannot stand in a function that returns a value, so a failed read is only
        // recorded and the caller still gets a tree, never null, but perhaps without bricks.
        EXPECT_TRUE(folder && ReadWhole(*folder, name, text)) << model.guid;
        RefPointer<StorageScene2> tree = Make<StorageScene2>();
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(shipped.database.Get());
        EXPECT_TRUE(loader->Read(text, *tree, 0)) << model.guid;
        return tree;
    }

    // The first bone of the first part stands for the whole brick. Neither array is checked, so
    // the brick needs at least one part with one bone.
    static Matrix3D PlacementOf(const StorageScene2::Brick& brick)
    {
        return brick.parts[0]->bones[0]->transformation;
    }

    ShippedDatabase& shipped = ShippedDatabase::Get();
};

// Needs no scene: designs, parts and materials are looked up by their numbers. The minimum counts
// keep a brand without templates, or a tree without bricks, from passing through loops that never
// run.
TEST_F(TemplateModelsTest, EveryTemplateReadsWithItsBrandAndShippedDesignsOnly)
{
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        ASSERT_GE(brand.templates.GetSize(), 2u);
        for (const PaletteContentTable::Template& model : brand.templates)
        {
            SCOPED_TRACE(model.guid);
            RefPointer<StorageScene2> tree = Read(brand, model);
            // A failed EXPECT_TRUE does not end the test, so the comparison after it still reads
            // this variable and it needs a set value.
            KIVBrands read = static_cast<KIVBrands>(99);
            EXPECT_TRUE(ReadBrandFromMeta(*tree, read));
            EXPECT_EQ(read, brand.brand);
            EXPECT_GT(tree->bricks.GetSize(), 10u);
            for (const RefPointer<StorageScene2::Brick>& brick : tree->bricks)
            {
                EXPECT_NE(shipped.database->GetBrick(brick->designID), nullptr) << brick->designID;
                for (const RefPointer<StorageScene2::Part>& part : brick->parts)
                {
                    EXPECT_NE(shipped.database->GetPrimitive(part->designID), nullptr);
                    for (u32 material : part->materials)
                        EXPECT_TRUE(shipped.database->HasMaterial(material)) << material;
                }
            }
        }
    }
}

// The scene takes every brick where the model puts it, and each brick after the first holds
// by its studs to one placed before it; no two bricks reach into each other.
TEST_F(TemplateModelsTest, EveryTemplateStandsConnectedWithoutCollisions)
{
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        for (const PaletteContentTable::Template& model : brand.templates)
        {
            SCOPED_TRACE(model.guid);
            RefPointer<StorageScene2> tree = Read(brand, model);
            {
                // Loads the whole tree at once and expects no brick left over in either list. The
                // block ends this scene before the brick by brick build below makes its own.
                LibraryScene world;
                StorageToSceneMaps maps;
                Scene::StoredBrickList unplaceable;
                Scene::StoredBrickList missing;
                ASSERT_TRUE(world.scene->LoadFromStorageScene(
                    *tree, maps, unplaceable, missing, Testing::GetLibraryDatabase(), nullptr, nullptr));
                EXPECT_TRUE(unplaceable.IsEmpty());
                EXPECT_TRUE(missing.IsEmpty());
                EXPECT_EQ(world.scene->GetBricks().GetSize(), tree->bricks.GetSize());
            }

            LibraryScene world;
            std::vector<std::vector<WorldBox>> placed;
            // The stored order matters: a brick listed before the one it stands on has nothing to
            // hold to here, even if the finished model is connected.
            for (u32 i = 0; i < tree->bricks.GetSize(); ++i)
            {
                const StorageScene2::Brick& stored = *tree->bricks[i];
                SCOPED_TRACE(testing::Message() << "brick " << i << ", design " << stored.designID);
                RefPointer<Brick> brick = world.Make(stored.designID, PlacementOf(stored));
                PrimitiveElement* element = world.ElementOf(brick.Get());
                Matrix3D placement;
                element->GetTransformation(placement);
                Scene::ConnectionResult result;
                // Asked before Put, while the scene holds only the earlier bricks, so the
                // connections found are those to bricks placed before.
                ASSERT_TRUE(world.scene->CanConnect(element, placement, result));
                // The first brick has no earlier one to hold to, so an empty connection list is
                // right for it alone.
                if (i > 0)
                {
                    EXPECT_FALSE(result.connections.IsEmpty());
                }
                ASSERT_TRUE(world.Put(brick.Get()));
                const std::vector<WorldBox> boxes =
                    CollisionBoxes(*LibraryScene::Design(stored.designID), PlacementOf(stored));
                // The new boxes join placed only after this check, so a brick is never compared
                // with itself and each pair is tested once: brick 3 meets bricks 0, 1 and 2.
                for (const std::vector<WorldBox>& earlier : placed)
                    for (const WorldBox& a : earlier)
                        for (const WorldBox& b : boxes)
                            EXPECT_FALSE(Overlap(a, b));
                placed.push_back(boxes);
            }
        }
    }
}

} // namespace
} // namespace VARO::PaletteContentTest
