/*
 * Checks clearing, starting values and ownership in the old model tree. A part holds its assembly
 * and flex by counted pointers, while those two list their parts by plain pointers, so lifetime
 * runs from the part to the record. Models can be copied, but the copies go on sharing their
 * rigids.
 */
#include "Connectivity/StorageScene.h"

#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Old = StorageScene;

// Clear is not a full reset here: a scene that is used again still has its old metas and its
// current camera, although the camera list is empty.
TEST(StorageSceneTest, ClearKeepsTheMetaRecordsAndTheSceneCameraAndEmptiesTheRest)
{
    RefPointer<Old> scene = Make<Old>();
    RefPointer<StorageScene2::Camera> camera = Make<StorageScene2::Camera>();
    scene->name = String("model");
    scene->cameras.Append(camera);
    scene->camera = camera;
    scene->models.Append(Old::Model());
    scene->buildingInstructions.Append(Old::BI());
    scene->selections.Append(Old::Selection());
    scene->metas.Append(StorageScene2::Meta(String("BrickSet"), String("version"), String("38")));

    scene->Clear();

    EXPECT_TRUE(scene->name.IsEmpty());
    EXPECT_TRUE(scene->cameras.IsEmpty());
    EXPECT_TRUE(scene->models.IsEmpty());
    EXPECT_TRUE(scene->buildingInstructions.IsEmpty());
    EXPECT_TRUE(scene->selections.IsEmpty());
    EXPECT_EQ(scene->metas.GetSize(), 1u);
    EXPECT_EQ(scene->camera.Get(), camera.Get());
}

TEST(StorageSceneTest, RecordsStartWithTheirDefaults)
{
    const Old::Joint joint;
    EXPECT_EQ(joint.type, Old::Joint::Ball);
    EXPECT_TRUE(joint.a1.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f) && joint.a2.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));
    EXPECT_TRUE(joint.z1.IsEqual(Vector3(0.0f, 0.0f, 1.0f), 0.0f) && joint.z2.IsEqual(Vector3(0.0f, 0.0f, 1.0f), 0.0f));
    RefPointer<Old::Part> part = Make<Old::Part>();
    EXPECT_EQ(part->designID, 0u);
    EXPECT_TRUE(part->transformation.IsIdentity());
    EXPECT_TRUE(part->assembly.IsNull() && part->flex.IsNull());
    RefPointer<Old::BIStep> step = Make<Old::BIStep>();
    EXPECT_FALSE(step->exploded);
    EXPECT_TRUE(step->explodeDirection.IsZero());
}

// Member lists hold their parts uncounted, so a part alone keeps its records alive and
// nothing forms a cycle.
TEST(StorageSceneTest, AnAssemblyAndAFlexLiveAsLongAsOneOfTheirParts)
{
    RefPointer<Old::Part> first = Make<Old::Part>();
    RefPointer<Old::Part> second = Make<Old::Part>();
    RefPointer<Old::Assembly> assembly = Make<Old::Assembly>(6000);
    RefPointer<Old::Flex> flex = Make<Old::Flex>(5000);
    // Goes over plain pointers, so the loop adds no references to the parts themselves.
    for (Old::Part* part : {first.Get(), second.Get()})
    {
        part->assembly = assembly;
        part->flex = flex;
        assembly->parts.Append(part);
    }
    // The null in the middle stands for a place without a part; it must stay in the list so that
    // the later part keeps index 2.
    flex->parts = {first.Get(), nullptr, second.Get()};
    // Takes a counted reference to the second part, the only one left once the four pointers below
    // are reset.
    Old::BIPart shown{second, false, Matrix3D()};
    // Kept only to compare addresses later; it does not keep the assembly alive.
    const Old::Assembly* assemblyRecord = assembly.Get();
    assembly = nullptr;
    flex = nullptr;
    first = nullptr;
    second = nullptr;

    ASSERT_EQ(shown.part->assembly.Get(), assemblyRecord);
    EXPECT_EQ(shown.part->assembly->assemblyID, 6000u);
    // The one reference is that of the part still shown, which proves that the first part is gone
    // and gave its reference back.
    EXPECT_EQ(shown.part->assembly->GetRefCount(), 1);
    EXPECT_EQ(shown.part->flex->designID, 5000u);
    EXPECT_EQ(shown.part->flex->parts.GetSize(), 3u);
    EXPECT_EQ(shown.part->flex->parts[1], nullptr);
}

// Moves the rigid through the copy and reads the new place through the original, which works only
// if both lists point to the same rigid.
TEST(StorageSceneTest, ACopiedModelSharesItsRigids)
{
    Old::Model model;
    model.rigids.Append(Make<Old::Rigid>());
    Old::Model copy = model;
    copy.rigids[0]->transformation.SetTranslationMatrix(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(model.rigids[0]->transformation.GetTranslation().IsEqual(Vector3(1.0f, 2.0f, 3.0f), 0.0f));
}

} // namespace
} // namespace VARO
