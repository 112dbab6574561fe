#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace VARO {

// Splits members into the sets that hold together. neighbours(member, out) appends the
// members joined to member directly. The walk is depth first in the order the
// neighbours are given, kept on an explicit stack, so that a long chain cannot exhaust
// the call stack. members is emptied; each component starts with its member that came
// first in members, and the components follow in that order.
template <class Member, class Neighbours>
std::vector<BasicArray<RefPointer<Member>>> FindConnectedComponents(BasicArray<RefPointer<Member>>& members,
                                                                     Neighbours neighbours)
{
    std::unordered_set<Member*> remaining;
    for (const RefPointer<Member>& member : members)
        remaining.insert(member.Get());

    std::vector<BasicArray<RefPointer<Member>>> components;
    struct Visit
    {
        Member* member;
        BasicArray<Member*> next;
        u32 position;
    };
    // Components start at the members in their given order; members already taken are
    // skipped rather than searched for and removed, so the walk stays linear.
    for (const RefPointer<Member>& start : members)
    {
        if (remaining.count(start.Get()) == 0)
            continue;
        components.emplace_back();
        BasicArray<RefPointer<Member>>& component = components.back();
        std::vector<Visit> stack;
        auto enter = [&](Member* member) {
            component.Append(RefPointer<Member>(member));
            remaining.erase(member);
            Visit visit{member, {}, 0};
            neighbours(member, visit.next);
            stack.push_back(std::move(visit));
        };
        enter(start.Get());
        while (!stack.empty())
        {
            Visit& top = stack.back();
            if (top.position == top.next.GetSize())
            {
                stack.pop_back();
                continue;
            }
            Member* candidate = top.next[top.position++];
            if (remaining.count(candidate) != 0)
                enter(candidate);
        }
    }
    members.Clear();
    return components;
}

} // namespace VARO
