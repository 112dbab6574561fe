/*
 * Lays library bricks in random layers, collects the field pairs that touch, then connects and
 * disconnects them at random while a checker looks for faults after each step. Build fills the
 * elements, placements and pairs, and RunSequences picks from them and calls Connect or
 * Disconnect. Those two either go through the scene or carry out the merges and splits by hand,
 * from elements to primitive rigid, rigid and hinged elements. One seeded generator feeds the
 * layout and the steps alike, so a seed and a step number are enough to repeat a failure.
 */
#include "Base/AString.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "LibrarySceneSupport.h"
#include "SceneTestSupport.h"
#include "Support/ConnectivityInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace VARO::Testing {

namespace {

constexpr float Stud = StudPitch;

// A design of the shipped brick library.
Primitive* LibraryPrimitive(u32 designID)
{
    return LibraryScene::Design(designID);
}

// One field pair that connects where the bricks stand.
struct FieldPair
{
    // Indexes into elements, with a below b, followed by indexes into the fields of each.
    u32 a;
    u32 b;
    u32 fieldA;
    u32 fieldB;
    // In each entry, first belongs to a's field and second to b's.
    ConnectionField::ConnectionIndices match;
};

// Bricks laid in layers at random, each in a structure of its own, and every field pair
// between them that connects. Connecting and disconnecting pairs at random then drives
// the structure through welds, links, rigid connections, merges and splits at all three
// levels; the structure is checked after every step.
class RandomConnectivityTest : public ::testing::Test
{
protected:
    // Tries 40 placements in each of five layers and drops those that overlap, so the number of
    // bricks depends on the seed. It appends to the lists, which therefore have to be empty
    // beforehand.
    void Build(u32 seed)
    {
        random.seed(seed);
        const u32 designs[] = {3005, 3004, 3622, 3003, 3001, 3010};
        for (u32 layer = 0; layer < 5; ++layer)
        {
            // Fresh for each layer, since bricks may overlap those below them but not their
            // neighbours.
            std::set<std::pair<int, int>> taken;
            for (int attempt = 0; attempt < 40; ++attempt)
            {
                Primitive* primitive = LibraryPrimitive(designs[Pick(std::size(designs))]);
                Matrix3D placement;
                if (Pick(2) == 1)
                    placement.SetRotationY(std::numbers::pi_v<float> / 2.0f);
                // A quarter turn can swing the box to the other side of the origin, so the box is
                // measured after turning and its low corner is moved onto the stud cell. With a
                // turned minimum of -0.4 and a corner at 1.6, the translation is 2.0 and the box
                // starts at 1.6 again.
                const BoundingBox turned = Turned(primitive->GetBoundingBox(), placement);
                const Vector3 corner(Stud * static_cast<float>(Pick(6)), BrickHeight * static_cast<float>(layer),
                                     Stud * static_cast<float>(Pick(4)));
                placement.SetTranslation(corner - Vector3(turned.min.x, 0.0f, turned.min.z));
                if (!Claim(taken, corner, turned))
                    continue;
                RefPointer<PrimitiveElement> element(
                    world.creator->CreatePrimitiveElement(primitive, 0, placement));
                world.Place(element.Get());
                // Appended together with the placement, as FindPairs uses one index for both.
                elements.push_back(element);
                placements.push_back(placement);
            }
        }
        FindPairs();
    }

    // Gives 0 to count - 1; count must not be 0. The plain remainder of mt19937 gives the same
    // numbers with every standard library, which the standard distributions do not promise. One
    // more or one fewer call changes all that follows for the seed.
    u32 Pick(std::size_t count) { return static_cast<u32>(random() % count); }

    // Turns all eight corners and takes the box around them, because the old minimum corner need
    // not be the minimum after a turn. The bits of the counter choose the side: corner 5 is binary
    // 101, so maximum x, minimum y and maximum z.
    static BoundingBox Turned(const BoundingBox& box, const Matrix3D& turn)
    {
        BoundingBox turned;
        turned.SetEmpty();
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3 point((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                                (corner & 4) ? box.max.z : box.min.z);
            const Vector3 placed = point * turn;
            turned.Union(BoundingBox(placed.x, placed.y, placed.z, placed.x, placed.y, placed.z));
        }
        return turned;
    }

