/*
 * Sorts the entries of a draw list into groups that can share one instanced call. Collect finds or
 * makes a group for each joinable entry by its key and gathers the world matrices, then sends the
 * entries of groups that stayed too small back to single drawing.
 */
#include "Render/OpenGLRender/InstanceGroups.h"

#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"

namespace VARO {

bool InstanceGroups::CanJoinGroup(const RenderEntry& entry, u32 stretch, Key& key)
{
    const auto* mesh = dynamic_cast<const SingleMesh*>(entry.mesh.Get());
    const Material* material = mesh ? mesh->GetMaterial() : nullptr;
    if (!material || !mesh->GetVertexBuffer() || entry.alpha < 1.0f || !material->DrawsInstances())
        return false;
    // With the stretch in the key, equal copies at entries 511 and 512 (stretches 0 and 1) get
    // separate groups.
    key = Key(stretch, mesh->GetVertexBuffer(), material, entry.layer);
    return true;
}

void InstanceGroups::Clear()
{
    groupOf.clear();
    groups.clear();
    groupOfKey.clear();
}

void InstanceGroups::Collect(const BasicArray<RenderEntry>& list)
{
    Clear();
    groupOf.assign(list.GetSize(), kNone);
    for (u32 i = 0; i < list.GetSize(); ++i)
    {
        Key key;
        if (!CanJoinGroup(list[i], i / kStretchEntries, key))
            continue;
        const auto [found, added] = groupOfKey.emplace(key, static_cast<u32>(groups.size()));
        if (added)
        {
            groups.emplace_back();
            groups.back().firstEntry = i;
        }
        groupOf[i] = found->second;
        groups[found->second].placements.Append(list[i].world);
    }
    // Small groups draw one by one after all.
    for (u32& group : groupOf)
    {
        // The small group itself stays in groups, since erasing it would shift the numbers held
        // for later ones.
        if (group != kNone && groups[group].placements.GetSize() < kMinimumCopies)
            group = kNone;
    }
}

bool InstanceGroups::IsGroupStart(u32 entry) const
{
    const u32 group = GetGroupOf(entry);
    return group != kNone && groups[group].firstEntry == entry;
}

} // namespace VARO
