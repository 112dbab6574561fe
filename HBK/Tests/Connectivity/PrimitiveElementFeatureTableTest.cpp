/*
 * Builds two elements from the same body snippet, one of them from a design whose feature table
 * has three spoiled entries, and compares the shapes both hand to the fake physics element. The
 * sound element serves as the yardstick, so no shape number or configuration is written out here.
 * Both are built while trace lines are kept, because the report about the left-out entries is
 * checked as well.
 */
#include "Base/TraceHook.h"
#include "Connectivity/PrimitiveElement.h"
#include "SceneTestSupport.h"
#include "Support/FakePhysics/FakePrimitiveElement.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::Testing {

namespace {

// A box, an axle and a 4 x 4 stud grid: field 0 is no grid, field 1 carries the studs.
const std::string Body = R"(<Collision><Box sX="1" sY="0.2" sZ="1"/></Collision>
  <Connectivity><Axel type="0" length="1"/><Simple2DField type="3" width="4" height="4" ty="0.32"/></Connectivity>)";

FakePrimitiveElement& Physics(PrimitiveElement& element)
{
    return *static_cast<FakePrimitiveElement*>(element.GetPhysicsElement());
}

std::string TraceSince(u32 start)
{
    return GetTraceLog().SubString(start).ToUTF8().GetData();
}

// A feature table that names no grid point, as a faulty loader could leave it, costs the
// element those studs, not the program: the other studs keep their shapes and numbers.
TEST(PrimitiveElementFeatureTableTest, FeaturesThatNameNoGridPointAreLeftOut)
{
    SceneWorld world;
    RefPointer<Primitive> sound = MakePrimitive(7600, Body);
    RefPointer<Primitive> damaged = MakePrimitive(7601, Body);
    using Lookup = Primitive::CollisionVolumeToAndFromFeatureLookup;
    // The table is spoiled in the design before an element is built from it, since the report and
    // the shapes come from building the element.
    Lookup& lookup = const_cast<Lookup&>(damaged->GetBone(0).featureLookup);
    ASSERT_GE(lookup.features.GetSize(), 4u);
    const Lookup::Feature kept = lookup.features[3];
    // Three ways to name no grid point: field 0 is the axle, point 999 is far outside a 4 x 4
    // grid, and field 7 does not exist in a body with two fields. Entry 3 stays whole.
    lookup.features[0].fieldIndex = 0;
    lookup.features[1].pointIndex = 999;
    lookup.features[2].fieldIndex = 7;

    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    const u32 traceStart = GetTraceLog().GetLength();
    RefPointer<PrimitiveElement> reference(
        new PrimitiveElement(sound.Get(), 0, Matrix3D(), world.creator.Get()));
    RefPointer<PrimitiveElement> element(
        new PrimitiveElement(damaged.Get(), 0, Matrix3D(), world.creator.Get()));
    const std::string trace = TraceSince(traceStart);
    // Put back before the first check on the result, as a failing ASSERT leaves the test at once.
    SetTraceFlags(savedFlags);

    EXPECT_NE(trace.find("3 entries of the feature table of design 7601, bone 0"), std::string::npos)
        << trace;
    EXPECT_EQ(trace.find("7600"), std::string::npos) << trace;

    const auto& expected = Physics(*reference).shapes;
    const auto& shapes = Physics(*element).shapes;
    ASSERT_EQ(shapes.GetSize(), expected.GetSize());
    // Shapes follow the order of the table, so entry 3's shape number less 3 is that of entry 0.
    const u32 first = element->GetFeatureShape(kept.fieldIndex, kept.pointIndex) - 3;
    for (u32 skipped = first; skipped < first + 3; ++skipped)
        EXPECT_EQ(shapes[skipped].configuration, 0u) << skipped;
    // A left-out entry keeps its slot with configuration 0, so later shapes do not move up.
    for (u32 index = first + 3; index < shapes.GetSize(); ++index)
    {
        EXPECT_EQ(shapes[index].configuration, expected[index].configuration) << index;
        EXPECT_EQ(shapes[index].placement.GetTranslation(), expected[index].placement.GetTranslation())
            << index;
    }
    EXPECT_EQ(element->GetFeatureShape(kept.fieldIndex, kept.pointIndex),
              reference->GetFeatureShape(kept.fieldIndex, kept.pointIndex));
}

} // namespace

} // namespace VARO::Testing