    // The stud cells the brick covers in its layer, unless one is taken.
    static bool Claim(std::set<std::pair<int, int>>& taken, const Vector3& corner, const BoundingBox& turned)
    {
        // Rounded, not cut off: a quotient of 1.999 has to count as 2 studs.
        const int width = static_cast<int>(std::lround(turned.GetWidth() / Stud));
        const int depth = static_cast<int>(std::lround(turned.GetDepth() / Stud));
        const int x = static_cast<int>(std::lround(corner.x / Stud));
        const int z = static_cast<int>(std::lround(corner.z / Stud));
        // All cells are looked at before one is taken, so a refused brick leaves no cells behind.
        // A brick of 2 x 1 at (5, 3) needs (5, 3) and (6, 3).
        for (int i = 0; i < width; ++i)
            for (int j = 0; j < depth; ++j)
                if (taken.count({x + i, z + j}) != 0)
                    return false;
        for (int i = 0; i < width; ++i)
            for (int j = 0; j < depth; ++j)
                taken.insert({x + i, z + j});
        return true;
    }

    // Compares each two bricks once, as b starts after a, and tests fields of the same kind where
    // they stand in the world. It changes no structure, so the pairs are only offers for Connect.
    void FindPairs()
    {
        for (u32 a = 0; a < elements.size(); ++a)
        {
            for (u32 b = a + 1; b < elements.size(); ++b)
            {
                const auto& fieldsA = elements[a]->GetFields();
                const auto& fieldsB = elements[b]->GetFields();
                for (u32 i = 0; i < fieldsA.GetSize(); ++i)
                {
                    for (u32 j = 0; j < fieldsB.GetSize(); ++j)
                    {
                        if (fieldsA[i]->GetKind() != fieldsB[j]->GetKind())
                            continue;
                        FieldPair pair{a, b, i, j, {}};
                        // Fills pair.match with the entries that meet; a field's world frame comes
                        // from its brick's placement and its own transformation.
                        const u32 result = fieldsA[i]->TestConnection(
                            placements[a] * fieldsA[i]->GetTransformation(), fieldsB[j].Get(),
                            placements[b] * fieldsB[j]->GetTransformation(), pair.match);
                        if (!ConnectionResult::IsConnected(result))
                            continue;
                        // Half of the grid pairs come stud by stud, so that connections grow
                        // pair by pair from a hinge on one stud to a weld.
                        if (pair.match.GetSize() < 2 || Pick(2) == 0)
                        {
                            pairs.push_back(pair);
                            continue;
                        }
                        for (const ConnectionFieldIndex& entry : pair.match)
                        {
                            // A match of four studs becomes four pairs of one entry, each with the
                            // flipped flag of the whole. Connect can then add them one after
                            // another between the same two bricks.
                            FieldPair single{a, b, i, j, {}};
                            single.match.flipped = pair.match.flipped;
                            single.match.Append(entry);
                            pairs.push_back(single);
                        }
                    }
                }
            }
        }
    }

    // Which pairs stand connected, by the two elements they join.
    std::map<std::pair<PrimitiveElement*, PrimitiveElement*>, std::vector<u32>> connectedPairs;

