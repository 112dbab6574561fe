/*
 * Checks the geometries the physics hands out against the kit geometry behind each. Sizes are
 * reported without the 0.007 margin that the kit shape carries on every side; KitSide reaches the
 * part that inflates and restores that shape. Further tests cover interface queries, numbered
 * configurations and height fields. No scene is involved: tests create geometries from the shared
 * physics object and release them by hand, and several expect exact reference counts, so an extra
 * or missing reference makes them fail.
 */
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometryCylinder.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "KitSideOfGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

// Dereferences without a check, so it must not be given a configable geometry, which has no kit
// geometry.
KitGeometry& Kit(PhysicsGeometry* geometry)
{
    return *KitSide(geometry)->GetKitGeometry();
}

// Takes full edge lengths, while the box itself is created from and reports half extents.
void ExpectBoxEdges(PhysicsGeometry* box, double x, double y, double z)
{
    double edges[3];
    Kit(box).GetBoxEdges(edges);
    EXPECT_NEAR(edges[0], x, 1e-6);
    EXPECT_NEAR(edges[1], y, 1e-6);
    EXPECT_NEAR(edges[2], z, 1e-6);
}

class BulletPhysicsGeometryTest : public testing::Test
{
protected:
    // Gives back the reference that each test's fixture took with GetInstance.
    ~BulletPhysicsGeometryTest() override { physics->Release(); }

    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
};

TEST_F(BulletPhysicsGeometryTest, ABoxStandsTheSharedMarginBeyondTheSizeItReports)
{
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(0.4f, 0.1f, 0.4f));
    // Twice 0.4 plus a margin of 0.007 at both ends makes 0.814.
    ExpectBoxEdges(box, 0.814, 0.214, 0.814);
    const Vector3 reported = box->GetHalfExtents();
    EXPECT_NEAR(reported.x, 0.4f, 1e-6f);
    EXPECT_NEAR(reported.y, 0.1f, 1e-6f);
    EXPECT_NEAR(reported.z, 0.4f, 1e-6f);

    // The amount is added once to the whole edge, not once a side: 0.814 becomes 0.807. Calls add
    // up until Restore.
    KitSide(box)->Inflate(-0.007f);
    ExpectBoxEdges(box, 0.807, 0.207, 0.807);
    // Each edge is judged alone: 0.807 shrinks to 0.307, but 0.207 would go below zero and stays
    // as it is.
    KitSide(box)->Inflate(-0.5f);
    ExpectBoxEdges(box, 0.307, 0.207, 0.307);
    KitSide(box)->Restore();
    ExpectBoxEdges(box, 0.814, 0.214, 0.814);
    box->Release();
}

TEST_F(BulletPhysicsGeometryTest, RoundShapesGrowWhereTheyStayPositiveAndRestore)
{
    PhysicsGeometrySphere* sphere = physics->CreateSphere(0.5f);
    EXPECT_NEAR(Kit(sphere).GetRadius(), 0.507, 1e-6);
    EXPECT_NEAR(sphere->GetRadius(), 0.5f, 1e-6f);
    // A radius of 0.507 less 1 would be negative, so the call changes nothing.
    KitSide(sphere)->Inflate(-1.0f);
    EXPECT_NEAR(Kit(sphere).GetRadius(), 0.507, 1e-6);
    KitSide(sphere)->Inflate(0.1f);
    EXPECT_NEAR(sphere->GetRadius(), 0.6f, 1e-6f);
    KitSide(sphere)->Restore();
    EXPECT_NEAR(Kit(sphere).GetRadius(), 0.507, 1e-6);

    PhysicsGeometryCapsule* capsule = physics->CreateCapsule(0.5f, 2.0f);
    // Only the radius grows; the height keeps its 2.0.
    KitSide(capsule)->Inflate(0.1f);
    EXPECT_NEAR(capsule->GetRadius(), 0.6f, 1e-6f);
    EXPECT_NEAR(capsule->GetHeight(), 2.0f, 1e-6f);
    KitSide(capsule)->Restore();
    EXPECT_NEAR(capsule->GetRadius(), 0.5f, 1e-6f);

    PhysicsGeometryCylinder* cylinder = physics->CreateCylinder(0.5f, 0.3f);
    // The radius drops to 0.1, while the height, which would come out at -0.1, stays 0.3.
    KitSide(cylinder)->Inflate(-0.4f);
    EXPECT_NEAR(cylinder->GetRadius(), 0.1f, 1e-6f);
    EXPECT_NEAR(cylinder->GetHeight(), 0.3f, 1e-6f);
    KitSide(cylinder)->Restore();
    EXPECT_NEAR(cylinder->GetRadius(), 0.5f, 1e-6f);
    EXPECT_NEAR(cylinder->GetHeight(), 0.3f, 1e-6f);

    sphere->Release();
    capsule->Release();
    cylinder->Release();
}

