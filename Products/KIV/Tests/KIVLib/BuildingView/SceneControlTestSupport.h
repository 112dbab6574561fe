#pragma once

#include "Base/Platform.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/UndoManager.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "SceneManagerTestSupport.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace VARO::Testing {

// A 2 × 2 white picture for the view's grid texture.
inline constexpr unsigned char kGridPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72,
    0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0x0f, 0x05, 0x0c, 0x30, 0x06, 0x00, 0x8f, 0x82, 0x0f, 0xf1, 0x3c, 0xa5, 0x56, 0x51, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Gives every bone of the part an element at placement × the bone's design transform.
inline void PlaceElements(BrickConnect& creator, Primitive* primitive, Part& part, const Matrix3D& placement)
{
    for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
    {
        RefPointer<PrimitiveElement> element(creator.CreatePrimitiveElement(
            primitive, bone, placement * primitive->GetBone(bone).transformation));
        part.SetElement(bone, element.Get());
    }
}

inline Matrix3D Translation(const Vector3& at)
{
    Matrix3D placement;
    placement.SetTranslation(at);
    return placement;
}

// A building view that skins nothing: the shipped flexible geometry is skinned elsewhere,
// so here a merged buffer of the geometry's size will do.
class UnskinnedView : public BrickConnectSceneControl
{
public:
    using BrickConnectSceneControl::BrickConnectSceneControl;

protected:
    bool CreateSkinnedVertexBuffer(Primitive*, const BrickGeometry* geometry, const BasicArray<Matrix3D>&,
                                   RefPointer<VertexBuffer>& buffer) override
    {
        VertexBuffer::CreateArgs args;
        args.vertexCount = geometry->GetVertexCount();
        args.indexCount = geometry->GetIndexCount();
        args.normals = true;
        buffer = CreateMergedVertexBuffer(args);
        return bool(buffer);
    }
};

// The building view over the small library on a recording shader driver, with fake physics.
// Fixtures call the steps they need from their SetUp, in their own order, and call
// SceneControlFixture::TearDown from theirs after their own teardown.
template <class ViewType = BrickConnectSceneControl, class PhysicsType = FakeBrickPhysics>
class SceneControlFixture : public ::testing::Test
{
protected:
    static constexpr float kWidth = 200.0f;
    static constexpr float kHeight = 100.0f;
    static inline const Vector2 kCentre{kWidth / 2.0f, kHeight / 2.0f};

    explicit SceneControlFixture(const char* folderName) : folder(folderName) {}

    // The driver, the library, the scene manager, the brick creator and an empty scene.
    void CreateScene()
    {
        AnswerAsShaderDriver(driver);
        RegisterStorageFactories();
        ASSERT_TRUE(folder.IsCreated());
        PrepareLibrary();
        database = library.Load();
        manager = MakeSceneManager(host, driver, database.Get(), &shaders);
        creator = new KIVBrickConnect(physics.Get(), database.Get());
        creator->SetSceneManager(manager.Get());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    // Changes to the library's files before it is loaded.
    virtual void PrepareLibrary() {}

    void CreateView(BrickPalette* palette = nullptr)
    {
        view = new ViewType(controls.Get(), manager.Get(), undo.Get(), palette);
    }

    // The view's grid reads its texture from the asset folder.
    void ProvideGridPicture()
    {
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        providerReplaced = true;
        const std::string assets = shaders.assets;
        std::filesystem::create_directories(assets + "/Graphics/General");
        std::ofstream(assets + "/Graphics/General/Grid.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(kGridPicture), sizeof(kGridPicture));
        ProvideAssetFolder(assets);
    }

    void InitializeView(const Vector2& size = Vector2(kWidth, kHeight))
    {
        view->SetSize(size);
        ASSERT_TRUE(view->Initialize(scene.Get()));
    }

    // The usual order: scene, view, grid picture, then the view sized and initialised.
    void CreateInitializedView(BrickPalette* palette = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        CreateView(palette);
        ProvideGridPicture();
        ASSERT_NO_FATAL_FAILURE(InitializeView());
    }

    void TearDown() override
    {
        // The last reference runs the view's teardown.
        view = nullptr;
        // The placed structure holds references in both directions until the scene lets go.
        scene->Clear();
        scene->FinalRelease();
        creator->FinalRelease();
        controls->Shutdown();
        manager->Shutdown();
        if (providerReplaced)
            Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    // A brick of one part at `placement`, every surface of `material`, put into the scene as
    // the building view inserts; testPlacement false skips the placement test, which refuses
    // bricks inside each other.
    RefPointer<Brick> PutBrick(u32 designID, const Matrix3D& placement, u32 material = SmallLibrary::kRed,
                               bool testPlacement = true)
    {
        Primitive* primitive = database->GetPrimitive(designID);
        EXPECT_TRUE(primitive) << designID;
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        PlaceElements(*creator, primitive, *part, placement);
        for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
            part->SetSubMaterial(surface, material);
        Scene::ConnectionResult result;
        if (testPlacement)
        {
            EXPECT_TRUE(scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result));
        }
        scene->Insert(brick.Get(), result);
        return brick;
    }

    static PrimitiveElement* ElementOf(Brick* brick) { return brick->GetParts()[0]->GetElements()[0].Get(); }

    RecordedRenderer driver;
    TemporaryFolder folder;
    SmallLibrary library{folder.Native()};
    ShaderFolders shaders{folder.Native(), true};
    FakeSceneManagerHost host;
    RefPointer<BrickDatabase> database;
    RefPointer<BrickConnectSceneManager> manager;
    InterfacePointer<PhysicsType> physics = InterfacePointer<PhysicsType>::Adopt(new PhysicsType);
    RefPointer<KIVBrickConnect> creator;
    RefPointer<Scene> scene;
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls = Make<ControlManager>(window.Get());
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<ViewType> view;
    Platform::SpecialDirectoryProvider previousProvider;
    bool providerReplaced = false;
};

} // namespace VARO::Testing
