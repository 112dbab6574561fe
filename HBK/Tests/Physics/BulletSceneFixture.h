/*
 * Builds a fresh scene for each test and hands out bodies made of unit boxes. NewBody opens an
 * update bracket, attaches an element through NewElement, gives it a primitive from NewPrimitive
 * and closes the bracket. The lists hold the references, so the raw pointers returned to a test
 * are borrowed. Kit messages gather in one static text, which Listen empties before it sets the
 * handlers.
 */
#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {

// A physics scene on Bullet with helpers that make boxes into bodies; everything made here
// goes in the right order when the test ends.
class BulletSceneFixture : public ::testing::Test
{
protected:
    // Connections go before the elements they join, and elements leave the scene before it is
    // dropped. The lists are cleared by hand because members are destroyed only after this body,
    // when physics has already been released. A test may have emptied a holder or removed an
    // element itself; both are skipped.
    ~BulletSceneFixture() override
    {
        connections.clear();
        for (auto& element : elements)
            if (element && element->GetScene())
                scene->RemoveRigidElement(element.Get());
        elements.clear();
        primitives.clear();
        scene.Reset();
        box->Release();
        physics->Release();
    }

    BulletPhysicsScene& Scene() { return *static_cast<BulletPhysicsScene*>(scene.Get()); }

    // count unit boxes side by side along x.
    BulletPhysicsPrimitiveElement* NewPrimitive(u32 count = 1)
    {
        std::vector<PhysicsShape> shapes(count);
        for (u32 i = 0; i < count; ++i)
        {
            shapes[i].geometry = box;
            shapes[i].placement.SetTranslation(Vector3(static_cast<float>(i), 0, 0));
        }
        auto* primitive = static_cast<BulletPhysicsPrimitiveElement*>(
            physics->CreatePrimitiveElement(shapes.data(), count, PhysicsElementDescription()));
        // Adopt takes over the reference that came with creation, so the pointer returned below
        // stays good until the list is cleared.
        primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(primitive));
        return primitive;
    }

    // A rigid element at transformation with one primitive of count boxes, built.
    BulletPhysicsRigidElement* NewBody(const Matrix3D& transformation, u32 count = 1)
    {
        // The primitive is attached inside the bracket, so the body is there once EndUpdate has
        // run.
        Scene().BeginUpdate();
        BulletPhysicsRigidElement* element = NewElement(transformation);
        element->AddPrimitiveElement(NewPrimitive(count), Matrix3D());
        Scene().EndUpdate();
        return element;
    }

    // Attached, without primitives or body.
    BulletPhysicsRigidElement* NewElement(const Matrix3D& transformation)
    {
        auto* element = static_cast<BulletPhysicsRigidElement*>(physics->CreateRigidElement());
        elements.push_back(InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(element));
        scene->AddRigidElement(element, transformation);
        return element;
    }

    template <class Connection>
    Connection* Keep(Connection* connection)
    {
        connections.push_back(InterfacePointer<PhysicsConnection>::Adopt(connection));
        return connection;
    }

    static Matrix3D At(float x, float y, float z)
    {
        Matrix3D matrix;
        matrix.SetTranslation(Vector3(x, y, z));
        return matrix;
    }

    // Static, because a handler is a plain function without a test object; that is why heard is
    // static too. Texts are joined as they come, with no separator added.
    static void Record(KitMessageChannel, const char* text) { heard += text; }

    // Listens on every kit channel from here on.
    static void Listen()
    {
        // The text outlives a single test, so what an earlier one heard has to go first.
        heard.clear();
        for (KitMessageChannel channel :
             {KitMessageChannel::Message, KitMessageChannel::Warning, KitMessageChannel::Error})
            KitMessages::SetHandler(channel, Record);
    }

    static inline std::string heard;

    // Members are initialised in the order they are declared, and box and scene are both made from
    // physics, so it has to stay first.
    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    PhysicsGeometryBox* box = physics->CreateBox(Vector3(0.5f, 0.5f, 0.5f));
    InterfacePointer<BaseBrickPhysicsScene> scene =
        InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    std::vector<InterfacePointer<BaseBrickPhysicsPrimitiveElement>> primitives;
    std::vector<InterfacePointer<BaseBrickPhysicsRigidElement>> elements;
    std::vector<InterfacePointer<PhysicsConnection>> connections;
};

} // namespace VARO::Testing
