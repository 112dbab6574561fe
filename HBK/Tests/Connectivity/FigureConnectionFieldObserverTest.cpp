/*
 * Connects one field of a hip or torso element to a head element and compares which fields carry
 * the ConnectDisabledFlag before, during and after. Make builds an element from a shared
 * primitive, Closed reads the flags as one bool per field, and ClosedWhileConnected makes and
 * breaks the connection around such a reading. The expected vectors follow the order of the fields
 * in the primitive's XML, so reordering those fields means reordering the vectors as well.
 */
#include "Connectivity/FigureConnectionFieldObserver.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {

namespace {

constexpr char FigureBounds[] = R"(<Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="1.6" maxZ="0.4"/></Bounding>)";

RefPointer<Primitive> FigurePrimitive(u32 designID, const std::string& fields)
{
    return MakePrimitive(designID, std::string(FigureBounds) + "<Connectivity>" + fields + "</Connectivity>");
}

// The figure designs' observers are process-wide, built from the first bone asked for:
// every test uses these primitives.
Primitive* Hip()
{
    // Field 0 at the origin is the top, 1 and 2 half a unit below are the legs, and 3 is a hinge
    // that keeps its state in the tests.
    static RefPointer<Primitive> hip = FigurePrimitive(FigureConnectionFieldObserver::HipDesign, R"(
        <Fixed type="5"/><Fixed type="5" ty="-0.5" tx="0.4"/><Fixed type="5" ty="-0.5" tx="-0.4"/>
        <Hinge type="2"/>)");
    return hip.Get();
}

Primitive* Torso()
{
    // Field 0 is the neck, 1 the hinge at shoulder height, 2 a hinge far below it, and 3 a hinge
    // just too high to count as a shoulder.
    static RefPointer<Primitive> torso = FigurePrimitive(FigureConnectionFieldObserver::TorsoDesign, R"(
        <Fixed type="31" ty="1.2805"/><Hinge type="201" ty="1.43" tx="0.6"/><Hinge type="201" ty="0.4"/>
        <Hinge type="201" ty="1.4311" tx="-0.6"/>)");
    return torso.Get();
}

Primitive* Head()
{
    static RefPointer<Primitive> head = FigurePrimitive(7520, R"(<Fixed type="4"/>)");
    return head.Get();
}

class FigureConnectionFieldObserverTest : public ::testing::Test
{
protected:
    RefPointer<PrimitiveElement> Make(Primitive* primitive)
    {
        return VARO::Make<PrimitiveElement>(primitive, 0, Matrix3D(), world.creator.Get());
    }

    // Which fields refuse new connections.
    static std::vector<bool> Closed(const PrimitiveElement& element)
    {
        std::vector<bool> closed;
        for (const RefPointer<ConnectionField>& field : element.GetFields())
            closed.push_back((field->GetFlags() & ConnectionField::ConnectDisabledFlag) != 0);
        return closed;
    }

    // Connects the head's field to field of element, then disconnects it again, and
    // returns the states while connected.
    std::vector<bool> ClosedWhileConnected(PrimitiveElement* element, u32 field)
    {
        RefPointer<PrimitiveElement> head = Make(Head());
        // The head is the first side of the info because AddConnection is called on it; the
        // element under test is the second.
        PrimitiveConnectionInfo info{head.Get(), element, head->GetFields()[0].Get(), element->GetFields()[field].Get(),
                                     {}};
        RefPointer<PrimitiveConnection> connection = head->AddConnection(info, element).connection;
        // The flags are copied before the disconnect, which switches them back.
        const std::vector<bool> closed = Closed(*element);
        head->DisconnectFields(connection.Get());
        return closed;
    }

    SceneWorld world;
};

TEST_F(FigureConnectionFieldObserverTest, HipOpensItsLegFieldsOnlyWhileItsTopIsConnected)
{
    RefPointer<PrimitiveElement> hip = Make(Hip());
    EXPECT_EQ(Closed(*hip), (std::vector<bool>{false, true, true, false}));
    EXPECT_NE(hip->GetFields()[0]->GetObserver(), nullptr);

    EXPECT_EQ(ClosedWhileConnected(hip.Get(), 0), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(Closed(*hip), (std::vector<bool>{false, true, true, false})) << "closed again once disconnected";
    EXPECT_EQ(ClosedWhileConnected(hip.Get(), 1), (std::vector<bool>{false, true, true, false}))
        << "another field connecting switches nothing";
}

TEST_F(FigureConnectionFieldObserverTest, TorsoSwapsItsShoulderFieldsWhenItsNeckConnects)
{
    RefPointer<PrimitiveElement> torso = Make(Torso());
    // 1.2805 counts as the neck's height, 1.4311 is no longer the shoulders'.
    EXPECT_EQ(Closed(*torso), (std::vector<bool>{false, true, false, false}));
    // With the neck taken, field 1 opens and fields 2 and 3 close. Field 3 at 1.4311 behaves like
    // the hinge at 0.4, which shows that it missed the shoulder height.
    EXPECT_EQ(ClosedWhileConnected(torso.Get(), 0), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(Closed(*torso), (std::vector<bool>{false, true, false, false}));
}

TEST_F(FigureConnectionFieldObserverTest, OneObserverServesEveryElementOfTheDesign)
{
    RefPointer<PrimitiveElement> first = Make(Hip());
    RefPointer<PrimitiveElement> second = Make(Hip());
    // Two separate elements report the same observer pointer, so the observer must not hold state
    // that belongs to one element.
    EXPECT_EQ(first->GetFields()[0]->GetObserver(), second->GetFields()[0]->GetObserver());
    ClosedWhileConnected(first.Get(), 0);
    EXPECT_EQ(Closed(*second), (std::vector<bool>{false, true, true, false})) << "each element keeps its own state";
    // Design 7520 is neither the hip nor the torso, and asking for its observer gives null.
    EXPECT_EQ(FigureConnectionFieldObserver::ForDesign(7520, Head()->GetBone(0)), nullptr);
}

} // namespace

} // namespace VARO::Testing