TEST_F(BulletPhysicsGeometryTest, EachGeometryAnswersItsOwnIdTheGeometryIdAndTheKitId)
{
    const float heights[4] = {0, 0, 0, 0};
    struct Case
    {
        PhysicsGeometry* geometry;
        const InterfaceId& ownId;
        u32 type;
    };
    const Case cases[] = {
        {physics->CreateSphere(0.5f), PhysicsGeometrySphere::GetInterfaceId(), PhysicsGeometryType::Sphere},
        {physics->CreateBox(Vector3(1, 1, 1)), PhysicsGeometryBox::GetInterfaceId(), PhysicsGeometryType::Box},
        {physics->CreateCapsule(0.5f, 1), PhysicsGeometryCapsule::GetInterfaceId(), PhysicsGeometryType::Capsule},
        {physics->CreateCylinder(0.5f, 1), PhysicsGeometryCylinder::GetInterfaceId(), PhysicsGeometryType::Cylinder},
        {physics->CreateConfigable(), PhysicsGeometryConfigable::GetInterfaceId(), PhysicsGeometryType::Configable},
        {physics->CreateSampledHeightField(UIntVector2(2, 2), Vector3(1, 1, 1), false, heights),
         PhysicsGeometrySampledHeightField::GetInterfaceId(), PhysicsGeometryType::SampledHeightField},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.type);
        PhysicsGeometry* geometry = entry.geometry;
        EXPECT_EQ(geometry->GetType(), entry.type);
        void* out = nullptr;
        EXPECT_EQ(geometry->QueryInterface(entry.ownId, &out), InterfaceResult::Ok);
        EXPECT_EQ(out, geometry);
        EXPECT_EQ(geometry->QueryInterface(PhysicsGeometry::GetInterfaceId(), &out), InterfaceResult::Ok);
        EXPECT_EQ(out, geometry);
        EXPECT_EQ(geometry->QueryInterface(BulletPhysicsGeometry::GetInterfaceId(), &out), InterfaceResult::Ok);
        // Compares two truth values, so it demands both directions: the configable has no kit
        // geometry, and every other type has one.
        EXPECT_EQ(static_cast<BulletPhysicsGeometry*>(out)->GetKitGeometry() == nullptr,
                  entry.type == PhysicsGeometryType::Configable);
        // A refusal also clears out, which still held the answer before, and adds no reference.
        EXPECT_EQ(geometry->QueryInterface(IUnknown::GetInterfaceId(), &out), InterfaceResult::NoInterface);
        EXPECT_EQ(out, nullptr);
        // Asks for another type's id: the sphere's for the box, the box's for all the rest.
        EXPECT_EQ(geometry->QueryInterface(PhysicsGeometryBox::GetInterfaceId() == entry.ownId
                                               ? PhysicsGeometrySphere::GetInterfaceId()
                                               : PhysicsGeometryBox::GetInterfaceId(),
                                           &out),
                  InterfaceResult::NoInterface);
        // Three answers, three references.
        EXPECT_EQ(geometry->AddRef(), 5u);
        // Creation, three answers and the AddRef above make five references, so five releases
        // return 4 down to 0. The unsigned counter then wraps to its largest value, which ends the
        // loop.
        for (u32 remaining = 4; remaining != static_cast<u32>(-1); --remaining)
            EXPECT_EQ(geometry->Release(), remaining);
    }
}

TEST_F(BulletPhysicsGeometryTest, AConfigurationIsNumberedFromOneAndFilledOnce)
{
    PhysicsGeometryConfigable* configable = physics->CreateConfigable();
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(1, 1, 1));
    PhysicsPlacedGeometry entries[2];
    entries[0].geometry = box;
    entries[1].geometry = box;
    entries[1].placement.SetTranslation(Vector3(0, 2, 0));

    // Id 0 is refused because numbering starts at one.
    EXPECT_FALSE(configable->SetConfiguration(0, entries, 2));
    EXPECT_TRUE(configable->SetConfiguration(3, entries, 2));
    // Filling id 3 first makes room for 0 to 3, so the count is one more than the highest id. The
    // ids skipped exist but are empty, and asking beyond the end also answers 0.
    EXPECT_EQ(configable->GetConfigurationCount(), 4u);
    for (u32 id : {0u, 1u, 2u, 4u})
        EXPECT_EQ(configable->GetGeometryCount(id), 0u) << id;
    EXPECT_EQ(configable->GetGeometryCount(3), 2u);
    // An id that holds entries cannot be filled again, even with fewer; one that was skipped can
    // still be set, even to an empty list.
    EXPECT_FALSE(configable->SetConfiguration(3, entries, 1));
    EXPECT_TRUE(configable->SetConfiguration(2, entries, 0));

    PhysicsPlacedGeometry found;
    EXPECT_TRUE(configable->GetGeometry(3, 1, found));
    EXPECT_EQ(found.geometry, box);
    EXPECT_EQ(found.placement.GetTranslation().y, 2.0f);
    EXPECT_FALSE(configable->GetGeometry(3, 2, found));
    EXPECT_FALSE(configable->GetGeometry(4, 0, found));

    // The configuration holds the box: two entries, two references, none left by the getter.
    EXPECT_EQ(box->AddRef(), 4u);
    // Undoes the AddRef that was used to read the count. Releasing the configable drops its two
    // references, so the test's own is the last.
    box->Release();
    configable->Release();
    EXPECT_EQ(box->Release(), 0u);
}

