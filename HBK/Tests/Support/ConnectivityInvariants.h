/*
 * Walks a scene's connectivity upwards from its placed elements and collects a line of text for
 * each inconsistency. Each pass visits the groups found by the pass below and gathers their owners
 * into a set for the next one, so the passes must run from the bottom up. At each level,
 * membership is checked from both sides, connections are compared with the links that stand for
 * them one level higher, and a graph walk tests that the group hangs together. Faults do not stop
 * the walk, so one call can report several.
 */
#pragma once

#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveJointType.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VARO::Testing {

// Checks the connectivity structure of a scene whose placed primitive elements are
// given: every element in exactly one primitive rigid element, each of those in one rigid
// element, each of those in one hinged element of the scene; every connection map
// symmetric; every connection between two different groups held by a link one level up,
// and none inside a group; counts that agree level by level; and every group held
// together by the joints that made it. Returns one line per fault found.
class ConnectivityInvariants
{
public:
    // lockedLoops: rigid elements that closed loops of movable joints locked together may
    // hold parts joined movably.
    static std::vector<std::string> Check(Scene& scene, const std::vector<PrimitiveElement*>& elements,
                                          bool lockedLoops = false)
    {
        // A fresh checker for each call, so the sets and faults of an earlier scene cannot leak
        // into this one.
        ConnectivityInvariants checker;
        checker.allowLockedLoops = lockedLoops;
        // The order matters: this pass fills groups, the next reads groups and fills rigids, the
        // third reads rigids and fills hingeds. Run out of order, a pass would find an empty set
        // and report nothing from its loop.
        checker.CheckElements(elements);
        checker.CheckPrimitiveRigidElements();
        checker.CheckRigidElements();
        checker.CheckHingedElements(scene);
        return checker.faults;
    }

private:
    // Callers compare the result with 1, which catches a missing entry (0) and a duplicate (2 or
    // more) with the same test.
    template <class T> static u32 CountIn(const BasicArray<T>& list, const T& item)
    {
        return static_cast<u32>(std::count(list.begin(), list.end(), item));
    }

    // The two ends of a connection have no fixed order, so a match either way round counts. Only
    // pointers are compared, so a null owner is a mismatch and not a crash.
    template <class End> static bool JoinsExactly(End* a, End* b, End* x, End* y)
    {
        return (a == x && b == y) || (a == y && b == x);
    }

    // Whether the members are all reached from the first through joined(member, out).
    template <class Member>
    static bool HoldsTogether(const std::vector<Member*>& members,
                              const std::function<void(Member*, std::vector<Member*>&)>& joined)
    {
        // An empty group counts as held together because there is no first member to start from;
        // CheckPrimitiveRigidElements reports empty primitive rigid elements on its own.
        if (members.empty())
            return true;
        // A set, so a member listed twice counts once. The final comparison is then between
        // distinct members: with A, B and C and a joint only between A and B, 2 are reached out of
        // 3 and the group fails.
        const std::set<Member*> inside(members.begin(), members.end());
        std::set<Member*> reached{members[0]};
        std::vector<Member*> pending{members[0]};
        while (!pending.empty())
        {
            Member* member = pending.back();
            pending.pop_back();
            std::vector<Member*> next;
            joined(member, next);
            for (Member* other : next)
            {
                // Neighbours outside the group are skipped, so two members joined only through an
                // outsider do not count as joined. The insert succeeds once for each member, which
                // ends the walk on closed loops.
                if (inside.count(other) != 0 && reached.insert(other).second)
                    pending.push_back(other);
            }
        }
        return reached.size() == inside.size();
    }

    void Fault(const std::string& text) { faults.push_back(text); }

