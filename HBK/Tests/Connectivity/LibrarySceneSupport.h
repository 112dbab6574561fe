/*
 * Gives tests a scene filled from the real brick library on top of fake physics.
 * GetLibraryDatabase loads the library on first use and shares it with every LibraryScene. A test
 * makes a brick with Make, puts it into the scene with Put, and can then ask Faults whether the
 * connection structure is still consistent. LibraryScene keeps its own list of the placed elements
 * for that check, so a test that takes an element out of the scene has to call Forget as well. The
 * free functions build placements, including the one that joins the two halves of a hinge.
 */
#pragma once

#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/BrickNumbers.h"
#include "Support/ConnectivityInvariants.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {

inline constexpr float StudPitch = 0.8f;
inline constexpr float BrickHeight = 0.96f;
// Three plates are as high as one brick: 3 * 0.32 = 0.96.
inline constexpr float PlateHeight = 0.32f;
inline constexpr u32 Brick1x1 = 3005;
inline constexpr u32 Plate2x4 = 3020;
inline constexpr u32 Plate1x2 = 3023;
inline constexpr u32 Plate1x1 = 3024;
inline constexpr u32 HingeBase = 3937;
inline constexpr u32 HingeTop = 3938;
inline constexpr u32 Hose = 73590;
// A design number the shipped library does not hold.
inline constexpr u32 UnknownDesign = 999999;

// The brick library as the application ships it: the built "db.zok", mounted and loaded
// once for the whole run.
inline BrickDatabase* GetLibraryDatabase()
{
    // Runs on the first call only. A failure is reported there and not repeated, and later callers
    // get the same database, loaded or not.
    static RefPointer<BrickDatabase> database = [] {
        // Another fixture may have registered them already.
        RegisterStorageFactories();
        RefPointer<Directory> assets = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_LIBRARY_FOLDER)), false);
        EXPECT_TRUE(assets) << KIVMAKER_LIBRARY_FOLDER;
        // EXPECT does not stop the function, so a missing folder has to be passed on as an empty
        // pointer here.
        RefPointer<Directory> archive =
            assets ? assets->OpenDirectory(String("db"), false) : RefPointer<Directory>();
        EXPECT_TRUE(archive) << "no db.zok in " << KIVMAKER_LIBRARY_FOLDER;
        RefPointer<BrickDatabase> loaded = VARO::Make<BrickDatabase>(archive.Get());
        // Load is attempted only if the archive was opened; otherwise this line adds a second
        // failure.
        EXPECT_TRUE(archive && loaded->Load(true, false));
        return loaded;
    }();
    return database.Get();
}

inline Matrix3D At(const Vector3& position, float turnY = 0.0f)
{
    Matrix3D placement;
    placement.SetRotationY(turnY);
    placement.SetTranslation(position);
    return placement;
}

inline const Vector3 Down(0.0f, -1.0f, 0.0f);

inline Matrix3D Moved(const Vector3& offset)
{
    Matrix3D moved;
    moved.SetTranslation(offset);
    return moved;
}

