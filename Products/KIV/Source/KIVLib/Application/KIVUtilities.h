#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Palettes/BrickPalette.h"

namespace VARO {

class Control;
class ControlManager;
class Render;
class RenderControl;
class Texture;
class ToggleControl;
struct Vector2;

class Brick;
class BrickDatabase;
class Part;
class Scene;
struct LazyLoadData;

// Shared operations of the application that many of its parts use; one instance, kept in
// the object registry.
class KIVUtilities : public virtual Object
{
public:
    // Not counted: the registry holds the instance.
    static KIVUtilities* Get();

    KIVUtilities() = default;
    KIVUtilities(const KIVUtilities&) = delete;
    KIVUtilities& operator=(const KIVUtilities&) = delete;

    // Box matrices (KIVUtilitiesBoxes.cpp): map the unit cube onto the brick's or the part's
    // box in world space, grown by 0.025 on every side when asked.
    void GetBoundingBoxMatrix(Brick* brick, Matrix3D& matrix, bool grow);
    void GetPartBoundingBoxMatrix(Part* part, Matrix3D& matrix, bool grow);

    // Stored models (KIVUtilitiesModels.cpp).
    // The palette form of a stored brick; null when its design cannot be resolved.
    RefPointer<BrickPalette::Brick> CreatePaletteBrick(const StorageScene2::Brick& description,
                                                       BrickDatabase* database);
    void CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data);
    // A one-line description of a stored brick for messages.
    String GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored);

    // Controls (KIVUtilitiesControls.cpp).
    // A 2D texture from a path relative to the asset folder; null when it cannot be made.
    RefPointer<Texture> LoadTexture(const String& path, Render* render);
    // A check box with its label `labelOffset` to the right of the box's left edge, cut from
    // "Graphics/General/Popup Final.png" and placed at `position` in `parent`. When the toggle's
    // own creation fails, `toggle` keeps it; any later failure empties all three.
    bool CreateToggleControl(ControlManager* manager, Control* parent, const Vector2& position,
                             const String& label, float labelOffset, RefPointer<ToggleControl>& toggle,
                             RefPointer<RenderControl>& image, RefPointer<RenderControl>& labelText);
};

} // namespace VARO
