#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "SceneTestSupport.h"
#include "Support/FakePhysics/FakePrimitiveElement.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::Testing {

namespace {

constexpr char ShapeBounds[] = R"(<Bounding><AABB minX="0" minY="0" minZ="0" maxX="2" maxY="0.32" maxZ="1.2"/></Bounding>
  <Collision><Box sX="1" sY="0.16" sZ="0.6" tx="1" ty="0.16" tz="0.6"/></Collision>)";

// A 5 x 3 grid whose eight interior points are listed row by row between filler borders.
std::string Grid(u32 type, const char* y, const std::string& row1, const std::string& row2)
{
    const std::string border = "29:0,29:0,29:0,29:0,29:0,29:0";
    return "<Custom2DField type=\"" + std::to_string(type) + "\" width=\"5\" height=\"3\" ty=\"" + y + "\">" +
           border + ",\n29:0," + row1 + ",29:0,\n29:0," + row2 + ",29:0,\n" + border + "</Custom2DField>";
}

// The interior points of the grids, in the order their stud shapes are made.
const u32 Interior[8] = {7, 8, 9, 10, 13, 14, 15, 16};

// Studs of every kind that has a shape of its own, over points of every kind that covers
// them differently; and a flexible ball on each, whose joint keeps the two apart.
class FeaturePointShapeTest : public ::testing::Test
{
protected:
    FeaturePointShapeTest()
    {
        static RefPointer<Primitive> studs = MakePrimitive(
            7500, std::string(ShapeBounds) + "<Connectivity>" +
                      Grid(23, "0.32", "30:1,31:1:16,36:1:8,0:1:4", "0:1:8,0:1:16,0:1,0:1:12") +
                      "<Ball type=\"999000\" flexAttributes=\"-30,30,0,0,0\"/></Connectivity>");
        static RefPointer<Primitive> tubes = MakePrimitive(
            7501, std::string(ShapeBounds) + "<Connectivity>" +
                      Grid(22, "0", "9:1:32,16:1,11:1:32,12:1", "9:1,16:1,11:1,18:1") +
                      "<Ball type=\"999001\" flexAttributes=\"-30,30,0,0,0\"/></Connectivity>");
        Matrix3D above;
        above.SetTranslationMatrix(Vector3(0.0f, 0.32f, 0.0f));
        top = Make<PrimitiveElement>(tubes.Get(), 0, above, world.creator.Get());
        bottom = Make<PrimitiveElement>(studs.Get(), 0, Matrix3D(), world.creator.Get());
    }

    FakePrimitiveElement& Physics(PrimitiveElement* element)
    {
        return *static_cast<FakePrimitiveElement*>(element->GetPhysicsElement());
    }

    std::vector<u32> StudConfigurations()
    {
        std::vector<u32> configurations;
        for (u32 point : Interior)
        {
            const u32 shape = bottom->GetFeatureShape(0, point);
            configurations.push_back(shape == PrimitiveElement::NoFeatureShape
                                         ? 99
                                         : Physics(bottom.Get()).shapes[shape].configuration);
        }
        return configurations;
    }

    // top's tubes onto bottom's studs, found from the tube side.
    PrimitiveConnection* PressTogether(u32 pointCount = 8)
    {
        PrimitiveConnectionInfo info{top.Get(), bottom.Get(), top->GetFields()[0].Get(), bottom->GetFields()[0].Get(),
                                     {}};
        for (u32 i = 0; i < pointCount; ++i)
            info.indices.Append(ConnectionFieldIndex{Interior[i], Interior[i]});
        return top->AddConnection(info, bottom.Get()).connection.Get();
    }

    const ConnectionFieldPlanar& StudGrid()
    {
        return *ConnectionField::As<ConnectionFieldPlanar>(bottom->GetFields()[0].Get());
    }

    SceneWorld world;
    RefPointer<PrimitiveElement> top;
    RefPointer<PrimitiveElement> bottom;
};

TEST_F(FeaturePointShapeTest, StudsGetTheShapeOfTheirTypeOrFlagsAfterTheBoneVolumes)
{
    FakePrimitiveElement& physics = Physics(bottom.Get());
    ASSERT_EQ(physics.shapes.GetSize(), 1u + 8u);
    EXPECT_EQ(StudConfigurations(), (std::vector<u32>{5, 6, 7, 2, 3, 4, 1, 2}));
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_EQ(bottom->GetFeatureShape(0, Interior[i]), 1 + i);
        EXPECT_EQ(physics.shapes[1 + i].geometry.Get(), world.creator->GetConfigurableGeometry());
    }
    // Point 16 stands in column 4 of row 2, on the grid at height 0.32.
    EXPECT_LT((physics.shapes[8].placement.GetTranslation() - Vector3(1.6f, 0.32f, 0.8f)).GetLength(), 1e-5f);
    EXPECT_EQ(bottom->GetFeatureShape(0, 0), PrimitiveElement::NoFeatureShape) << "border points have no shape";
    BasicArray<Pair<BaseBrickPhysicsPrimitiveElement*, u32>> features;
    bottom->GetFeatureForCollisionVolume(0, 0, features);
    bottom->GetFeatureForCollisionVolume(0, 9, features);
    bottom->GetFeatureForCollisionVolume(1, 9, features);
    ASSERT_EQ(features.GetSize(), 1u);
    EXPECT_EQ(features[0].first, bottom->GetPhysicsElement());
    EXPECT_EQ(features[0].second, 3u);
    EXPECT_EQ(Physics(top.Get()).shapes.GetSize(), 1u) << "a tube grid carries no stud shapes";
}