    void CheckElements(const std::vector<PrimitiveElement*>& elements)
    {
        for (PrimitiveElement* element : elements)
        {
            PrimitiveRigidElement* group = element->GetPrimitiveRigidElement();
            if (!group)
            {
                Fault("an element in no primitive rigid element");
                // Without an owner there is nothing to compare the element's connections with, so
                // its remaining checks are skipped. CheckConnection can therefore take the owner
                // of its first element as present.
                continue;
            }
            // Many elements share a group; the set keeps each group once, so the next pass visits
            // it once.
            groups.insert(group);
            if (CountIn(group->GetPrimitiveElements(), RefPointer<PrimitiveElement>(element)) != 1)
                Fault("an element not listed exactly once by its primitive rigid element");
            const auto& connections = element->GetConnections();
            // A connection is visited from each placed end in turn, which tests both maps. One bad
            // connection can therefore produce the same line twice.
            for (u32 i = 0; i < connections.GetSize(); ++i)
                CheckConnection(element, connections.GetKey(i), connections.GetConnection(i));
        }
        // Catches what the check of single elements cannot: a group that lists something beyond
        // the given elements. Groups holding 3 and 2 against 4 placed elements give the fault
        // "hold 5 elements, not 4".
        u32 held = 0;
        for (PrimitiveRigidElement* group : groups)
            held += group->GetPrimitiveElements().GetSize();
        if (held != elements.size())
            Fault("the primitive rigid elements hold " + std::to_string(held) + " elements, not " +
                  std::to_string(elements.size()));
    }

    void CheckConnection(PrimitiveElement* element, PrimitiveElement* other, PrimitiveConnection* connection)
    {
        // Looked up from the far end, the very same connection object must come back. Null or a
        // second object for the same pair means that the two maps have drifted apart.
        if (other->FindConnection(element) != connection)
            Fault("a primitive connection held by one end only");
        if (!JoinsExactly(connection->GetElementA(), connection->GetElementB(), element, other))
            Fault("a primitive connection filed under an element it does not join");
        if (connection->GetConnections().IsEmpty())
            Fault("a primitive connection without field pairs");
        PrimitiveRigidElement* group = element->GetPrimitiveRigidElement();
        PrimitiveRigidElement* otherGroup = other->GetPrimitiveRigidElement();
        PrimitiveRigidConnection* link = connection->GetPrimitiveRigidConnection();
        // Inside one group no link may exist, and the checks after this branch presuppose two
        // different groups, hence the return in either case.
        if (group == otherGroup)
        {
            if (link)
                Fault("a primitive connection inside one primitive rigid element keeps a link");
            return;
        }
        // A rigid joint should have merged both elements into one primitive rigid element, so
        // finding it between two groups means that the merge did not happen.
        if (connection->GetJointType() == PrimitiveJointType::Rigid)
            Fault("a rigid primitive connection between two primitive rigid elements");
        if (!link)
        {
            Fault("a primitive connection between two primitive rigid elements without a link");
            return;
        }
        // The link has to join the present owners of both elements. One left over from an earlier
        // grouping would name other groups and show up here.
        if (!JoinsExactly(link->GetRigidA(), link->GetRigidB(), group, otherGroup))
            Fault("a primitive connection's link joins other primitive rigid elements");
        if (CountIn(link->GetPrimitiveConnections(), connection) != 1)
            Fault("a primitive connection not listed exactly once by its link");
    }

    void CheckPrimitiveRigidElements()
    {
        for (PrimitiveRigidElement* group : groups)
        {
            if (group->GetPrimitiveElements().IsEmpty())
                Fault("an empty primitive rigid element");
            std::vector<PrimitiveElement*> members;
            for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
            {
                members.push_back(element.Get());
                // The other direction of the membership check: CheckElements asks whether the
                // owner lists the element, this asks whether the listed element names the owner.
                if (element->GetPrimitiveRigidElement() != group)
                    Fault("a primitive rigid element lists an element that names another owner");
            }
            // Only rigid joints are followed. Two elements joined by a movable joint alone are not
            // reached from each other, so they may not share a primitive rigid element.
            if (!HoldsTogether<PrimitiveElement>(members, [](PrimitiveElement* element,
                                                             std::vector<PrimitiveElement*>& out) {
                    const auto& connections = element->GetConnections();
                    for (u32 i = 0; i < connections.GetSize(); ++i)
                    {
                        if (connections.GetConnection(i)->GetJointType() == PrimitiveJointType::Rigid)
                            out.push_back(connections.GetKey(i));
                    }
                }))
                Fault("a primitive rigid element whose elements are not all welded together");
            RigidElement* rigid = group->GetRigidElement();
            if (!rigid)
            {
                Fault("a primitive rigid element in no rigid element");
                // CheckLink compares the owners of both ends, so a group without a rigid element
                // is reported and its links are left out.
                continue;
            }
            rigids.insert(rigid);
            if (CountIn(rigid->GetPrimitiveRigidElements(), RefPointer<PrimitiveRigidElement>(group)) != 1)
                Fault("a primitive rigid element not listed exactly once by its rigid element");
            const auto& links = group->GetConnections();
            for (u32 i = 0; i < links.GetSize(); ++i)
                CheckLink(group, links.GetKey(i), links.GetConnection(i));
        }
        // The same balance one level up: the rigid elements together must hold as many primitive
        // rigid elements as were found from the placed elements.
        u32 held = 0;
        for (RigidElement* rigid : rigids)
            held += rigid->GetPrimitiveRigidElements().GetSize();
        if (held != groups.size())
            Fault("the rigid elements hold " + std::to_string(held) + " primitive rigid elements, not " +
                  std::to_string(groups.size()));
    }