// A scene on the fake physics whose creator uses the shipped library, and bricks placed
// as insertion places them: an element that connects joins the structure through its
// connections, one that does not stands in a structure of its own.
struct LibraryScene
{
    LibraryScene()
    {
        // The creator has to exist first, because the scene is created through it.
        creator = VARO::Make<BrickConnect>(physics.Get(), GetLibraryDatabase());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    static Primitive* Design(u32 designID)
    {
        Primitive* primitive = GetLibraryDatabase()->GetPrimitive(designID);
        // Records a failure but still returns null. Make uses the result at once, so it needs a
        // design number that the library holds.
        EXPECT_NE(primitive, nullptr) << "design " << designID;
        return primitive;
    }

    // A brick of one part whose elements stand at placement; not in the scene.
    RefPointer<Brick> Make(u32 designID, const Matrix3D& placement)
    {
        Primitive* primitive = Design(designID);
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        // A design has one element per bone. Each stands at its bone's own transformation, carried
        // along by the placement of the whole brick.
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
                primitive, bone, placement * primitive->GetBone(bone).transformation));
            part->SetElement(bone, element.Get());
        }
        return brick;
    }

    // Reaches only the first element of the first part, which is the whole brick just for designs
    // with one bone.
    PrimitiveElement* ElementOf(Brick* brick) { return brick->GetParts()[0]->GetElements()[0].Get(); }

    // False, with the scene untouched, when a field pair refuses the place.
    bool Put(Brick* brick)
    {
        // The changes are made inside an update of the scene and one of its physics scene, nested
        // so that the inner one is closed first. Each element is asked for its connections where
        // it stands: with none it gets its own structure, otherwise the connections found put it
        // into the existing one.
        scene->BeginUpdate();
        scene->GetPhysicsScene()->BeginUpdate();
        bool placed = true;
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                Matrix3D world;
                element->GetTransformation(world);
                Scene::ConnectionResult result;
                // Asked before anything is added for this element, so a refusal leaves nothing of
                // it to undo.
                if (!scene->CanConnect(element.Get(), world, result))
                {
                    placed = false;
                    continue;
                }
                if (result.connections.IsEmpty())
                    StandAlone(element.Get(), world);
                else
                    scene->AddPrimitiveConnections(result.connections);
                scene->AddToPrimitiveElementList(element.Get());
                elements.push_back(element.Get());
            }
        }
        // The brick is listed only if none of its elements was refused.
        if (placed)
        {
            scene->AddToBrickList(brick);
            bricks.emplace_back(brick);
        }
        scene->GetPhysicsScene()->EndUpdate();
        scene->EndUpdate();
        return placed;
    }

    RefPointer<Brick> Put(u32 designID, const Matrix3D& placement)
    {
        RefPointer<Brick> brick = Make(designID, placement);
        // For bricks that are expected to fit: a refusal is a test failure here, where the other
        // overload returns false.
        EXPECT_TRUE(Put(brick.Get())) << "design " << designID;
        return brick;
    }

    // Builds the structure from both ends: a rigid group around the element, and a new hinged
    // element that must be in the scene before the rigid element joining the two is created.
    void StandAlone(PrimitiveElement* element, const Matrix3D& world)
    {
        RefPointer<PrimitiveRigidElement> group(scene->CreatePrimitiveRigidElement(element, world));
        RefPointer<HingedElement> hinged = VARO::Make<HingedElement>(scene.Get());
        scene->AddHingedElement(hinged.Get());
        scene->CreateRigidElementFor(group.Get(), world, hinged.Get());
    }

    // Meant for a brick that has been put into the scene, since it follows the rigid group that
    // placing gives the element.
    RigidElement* RigidOf(Brick* brick)
    {
        return ElementOf(brick)->GetPrimitiveRigidElement()->GetRigidElement();
    }

    // An empty result means that no rule was broken. The check is given the scene and this
    // struct's own list, so both have to name the same elements.
    std::vector<std::string> Faults() { return ConnectivityInvariants::Check(*scene, elements); }

    void Forget(PrimitiveElement* element)
    {
        // Does nothing for an element that is not in the list.
        elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
    }

    // Members are destroyed in reverse order, so the bricks and the scene are released before the
    // creator and the physics they were built on. Keep this order when adding members.
    InterfacePointer<FakeBrickPhysics> physics =
        InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
    // Plain pointers that keep nothing alive; the references in bricks hold the bricks that were
    // placed.
    std::vector<PrimitiveElement*> elements;
    std::vector<RefPointer<Brick>> bricks;
};

inline u32 FirstField(Primitive* primitive, u32 kind)
{
    const auto& fields = primitive->GetBone(0).connectionFields;
    for (u32 i = 0; i < fields.GetSize(); ++i)
    {
        if (fields[i]->GetKind() == kind)
            return i;
    }
    ADD_FAILURE() << "design " << primitive->GetDesignID() << " has no field of kind " << kind;
    // Returned after the failure is recorded, so the caller goes on with field 0 and may report
    // further errors that follow from this one.
    return 0;
}

// The top of a hinge brick put onto the base's hinge, unturned.
inline Matrix3D TopOnBase(const Matrix3D& base)
{
    Primitive* basePrimitive = LibraryScene::Design(HingeBase);
    Primitive* topPrimitive = LibraryScene::Design(HingeTop);
    const Matrix3D& baseField = basePrimitive->GetBone(0)
                                    .connectionFields[FirstField(basePrimitive, ConnectionFieldKind::Hinge)]
                                    ->GetTransformation();
    const Matrix3D& topField = topPrimitive->GetBone(0)
                                   .connectionFields[FirstField(topPrimitive, ConnectionFieldKind::Hinge)]
                                   ->GetTransformation();
    Matrix3D inverse;
    inverse.Invert(topField);
    // The two hinge fields must coincide: top * topField = base * baseField. Solved for the top,
    // that is base * baseField * inverse(topField).
    return base * baseField * inverse;
}

} // namespace VARO::Testing
