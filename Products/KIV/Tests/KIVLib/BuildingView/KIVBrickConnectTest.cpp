/*
 * Checks that KIVBrickConnect creates and clones the application's own parts and bricks, and that
 * colour and decoration changes on a KIVPart reach its flexible surfaces. KIVWorld joins the
 * creator to a fake scene manager whose maps decide which materials exist. A test fills those
 * maps, makes a part with MakeFlexiblePart, changes it through its setters and then reads the
 * drawables and decals of its surfaces.
 */
#include "Connectivity/SceneTestSupport.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/KIVPart.h"

#include <gtest/gtest.h>

#include <map>

namespace VARO {
namespace {

using namespace Testing;

class FakePaletteBrick : public PaletteBrick
{
public:
    explicit FakePaletteBrick(const char* items) : itemNos(items) {}
    const String& GetItemNos() const override { return itemNos; }

private:
    String itemNos;
};

// A material or a mesh of the rendering layer: only its identity matters here.
class Token : public Object
{
};

class FakeDrawable : public SurfaceDrawable
{
public:
    FakeDrawable(Object* drawnMaterial, Object* drawnMesh) : material(drawnMaterial), mesh(drawnMesh) {}
    Object* GetMaterial() override { return material.Get(); }
    void SetMaterial(Object* newMaterial) override { material = newMaterial; }

    RefPointer<Object> material;
    RefPointer<Object> mesh;
};

class FakeSceneManager : public BrickConnectSceneManagerServices
{
public:
    Object* GetMaterial(u32 material, u32 kind) override
    {
        lastKind = kind;
        // Looked up with find, so an unregistered number gives null and leaves the map unchanged;
        // tests rely on that for a missing material.
        auto found = materials.find(material);
        return found == materials.end() ? nullptr : found->second.Get();
    }
    Object* GetDecalMaterial(u32 decoration) override
    {
        auto found = decals.find(decoration);
        return found == decals.end() ? nullptr : found->second.Get();
    }
    RefPointer<SurfaceDrawable> CreateSingleMesh(Object* material, Object* mesh) override
    {
        return Make<FakeDrawable>(material, mesh);
    }

    std::map<u32, RefPointer<Object>> materials;
    std::map<u32, RefPointer<Object>> decals;
    // Starts at a value the tests do not expect, so reading 0 later proves that a material was
    // asked for with kind 0.
    u32 lastKind = 99;
};

struct KIVWorld
{
    KIVWorld()
    {
        creator = new KIVBrickConnect(physics.Get(), GetFixtureDatabase());
        creator->SetSceneManager(&sceneManager);
        primitive = MakePrimitive(7400, R"(
          <Decoration faces="3" subMaterialRedirectLookupTable=""/>
          <Flex>
            <Bone boneId="0"/>
            <Bone boneId="1"/>
          </Flex>)");
    }

    // A flexible part with a mesh and a drawable per surface.
    RefPointer<KIVPart> MakeFlexiblePart()
    {
        RefPointer<KIVPart> part(static_cast<KIVPart*>(creator->CreatePart(primitive.Get())));
        // One entry is appended per material, so a surface's number is also its index in
        // flexSurfaces; the tests use 0 to 2.
        for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
        {
            KIVPart::FlexSurface flexSurface;
            flexSurface.geometry = new Token;
            flexSurface.mesh = new Token;
            // The drawable starts without a material, so one found there later was put there by
            // the part's setters.
            flexSurface.drawable = new FakeDrawable(nullptr, flexSurface.mesh.Get());
            part->flexSurfaces.Append(flexSurface);
        }
        return part;
    }

    InterfacePointer<FakeBrickPhysics> physics = InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    // Declared before the creator, which keeps its address, so that it is destroyed after it.
    FakeSceneManager sceneManager;
    RefPointer<KIVBrickConnect> creator;
    RefPointer<Primitive> primitive;
};

TEST(KIVBrickConnectTest, TheApplicationsCreatorMakesAndClonesItsOwnKinds)
{
    KIVWorld world;
    RefPointer<Part> part(world.creator->CreatePart(world.primitive.Get()));
    RefPointer<Part> partClone(world.creator->ClonePart(part.Get()));
    // The clone is held as a plain Part, so the cast shows that its real type survived cloning.
    EXPECT_NE(dynamic_cast<KIVPart*>(partClone.Get()), nullptr);

    RefPointer<FakePaletteBrick> palette = Make<FakePaletteBrick>("3001 300121");
    RefPointer<Brick> brick(world.creator->CreateBrick(3001));
    auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get());
    ASSERT_NE(kivBrick, nullptr);
    EXPECT_EQ(kivBrick->GetPaletteBrick(), nullptr);
    kivBrick->SetPaletteBrick(palette.Get());
    EXPECT_EQ(kivBrick->GetItemNos(), String("3001 300121"));

