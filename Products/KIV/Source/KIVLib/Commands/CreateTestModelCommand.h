#pragma once

#include "Base/Command.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickConnectSceneControl;
class BrickDatabase;
class BrickPaletteControl;
class KIVBrickConnect;
class Scene;

// A developer's check of the palette: starts a new model and puts one of every palette
// brick (or every brick the palette control's filter lets through) into it, in its palette
// colours and decorations, each on the first cell of a grid where it meets no brick placed
// before. The bricks arrive as one undoable insertion. Always enabled.
class CreateTestModelCommand : public Command
{
public:
    static constexpr float kSpacing = 7.5f;

    // The grid cell of the bricks placed so far: x runs along a row of 20, z across 20 rows,
    // y up without end. The cell 0, 0, 0 is never used.
    struct GridCell
    {
        static constexpr u32 kCellsPerSide = 20;

        u32 x = 0;
        u32 z = 0;
        u32 y = 0;

        void Advance();
        Vector3 GetPosition(float spacing) const;
    };

    // `pitch` is the distance of neighbouring cells in scene units.
    CreateTestModelCommand(BrickConnectSceneControl* view, BrickPaletteControl* paletteControl, bool filtered,
                           float pitch = kSpacing);
    ~CreateTestModelCommand() override;

    void Do() override;
    void UpdateCommandEnable() override;

    // The union of the design's bone boxes in brick space, padded by 0.2 on every side;
    // false when the design or one of its part primitives is missing.
    static bool GetPaddedBounds(const BrickDatabase& database, u32 designID, BoundingBox& bounds);

private:
    class CollidePicker;

    bool Accepts(const BrickPalette::Brick& brick) const;
    // Moves `cell` on to the first cell where the padded box meets nothing in `scene`.
    void FindFreeCell(Scene& scene, const BoundingBox& bounds, GridCell& cell) const;
    // False when a part's primitive is missing; nothing is then put into `scene`.
    bool PlaceBrick(KIVBrickConnect& connect, BrickDatabase& database, Scene& scene,
                    BrickPalette::Brick& paletteBrick, const Vector3& position) const;
    void FillTestScene(Scene& scene) const;
    void LoadResourcesOf(Scene& scene) const;

    BrickConnectSceneControl* view;
    float spacing;
    bool filtered;
    RefPointer<BrickPaletteControl> paletteControl;
};

} // namespace VARO
