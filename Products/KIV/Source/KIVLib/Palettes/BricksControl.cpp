/*
 * Holds the bricks of one palette item and turns them into meshes on a light tile. The adding
 * methods set the view angles, change the list and call Refresh, which settles the flexible marker
 * and clears the model. RequestGeometry then gathers the ids that the bricks' parts need, and
 * OnGeometryLoaded builds the meshes from the same list once they have arrived. Recolouring skips
 * that path and changes the brick records and the existing meshes directly.
 */
#include "KIVLib/Palettes/BricksControl.h"

#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Palettes/PaletteAnchors.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

// The marker's place in the skin picture, as left, top, right and bottom: with a size of 14 it
// runs from 183 to 197 across and from 294 to 308 down.
const Rect kMarkerPiece(183.0f, 294.0f, 183.0f + BricksControl::kMarkerSize,
                        294.0f + BricksControl::kMarkerSize);

} // namespace

BricksControl::BricksControl(ControlManager* owner, BrickConnectSceneManager* scenes)
    : ModelControl(owner, scenes)
{
}

BricksControl::~BricksControl() = default;

Color BricksControl::TileColour()
{
    // A cool light grey that white plastic is lighter than and every other colour darker than.
    return Color(0.878f, 0.902f, 0.933f, 1.0f);
}

void BricksControl::Draw(ControlRenderContext& context)
{
    // A picture drawn in slices already lies on the tile in the buffer.
    if (context.render && !KeepsBufferContent())
    {
        // The tile is drawn before the model so that the brick lies over it. With an inset of 2, a
        // control of 64 by 64 gets a tile from 2 to 62 both ways.
        const Vector2 extent = GetSize();
        context.SetRenderMode(false);
        context.DrawFilledRectangle(
            Rect(kTileInset, kTileInset, extent.x - kTileInset, extent.y - kTileInset), TileColour(), false);
    }
    ModelControl::Draw(context);
}

void BricksControl::FinalRelease()
{
    bricks.Clear();
    flexibleMarker = nullptr;
    ModelControl::FinalRelease();
}

const BrickDatabase::Brick* BricksControl::FindDatabaseRecord(const AbstractPaletteBrick& brick) const
{
    // The const is cast away for the part accessors used below; nothing is changed through it.
    auto& paletteBrick = const_cast<AbstractPaletteBrick&>(brick);
    BrickDatabase* database = GetSceneManager() ? GetSceneManager()->GetBrickDatabase() : nullptr;
    if (!database)
        return nullptr;
    // The brick's own design first, as the palette shows it: the parts of an assembly have
    // no record of their own.
    if (const auto* described = dynamic_cast<const BrickPalette::Brick*>(&brick);
        described && described->designID >= 0)
    {
        if (const BrickDatabase::Brick* record = database->GetBrick(static_cast<u32>(described->designID)))
            return record;
    }
    // Part 0 may only be asked for when there is one.
    if (paletteBrick.GetNumberOfParts() == 0)
        return nullptr;
    return database->GetBrick(paletteBrick.GetPart(0)->designID);
}

bool BricksControl::AddBrickFromDescription(BrickPalette::Brick* brick)
{
    BrickDatabase* database = GetSceneManager() ? GetSceneManager()->GetBrickDatabase() : nullptr;
    // The brick, the database and the sign of the design id are checked in this order, so the cast
    // never sees a negative id. A failure returns before the view or the list is touched.
    const BrickDatabase::Brick* record = brick && database && brick->designID >= 0
                                             ? database->GetBrick(static_cast<u32>(brick->designID))
                                             : nullptr;
    if (!record)
        return false;
    // The record supplies two separate things: the camera for the whole control and the
    // orientation for this brick. With several bricks the last one added decides the view.
    SetViewAngles(record->defaultCamera);
    bricks.Append(
        Make<PrimitiveElementBrick>(brick, record->defaultOrientation));
    Refresh();
    Show();
    return true;
}

bool BricksControl::SetBricks(const BasicArray<RefPointer<PrimitiveElementBrick>>& shown, float pitch,
                              float yaw)
{
    // Replaces the list rather than adding to it, and shares the caller's brick records: a later
    // SetMaterialForAll recolours those same records.
    bricks = shown;
    SetViewAngles(Vector2(pitch, yaw));
    Refresh();
    Show();
    return true;
}