TEST_F(FeaturePointShapeTest, CoveredStudsCollideAsThePointOverThemAllows)
{
    PressTogether();
    // Over a 9 or 11 with room under it a stud keeps an edge, under a 16 it stays as it
    // was, under anything else it is gone.
    EXPECT_EQ(StudConfigurations(), (std::vector<u32>{2, 6, 2, 0, 0, 4, 0, 0}));
}

TEST_F(FeaturePointShapeTest, DisconnectingGivesEveryStudItsShapeBackAndFreesThePoints)
{
    const std::vector<u32> before = StudConfigurations();
    const u32 freeBefore = StudGrid().GetFreeCount();
    RefPointer<PrimitiveConnection> connection(PressTogether());
    ASSERT_NE(StudConfigurations(), before);
    ASSERT_LT(StudGrid().GetFreeCount(), freeBefore);

    ASSERT_EQ(connection->GetElementA(), top.Get());
    top->DisconnectFields(connection.Get());

    EXPECT_EQ(StudConfigurations(), before);
    EXPECT_EQ(StudGrid().GetFreeCount(), freeBefore);
    EXPECT_TRUE(connection->GetConnections().IsEmpty());
}

TEST_F(FeaturePointShapeTest, APairThatKeepsTheElementsApartLetsThemCollideAgainWhenDisconnected)
{
    PrimitiveConnectionInfo balls{bottom.Get(), top.Get(), bottom->GetFields()[1].Get(), top->GetFields()[1].Get(),
                                  {}};
    RefPointer<PrimitiveConnection> connection(bottom->AddConnection(balls, top.Get()).connection);
    EXPECT_EQ(Physics(bottom.Get()).linked.GetSize(), 1u);
    EXPECT_EQ(Physics(bottom.Get()).linked[0], top->GetPhysicsElement());
    const std::vector<u32> studs = StudConfigurations();

    bottom->DisconnectFields(connection.Get());
    EXPECT_TRUE(Physics(bottom.Get()).linked.IsEmpty());
    EXPECT_EQ(StudConfigurations(), studs) << "a pair of other fields changes no grid point's shape";
}

} // namespace

} // namespace VARO::Testing

namespace VARO::Testing {

namespace {

// Counts the volumes handed over and keeps the placement of the bone's box.
class CountingVisitor : public PrimitiveElement::CollisionVolumeVisitor
{
public:
    void VisitBox(PhysicsGeometryBox* box, const Matrix3D& world) override
    {
        if (boxes++ == 0)
        {
            firstBox = world;
            firstHalfExtents = box->GetHalfExtents();
        }
    }
    void VisitSphere(PhysicsGeometrySphere*, const Matrix3D&) override { ++spheres; }
    void VisitCapsule(PhysicsGeometryCapsule*, const Matrix3D&) override { ++capsules; }

    u32 boxes = 0;
    u32 spheres = 0;
    u32 capsules = 0;
    Matrix3D firstBox;
    Vector3 firstHalfExtents;
};

TEST_F(FeaturePointShapeTest, VisitingHandsOverTheVolumesThatCollide)
{
    Matrix3D away;
    away.SetTranslationMatrix(Vector3(10.0f, 0.0f, 0.0f));
    CountingVisitor free;
    bottom->VisitCollisionVolumes(free, away);
    // The box, then the boxes of the studs' shapes: 5, 6, 7, 2, 3, 4, 1 and 2 hold 1, 4, 2,
    // 4, 3, 1, 1 and 4 boxes.
    EXPECT_EQ(free.boxes, 1u + 20u);
    EXPECT_EQ(free.spheres + free.capsules, 0u);
    EXPECT_LT((free.firstBox.GetTranslation() - Vector3(11.0f, 0.16f, 0.6f)).GetLength(), 1e-5f);

    PressTogether();
    CountingVisitor covered;
    bottom->VisitCollisionVolumes(covered, away);
    // Left showing: 2, 6, 2 and 4; the hidden studs give nothing.
    EXPECT_EQ(covered.boxes, 1u + 13u);
}

} // namespace

} // namespace VARO::Testing
