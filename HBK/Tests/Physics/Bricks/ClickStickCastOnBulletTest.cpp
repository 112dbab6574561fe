#include "Connectivity/LibrarySceneSupport.h"

#include "Connectivity/ClickStickCastSimpleUtility.h"
#include "Physics/BulletBrickPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VARO::Testing {
namespace {

// A model and the bricks dragged over it, each in its scene on the real physics, cast as
// the click-and-stick tool casts a brick taken from the palette: held at the centre of
// its bottom face, over a ground grid at height 0.
class ClickStickCastOnBulletTest : public ::testing::Test
{
protected:
    ClickStickCastOnBulletTest()
    {
        creator = VARO::Make<BrickConnect>(physics.Get(), GetLibraryDatabase());
        model = creator->CreateSceneWithPhysics(nullptr);
        dragged = creator->CreateSceneWithPhysics(nullptr);
    }

    ~ClickStickCastOnBulletTest() override { cast.End(false); }

    void Insert(Scene* scene, u32 designID, const Matrix3D& placement)
    {
        Primitive* primitive = LibraryScene::Design(designID);
        ASSERT_NE(primitive, nullptr) << designID;
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
                primitive, bone, placement * primitive->GetBone(bone).transformation));
            part->SetElement(bone, element.Get());
        }
        Scene::ConnectionResult result;
        ASSERT_TRUE(scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result)) << designID;
        scene->Insert(brick.Get(), result);
    }

    void BeginDrag()
    {
        ASSERT_TRUE(cast.Begin(model.Get(), dragged.Get(), nullptr, false));
        BoundingBox box;
        dragged->GetBoundingBox(box, true);
        const Vector3 centre = box.GetCenter();
        cast.SetGrabOffset(Moved(Vector3(-centre.x, -box.min.y, -centre.z)));
        cast.SetLowestPointOffset(0.0f);
        cast.SetGridLevelOffset(0.0f);
    }

    // Where the bottom centre of the dragged brick lands for a ray straight down at (x, z).
    Vector3 LandingUnder(float x, float z)
    {
        EXPECT_TRUE(cast.Cast(Vector3(x, 10.0f, z), Down, 100.0f));
        EXPECT_TRUE(cast.IsConnected()) << "ray at " << x << ", " << z;
        return cast.GetPlacement().GetTranslation();
    }

    static float NearestStud(float value) { return StudPitch * std::round(value / StudPitch); }

    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> model;
    RefPointer<Scene> dragged;
    ClickStickCastSimpleUtility cast;
};

// One drag over a 2 × 4, the pointer stepped along each axis and back: the 2 × 2 lands
// with its centre on the stud position nearest to the point under the pointer, wherever
// the drag came from.
TEST_F(ClickStickCastOnBulletTest, ADroppedBrickLandsOnTheStudPositionNearestThePointer)
{
    ASSERT_NO_FATAL_FAILURE(Insert(model.Get(), Brick2x4, Matrix3D()));
    ASSERT_NO_FATAL_FAILURE(Insert(dragged.Get(), Brick2x2, Matrix3D()));
    ASSERT_NO_FATAL_FAILURE(BeginDrag());
    struct Sweep
    {
        const char* name;
        float fixed;
        // The half-length of the brick's top along the swept axis.
        float reach;
        bool alongZ;
    };
    for (const Sweep& sweep : {Sweep{"along z", 0.1f, 1.6f, true}, Sweep{"along x", 0.1f, 0.8f, false}})
    {
        // Rays 0.05 off the tenths, so that none falls halfway between two positions.
        std::vector<float> rays;
        for (float at = -sweep.reach + 0.05f; at < sweep.reach; at += 0.1f)
            rays.push_back(at);
        const std::vector<float> there(rays);
        rays.insert(rays.end(), there.rbegin(), there.rend());
        for (float at : rays)
        {
            const float x = sweep.alongZ ? sweep.fixed : at;
            const float z = sweep.alongZ ? at : sweep.fixed;
            const Vector3 landed = LandingUnder(x, z);
            EXPECT_NEAR(landed.x, NearestStud(x), 1e-4f) << sweep.name << ", ray at " << at;
            EXPECT_NEAR(landed.z, NearestStud(z), 1e-4f) << sweep.name << ", ray at " << at;
            EXPECT_NEAR(landed.y, BrickHeight, 1e-4f) << sweep.name << ", ray at " << at;
        }
    }
    // Three tenths of a stud either side of the middle, from either side.
    for (float x : {-0.35f, 0.35f, -0.35f})
        EXPECT_NEAR(LandingUnder(x, 0.1f).x, 0.0f, 1e-4f) << x;
}

} // namespace
} // namespace VARO::Testing