    void CheckLink(PrimitiveRigidElement* group, PrimitiveRigidElement* other, PrimitiveRigidConnection* link)
    {
        if (other->FindConnection(group) != link)
            Fault("a link held by one end only");
        if (!JoinsExactly(link->GetRigidA(), link->GetRigidB(), group, other))
            Fault("a link filed under a primitive rigid element it does not join");
        // groups holds only what the given elements led to, so a group missing from it is one that
        // no placed element belongs to, such as a leftover that is still linked.
        if (groups.count(other) == 0)
            Fault("a link to a primitive rigid element that holds no placed element");
        // Counts the primitive connections that run from this group to the other. Only this side's
        // members are walked, so each connection counts once: if two elements here both connect to
        // one element there, the result is 2 and the link must list 2.
        u32 between = 0;
        for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
        {
            const auto& connections = element->GetConnections();
            for (u32 i = 0; i < connections.GetSize(); ++i)
                between += connections.GetKey(i)->GetPrimitiveRigidElement() == other ? 1 : 0;
        }
        if (between != link->GetPrimitiveConnections().GetSize())
            Fault("a link holds " + std::to_string(link->GetPrimitiveConnections().GetSize()) +
                  " primitive connections where its ends have " + std::to_string(between));
        // Equal counts could still hide a wrong entry, so each listed connection must also name
        // this link as its own.
        for (PrimitiveConnection* connection : link->GetPrimitiveConnections())
        {
            if (connection->GetPrimitiveRigidConnection() != link)
                Fault("a link holds a primitive connection that names another link");
        }
        RigidElement* rigid = group->GetRigidElement();
        RigidElement* otherRigid = other->GetRigidElement();
        RigidConnection* connection = link->GetRigidConnection();
        // The rule from CheckConnection one level higher: a link within one rigid element has no
        // rigid connection, and a link between two must have one.
        if (rigid == otherRigid)
        {
            if (connection)
                Fault("a link inside one rigid element keeps a rigid connection");
            return;
        }
        // A rigid link should have brought both ends into one rigid element, so it may not remain
        // between two.
        if (link->GetJointType() == PrimitiveJointType::Rigid)
            Fault("a rigid link between two rigid elements");
        if (!connection)
        {
            Fault("a link between two rigid elements without a rigid connection");
            return;
        }
        if (!JoinsExactly(connection->GetRigidA(), connection->GetRigidB(), rigid, otherRigid))
            Fault("a link's rigid connection joins other rigid elements");
        if (CountIn(connection->GetPrimitiveRigidConnections(), link) != 1)
            Fault("a link not listed exactly once by its rigid connection");
    }

    void CheckRigidElements()
    {
        for (RigidElement* rigid : rigids)
        {
            std::vector<PrimitiveRigidElement*> members;
            for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
            {
                members.push_back(group.Get());
                if (group->GetRigidElement() != rigid)
                    Fault("a rigid element lists a primitive rigid element that names another owner");
            }
            // Copied to a local so that the lambda captures a plain bool instead of the checker.
            const bool anyLink = allowLockedLoops;
            // Normally only rigid links are followed. With locked loops allowed, any link counts,
            // because parts of a closed loop may be fixed to each other through movable joints
            // alone; parts with no link between them at all still fail.
            if (!HoldsTogether<PrimitiveRigidElement>(members, [anyLink](PrimitiveRigidElement* group,
                                                                          std::vector<PrimitiveRigidElement*>& out) {
                    const auto& links = group->GetConnections();
                    for (u32 i = 0; i < links.GetSize(); ++i)
                    {
                        if (anyLink || links.GetConnection(i)->GetJointType() == PrimitiveJointType::Rigid)
                            out.push_back(links.GetKey(i));
                    }
                }))
                Fault("a rigid element whose parts are not all held rigidly together");
            HingedElement* hinged = rigid->GetHingedElement();
            if (!hinged)
            {
                Fault("a rigid element in no hinged element");
                // Later checks use the hinged element, so a rigid element without one is reported
                // and its connections are skipped.
                continue;
            }
            hingeds.insert(hinged);
            if (CountIn(hinged->GetRigidElements(), RefPointer<RigidElement>(rigid)) != 1)
                Fault("a rigid element not listed exactly once by its hinged element");
            const auto& connections = rigid->GetConnections();
            for (u32 i = 0; i < connections.GetSize(); ++i)
                CheckRigidConnection(rigid, connections.GetKey(i), connections.GetConnection(i));
        }
        u32 held = 0;
        for (HingedElement* hinged : hingeds)
            held += hinged->GetRigidElements().GetSize();
        if (held != rigids.size())
            Fault("the hinged elements hold " + std::to_string(held) + " rigid elements, not " +
                  std::to_string(rigids.size()));
    }

