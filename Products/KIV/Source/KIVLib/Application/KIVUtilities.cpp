/*
 * Gives the application one shared object through which its parts reach texture, sound, control,
 * geometry, thumbnail and model file operations. Get fetches the instance from the object
 * registry, and the methods pass their arguments on unchanged to the class that does the work. The
 * object adds no state of its own, so the methods need no order of calls among themselves. Results
 * come back either as return values or through the reference parameters, which the called class
 * fills.
 */
#include "KIVLib/Application/KIVUtilities.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "KIVLib/BuildingView/KIVThumbnails.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/KIVBrickControls.h"
#include "KIVLib/Widgets/ExtendedTextTooltipAugmentation.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Render/OpenGLRender/SelectableMesh.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Resources/SimpleSound.h"
#include "UI/RenderControl.h"
#include "UI/StandardTextTooltipAugmentation.h"
#include "UI/StretchableButtonControl.h"
#include "UI/ToggleControl.h"

namespace VARO {

namespace {

// Passed along with each lookup, so the registry has a way to make the object when it holds none
// under the code.
class KIVUtilitiesInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<KIVUtilities>(); }
};

} // namespace

// The local reference ends with the function, so the raw pointer returned is good only as long as
// the registry keeps the object. The cast gives null when the lookup yields nothing or an object
// of another type, so callers should be ready for null.
KIVUtilities* KIVUtilities::Get()
{
    KIVUtilitiesInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("KIVU"), instantiator);
    return dynamic_cast<KIVUtilities*>(object.Get());
}

// The path is resolved against the given folder, whereas LoadTexture further down starts from the
// asset folder; the same relative path can therefore name two different files.
RefPointer<Texture> KIVUtilities::LoadTextureFromDirectory(Directory* folder, const String& path, Render* render)
{
    return KIVResources::LoadTextureFromDirectory(folder, path, render);
}

// Sounds need the KIVResources instance, unlike the texture and PNG calls, which go through the
// class alone. Without an instance the result is null, the same answer as for a sound that cannot
// be played, so a caller cannot tell the cases apart.
RefPointer<SimpleSound> KIVUtilities::LoadSound(const String& name)
{
    KIVResources* resources = KIVResources::Get();
    return resources ? resources->LoadSound(name) : nullptr;
}

RefPointer<DataStreamWithDataRef> KIVUtilities::EncodePNG(const Surface& surface)
{
    return KIVResources::EncodePNG(surface);
}

// The caller has to store the returned reference: the parent does not keep the control alive, so a
// dropped result takes the control with it.
RefPointer<RenderControl> KIVUtilities::CreateTextControl(Control* parent, ControlManager* manager,
                                                          Font* font, const String& text)
{
    return KIVControlMaking::CreateTextControl(parent, manager, font, text);
}

RefPointer<StretchableButtonControl>
KIVUtilities::CreateStretchableButton(const String& text, Control* parent, ControlManager* manager)
{
    return KIVControlMaking::CreateStretchableButton(text, parent, manager);
}

// Returns a plain pointer because the control owns the tooltip; it must not be used after the
// control is gone.
StandardTextTooltipAugmentation* KIVUtilities::CreateStandardTextTooltip(Control* control, const String& text)
{
    return KIVControlMaking::CreateStandardTextTooltip(control, text);
}

ExtendedTextTooltipAugmentation*
KIVUtilities::CreateExtendedTextTooltip(Control* control, const String& shortText, const String& extendedText)
{
    return KIVControlMaking::CreateExtendedTextTooltip(control, shortText, extendedText);
}

RefPointer<BricksControl> KIVUtilities::CreateBricksControl(BrickPalette::Brick* brick,
                                                            ControlManager* manager,
                                                            BrickConnectSceneManager* sceneManager,
                                                            ControlObserver* observer, Control* parent,
                                                            bool fullDescription)
{
    return KIVBrickControls::CreateBricksControl(brick, manager, sceneManager, observer, parent,
                                                 fullDescription);
}

// Unlike CreateBricksControl, this takes the two view values ahead of the manager and has no
// choice of a full description.
RefPointer<BricksControl> KIVUtilities::CreateBricksControlForPrimitives(
    PrimitiveElementBrick* brick, float view1, float view2, ControlManager* manager,
    BrickConnectSceneManager* sceneManager, ControlObserver* observer, Control* parent)
{
    return KIVBrickControls::CreateBricksControlForPrimitives(brick, view1, view2, manager, sceneManager,
                                                              observer, parent);
}

// Since the texture repeats four times round the ring, one repeat covers a quarter turn.
RefPointer<VertexBuffer> KIVUtilities::CreateCircleMesh(Render* render, bool firstTextureHalf, float height,
                                                        u32 segments)
{
    return KIVSceneGeometry::CreateCircleMesh(render, firstTextureHalf, height, segments);
}

