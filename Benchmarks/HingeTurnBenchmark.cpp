#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsFreeConnection.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsShape.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace VARO;

namespace {

// A model of bricks: a row of hinged arms, each a chain of rigid bricks behind the first
// hinge, and a plate of loose bricks around them. Turning the first arm's hinge moves the
// bricks behind it and tests them against everything else.
class HingedModel
{
public:
    HingedModel(u32 armLength, u32 looseBricks) : HingedModel()
    {
        BulletPhysicsRigidElement* base = Brick(0, 0, 0);
        hinge = Join(base, Brick(1.0f, 0, 0), 0.5f);
        // Rigid chains: free connections keep the bricks behind the hinge together.
        BaseBrickPhysicsRigidElement* previous = hinge->GetSecondElement();
        for (u32 i = 1; i < armLength; ++i)
        {
            BulletPhysicsRigidElement* next = Brick(1.0f + static_cast<float>(i), 0, 0);
            scene->BeginUpdate();
            connections.push_back(
                InterfacePointer<PhysicsConnection>::Adopt(physics->CreateFreeConnection(previous, next)));
            scene->EndUpdate();
            previous = next;
        }
        for (u32 i = 0; i < looseBricks; ++i)
            Brick(static_cast<float>(i % 20) - 10.0f, -2.0f - static_cast<float>(i / 20), 0);
    }

    ~HingedModel()
    {
        scene->StopSolver(false);
        connections.clear();
        for (auto& element : elements)
            scene->RemoveRigidElement(element.Get());
        elements.clear();
        primitives.clear();
        scene.Reset();
        box->Release();
    }

    BulletPhysicsHingeConnection* GetHinge() const { return hinge; }
    KitUniverse& GetUniverse() const
    {
        return static_cast<BulletPhysicsScene*>(scene.Get())->GetKitUniverse();
    }

protected:
    HingedModel()
    {
        physics = BulletBrickPhysics::GetInstance();
        box = physics->CreateBox(Vector3(0.4f, 0.4f, 0.4f));
        scene = InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    }

    BulletPhysicsRigidElement* Brick(float x, float y, float z)
    {
        PhysicsShape shape;
        shape.geometry = box;
        auto* primitive = static_cast<BaseBrickPhysicsPrimitiveElement*>(
            physics->CreatePrimitiveElement(&shape, 1, PhysicsElementDescription()));
        primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(primitive));
        auto* element = static_cast<BulletPhysicsRigidElement*>(physics->CreateRigidElement());
        elements.push_back(InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(element));
        Matrix3D at;
        at.SetTranslation(Vector3(x, y, z));
        scene->BeginUpdate();
        scene->AddRigidElement(element, at);
        element->AddPrimitiveElement(primitive, Matrix3D());
        scene->EndUpdate();
        return element;
    }

    BulletPhysicsHingeConnection* Join(BaseBrickPhysicsRigidElement* first,
                                       BaseBrickPhysicsRigidElement* second, float half)
    {
        return Join(first, Vector3(half, 0, 0), second, Vector3(-half, 0, 0));
    }

    // A hinge about z through the given points of the two bricks.
    BulletPhysicsHingeConnection* Join(BaseBrickPhysicsRigidElement* first, const Vector3& firstPoint,
                                       BaseBrickPhysicsRigidElement* second, const Vector3& secondPoint)
    {
        scene->BeginUpdate();
        auto* joined = static_cast<BulletPhysicsHingeConnection*>(
            physics->CreateHingeConnection(first, Vector3(0, 0, 1), Vector3(1, 0, 0), firstPoint, second,
                                           Vector3(0, 0, 1), Vector3(1, 0, 0), secondPoint));
        connections.push_back(InterfacePointer<PhysicsConnection>::Adopt(joined));
        scene->EndUpdate();
        return joined;
    }

    BulletBrickPhysics* physics = nullptr;
    PhysicsGeometryBox* box = nullptr;
    InterfacePointer<BaseBrickPhysicsScene> scene;
    std::vector<InterfacePointer<BaseBrickPhysicsPrimitiveElement>> primitives;
    std::vector<InterfacePointer<BaseBrickPhysicsRigidElement>> elements;
    std::vector<InterfacePointer<PhysicsConnection>> connections;
    BulletPhysicsHingeConnection* hinge = nullptr;
};

// Turns the hinge up and back by 0.3 radians; the arm swings clear of the loose bricks.
void BM_HingeTurnInModel(benchmark::State& state)
{
    HingedModel model(static_cast<u32>(state.range(0)), static_cast<u32>(state.range(1)));
    BulletPhysicsHingeConnection* hinge = model.GetHinge();
    const u64 entriesBefore = model.GetUniverse().GetBodyEntryCount();
    float direction = 1.0f;
    for (auto _ : state)
    {
        if (!hinge->Change(false, direction * 0.3f))
        {
            state.SkipWithError("the turn was refused");
            break;
        }
        direction = -direction;
    }
    state.counters["bricks"] = static_cast<double>(state.range(0) + state.range(1) + 1);
    // Bodies that left Bullet's world and came back, per turn, and how deep its tree ended.
    state.counters["entriesPerTurn"] =
        static_cast<double>(model.GetUniverse().GetBodyEntryCount() - entriesBefore) /
        static_cast<double>(state.iterations());
    state.counters["treeDepth"] = model.GetUniverse().GetBroadphaseDepth();
}

// A square four-bar of bricks 1.5 apart, hinged where neighbours meet: a closed loop,
// turned by simulating it.
class FourBarModel : public HingedModel
{
public:
    FourBarModel()
    {
        BulletPhysicsRigidElement* a = Brick(0, 0, 0);
        BulletPhysicsRigidElement* b = Brick(1.5f, 0, 0);
        BulletPhysicsRigidElement* c = Brick(1.5f, 1.5f, 0);
        BulletPhysicsRigidElement* d = Brick(0, 1.5f, 0);
        hinge = Join(a, Vector3(0.75f, 0, 0), b, Vector3(-0.75f, 0, 0));
        Join(b, Vector3(0, 0.75f, 0), c, Vector3(0, -0.75f, 0));
        Join(c, Vector3(-0.75f, 0, 0), d, Vector3(0.75f, 0, 0));
        Join(d, Vector3(0, -0.75f, 0), a, Vector3(0, 0.75f, 0));
    }
};

// Turns one hinge of the loop up and back by 0.2 radians.
void BM_HingeTurnInLoop(benchmark::State& state)
{
    FourBarModel model;
    BulletPhysicsHingeConnection* hinge = model.GetHinge();
    float direction = 1.0f;
    for (auto _ : state)
    {
        if (!hinge->Change(false, direction * 0.2f))
        {
            state.SkipWithError("the turn was refused");
            break;
        }
        direction = -direction;
    }
}

BENCHMARK(BM_HingeTurnInLoop)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HingeTurnInModel)
    ->Args({10, 100})
    ->Args({50, 250})
    ->Args({100, 400})
    ->Args({200, 800})
    ->Unit(benchmark::kMicrosecond);

// The same arm among ever more bricks it does not move: a turn should cost the same.
BENCHMARK(BM_HingeTurnInModel)
    ->Args({50, 100})
    ->Args({50, 800})
    ->Args({50, 3200})
    ->Unit(benchmark::kMicrosecond);

} // namespace
