/*
 * Checks that a geometry placed at a transform makes its kit collision geometry only on demand and
 * keeps it in step with later switching, moving and reconfiguring. The fixture builds a box and a
 * configurable whose configurations 1 and 2 hold two and one placed boxes; the tests wrap one of
 * these and read back state, transform, shared composite or reference count. GetCollisionGeometry
 * is null until UseCollisionGeometry has run, so that call comes before such reads.
 */
#include "Physics/BulletPhysicsBrickPlacedGeometry.h"

#include "KitSideOfGeometry.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitUniverse.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"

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

// AddRef returns the count after its own increment, so one is taken off, and Release puts the
// count back: with four holders AddRef gives 5 and the result is 4.
u32 CountOfBulletPhysicsPlacedGeometry(PhysicsGeometry* geometry)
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
        // Both entries use the same box. Configuration 1 takes two of them and configuration 2
        // one, which with the fixture's own reference gives the count of 4 that a later test
        // starts from.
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

    // Must stay the first member: the two initialisers below call through this pointer, and
    // members are initialised in the order of declaration.
    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(0.5f, 0.5f, 0.5f));
    PhysicsGeometryConfigable* configable = physics->CreateConfigable();
};

TEST_F(BulletPhysicsPlacedGeometryTest, ThePlacedKitGeometryIsMadeInTheShapesStateAndFollowsIt)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(3, 0, 0));
    BulletPhysicsBrickPlacedGeometry placed(0, KitSide(box), placement, 0, 7, nullptr);
    EXPECT_EQ(placed.GetIndex(), 7u);
    // Switched off while there is no kit geometry yet, so the placed geometry has to remember the
    // state and hand it on when UseCollisionGeometry makes one.
    placed.SetEnabled(false);
    EXPECT_FALSE(placed.IsEnabled());
    EXPECT_EQ(placed.GetCollisionGeometry(), nullptr) << "switching makes no geometry";
    placed.UseCollisionGeometry();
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
    EXPECT_EQ(CountOfBulletPhysicsPlacedGeometry(box), 4u);
    {
        BulletPhysicsPlacedGeometry placed(0, KitSide(box), Matrix3D(), 0);
        placed.UseCollisionGeometry();
        const BulletPhysicsPlacedGeometry copy(placed);
        EXPECT_EQ(copy.GetCollisionGeometry(), nullptr);
        // Four as before, one for the original and one for the copy; making the kit geometry added
        // none.
        EXPECT_EQ(CountOfBulletPhysicsPlacedGeometry(box), 6u);
    }
    EXPECT_EQ(CountOfBulletPhysicsPlacedGeometry(box), 4u);
}

TEST_F(BulletPhysicsPlacedGeometryTest, ChangingTheConfigurationOfAPlacedBoxOnlyWarns)
{
    BulletPhysicsPlacedGeometry placed(0, KitSide(box), Matrix3D(), 0);
    placed.UseCollisionGeometry();
    KitMessages::SetHandler(KitMessageChannel::Warning, RecordWarning);
    heardWarnings.clear();
    placed.setConfiguration(1);
    KitMessages::SilenceAll();
    EXPECT_EQ(heardWarnings,
              "BulletPhysicsPlacedGeometry::setConfiguration: was called on a non-configable geometry.\n");
    EXPECT_EQ(placed.GetConfiguration(), 0u);
    EXPECT_EQ(placed.GetCollisionGeometry()->GetState(), KitGeometryState::Enabled);
}

// A placed configurable shows the shared composite of its configuration, and the body's
// composite that holds it meets what it shows at once.
TEST_F(BulletPhysicsPlacedGeometryTest, APlacedConfigurableShowsTheSharedCompositeOfItsConfiguration)
{
    BulletPhysicsPlacedGeometry placed(0, KitSide(configable), Matrix3D(), 0);
    KitCollisionGeometry& shown = placed.UseCollisionGeometry();
    EXPECT_EQ(shown.GetShared(), nullptr);
    EXPECT_EQ(shown.GetState(), KitGeometryState::Off);
    KitCollisionGeometry body(2u);
    // Attached once, before the loop: each later change of configuration has to show through this
    // child without attaching it again.
    body.AddBorrowedChild(&shown);
    // Inside the upper box, which only configuration 1 holds.
    KitCollisionGeometry probe(KitGeometry::MakeSphere(0.1));
    probe.SetTransform(KitTransform::Translation(0, 2, 0));
    KitUniverse universe;
    // The last argument is the starting configuration, so this one shows configuration 1 without a
    // call to setConfiguration.
    BulletPhysicsPlacedGeometry other(0, KitSide(configable), Matrix3D(), 1);

    struct Step
    {
        u32 configuration;
        u32 entries;
        u32 state;
        bool meetsProbe;
    };
    // Configuration 5 was never set and shows nothing, like 0. Returning to 1 after it proves that
    // Off is left again.
    const Step steps[] = {{1, 2, KitGeometryState::Enabled, true},
                          {2, 1, KitGeometryState::Enabled, false},
                          {5, 0, KitGeometryState::Off, false},
                          {1, 2, KitGeometryState::Enabled, true},
                          {0, 0, KitGeometryState::Off, false}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.configuration);
        placed.setConfiguration(step.configuration);
        EXPECT_EQ(placed.GetConfiguration(), step.configuration);
        EXPECT_EQ(shown.GetShared() ? shown.GetShared()->GetChildCount() : 0u, step.entries);
        EXPECT_EQ(shown.GetState(), step.state);
        EXPECT_EQ(universe.Intersect(body, probe).contactCount > 0, step.meetsProbe);
    }
    placed.setConfiguration(1);
    // Equal pointers: two placed geometries in one configuration show the same composite, not a
    // composite each.
    EXPECT_EQ(shown.GetShared(), other.UseCollisionGeometry().GetShared());
}

} // namespace
} // namespace VARO
