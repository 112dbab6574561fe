/*
 * Sorts queued meshes into six lists and draws them in a fixed order with the state each list
 * needs. The adding calls pick a list, mostly from the mesh's opaque and decal flags, and append
 * an entry that holds a reference until Clear. Draw sorts on request, then draws the opaque list
 * first so that its depth is in place for the lists after it. Drawing does not empty the lists, so
 * Clear must run before a new pass is queued.
 */
#include "Render/OpenGLRender/RenderQueue.h"

#include "Render/OpenGLRender/Render.h"

#include <algorithm>

namespace VARO {

namespace {

u64 MaterialSerial(const RenderEntry& entry)
{
    const Material* material = entry.mesh->GetMaterial();
    return material != nullptr ? material->GetSerial() : 0;
}

// The lower layer wins whatever the depth: layer 0 at depth 9 goes before layer 1 at depth 2.
// Equal depths fall back to the material serial, which puts entries of one material side by side.
// A NaN depth would break the strict ordering stable_sort needs.
bool FrontToBackLess(const RenderEntry& a, const RenderEntry& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.depth != b.depth)
        return a.depth < b.depth;
    return MaterialSerial(a) < MaterialSerial(b);
}

// Layers run in reverse here too, so layer 1 draws before layer 0; only the material tie-break
// keeps its direction.
bool BackToFrontLess(const RenderEntry& a, const RenderEntry& b)
{
    if (a.layer != b.layer)
        return a.layer > b.layer;
    if (a.depth != b.depth)
        return a.depth > b.depth;
    return MaterialSerial(a) < MaterialSerial(b);
}

} // namespace

RenderQueue::RenderQueue(Render* queueRender, u32 reserve) : render(queueRender)
{
    lists[kOpaque].Reserve(reserve);
    lists[kTransparent].Reserve(reserve);
}

RenderQueue::~RenderQueue() = default;

void RenderQueue::Append(ListKind kind, Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha)
{
    RenderEntry entry;
    entry.mesh = mesh;
    entry.world = world;
    entry.depth = depth;
    entry.layer = layer;
    entry.alpha = alpha;
    lists[kind].Append(std::move(entry));
}

void RenderQueue::Add(Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha)
{
    // The opaque test comes first, so a mesh that is both opaque and a decal goes to the opaque
    // list.
    const ListKind kind = mesh->IsOpaque() ? kOpaque : mesh->IsDecal() ? kDecal : kTransparent;
    Append(kind, mesh, world, depth, layer, alpha);
}

void RenderQueue::AddFaded(Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha,
                           bool forceTransparent)
{
    // Forcing skips only the opaque test: a forced decal still lands among the faded decals, other
    // forced meshes among the faded transparent ones.
    ListKind kind = kFadedTransparent;
    if (!forceTransparent && mesh->IsOpaque())
        kind = kFadedOpaque;
    else if (mesh->IsDecal())
        kind = kFadedDecal;
    Append(kind, mesh, world, depth, layer, alpha);
}

void RenderQueue::AddTransparent(Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha)
{
    Append(kTransparent, mesh, world, depth, layer, alpha);
}

void RenderQueue::Clear()
{
    for (BasicArray<RenderEntry>& list : lists)
        list.Clear();
}

void RenderQueue::Sort()
{
    // Faded transparent entries also go front to back, since DrawFaded settles their visibility
    // through depth before it blends colour.
    for (ListKind kind : {kOpaque, kFadedOpaque, kFadedTransparent})
        std::stable_sort(lists[kind].begin(), lists[kind].end(), FrontToBackLess);
    for (ListKind kind : {kDecal, kTransparent, kFadedDecal})
        std::stable_sort(lists[kind].begin(), lists[kind].end(), BackToFrontLess);
}

void RenderQueue::DrawEntry(const RenderEntry& entry, bool useMaterials)
{
    render->SetWorldMatrix(entry.world);
    render->SetAlpha(entry.alpha);
    entry.mesh->BeginDraw(render);
    entry.mesh->Draw(render, entry.depth, useMaterials);
    render->DrawVertexBuffer();
    entry.mesh->EndDraw(render);
}