    void CheckRigidConnection(RigidElement* rigid, RigidElement* other, RigidConnection* connection)
    {
        if (other->FindConnection(rigid) != connection)
            Fault("a rigid connection held by one end only");
        if (!JoinsExactly(connection->GetRigidA(), connection->GetRigidB(), rigid, other))
            Fault("a rigid connection filed under a rigid element it does not join");
        // Unlike the levels below, a connection never crosses groups here: whatever a rigid
        // connection joins belongs to the same hinged element, so there is no further link to look
        // for.
        if (rigid->GetHingedElement() != other->GetHingedElement())
            Fault("a rigid connection between two hinged elements");
        // Type 0 means that no physics joint holds the ends apart as separate bodies, in which
        // case they belong in one rigid element.
        if (connection->GetPhysicsType() == 0)
            Fault("a rigid connection without a physics joint: its ends should be one rigid element");
        // Counts links as CheckLink counts primitive connections: from this side only, so each
        // link between the two rigid elements counts once and must match the length of the
        // connection's list.
        u32 between = 0;
        for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
        {
            const auto& links = group->GetConnections();
            for (u32 i = 0; i < links.GetSize(); ++i)
                between += links.GetKey(i)->GetRigidElement() == other ? 1 : 0;
        }
        if (between != connection->GetPrimitiveRigidConnections().GetSize())
            Fault("a rigid connection holds " + std::to_string(connection->GetPrimitiveRigidConnections().GetSize()) +
                  " links where its ends have " + std::to_string(between));
        for (PrimitiveRigidConnection* link : connection->GetPrimitiveRigidConnections())
        {
            if (link->GetRigidConnection() != connection)
                Fault("a rigid connection holds a link that names another rigid connection");
        }
    }

    void CheckHingedElements(Scene& scene)
    {
        for (HingedElement* hinged : hingeds)
        {
            // Tests that each hinged element in use is known to the scene, once. The size
            // comparison after the loop covers the opposite case.
            if (CountIn(scene.GetHingedElements(), RefPointer<HingedElement>(hinged)) != 1)
                Fault("a hinged element not listed exactly once by the scene");
            std::vector<RigidElement*> members;
            for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
                members.push_back(rigid.Get());
            // Every connection is followed whatever its joint, since movable joints are what hold
            // a hinged element together.
            if (!HoldsTogether<RigidElement>(members, [](RigidElement* rigid, std::vector<RigidElement*>& out) {
                    const auto& connections = rigid->GetConnections();
                    for (u32 i = 0; i < connections.GetSize(); ++i)
                        out.push_back(connections.GetKey(i));
                }))
                Fault("a hinged element whose rigid elements are not all joined");
        }
        // Finds hinged elements that the scene still lists but no given element leads to. With 2
        // in use and 3 listed, the loop above passes and only this comparison fails.
        if (scene.GetHingedElements().GetSize() != hingeds.size())
            Fault("the scene lists " + std::to_string(scene.GetHingedElements().GetSize()) +
                  " hinged elements where the elements use " + std::to_string(hingeds.size()));
    }

    bool allowLockedLoops = false;
    // These sets carry the work from one pass to the next and do not own what they point to. They
    // are ordered by address, so the order of the faults can differ from run to run and should not
    // be relied on.
    std::set<PrimitiveRigidElement*> groups;
    std::set<RigidElement*> rigids;
    std::set<HingedElement*> hingeds;
    std::vector<std::string> faults;
};

} // namespace VARO::Testing