bool BricksControl::AddBrickCopy(const PrimitiveElementBrick& brick, float pitch, float yaw)
{
    SetViewAngles(Vector2(pitch, yaw));
    // Appends a new record made from the given one, so the item does not hold the caller's object.
    bricks.Append(Make<PrimitiveElementBrick>(brick));
    Refresh();
    Show();
    return true;
}

bool BricksControl::AddBrickCopyWithDatabaseView(const PrimitiveElementBrick& brick)
{
    const BrickDatabase::Brick* record = FindDatabaseRecord(*brick.GetPaletteBrick());
    if (!record)
        return false;
    return AddBrickCopy(brick, record->defaultCamera.x, record->defaultCamera.y);
}

PrimitiveElementBrick* BricksControl::GetFirstBrickRecord() const
{
    return bricks[0].Get();
}

AbstractPaletteBrick* BricksControl::GetFirstBrick() const
{
    return bricks[0]->GetPaletteBrick();
}

void BricksControl::SetMaterialForAll(Material* renderMaterial, u32 materialID)
{
    // The ids go into the records as well as the meshes, so that geometry requested later is asked
    // for in the new colour and does not bring back the old one.
    for (const RefPointer<PrimitiveElementBrick>& brick : bricks)
        brick->SetAllMaterials(materialID);
    Meshes().SetMaterial(renderMaterial);
    Invalidate(false);
}

void BricksControl::RequestGeometry()
{
    if (bricks.IsEmpty())
        return;
    // One request covers the whole item: the designs, materials and decorations of each part of
    // each brick.
    BrickConnectSceneManager::LazyLoadData data;
    data.materialKind = materialKind;
    for (const RefPointer<PrimitiveElementBrick>& brick : bricks)
    {
        for (u32 i = 0; i < brick->GetNumberOfParts(); ++i)
        {
            data.AddDesignID(brick->GetPart(i)->designID);
            data.AddMaterialIDs(brick->GetPartMaterials(i));
            data.AddDecorationIDs(brick->GetPartDecorations(i));
        }
    }
    RequestLazyLoad(data);
}

bool BricksControl::OnGeometryLoaded()
{
    ModelControl::OnGeometryLoaded();
    ForgetRequest();
    // The meshes are rebuilt from nothing, otherwise a second load would add the same parts again.
    Meshes().Clear();
    for (const RefPointer<PrimitiveElementBrick>& brick : bricks)
    {
        for (u32 i = 0; i < brick->GetNumberOfParts(); ++i)
        {
            // The first part without a mesh ends the building and reports failure.
            if (!Meshes().AddBrickPart(*brick, i, materialKind))
                return false;
        }
    }
    return true;
}

void BricksControl::Refresh()
{
    // Depends on the length of the list, so it has to run after the list has changed.
    UpdateFlexibleMarker();
    Clear();
}

void BricksControl::UpdateFlexibleMarker()
{
    // Only a lone flexible brick is marked: adding a second brick takes the marker away again.
    const bool wanted = bricks.GetSize() == 1 && bricks[0]->IsFlexible();
    if (!wanted)
    {
        // Taken out of this control before the reference is dropped.
        if (flexibleMarker)
            flexibleMarker->SetParent(nullptr, nullptr);
        flexibleMarker = nullptr;
        return;
    }
    if (!flexibleMarker)
        MakeFlexibleMarker();
}

void BricksControl::MakeFlexibleMarker()
{
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    // The texture is loaded for the manager's renderer, so another kind of manager gets no marker.
    if (!services || !renderManager)
        return;
    RefPointer<Texture> picture(
        services->LoadTexture(String(ControlKitServices::SkinPicture), renderManager->GetRender()));
    if (!picture)
        return;
    RefPointer<RenderControl> marker = Make<RenderControl>(GetManager());
    if (!marker->Create(this, nullptr, StyleEnabled | StyleActive, Rect(), 0, true))
        return;
    marker->SetPositionAnchors(kPaletteTopRightAnchors, kPaletteTopRightAnchors, 0.0f, kMarkerOffsetY,
                               nullptr);
    marker->SetImage(picture.Get(), &kMarkerPiece);
    // Set after the image, so that the marker ends up 14 by 14.
    marker->SetSize(Vector2(kMarkerSize, kMarkerSize));
    marker->SetVisible(true);
    // Stored only when complete. After an early return the member is still null, and the next
    // Refresh tries again.
    flexibleMarker = marker;
}

} // namespace VARO
