/*
 * Checks which connections of a pulled element survive UpdatePulledElementConnections. The fixture
 * places elements, assigns them to parts and prepares connection records with scripted fields; the
 * test adds these records to the scene in one batch, runs the update once and looks up each
 * neighbour again. A connection stays only if it is a flexible joint and both ends belong to the
 * same part.
 */
#include "Connectivity/UpdatePulledElementConnections.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveConnection.h"
#include "PullTestSupport.h"
#include "ScriptedField.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {
namespace {

// The element at the origin joined to three neighbours: one of its own flexible part by a
// flexible joint, one of its part by an ordinary connection, one of another part.
class UpdatePulledElementConnectionsTest : public ::testing::Test
{
protected:
    PrimitiveElement* Neighbour(const Vector3& position, Part* part)
    {
        PrimitiveElement* element = pull.AddElementAt("", position);
        element->SetPart(part);
        return element;
    }
    // Only prepares the record; nothing is connected until the scene receives it. The type goes to
    // the first element's field alone, while the second field keeps type 0, so the pulled element
    // has to be passed as `a`.
    PrimitiveConnectionInfo Join(PrimitiveElement* a, PrimitiveElement* b, u32 typeOfA)
    {
        const ScriptedField::Frame frame{Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3()};
        RefPointer<ScriptedField> fieldA =
            ScriptedField::Make(ConnectionFieldKind::Ball, frame, frame, false, typeOfA);
        RefPointer<ScriptedField> fieldB = ScriptedField::Make(ConnectionFieldKind::Ball, frame, frame);
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        return PrimitiveConnectionInfo{a, b, fieldA.Get(), fieldB.Get(), {}};
    }

    // The fields outlive the scene, whose last Clear disconnects them.
    std::vector<RefPointer<ScriptedField>> fields;
    PullWorld pull;
};

// The four neighbours cover the combinations of same or other part with joint type or ordinary
// type, so neither condition alone can pass the test.
TEST_F(UpdatePulledElementConnectionsTest, FlexibleJointsOfItsOwnPartStayAndEveryOtherConnectionIsReEvaluated)
{
    RefPointer<Primitive> design = MakePrimitive(7790, "");
    RefPointer<Part> flexible(pull.world.creator->CreatePart(design.Get()));
    RefPointer<Part> other(pull.world.creator->CreatePart(design.Get()));
    PrimitiveElement* pulled = Neighbour(Vector3(), flexible.Get());
    PrimitiveElement* jointed = Neighbour(Vector3(2, 0, 0), flexible.Get());
    PrimitiveElement* plainSamePart = Neighbour(Vector3(-2, 0, 0), flexible.Get());
    PrimitiveElement* otherPart = Neighbour(Vector3(0, 0, 2), other.Get());
    PrimitiveElement* otherPartByJoint = Neighbour(Vector3(0, 0, -2), other.Get());
    BasicArray<PrimitiveConnectionInfo> joins;
    joins.Append(Join(pulled, jointed, 499500));
    // One below the type used for the joint above, so this pins the lower edge: 499500 counts as a
    // flexible joint, 499499 does not.
    joins.Append(Join(pulled, plainSamePart, 499499));
    joins.Append(Join(pulled, otherPart, 0));
    joins.Append(Join(pulled, otherPartByJoint, 499500));
    pull.world.scene->BeginUpdate();
    pull.world.scene->AddPrimitiveConnections(joins);
    pull.world.scene->EndUpdate();
    // Without this check the null results below would also appear if the connections had never
    // been made.
    ASSERT_EQ(pulled->GetConnections().GetSize(), 4u);

    UpdatePulledElementConnections(pulled);

    EXPECT_NE(pulled->FindConnection(jointed), nullptr) << "the flexible part's own joint is left alone";
    EXPECT_EQ(pulled->FindConnection(plainSamePart), nullptr);
    EXPECT_EQ(pulled->FindConnection(otherPart), nullptr);
    EXPECT_EQ(pulled->FindConnection(otherPartByJoint), nullptr)
        << "another part's joint is no joint of ours";
}

} // namespace
} // namespace VARO::Testing
