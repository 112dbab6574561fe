/*
 * Measures a box and a sphere on the kit side while scenes switch the shared margin off and on.
 * The geometries belong to no single scene, so a shrink asked for by one scene shows for all, and
 * the shapes grow back when the last hold on it ends. A scene's holds end through
 * SetSharedGeometryMargin(false) or with the scene itself.
 */
#include "KitSideOfGeometry.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/Kit/KitGeometry.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"

#include <gtest/gtest.h>

#include <iterator>

namespace VARO {
namespace {

class BulletSharedGeometryMarginTest : public testing::Test
{
protected:
    ~BulletSharedGeometryMarginTest() override
    {
        box->Release();
        sphere->Release();
        physics->Release();
    }

    InterfacePointer<BaseBrickPhysicsScene> NewScene()
    {
        return InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    }

    double BoxEdge()
    {
        double edges[3];
        KitSide(box)->GetKitGeometry()->GetBoxEdges(edges);
        return edges[0];
    }

    double SphereRadius() { return KitSide(sphere)->GetKitGeometry()->GetRadius(); }

    void ExpectShrunk(bool shrunk, int step)
    {
        // The box has a half edge of 0.4: 2 * 0.4 + 2 * 0.007 = 0.814 with the margin, and
        // shrinking takes 0.007 off the whole edge. The sphere loses the same amount, from 0.507
        // to 0.5.
        EXPECT_NEAR(BoxEdge(), shrunk ? 0.807 : 0.814, 1e-6) << "step " << step;
        EXPECT_NEAR(SphereRadius(), shrunk ? 0.5 : 0.507, 1e-6) << "step " << step;
    }

    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(0.4f, 0.1f, 0.4f));
    PhysicsGeometrySphere* sphere = physics->CreateSphere(0.5f);
};

TEST_F(BulletSharedGeometryMarginTest, TheShapesStaySmallerUntilTheLastShrinkIsEnded)
{
    InterfacePointer<BaseBrickPhysicsScene> scenes[2] = {NewScene(), NewScene()};
    struct Step
    {
        int scene;
        bool shrink;
        bool shrunk;
    };
    // Holds of scenes 0 and 1 after each step: 1/0, 2/0, 2/0, 2/1, 1/1, 0/1, 0/0, 0/0. The shapes
    // are shrunk while either number is above zero, and the last step has nothing left to give
    // back.
    const Step steps[] = {
        {0, true, true},
        // Held twice by one scene, the margin still goes only once.
        {0, true, true},
        // A scene that holds no shrink gives back none of another's.
        {1, false, true},
        {1, true, true},
        {0, false, true},
        {0, false, true},
        {1, false, false},
        {1, false, false},
    };
    ExpectShrunk(false, -1);
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i)
    {
        scenes[steps[i].scene]->SetSharedGeometryMargin(steps[i].shrink);
        ExpectShrunk(steps[i].shrunk, i);
    }
}

TEST_F(BulletSharedGeometryMarginTest, ASceneThatGoesGivesBackItsShrink)
{
    InterfacePointer<BaseBrickPhysicsScene> scene = NewScene();
    scene->SetSharedGeometryMargin(true);
    scene->SetSharedGeometryMargin(true);
    ExpectShrunk(true, 0);
    // The scene still has two holds, and dropping it must end both at once.
    scene.Reset();
    ExpectShrunk(false, 1);
}

} // namespace
} // namespace VARO