    RefPointer<Brick> clone(world.creator->CloneBrick(brick.Get()));
    auto* kivClone = dynamic_cast<KIVBrick*>(clone.Get());
    ASSERT_NE(kivClone, nullptr);
    EXPECT_EQ(kivClone->GetDesignID(), 3001u);
    EXPECT_EQ(kivClone->GetPaletteBrick(), palette.Get());
    // The clone has the palette brick but no item numbers, so GetItemNos does not simply pass on
    // what the palette brick says.
    EXPECT_TRUE(kivClone->GetItemNos().IsEmpty());
    // The three holders are this test's own pointer, the brick and its clone.
    EXPECT_EQ(palette->GetRefCount(), 3);
}

TEST(KIVBrickConnectTest, MaterialChangesReachTheDrawablesOfSurfacesWithAMesh)
{
    KIVWorld world;
    RefPointer<Object> red = Make<Token>();
    world.sceneManager.materials[Red] = red;
    RefPointer<KIVPart> part = world.MakeFlexiblePart();
    // The surface keeps its drawable and loses only its mesh, so it is the missing mesh that must
    // hold the material back.
    part->flexSurfaces[2].mesh = nullptr;

    part->SetMaterials(BasicArray<u32>{Red, Red, Red});
    EXPECT_EQ(part->flexSurfaces[0].drawable->GetMaterial(), red.Get());
    EXPECT_EQ(part->flexSurfaces[1].drawable->GetMaterial(), red.Get());
    EXPECT_EQ(part->flexSurfaces[2].drawable->GetMaterial(), nullptr);
    EXPECT_EQ(world.sceneManager.lastKind, 0u);

    // A material the scene manager does not have leaves the drawable as it was.
    part->SetSubMaterial(1, White);
    EXPECT_EQ(part->flexSurfaces[1].drawable->GetMaterial(), red.Get());
}

TEST(KIVBrickConnectTest, DecorationChangesMakeOrDropTheNamedSurfacesDecalsOnly)
{
    KIVWorld world;
    RefPointer<Object> star = Make<Token>();
    world.sceneManager.decals[12] = star;
    RefPointer<KIVPart> part = world.MakeFlexiblePart();

    part->SetDecorations(BasicArray<u32>{0, 12, 12});
    EXPECT_FALSE(part->flexSurfaces[0].decal);
    ASSERT_TRUE(part->flexSurfaces[1].decal);
    EXPECT_EQ(part->flexSurfaces[1].decal->GetMaterial(), star.Get());
    // The cast holds because the fake scene manager makes its drawables as FakeDrawable. The decal
    // must share the surface's mesh, not have one of its own.
    EXPECT_EQ(static_cast<FakeDrawable*>(part->flexSurfaces[1].decal.Get())->mesh, part->flexSurfaces[1].mesh);
    ASSERT_TRUE(part->flexSurfaces[2].decal);
    // Held so that its address cannot be handed to a decal made later.
    const RefPointer<SurfaceDrawable> keptDecal = part->flexSurfaces[2].decal;

    // Surface 1 now has no decoration, surface 2 one without a decal material; surface 0 stays.
    part->SetDecorations(BasicArray<u32>{0, 0, 13});
    EXPECT_FALSE(part->flexSurfaces[1].decal);
    EXPECT_FALSE(part->flexSurfaces[2].decal);
    // Surface 1 goes from no decoration back to 12 and must get a decal again, while surface 2
    // keeps 13, for which there is no decal material.
    part->SetDecorations(BasicArray<u32>{0, 12, 13});
    EXPECT_TRUE(part->flexSurfaces[1].decal);
    EXPECT_NE(part->flexSurfaces[1].decal.Get(), keptDecal.Get());
}

} // namespace
} // namespace VARO
