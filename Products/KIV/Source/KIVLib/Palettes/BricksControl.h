#pragma once

#include "Base/BasicArray.h"
#include "Base/Color.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/ModelControl.h"

namespace VARO {

class Material;
class PrimitiveElementBrick;

// A palette item: a few placed palette bricks, each with its own colours and decorations,
// drawn in 3D. A single flexible brick carries a small marker in the top-right corner.
class BricksControl : public ModelControl
{
public:
    static constexpr float kMarkerSize = 14.0f;
    static constexpr float kMarkerOffsetY = -20.0f;

    BricksControl(ControlManager* owner, BrickConnectSceneManager* sceneManager);
    ~BricksControl() override;

    void FinalRelease() override;
    // The tile under the brick's picture, so that white bricks stand out from the white palette,
    // and its distance from the control's edges.
    static Color TileColour();
    static constexpr float kTileInset = 2.0f;
    void Draw(ControlRenderContext& context) override;

    // False, and nothing changed, when the brick database does not hold the design; the
    // brick stands at the database's placement, seen from its view angles.
    bool AddBrickFromDescription(BrickPalette::Brick* brick);
    bool SetBricks(const BasicArray<RefPointer<PrimitiveElementBrick>>& shown, float pitch, float yaw);
    bool AddBrickCopy(const PrimitiveElementBrick& brick, float pitch, float yaw);
    // As AddBrickCopy from the view angles of the design's database record; false, and
    // nothing added, when the database does not hold the design.
    bool AddBrickCopyWithDatabaseView(const PrimitiveElementBrick& brick);

    // The list must not be empty.
    PrimitiveElementBrick* GetFirstBrickRecord() const;
    AbstractPaletteBrick* GetFirstBrick() const;
    const BasicArray<RefPointer<PrimitiveElementBrick>>& GetBricks() const { return bricks; }
    RenderControl* GetFlexibleMarker() const { return flexibleMarker.Get(); }

    // Every surface of every brick takes the colour, and every mesh the render material,
    // without loading geometry again.
    void SetMaterialForAll(Material* renderMaterial, u32 materialID);
    void SetMaterialKind(u32 kind) { materialKind = kind; }
    u32 GetMaterialKind() const { return materialKind; }

    void RequestGeometry() override;
    bool OnGeometryLoaded() override;

private:
    // The database's record of the brick's design, else of its first part's; null when it has none.
    const BrickDatabase::Brick* FindDatabaseRecord(const AbstractPaletteBrick& brick) const;
    void Refresh();
    void UpdateFlexibleMarker();
    void MakeFlexibleMarker();

    BasicArray<RefPointer<PrimitiveElementBrick>> bricks;
    RefPointer<RenderControl> flexibleMarker;
    u32 materialKind = BrickConnectSceneManager::kPaletteKind;
};

} // namespace VARO