TEST_F(BulletPhysicsGeometryTest, AConfigurationTakesAllItsEntriesOrNone)
{
    PhysicsGeometryConfigable* configable = physics->CreateConfigable();
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(1, 1, 1));
    PhysicsPlacedGeometry entries[2];
    entries[0].geometry = box;
    // The second entry has no geometry yet, so the valid first one is refused along with it.
    EXPECT_FALSE(configable->SetConfiguration(1, entries, 2));
    EXPECT_EQ(configable->GetGeometryCount(1), 0u);
    EXPECT_FALSE(configable->SetConfiguration(1, nullptr, 2));
    // A configable is not accepted as an entry of its own configuration.
    entries[1].geometry = configable;
    EXPECT_FALSE(configable->SetConfiguration(1, entries, 2));
    EXPECT_EQ(configable->GetGeometryCount(1), 0u);
    // Reaching 0 shows that none of the refused calls kept a reference to the box.
    EXPECT_EQ(box->Release(), 0u);
    configable->Release();
}

// Lives outside the tests because the handler is a plain function and has no object to write to.
std::string heardErrors;

void RecordError(KitMessageChannel channel, const char* text)
{
    if (channel == KitMessageChannel::Error)
        heardErrors += text;
}

TEST_F(BulletPhysicsGeometryTest, AHeightFieldKeepsItsSamplesAndRefusesOnesBeyondIt)
{
    // Three columns of two samples, row after row.
    const float heights[6] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, -5.0f};
    PhysicsGeometrySampledHeightField* field =
        physics->CreateSampledHeightField(UIntVector2(3, 2), Vector3(0.8f, 0.5f, 0.4f), true, heights);
    u32 columns = 0;
    u32 rows = 0;
    field->GetSampleCounts(columns, rows);
    EXPECT_EQ(columns, 3u);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(field->GetCellSize().x, 0.8f);
    EXPECT_TRUE(field->GetFlag());
    // Samples of one column lie together: column 2, row 1 is index 2 * 2 + 1 = 5, the value -5.
    for (u32 column = 0; column < 3; ++column)
        for (u32 row = 0; row < 2; ++row)
            EXPECT_FLOAT_EQ(field->GetHeight(UIntVector2(column, row)), heights[column * 2 + row]);
    double kitHeight = 0.0;
    ASSERT_TRUE(Kit(field).GetSample(2, 1, kitHeight));
    // The kit side holds scaled heights, -5 times the cell size's y of 0.5, while GetHeight
    // returns the sample as given.
    EXPECT_DOUBLE_EQ(kitHeight, -2.5);

    KitMessages::SetHandler(KitMessageChannel::Error, RecordError);
    heardErrors.clear();
    // (0, 2) would read the next column's first sample if only the flat index were checked.
    for (const UIntVector2& beyond : {UIntVector2(0, 2), UIntVector2(3, 0), UIntVector2(0xFFFFFFFF, 0xFFFFFFFF)})
    {
        // Column 0, row 2 gives index 2, which lies inside the array, so each coordinate has to be
        // checked by itself; column 3, row 0 gives 6, just past its end. Each refusal must both
        // return 0 and report an error.
        EXPECT_EQ(field->GetHeight(beyond), 0.0f);
        EXPECT_NE(heardErrors, "");
        heardErrors.clear();
    }
    // Handlers are set for the whole program, so recording must end before other tests run.
    KitMessages::SilenceAll();
    field->Release();
}

TEST_F(BulletPhysicsGeometryTest, AHeightFieldNeedsAtLeastOneCell)
{
    const float heights[4] = {0, 0, 0, 0};
    // A cell needs two samples each way, so a single column is refused whatever its length.
    // Missing heights are refused too, and there is nothing to release after a refusal.
    EXPECT_EQ(physics->CreateSampledHeightField(UIntVector2(1, 4), Vector3(1, 1, 1), false, heights), nullptr);
    EXPECT_EQ(physics->CreateSampledHeightField(UIntVector2(4, 0), Vector3(1, 1, 1), false, heights), nullptr);
    EXPECT_EQ(physics->CreateSampledHeightField(UIntVector2(2, 2), Vector3(1, 1, 1), false, nullptr), nullptr);
}

} // namespace
} // namespace VARO
