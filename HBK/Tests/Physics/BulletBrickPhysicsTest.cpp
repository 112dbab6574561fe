/*
 * Checks the physics object that GetInstance hands out: its reference count, its silencing of the
 * kit's message channels, its list of shared geometries and the reference that each created
 * geometry carries. Record appends what the kit writes to heard, a string that outlives a single
 * test, so a test clears it before listening. The tests count references exactly, so one left
 * unreleased would upset the counts a later test expects.
 */
#include "Physics/BulletBrickPhysics.h"

#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/BulletSharedGeometryList.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometryCylinder.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "Physics/Kit/KitMessages.h"
#include "KitSideOfGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

std::string heard;

// The channel is ignored, so text from all three channels gathers in one string and a single
// comparison covers them.
void Record(KitMessageChannel, const char* text)
{
    heard += text;
}

TEST(BulletBrickPhysicsTest, GetInstanceHandsOutTheOneObjectUntilItsLastReferenceGoes)
{
    BulletBrickPhysics* first = BulletBrickPhysics::GetInstance();
    BulletBrickPhysics* second = BulletBrickPhysics::GetInstance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);

    // The count is checked and not the address, since a new object may be given the memory of the
    // old one.
    BulletBrickPhysics* fresh = BulletBrickPhysics::GetInstance();
    EXPECT_EQ(fresh->GetReferenceCount(), 1u);
    fresh->Release();
}

TEST(BulletBrickPhysicsTest, GetInstanceSilencesEveryKitChannel)
{
    // Record is installed before GetInstance is called, so an empty string at the end means that
    // the call took the handlers off, not that none had been set.
    for (KitMessageChannel channel : {KitMessageChannel::Message, KitMessageChannel::Warning, KitMessageChannel::Error})
        KitMessages::SetHandler(channel, Record);
    heard.clear();
    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    for (KitMessageChannel channel : {KitMessageChannel::Message, KitMessageChannel::Warning, KitMessageChannel::Error})
        KitMessages::Write(channel, "spoken\n");
    EXPECT_EQ(heard, "");
    physics->Release();
}

TEST(BulletBrickPhysicsTest, AKitChannelIsFormattedForOnlyWhileAHandlerListens)
{
    KitMessages::SetHandler(KitMessageChannel::Message, Record);
    heard.clear();
    EXPECT_TRUE(KitMessages::IsHeard(KitMessageChannel::Message));
    KitMessages::WriteFormatted(KitMessageChannel::Message, "%d bodies at %.1f", 3, 0.5);
    EXPECT_EQ(heard, "3 bodies at 0.5");
    // A null handler and DropMessage both count as nobody listening, so IsHeard has to tell
    // DropMessage from a handler such as Record.
    for (KitMessages::Handler silent : {KitMessages::Handler(nullptr), KitMessages::DropMessage})
    {
        KitMessages::SetHandler(KitMessageChannel::Message, silent);
        EXPECT_FALSE(KitMessages::IsHeard(KitMessageChannel::Message));
    }
    KitMessages::SilenceAll();
}

TEST(BulletBrickPhysicsTest, TheSharedListHoldsTheLivingBoxesSpheresCapsulesAndCylinders)
{
    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    BulletSharedGeometryList& shared = physics->GetSharedGeometries();
    const float heights[4] = {0, 0, 0, 0};
    PhysicsGeometry* listed[] = {physics->CreateBox(Vector3(1, 1, 1)), physics->CreateSphere(0.5f),
                                 physics->CreateCapsule(0.5f, 1), physics->CreateCylinder(0.5f, 1)};
    PhysicsGeometry* unlisted[] = {physics->CreateConfigable(),
                                   physics->CreateSampledHeightField(UIntVector2(2, 2), Vector3(1, 1, 1), false,
                                                                     heights)};
    // This counts the whole list, so 4 also shows that the configurable and the height field added
    // nothing.
    EXPECT_EQ(shared.GetCount(), 4u);
    for (PhysicsGeometry* geometry : listed)
        EXPECT_TRUE(shared.Contains(KitSide(geometry)));
    for (PhysicsGeometry* geometry : unlisted)
        EXPECT_FALSE(shared.Contains(KitSide(geometry)));

    // A geometry that dies leaves the list, so shrinking the margin never walks freed memory.
    EXPECT_EQ(listed[1]->Release(), 0u);
    EXPECT_EQ(shared.GetCount(), 3u);
    shared.InflateAll(-0.007f);
    shared.RestoreAll();

    // Geometries may outlive the physics object.
    EXPECT_EQ(physics->Release(), 0u);
    // listed[1] is left out because its last reference went above. The list is not touched after
    // this point either, as it was reached through physics.
    for (PhysicsGeometry* geometry : {listed[0], listed[2], listed[3], unlisted[0], unlisted[1]})
        EXPECT_EQ(geometry->Release(), 0u);
}

TEST(BulletBrickPhysicsTest, EveryGeometryComesWithOneReferenceForTheCaller)
{
    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    const float heights[4] = {0, 0, 0, 0};
    PhysicsGeometry* geometries[] = {physics->CreateBox(Vector3(1, 1, 1)), physics->CreateSphere(0.5f),
                                     physics->CreateCapsule(0.5f, 1), physics->CreateCylinder(0.5f, 1),
                                     physics->CreateConfigable(),
                                     physics->CreateSampledHeightField(UIntVector2(2, 2), Vector3(1, 1, 1), false,
                                                                       heights)};
    for (PhysicsGeometry* geometry : geometries)
    {
        // A result of 2 shows that creation left the count at 1. The two releases then take it to
        // 1 and to 0.
        EXPECT_EQ(geometry->AddRef(), 2u);
        geometry->Release();
        EXPECT_EQ(geometry->Release(), 0u);
    }
    physics->Release();
}

} // namespace
} // namespace VARO
