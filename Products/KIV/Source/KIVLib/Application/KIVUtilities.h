#pragma once

#include "Base/Bitmap/DataStreamWithDataRef.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/KIVBrands.h"
#include "Base/Object.h"
#include "Base/Preferences.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/KIVResources.h"

namespace VARO {

class Brick;
class BrickConnectSceneControl;
class BrickConnectSceneManager;
class BrickDatabase;
class BricksControl;
class Camera;
class Control;
class ControlManager;
class ControlObserver;
class Directory;
class ExtendedTextTooltipAugmentation;
class Font;
class Material;
class ModelLoader;
class Part;
class Path;
class PrimitiveElement;
class PrimitiveElementBrick;
class Render;
class RenderQueue;
class RenderControl;
class Scene;
class SelectableMesh;
class SimpleSound;
class StandardTextTooltipAugmentation;
class StretchableButtonControl;
class Texture;
class ToggleControl;
class VertexBuffer;
struct LazyLoadData;

// Shared operations of the application that many of its parts use; one instance, kept in
// the object registry. Each operation is done by the part of the program it belongs to
// (KIVResources, KIVModelFiles, KIVControlMaking, KIVSceneGeometry, KIVThumbnails,
// KIVBrickControls), which the folders below the application call directly.
class KIVUtilities : public Object
{
public:
    using Surface = KIVResources::Surface;

    // Not counted: the registry holds the instance.
    static KIVUtilities* Get();

    KIVUtilities() = default;
    KIVUtilities(const KIVUtilities&) = delete;
    KIVUtilities& operator=(const KIVUtilities&) = delete;

    // Resources (KIVResources).
    // A texture from a path relative to `folder`, uncounted (the caller counts it); null
    // when it cannot be made.
    RefPointer<Texture> LoadTextureFromDirectory(Directory* folder, const String& path, Render* render);
    // "Sound/" + name from the application's resources; null while sounds are off or when
    // the file cannot be played.
    RefPointer<SimpleSound> LoadSound(const String& name);
    // The surface as a PNG file in memory; null when it cannot be encoded.
    RefPointer<DataStreamWithDataRef> EncodePNG(const Surface& surface);

    // Small controls (KIVControlMaking, KIVBrickControls); null on
    // failure. Counted for the caller: a parent does not hold its children.
    RefPointer<RenderControl> CreateTextControl(Control* parent, ControlManager* manager, Font* font,
                                                const String& text);
    RefPointer<StretchableButtonControl> CreateStretchableButton(const String& text, Control* parent,
                                                                 ControlManager* manager);
    // Attached to the control, which holds it.
    StandardTextTooltipAugmentation* CreateStandardTextTooltip(Control* control, const String& text);
    ExtendedTextTooltipAugmentation* CreateExtendedTextTooltip(Control* control, const String& shortText,
                                                               const String& extendedText);
    RefPointer<BricksControl> CreateBricksControl(BrickPalette::Brick* brick, ControlManager* manager,
                                                  BrickConnectSceneManager* sceneManager,
                                                  ControlObserver* observer, Control* parent,
                                                  bool fullDescription);
    RefPointer<BricksControl> CreateBricksControlForPrimitives(PrimitiveElementBrick* brick, float view1,
                                                               float view2, ControlManager* manager,
                                                               BrickConnectSceneManager* sceneManager,
                                                               ControlObserver* observer, Control* parent);

    // Rotation handles (KIVSceneGeometry): a ring of radius 1 round the y axis whose
    // texture repeats four times, drawn from one half of the texture.
    RefPointer<VertexBuffer> CreateCircleMesh(Render* render, bool firstTextureHalf, float height,
                                              u32 segments);
    RefPointer<SelectableMesh> CreateRotationHandle(Render* render, Material* material, bool firstTextureHalf,
                                                    float height, u32 segments);

    // Model files (KIVModelFiles, KIVThumbnails).
    // Reads a QBZ or QBZML file; true when the model is usable. What the read left out is
    // counted in the model's load counts.
    bool LoadModel(const Path& file, StorageScene2* model, BrickDatabase* database, bool showErrors);
    // One message per kind of error the loader met, shown on the main thread.
    void ShowLoaderErrors(ModelLoader* loader);
    // False for the kinds that make a model unusable; drops broken building instructions.
    bool EvaluateLoaderErrors(ModelLoader* loader, StorageScene2* model);
    bool ReadBrandFromMeta(StorageScene2* model, KIVBrands& brand);
    // Renders the view into a PNG file; a zero size takes the view's own and reports it
    // back. The file is replaced only when the whole picture was written. With a queue the
    // picture is drawn from that queue instead of the view's scene.
    bool RenderThumbnailPNG(BrickConnectSceneControl* view, const Path& file, Vector2& size, bool fitCamera,
                            bool noPostProcessing, RenderQueue* queue = nullptr);
    // Palette bricks of every brick of the model; with `removeInvalid` a brick that makes
    // none leaves the model.
    bool CreatePaletteBricks(StorageScene2* model, BrickDatabase* database,
                             BasicArray<RefPointer<BrickPalette::Brick>>& bricks, bool removeInvalid);
    void CreatePrimitiveElementBricks(const BasicArray<Part*>& parts,
                                      BasicArray<RefPointer<PrimitiveElementBrick>>& bricks);
    String GetSceneBrickDescription(BrickDatabase* database, PrimitiveElement* element);

    // Box matrices (KIVSceneGeometry): map the unit cube onto the brick's or the part's
    // box in world space, grown by 0.025 on every side when asked.
    void GetBoundingBoxMatrix(Brick* brick, Matrix3D& matrix, bool grow);
    void GetPartBoundingBoxMatrix(Part* part, Matrix3D& matrix, bool grow);

    // Stored models (KIVModelFiles).
    // The palette form of a stored brick; null when its design cannot be resolved.
    RefPointer<BrickPalette::Brick> CreatePaletteBrick(const StorageScene2::Brick& description,
                                                       BrickDatabase* database);
    void CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data);
    // A one-line description of a stored brick for messages.
    String GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored);

    // Controls (KIVControlMaking).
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