void RenderQueue::DrawEntries(const BasicArray<RenderEntry>& list, bool useMaterials)
{
    for (const RenderEntry& entry : list)
        DrawEntry(entry, useMaterials);
}

void RenderQueue::DrawCopies(const RenderEntry& first, const BasicArray<Matrix3D>& placements)
{
    // The placements carry each copy's world matrix, so the render's own is reset. Alpha and depth
    // come from the first entry and apply to the whole group.
    render->SetWorldMatrix(Matrix3D());
    render->SetAlpha(first.alpha);
    first.mesh->BeginDraw(render);
    first.mesh->Draw(render, first.depth, true);
    render->DrawVertexBufferInstances(placements);
    first.mesh->EndDraw(render);
}

void RenderQueue::DrawOpaque(const BasicArray<RenderEntry>& list, bool useMaterials)
{
    // Groups refer to positions in this list, so they must be collected anew or cleared before the
    // loop; leftovers from an earlier list could make it skip entries.
    if (useMaterials && render->SupportsInstances())
        copies.Collect(list);
    else
        copies.Clear();
    // Blending is turned off only around the entries that need none, and back on for the
    // others: what materials themselves set stays as it was.
    bool turnedOff = false;
    for (u32 i = 0; i < list.GetSize(); ++i)
    {
        const RenderEntry& entry = list[i];
        const u32 group = copies.GetGroupOf(i);
        if (group != InstanceGroups::kNone && !copies.IsGroupStart(i))
            continue;
        const Material* material = entry.mesh->GetMaterial();
        const bool needsNone =
            useMaterials && entry.alpha >= 1.0f && material != nullptr && material->IsOpaqueAtFullAlpha();
        // Blending is switched only if it was on, and turnedOff remembers that. With entries
        // solid, solid, half alpha it goes off before the first, stays off for the second and
        // comes back before the third.
        if (needsNone && render->IsBlendingEnabled())
        {
            render->EnableBlending(false);
            turnedOff = true;
        }
        else if (!needsNone && turnedOff)
        {
            render->EnableBlending(true);
            turnedOff = false;
        }
        if (group != InstanceGroups::kNone)
            DrawCopies(entry, copies.GetPlacements(group));
        else
            DrawEntry(entry, useMaterials);
    }
    if (turnedOff)
        render->EnableBlending(true);
}

void RenderQueue::DrawBlended(const BasicArray<RenderEntry>& list, bool useMaterials)
{
    if (list.IsEmpty())
        return;
    render->EnableBlending(true);
    render->SetBlendFunction(Render::kSourceAlpha, Render::kOneMinusSourceAlpha);
    // Blended surfaces must not write depth, or they could hide others that draw later.
    render->SetDepthWrite(false);
    render->SetMaterial(nullptr);
    DrawEntries(list, useMaterials);
    render->SetDepthWrite(true);
    render->EnableBlending(false);
}

void RenderQueue::DrawFaded(const BasicArray<RenderEntry>& list, bool useMaterials)
{
    if (list.IsEmpty())
        return;
    // First the depth of the nearest surfaces only, then their colour against it.
    render->SetColorWrite(false);
    render->SetAlphaWrite(false);
    DrawEntries(list, useMaterials);
    render->SetAlphaWrite(true);
    render->SetColorWrite(true);
    render->EnableBlending(true);
    render->SetBlendFunction(Render::kSourceAlpha, Render::kOneMinusSourceAlpha);
    render->SetMaterial(nullptr);
    DrawEntries(list, useMaterials);
    // The entries left their own alpha behind, so full alpha is put back for what draws next.
    render->SetAlpha(1.0f);
    render->SetMaterial(nullptr);
    render->EnableBlending(false);
}

void RenderQueue::Draw(float, bool sort, bool useMaterials)
{
    if (sort)
        Sort();
    DrawOpaque(lists[kOpaque], useMaterials);
    DrawBlended(lists[kDecal], useMaterials);
    DrawFaded(lists[kFadedOpaque], useMaterials);
    DrawBlended(lists[kFadedDecal], useMaterials);
    DrawBlended(lists[kTransparent], useMaterials);
    DrawFaded(lists[kFadedTransparent], useMaterials);
    render->SetMaterial(nullptr);
}

} // namespace VARO
