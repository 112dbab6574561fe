/*
 * Stands in for the host of a scene manager with the brick library and assets built for the tests.
 * Construction splits the library's path between the user data folder and a preference and
 * replaces the platform's special folder provider; destruction puts the earlier provider back, so
 * objects whose lifetimes overlap must be destroyed in reverse order. The static helpers need no
 * instance: PutBrick builds a brick and inserts it into a scene, and RenderPicture draws a view
 * into a target from MakePictureTarget and returns its bytes.
 */
#include "ShippedLibrary.h"

#include "Base/ObjectFactory.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Directory.h"

#include <gtest/gtest.h>
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <filesystem>

namespace VARO::Testing {

ShippedLibrary::ShippedLibrary(PreferencesScope& preferences)
{
    RegisterStorageFactories();
    // A path such as /a/lib becomes the folder /a and the name lib. It must not end in a
    // separator, because filename() would then be empty.
    const std::filesystem::path database(KIVMAKER_SHIPPED_DATABASE);
    userData = OpenFolder(database.parent_path().string());
    preferences->values["userBrickDBDirName"] = String(database.filename().c_str());
    // Must be read before the new provider is set, or the destructor would restore the
    // replacement.
    previousProvider = Platform::Get().GetSpecialDirectoryProvider();
    const std::string assets = KIVMAKER_ASSETS;
    // The folder name is captured by value because the provider outlives this constructor's
    // locals.
    Platform::Get().SetSpecialDirectoryProvider(
        [assets](u32 id, bool) { return id == 9 ? OpenFolder(assets) : RefPointer<Directory>(); });
}

ShippedLibrary::~ShippedLibrary()
{
    Platform::Get().SetSpecialDirectoryProvider(previousProvider);
}

RefPointer<Directory> ShippedLibrary::OpenFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

void ShippedLibrary::PutBrick(BrickConnectSceneManager& manager, Scene& scene, u32 designID, const Vector3& at,
                              u32 material)
{
    KIVBrickConnect* creator = manager.GetBrickConnect();
    Primitive* primitive = manager.GetBrickDatabase()->GetPrimitive(designID);
    // A failed assertion returns from this function only, so the caller carries on without the
    // brick.
    ASSERT_TRUE(primitive) << designID;
    RefPointer<Brick> brick(creator->CreateBrick(designID));
    RefPointer<Part> part(creator->CreatePart(primitive));
    part->SetBrick(brick.Get());
    Matrix3D placement;
    placement.SetTranslation(at);
    for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
    {
        RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
            primitive, bone, placement * primitive->GetBone(bone).transformation));
        part->SetElement(bone, element.Get());
    }
    for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
        part->SetSubMaterial(surface, material);
    Scene::ConnectionResult result;
    // The elements already carry the translation, so the brick itself is tested with a default
    // matrix.
    ASSERT_TRUE(scene.TestInsertWithConnections(brick.Get(), Matrix3D(), result));
    scene.Insert(brick.Get(), result);
}

RefPointer<Texture> ShippedLibrary::MakePictureTarget(Render& render, u32 width, u32 height)
{
    Texture::RenderTargetCreateArgs2D args;
    args.format = BufferedAbleRenderControl::BufferPixelFormat;
    args.depthBuffer = true;
    args.width = width;
    args.height = height;
    return render.GetObjectFactory()->Make<Texture>(&args);
}

bool ShippedLibrary::RenderPicture(BrickConnectSceneControl& view, Render& render, u32 width, u32 height,
                                   bool fitCamera, std::vector<u8>& pixels)
{
    // Widening before multiplying matters: 32768 x 32768 x 4 would wrap to 0 in 32 bits.
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const RefPointer<Texture> target = MakePictureTarget(render, width, height);
    if (!target)
        return false;
    BrickConnectSceneControl::ImageSurface image;
    image.width = width;
    image.height = height;
    image.format = PixelFormats::Make(0x40000420u);
    // The image writes straight into the vector, which must not be resized before RenderImage
    // returns.
    image.pixels = pixels.data();
    return view.RenderImage(image, target.Get(), fitCamera, true);
}

BaseBrickPhysics* ShippedLibrary::GetBrickPhysics()
{
    return BulletBrickPhysics::GetInstance();
}

} // namespace VARO::Testing
