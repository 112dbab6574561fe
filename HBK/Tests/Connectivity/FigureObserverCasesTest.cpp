/*
 * Runs four figure observers over small sets of fields and checks which field each one watches and
 * which others it opens or closes. A FigureCase describes the fields and the expected results; the
 * test picks the observer class from its Figure value and hands the case to Run. Run builds the
 * observer from the primitive's bone, attaches it by hand to a fresh element, then connects and
 * frees one field from both sides. Field numbers in the cases are positions in the XML, starting
 * at 0.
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

// The observers are built here from bones of a design that is none of the figures', so
// that no element gets the process-wide observer of its design and every case starts anew.
constexpr u32 PlainDesign = 9001;

constexpr char CaseBounds[] = R"(<Bounding><AABB minX="-0.4" minY="-0.4" minZ="-0.4" maxX="0.4" maxY="2" maxZ="0.4"/></Bounding>)";

// Selects the observer class for a case; the switch in the test turns the value into a template
// argument for Run.
enum class Figure
{
    Torso,
    SkeletonBody,
    Hip,
    MiniLegs,
};

// One row of the table. The vectors free and connected need one entry per field in fields, and Run
// stops the case if the size of free differs from the field count.
struct FigureCase
{
    const char* name;
    Figure figure;
    const char* fields;
    // Index of the watched field, or -1 when no field has the right kind, type and height.
    s32 observed;
    // Fields that open when the watched field connects. The list is filled even when nothing is
    // watched: the torso with its neck at 1.2811 still lists field 1, but has no observer to act
    // on it.
    std::vector<u32> enable;
    // Fields that close when the watched field connects and open again when it is free.
    std::vector<u32> disable;
    // Every field starts excluded, to show which bits the attach step leaves alone.
    bool startExcluded;
    // Excluded fields after attaching, while the observed field (field 0 without an
    // observer) is connected, and once it is free again.
    std::vector<bool> free;
    std::vector<bool> connected;
};

std::vector<bool> Excluded(const PrimitiveElement& element)
{
    std::vector<bool> excluded;
    for (const RefPointer<ConnectionField>& field : element.GetFields())
        excluded.push_back((field->GetFlags() & ConnectionField::ConnectDisabledFlag) != 0);
    return excluded;
}

class FigureObserverCasesTest : public ::testing::Test
{
protected:
    RefPointer<PrimitiveElement> Make(Primitive* primitive)
    {
        return VARO::Make<PrimitiveElement>(primitive, 0, Matrix3D(), world.creator.Get());
    }

    // Connects field of element to a plain fixed field, with the element on the first
    // side or on the second; returns the exclusions while connected, then disconnects.
    std::vector<bool> ExcludedWhileConnected(PrimitiveElement* element, u32 field, bool elementFirst)
    {
        // Each call makes a new partner element, so a connection from an earlier call cannot
        // affect this one.
        RefPointer<PrimitiveElement> other = Make(plug.Get());
        ConnectionField* own = element->GetFields()[field].Get();
        ConnectionField* plugField = other->GetFields()[0].Get();
        // The sides in the info must match the call below: the first element is the one
        // AddConnection is called on, the second is the one passed to it.
        PrimitiveConnectionInfo info = elementFirst ? PrimitiveConnectionInfo{element, other.Get(), own, plugField, {}}
                                                    : PrimitiveConnectionInfo{other.Get(), element, plugField, own, {}};
        PrimitiveElement* from = elementFirst ? element : other.Get();
        PrimitiveElement* to = elementFirst ? other.Get() : element;
        RefPointer<PrimitiveConnection> connection = from->AddConnection(info, to).connection;
        // Read before the disconnect, which lets the observer switch the flags back.
        const std::vector<bool> excluded = Excluded(*element);
        from->DisconnectFields(connection.Get());
        return excluded;
    }

    // Checks a case in three steps: what the observer found in the bone, what Attach does to the
    // flags, and what connecting and freeing a field does to them. The type argument must be
    // constructible from a bone and offer the getters and Attach used here.
    template <class Observer> void Run(const FigureCase& c)
    {
        RefPointer<Primitive> primitive =
            MakePrimitive(PlainDesign, std::string(CaseBounds) + "<Connectivity>" + c.fields + "</Connectivity>");
        // Declared before the element, so at the end of the function the local reference to the
        // element is dropped while the observer still exists.
        Observer observer(primitive->GetBone(0));
        EXPECT_EQ(observer.GetObservedField(), c.observed);
        EXPECT_EQ(std::vector<u32>(observer.GetEnableOnConnect().begin(), observer.GetEnableOnConnect().end()),
                  c.enable);
        EXPECT_EQ(std::vector<u32>(observer.GetDisableOnConnect().begin(), observer.GetDisableOnConnect().end()),
                  c.disable);

        RefPointer<PrimitiveElement> element = Make(primitive.Get());
        // The loops below rely on matching sizes. A failed ASSERT leaves only Run, so the
        // remaining cases are still tried.
        ASSERT_EQ(element->GetFields().GetSize(), c.free.size());
        for (const RefPointer<ConnectionField>& field : element->GetFields())
        {
            ASSERT_EQ(field->GetObserver(), nullptr) << "no design observer on a plain design";
            // Sets a known start for the attach step. With startExcluded, a flag that is still set
            // afterwards shows that Attach did not touch that field.
            field->SetFlags(c.startExcluded ? ConnectionField::ConnectDisabledFlag : 0);
        }
        observer.Attach(element->GetFields());
        // An observer is attached only if it has a field to watch and something to switch. A hip
        // with a top but no legs has observed 0 and two empty lists, so it gets none; a torso
        // without a neck has observed -1 and gets none either, although its enable list is not
        // empty.
        const bool attached = c.observed >= 0 && !(c.enable.empty() && c.disable.empty());
        for (u32 i = 0; i < element->GetFields().GetSize(); ++i)
        {
            const bool watched = attached && static_cast<s32>(i) == c.observed;
            EXPECT_EQ(element->GetFields()[i]->GetObserver() != nullptr, watched) << "field " << i;
        }

        EXPECT_EQ(Excluded(*element), c.free) << "after attaching";
        // Without an observer there is no watched field, so field 0 is connected instead to show
        // that nothing switches.
        const u32 connectedField = attached ? static_cast<u32>(c.observed) : 0;
        // The watched field may be on either side of a connection, and the observer has to react
        // the same way in both. The second pass also shows that the element can be connected again
        // after being freed.
        for (bool elementFirst : {true, false})
        {
            EXPECT_EQ(ExcludedWhileConnected(element.Get(), connectedField, elementFirst), c.connected)
                << (elementFirst ? "as the first field" : "as the second field");
            EXPECT_EQ(Excluded(*element), c.free) << "once free again";
        }
    }

    SceneWorld world;
    // The partner for the connections: one fixed field of type 4, on a design number next to the
    // plain one.
    RefPointer<Primitive> plug = MakePrimitive(PlainDesign + 1, std::string(CaseBounds) + R"(<Connectivity><Fixed type="4"/></Connectivity>)");
};

TEST_F(FigureObserverCasesTest, TheObserversWatchOneFieldAndSwitchTheExclusionOfOthers)
{
    // In the first case field 0 is the neck. While it is free, hinge 1 at 1.43 is closed and hinge
    // 2 at 0.9 is open; connecting the neck swaps the two. Field 3 is a neck type at the wrong
    // height and field 4 a hinge of type 200, so both stay open throughout. Several cases sit
    // close to the height limits: 1.2805 is a neck and 1.2811 is not, 0.0009 still counts as the
    // hip's top, and 0.9588 is the top of the short legs while 0.96 is not.
    const FigureCase cases[] = {
        {"torso: the neck at 1.2805 counts; the shoulder hinges open, other type-201 hinges close",
         Figure::Torso,
         R"(<Fixed type="31" ty="1.2805"/><Hinge type="201" ty="1.43" tx="0.7"/><Hinge type="201" ty="0.9"/>
            <Fixed type="31" ty="0.5"/><Hinge type="200" ty="1.43" tx="-0.7"/>)",
         0, {1}, {2}, false,
         {false, true, false, false, false},
         {false, false, true, false, false}},
        {"torso: a neck at 1.2811 is no neck, so nothing is watched",
         Figure::Torso, R"(<Fixed type="31" ty="1.2811"/><Hinge type="201" ty="1.43"/>)", -1, {1}, {}, false,
         {false, false}, {false, false}},
        {"torso: a field at the neck's height of another type or kind is no neck",
         Figure::Torso, R"(<Fixed type="4" ty="1.28"/><Hinge type="31" ty="1.28"/><Hinge type="201" ty="1.43"/>)",
         -1, {2}, {}, false, {false, false, false}, {false, false, false}},
        {"skeleton body: its own neck and shoulder heights",
         Figure::SkeletonBody,
         R"(<Fixed type="31" ty="1.28"/><Fixed type="31" ty="1.7605"/><Hinge type="201" ty="1.9095"/>
            <Hinge type="201" ty="1.43"/>)",
         1, {2}, {3}, false,
         {false, false, true, false},
         {false, false, false, true}},
        {"hip: the top opens the leg fields; other kinds and types are no business of it",
         Figure::Hip,
         R"(<Fixed type="5"/><Fixed type="5" ty="-0.32" tx="0.4"/><Fixed type="5" ty="-0.32" tx="-0.4"/>
            <Fixed type="4" ty="-0.32"/><Hinge type="5" ty="-0.32"/>)",
         0, {1, 2}, {}, false,
         {false, true, true, false, false},
         {false, false, false, false, false}},
        {"hip: of two fields at the top's height the last is watched, the first left alone",
         Figure::Hip, R"(<Fixed type="5"/><Fixed type="5" ty="0.0009"/><Fixed type="5" ty="-0.32"/>)", 1, {2}, {},
         false, {false, false, true}, {false, false, false}},
        {"hip: a top with nothing to switch gets no observer and keeps its bit",
         Figure::Hip, R"(<Fixed type="5"/><Hinge type="201"/>)", 0, {}, {}, true, {true, true}, {true, true}},
        {"short legs: the top at 0.9588 opens the others",
         Figure::MiniLegs, R"(<Fixed type="5" ty="0.9588"/><Fixed type="5"/>)", 0, {1}, {}, false, {false, true},
         {false, false}},
        {"short legs: 0.96 is too far from the top's height, so nothing is watched",
         Figure::MiniLegs, R"(<Fixed type="5" ty="0.96"/><Fixed type="5"/>)", -1, {0, 1}, {}, false,
         {false, false}, {false, false}},
    };
    for (const FigureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The observer type has to be known at compile time, so each value needs its own call of
        // Run; a new Figure value needs a new case here, or its rows would check nothing.
        switch (c.figure)
        {
        case Figure::Torso:
            Run<MannekTorsoConnectionFieldObserver>(c);
            break;
        case Figure::SkeletonBody:
            Run<MannekSkeletonBodyConnectionFieldObserver>(c);
            break;
        case Figure::Hip:
            Run<MannekHipConnectionFieldObserver>(c);
            break;
        case Figure::MiniLegs:
            Run<MannekMiniLegsConnectionFieldObserver>(c);
            break;
        }
    }
}

} // namespace

} // namespace VARO::Testing
