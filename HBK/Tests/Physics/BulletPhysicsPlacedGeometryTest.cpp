#include "Physics/BulletPhysicsBrickPlacedGeometry.h"

#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "KitSideOfGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

std::string heardWarnings;

void RecordWarning(KitMessageChannel channel, const char* text)
{
    if (channel == KitMessageChannel::Warning)
        heardWarnings += text;
}

u32 CountOf(PhysicsGeometry* geometry)
{
    const u32 count = geometry->AddRef() - 1;
    geometry->Release();
    return count;
}

class BulletPhysicsPlacedGeometryTest : public testing::Test
{
protected:
    BulletPhysicsPlacedGeometryTest()
    {
        PhysicsPlacedGeometry entries[2];
        entries[0].geometry = box;
        entries[1].geometry = box;
        entries[1].placement.SetTranslation(Vector3(0, 2, 0));
        configable->SetConfiguration(1, entries, 2);
        configable->SetConfiguration(2, entries, 1);
    }

    ~BulletPhysicsPlacedGeometryTest() override
    {
        configable->Release();
        box->Release();
        physics->Release();
    }

    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(0.5f, 0.5f, 0.5f));
    PhysicsGeometryConfigable* configable = physics->CreateConfigable();
};

TEST_F(BulletPhysicsPlacedGeometryTest, EnablingMakesThePlacedKitGeometryAndSetsItsState)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(3, 0, 0));
    BulletPhysicsBrickPlacedGeometry placed(0, KitSide(box), placement, 0, 7, nullptr);
    EXPECT_EQ(placed.GetIndex(), 7u);
    EXPECT_EQ(placed.GetCollisionGeometry(), nullptr);
    placed.SetEnabled(false);
    ASSERT_NE(placed.GetCollisionGeometry(), nullptr);
    EXPECT_EQ(placed.GetCollisionGeometry()->GetState(), KitGeometryState::Disabled);
    EXPECT_EQ(placed.GetCollisionGeometry()->GetTransform().m[12], 3.0);

    placement.SetTranslation(Vector3(4, 0, 0));
    placed.SetPlacement(placement);
    placed.UpdateTransformation();
    EXPECT_EQ(placed.GetCollisionGeometry()->GetTransform().m[12], 4.0);
    placed.SetEnabled(true);
    EXPECT_EQ(placed.GetCollisionGeometry()->GetState(), KitGeometryState::Enabled);
}

TEST_F(BulletPhysicsPlacedGeometryTest, PlacedGeometriesAndTheirCopiesHoldTheGeometry)
{
    EXPECT_EQ(CountOf(box), 4u);
    {
        BulletPhysicsPlacedGeometry placed(0, KitSide(box), Matrix3D(), 0);
        placed.SetEnabled(true);
        const BulletPhysicsPlacedGeometry copy(placed);
        EXPECT_EQ(copy.GetCollisionGeometry(), nullptr);
        EXPECT_EQ(CountOf(box), 6u);
    }
    EXPECT_EQ(CountOf(box), 4u);
}

TEST_F(BulletPhysicsPlacedGeometryTest, ChangingTheConfigurationOfAPlacedBoxOnlyWarns)
{
    BulletPhysicsPlacedGeometry placed(0, KitSide(box), Matrix3D(), 0);
    placed.SetEnabled(true);
    KitMessages::SetHandler(KitMessageChannel::Warning, RecordWarning);
    heardWarnings.clear();
    placed.setConfiguration(1);
    KitMessages::SilenceAll();
    EXPECT_EQ(heardWarnings,
              "BulletPhysicsPlacedGeometry::setConfiguration: was called on a non-configable geometry.\n");
    EXPECT_EQ(placed.GetConfiguration(), 0u);
    EXPECT_EQ(placed.GetCollisionGeometry()->GetState(), KitGeometryState::Enabled);
}

TEST_F(BulletPhysicsPlacedGeometryTest, APlacedConfigurableShowsTheChildrenOfItsConfiguration)
{
    BulletPhysicsPlacedGeometry placed(0, KitSide(configable), Matrix3D(), 0);
    KitCollisionGeometry& composite = placed.UseCollisionGeometry();
    EXPECT_EQ(composite.GetChildCount(), 0u);
    EXPECT_EQ(composite.GetState(), KitGeometryState::Off);

    struct Step
    {
        u32 configuration;
        u32 children;
        u32 state;
    };
    const Step steps[] = {{1, 2, KitGeometryState::Enabled},
                          {2, 1, KitGeometryState::Enabled},
                          {5, 0, KitGeometryState::Off},
                          {1, 2, KitGeometryState::Enabled},
                          {0, 0, KitGeometryState::Off}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.configuration);
        placed.setConfiguration(step.configuration);
        EXPECT_EQ(placed.GetConfiguration(), step.configuration);
        EXPECT_EQ(composite.GetChildCount(), step.children);
        EXPECT_EQ(composite.GetState(), step.state);
    }
}

} // namespace
} // namespace VARO