    // Ordered by address, so that (a, b) and (b, a) find the same entry. The pointers are borrowed
    // from elements, and the map has to be cleared along with it.
    static std::pair<PrimitiveElement*, PrimitiveElement*> Key(PrimitiveElement* a, PrimitiveElement* b)
    {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    // Connects one pair that is not connected yet. By hand, the change travels upwards: the
    // connection first, then the groups of welded elements, then the rigid and hinged elements
    // above them.
    void Connect(u32 index)
    {
        const FieldPair& pair = pairs[index];
        PrimitiveElement* a = elements[pair.a].Get();
        PrimitiveElement* b = elements[pair.b].Get();
        // Found from either side, as the scene's searches find them.
        if (Pick(2) == 1)
            std::swap(a, b);
        const bool swapped = a != elements[pair.a].Get();
        ConnectionField::ConnectionIndices match = pair.match;
        if (swapped)
        {
            // The entries have to follow the order of the elements in the info, so {2, 5} becomes
            // {5, 2}.
            match.Clear();
            for (const ConnectionFieldIndex& entry : pair.match)
                match.Append(ConnectionFieldIndex{entry.second, entry.first});
        }
        // Looked up by the pair and not by a and b, which may have changed places; the info then
        // puts them in order.
        ConnectionField* fieldA = elements[pair.a]->GetFields()[pair.fieldA].Get();
        ConnectionField* fieldB = elements[pair.b]->GetFields()[pair.fieldB].Get();
        PrimitiveConnectionInfo info{a, b, swapped ? fieldB : fieldA, swapped ? fieldA : fieldB, match};
        // Noted for both ways of connecting, as IsConnected relies on it in both.
        connectedPairs[Key(a, b)].push_back(index);
        if (throughScene)
        {
            BasicArray<PrimitiveConnectionInfo> infos;
            infos.Append(info);
            world.scene->BeginUpdate();
            world.scene->AddPrimitiveConnections(infos);
            world.scene->EndUpdate();
            return;
        }
        const PrimitiveElement::AddConnectionResult result = a->AddConnection(info, b);

        BasicArray<RefPointer<PrimitiveRigidConnection>> pendingLinks;
        BasicArray<RefPointer<RigidConnection>> pendingRigid;
        PrimitiveRigidElement* groupA = a->GetPrimitiveRigidElement();
        PrimitiveRigidElement* groupB = b->GetPrimitiveRigidElement();
        // Within one group the elements are already welded together, so a further connection
        // changes nothing above.
        if (groupA != groupB)
        {
            if (result.connection->GetJointType() == PrimitiveJointType::Rigid)
                groupA->Merge(groupB, pendingLinks, pendingRigid);
            else if (result.changed)
                LinkGroups(result.connection.Get(), pendingLinks, pendingRigid);
        }
        // Has to come before the resolving, because joining can add to pendingRigid.
        JoinRigidElements(pendingLinks, pendingRigid);
        ResolveRigidConnections(pendingRigid);
    }

    // Finds or makes the link between two groups and enters the connection in it. The link is kept
    // up even if both groups already share a rigid element; only the work above it is skipped
    // then.
    static void LinkGroups(PrimitiveConnection* connection, BasicArray<RefPointer<PrimitiveRigidConnection>>& pendingLinks,
                           BasicArray<RefPointer<RigidConnection>>& pendingRigid)
    {
        PrimitiveRigidElement* groupA = connection->GetElementA()->GetPrimitiveRigidElement();
        PrimitiveRigidElement* groupB = connection->GetElementB()->GetPrimitiveRigidElement();
        RefPointer<PrimitiveRigidConnection> link(groupA->FindConnection(groupB));
        // A new link counts as changed and gets queued; one that was there says for itself whether
        // the connection altered it.
        bool changed = true;
        if (link)
            changed = link->AddPrimitiveConnection(connection);
        else
            link = Make<PrimitiveRigidConnection>(connection);
        RigidElement* rigidA = groupA->GetRigidElement();
        RigidElement* rigidB = groupB->GetRigidElement();
        if (rigidA == rigidB)
            return;
        if (link->GetJointType() == PrimitiveJointType::Rigid)
        {
            rigidA->Merge(rigidB, pendingRigid);
            // Its two sides are now one rigid element, so JoinRigidElements has nothing left to do
            // for it.
            pendingLinks.Remove(link);
        }
        else if (changed)
        {
            pendingLinks.AppendUnique(link);
        }
    }

    static void JoinRigidElements(BasicArray<RefPointer<PrimitiveRigidConnection>>& pendingLinks,
                                  BasicArray<RefPointer<RigidConnection>>& pendingRigid)
    {
        for (const RefPointer<PrimitiveRigidConnection>& link : pendingLinks)
        {
            // A link may have lost its ends to an earlier merge. For the same reason the rigid
            // elements are read afresh for each link.
            if (!link->GetRigidA())
                continue;
            RigidElement* rigidA = link->GetRigidA()->GetRigidElement();
            RigidElement* rigidB = link->GetRigidB()->GetRigidElement();
            if (rigidA == rigidB)
                continue;
            // The hinged elements are joined first, so that two rigid elements are merged or
            // connected only inside one hinged element.
            if (rigidA->GetHingedElement() != rigidB->GetHingedElement())
                rigidA->GetHingedElement()->Merge(rigidB->GetHingedElement());
            if (link->GetJointType() == PrimitiveJointType::Rigid)
            {
                rigidA->Merge(rigidB, pendingRigid);
                continue;
            }
            RefPointer<RigidConnection> connection(rigidA->FindConnection(rigidB));
            bool changed = true;
            if (connection)
                changed = connection->AddPrimitiveRigidConnection(link.Get());
            else
                connection = Make<RigidConnection>(link.Get());
            // Physics type 0 stands for a connection without movement, so the two sides become one
            // rigid element. This can happen when a further link is added to a movable connection.
            if (connection->GetPhysicsType() == 0)
                rigidA->Merge(rigidB, pendingRigid);
            else if (changed)
                pendingRigid.AppendUnique(connection);
        }
    }

    // Loops of movable joints are not looked for; rigid connections that became rigid
    // weld their ends.
    static void ResolveRigidConnections(BasicArray<RefPointer<RigidConnection>>& pending)
    {
        // Works in rounds, since each merge can bring up further connections. These go into a list
        // of their own, because the loop is still walking through pending; a round that adds none
        // is the last.
        while (!pending.IsEmpty())
        {
            BasicArray<RefPointer<RigidConnection>> next;
            for (const RefPointer<RigidConnection>& connection : pending)
            {
                if (connection->GetRigidA() && connection->GetPhysicsType() == 0)
                    connection->GetRigidA()->Merge(connection->GetRigidB(), next);
            }
            pending = std::move(next);
        }
    }

    // Takes apart the whole connection between two elements, however many pairs built it up, then
    // splits from the bottom upwards what it held together.
    void Disconnect(PrimitiveConnection* connection)
    {
        // Keeps the connection alive while both elements erase it, as theirs could be the last
        // references.
        RefPointer<PrimitiveConnection> keep(connection);
        PrimitiveElement* a = connection->GetElementA();
        PrimitiveElement* b = connection->GetElementB();
        if (throughScene)
        {
            // Drops every pair between the two bricks: if pairs 3 and 8 were both connected, both
            // are free to be picked again.
            connectedPairs.erase(Key(a, b));
            BasicArray<PrimitiveConnection*> dropped;
            dropped.Append(connection);
            world.scene->UpdatePrimitiveConnections(dropped);
            return;
        }
        a->DisconnectFields(connection);
        // Taken out of its link while both elements still know the connection.
        if (PrimitiveRigidConnection* link = connection->GetPrimitiveRigidConnection())
            link->RemovePrimitiveConnection(connection);
        a->EraseConnection(b);
        b->EraseConnection(a);
        connectedPairs.erase(Key(a, b));

        RefPointer<PrimitiveRigidElement> group(a->GetPrimitiveRigidElement());
        RigidElement* structureChanged = nullptr;
        RigidElement* boxChanged = nullptr;
        // Only if both ends share a group can it fall apart here. Ends in different groups were
        // joined by a link, and the rigid element above is dealt with next.
        if (group.Get() == b->GetPrimitiveRigidElement())
            group->SplitIntoConnectedParts(structureChanged, boxChanged);
        BasicArray<RefPointer<RigidElement>> toSplit;
        // The same rigid element can turn up here and again below; AppendUnique keeps it from
        // being split twice.
        if (structureChanged)
            toSplit.AppendUnique(RefPointer<RigidElement>(structureChanged));
        RigidElement* rigidA = a->GetPrimitiveRigidElement()->GetRigidElement();
        if (rigidA == b->GetPrimitiveRigidElement()->GetRigidElement())
            toSplit.AppendUnique(RefPointer<RigidElement>(rigidA));
        for (const RefPointer<RigidElement>& rigid : toSplit)
        {
            HingedElement* hingedToSplit = nullptr;
            BasicArray<RefPointer<RigidConnection>> changed;
            rigid->SplitIntoConnectedParts(hingedToSplit, changed);
        }
        // Read only now, after the rigid elements have been split, and held by reference because
        // splitting can regroup them.
        RefPointer<HingedElement> hingedA(a->GetPrimitiveRigidElement()->GetRigidElement()->GetHingedElement());
        RefPointer<HingedElement> hingedB(b->GetPrimitiveRigidElement()->GetRigidElement()->GetHingedElement());
        hingedA->SplitIntoConnectedParts();
        if (hingedB != hingedA)
            hingedB->SplitIntoConnectedParts();
    }

    // Both elements know a connection, so it is listed only from its A side and appears once. The
    // pointers are borrowed and hold until that connection is disconnected.
    std::vector<PrimitiveConnection*> Connections() const
    {
        std::vector<PrimitiveConnection*> connections;
        for (const RefPointer<PrimitiveElement>& element : elements)
        {
            const auto& map = element->GetConnections();
            for (u32 i = 0; i < map.GetSize(); ++i)
            {
                if (map.GetConnection(i)->GetElementA() == element.Get())
                    connections.push_back(map.GetConnection(i));
            }
        }
        return connections;
    }

    // Gives one line for each fault and an empty text for a sound structure, so a failing
    // comparison prints the faults themselves.
    std::string Faults()
    {
        std::vector<PrimitiveElement*> placed;
        for (const RefPointer<PrimitiveElement>& element : elements)
            placed.push_back(element.Get());
        std::string text;
        // The scene locks closed loops of movable joints into one rigid element.
        for (const std::string& fault : ConnectivityInvariants::Check(*world.scene, placed, throughScene))
            text += fault + "\n";
        return text;
    }

    // Looks for this very pair and not just for a connection between the two bricks; other studs
    // of the same bricks stay free to be added.
    bool IsConnected(u32 index)
    {
        const auto found = connectedPairs.find(Key(elements[pairs[index].a].Get(), elements[pairs[index].b].Get()));
        return found != connectedPairs.end() &&
               std::find(found->second.begin(), found->second.end(), index) != found->second.end();
    }

    void RunSequences()
    {
        for (u32 seed : {1u, 2u, 3u, 4u, 5u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            Build(seed);
            // A sparse layout would let the steps pass with hardly anything tested.
            ASSERT_GE(pairs.size(), 20u) << elements.size()
                                         << " bricks: the layout must give the sequence something to connect";
            u32 welds = 0;
            u32 hinges = 0;
            for (u32 step = 0; step < 1500; ++step)
            {
                // Collected anew in each step, as the step before may have ended a connection.
                const std::vector<PrimitiveConnection*> connections = Connections();
                std::vector<u32> free;
                for (u32 i = 0; i < pairs.size(); ++i)
                {
                    if (!IsConnected(i))
                        free.push_back(i);
                }
                // Connects in three of five steps, so the structure tends to grow. With nothing
                // connected it has to connect, and with no pair free it has to disconnect.
                if (!free.empty() && (connections.empty() || Pick(5) < 3))
                    Connect(free[Pick(free.size())]);
                else if (!connections.empty())
                    Disconnect(connections[Pick(connections.size())]);
                const std::string faults = Faults();
                ASSERT_EQ(faults, "") << "after step " << step;
                // Counted anew after each step, so one connection that stands for ten steps adds
                // ten. The totals only show that both sorts came up.
                for (PrimitiveConnection* connection : Connections())
                    (connection->GetJointType() == PrimitiveJointType::Rigid ? welds : hinges) += 1;
            }
            EXPECT_GT(welds, 0u);
            EXPECT_GT(hinges, 0u) << "single studs must make movable joints along the way";
            // Everything apart again: one structure per brick.
            for (PrimitiveConnection* connection : Connections())
                Disconnect(connection);
            ASSERT_EQ(Faults(), "");
            // With no connection left, each brick has to be back in a hinged element of its own.
            EXPECT_EQ(world.scene->GetHingedElements().GetSize(), elements.size());

            // Empties the scene while the elements are still held, then all the lists together,
            // since the pairs are indexes into elements and the next Build starts from zero.
            world.scene->Clear();
            elements.clear();
            placements.clear();
            pairs.clear();
            connectedPairs.clear();
        }
    }

    // Connect and disconnect through the scene's own structure update and split.
    bool throughScene = false;
    // Seeded anew by each Build, so one seed's run does not depend on those before it.
    std::mt19937 random;
    SceneWorld world;
    std::vector<RefPointer<PrimitiveElement>> elements;
    std::vector<Matrix3D> placements;
    std::vector<FieldPair> pairs;
};

// Runs the merges and splits written out in this fixture, where loops of movable joints stay
// movable.
TEST_F(RandomConnectivityTest, LongRandomSequencesKeepTheStructureSound)
{
    RunSequences();
}

TEST_F(RandomConnectivityTest, LongRandomSequencesThroughTheSceneKeepTheStructureSound)
{
    // Set before the run, as connecting, disconnecting and the check for faults all depend on it.
    throughScene = true;
    RunSequences();
}

} // namespace

} // namespace VARO::Testing
