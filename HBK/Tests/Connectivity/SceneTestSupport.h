#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/BrickNumbers.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::Testing {

inline const Vector3 Up(0.0f, 1.0f, 0.0f);

// More material numbers of the fixture database (Support/BrickNumbers.h has white and red).
inline constexpr u32 Grey = 131;
inline constexpr u32 ClearGlass = 40;

// The fixture brick database (materials only), loaded once for the whole run.
inline BrickDatabase* GetFixtureDatabase()
{
    static RefPointer<BrickDatabase> database = [] {
        // Registered once per process; another fixture of the run may have done it first.
        RegisterStorageFactories();
        std::string folder(KIVMAKER_TEST_DATA);
        folder.append("/BrickDatabase");
        RefPointer<Directory> directory =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.c_str())), false);
        RefPointer<BrickDatabase> loaded = Make<BrickDatabase>(directory.Get());
        EXPECT_TRUE(loaded->Load(true, false));
        return loaded;
    }();
    return database.Get();
}

// A primitive of the fixture database read from the body of a primitive file.
inline RefPointer<Primitive> MakePrimitive(u32 designID, const std::string& body)
{
    RefPointer<Primitive> primitive = Make<Primitive>(GetFixtureDatabase(), designID);
    PrimitiveReader reader(primitive.Get());
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">" +
                             body + "</VAROPrimitive>";
    EXPECT_TRUE(reader.Parse(AString(text.c_str()))) << reader.GetFailureReason();
    // As the database does while it loads.
    primitive->FillFeatureLookups();
    return primitive;
}

// A fake physics, a creator on it and one scene.
struct SceneWorld
{
    SceneWorld()
    {
        creator = Make<BrickConnect>(physics.Get(), GetFixtureDatabase());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    FakePhysicsScene& PhysicsScene() { return *static_cast<FakePhysicsScene*>(scene->GetPhysicsScene()); }

    // A new hinged element with one rigid element holding the element where it stands.
    RigidElement* Place(PrimitiveElement* element)
    {
        Matrix3D world;
        element->GetTransformation(world);
        RigidElement* rigid = scene->CreateRigidElement(world);
        RefPointer<HingedElement> hinged = Make<HingedElement>(scene.Get());
        hinged->AddRigidElement(rigid);
        RefPointer<PrimitiveRigidElement> welded = Make<PrimitiveRigidElement>();
        welded->SetTransformation(world);
        welded->AddPrimitiveElement(element);
        rigid->AddPrimitiveRigidElement(welded.Get());
        scene->AddHingedElement(hinged.Get());
        return rigid;
    }

    InterfacePointer<FakeBrickPhysics> physics = InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
};

} // namespace VARO::Testing