RefPointer<SelectableMesh> KIVUtilities::CreateRotationHandle(Render* render, Material* material,
                                                              bool firstTextureHalf, float height,
                                                              u32 segments)
{
    return KIVSceneGeometry::CreateRotationHandle(render, material, firstTextureHalf, height, segments);
}

// True means usable, not complete: bricks may have been left out, and the model's load counts tell
// how much is missing.
bool KIVUtilities::LoadModel(const Path& file, StorageScene2* model, BrickDatabase* database, bool showErrors)
{
    return KIVModelFiles::LoadModel(file, model, database, showErrors);
}

void KIVUtilities::ShowLoaderErrors(ModelLoader* loader)
{
    KIVModelFiles::ShowLoaderErrors(loader);
}

// More than a query, since it can remove building instructions from the model. ShowLoaderErrors
// only displays messages, so the verdict on the model has to come from here.
bool KIVUtilities::EvaluateLoaderErrors(ModelLoader* loader, StorageScene2* model)
{
    return KIVModelFiles::EvaluateLoaderErrors(loader, model);
}

// The brand arrives through the reference, so test the result before relying on it.
bool KIVUtilities::ReadBrandFromMeta(StorageScene2* model, KIVBrands& brand)
{
    return KIVModelFiles::ReadBrandFromMeta(model, brand);
}

// The size is both input and output: a caller that passes zero finds the view's own size in its
// variable afterwards, and reusing that variable for another view would fix the size to the first
// one's.
bool KIVUtilities::RenderThumbnailPNG(BrickConnectSceneControl* view, const Path& file, Vector2& size,
                                      bool fitCamera, bool noPostProcessing, RenderQueue* queue)
{
    return KIVThumbnails::RenderThumbnailPNG(view, file, size, fitCamera, noPostProcessing, queue);
}

// With removeInvalid the model itself shrinks: if 2 of 10 bricks yield no palette brick, 8 stay in
// the model. Pass false when the model must remain as it was read.
bool KIVUtilities::CreatePaletteBricks(StorageScene2* model, BrickDatabase* database,
                                       BasicArray<RefPointer<BrickPalette::Brick>>& bricks,
                                       bool removeInvalid)
{
    return KIVModelFiles::CreatePaletteBricks(model, database, bricks, removeInvalid);
}

void KIVUtilities::CreatePrimitiveElementBricks(const BasicArray<Part*>& parts,
                                                BasicArray<RefPointer<PrimitiveElementBrick>>& bricks)
{
    KIVModelFiles::CreatePrimitiveElementBricks(parts, bricks);
}

// Describes an element of the live scene; GetModelBrickDescription does the same for a brick in
// its stored form.
String KIVUtilities::GetSceneBrickDescription(BrickDatabase* database, PrimitiveElement* element)
{
    return KIVModelFiles::GetSceneBrickDescription(database, element);
}

// Growing adds 0.025 at both ends of each axis, so a side of 0.8 comes out as 0.85.
void KIVUtilities::GetBoundingBoxMatrix(Brick* brick, Matrix3D& matrix, bool grow)
{
    KIVSceneGeometry::GetBoundingBoxMatrix(brick, matrix, grow);
}

void KIVUtilities::GetPartBoundingBoxMatrix(Part* part, Matrix3D& matrix, bool grow)
{
    KIVSceneGeometry::GetPartBoundingBoxMatrix(part, matrix, grow);
}

// Null is a normal outcome here for a design that cannot be resolved, so test each result before
// use.
RefPointer<BrickPalette::Brick> KIVUtilities::CreatePaletteBrick(const StorageScene2::Brick& description,
                                                                 BrickDatabase* database)
{
    return KIVModelFiles::CreatePaletteBrick(description, database);
}

void KIVUtilities::CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data)
{
    KIVModelFiles::CollectDesignsAndMaterials(scene, data);
}

String KIVUtilities::GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored)
{
    return KIVModelFiles::GetModelBrickDescription(database, stored);
}

RefPointer<Texture> KIVUtilities::LoadTexture(const String& path, Render* render)
{
    return KIVControlMaking::LoadTexture(path, render);
}

// Judge success by the returned bool and not by the toggle pointer, which can be set even though
// the call failed.
bool KIVUtilities::CreateToggleControl(ControlManager* manager, Control* parent, const Vector2& position,
                                       const String& label, float labelOffset,
                                       RefPointer<ToggleControl>& toggle, RefPointer<RenderControl>& image,
                                       RefPointer<RenderControl>& labelText)
{
    return KIVControlMaking::CreateToggleControl(manager, parent, position, label, labelOffset, toggle, image,
                                                 labelText);
}

} // namespace VARO
