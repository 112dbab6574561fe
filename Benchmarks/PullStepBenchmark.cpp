#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Connectivity/ClickPullSolverCallback.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StringPullSolverCallback.h"
#include "KIVLib/Tools/PullTool.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/Kit/KitMessages.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "ShippedLibrarySupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

// One heartbeat of a running pull, as the string-pull and click-pull tools step it: a
// solver step of the anchor solver with its callback, on a model of a few hundred bricks
// with hoses lying on top. The click pull also asks, as its tool does on every heartbeat,
// whether the grab met its constraints and which connections it would make.

using namespace VARO;

namespace {

constexpr u32 Brick2x4 = 3001;
constexpr u32 Hose = 73590;
constexpr float StudPitch = 0.8f;
constexpr float BrickHeight = 0.96f;
constexpr u32 Columns = 10;
constexpr u32 Hoses = 4;
// The free end swings to and fro every so many heartbeats, so that the solver keeps working.
constexpr u32 SwingPeriod = 30;
constexpr float HeartbeatValue = 1.0f / 16.0f;

Matrix3D At(const Vector3& position)
{
    Matrix3D placement;
    placement.SetTranslation(position);
    return placement;
}

// Layers of 2 × 4 bricks, and hoses lying across the top layer.
struct PullModel
{
    explicit PullModel(u32 bricks)
    {
        KitMessages::SilenceAll();
        creator = new BrickConnect(physics.Get(), ShippedLibraryDatabase());
        model = creator->CreateSceneWithPhysics(nullptr);
        BasicArray<RefPointer<Brick>> placed;
        for (u32 i = 0; i < bricks; ++i)
        {
            const u32 layer = i / (Columns * Columns);
            const u32 row = (i / Columns) % Columns;
            const u32 column = i % Columns;
            const float shift = layer % 2 == 1 ? StudPitch : 0.0f;
            placed.Append(Make(Brick2x4, At(Vector3(shift + 2.0f * StudPitch * static_cast<float>(row),
                                                    BrickHeight * static_cast<float>(layer),
                                                    4.0f * StudPitch * static_cast<float>(column)))));
        }
        const float top = BrickHeight * static_cast<float>((bricks - 1) / (Columns * Columns) + 1);
        for (u32 i = 0; i < Hoses; ++i)
        {
            hoses.Append(Make(Hose, At(Vector3(1.0f, top + 0.6f, 2.0f + 6.0f * static_cast<float>(i)))));
            placed.Append(hoses.GetLast());
        }
        BasicArray<RefPointer<Brick>> notInserted;
        model->BatchInsert(placed, notInserted, nullptr, true, nullptr);
        if (!notInserted.IsEmpty())
        {
            std::fprintf(stderr, "the model of %u bricks did not go in whole\n", bricks);
            std::exit(1);
        }
    }

    RefPointer<Brick> Make(u32 designID, const Matrix3D& placement)
    {
        return MakeShippedBrick(*creator, designID, placement);
    }

    // The last bone of the first hose, where the pulls take hold.
    PrimitiveElement* PulledBone() const
    {
        const Part& part = *hoses[0]->GetParts()[0];
        return part.GetElements().GetLast().Get();
    }

    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> model;
    BasicArray<RefPointer<Brick>> hoses;
};

// Built once per size and never destroyed: the scene's samplers report at exit.
PullModel& ModelOf(u32 bricks)
{
    static auto& models = *new std::map<u32, std::unique_ptr<PullModel>>;
    std::unique_ptr<PullModel>& model = models[bricks];
    if (!model)
        model = std::make_unique<PullModel>(bricks);
    return *model;
}

// Where a pull takes hold of the bone: its middle, with the frames the tools give the anchor.
struct Hold
{
    explicit Hold(PrimitiveElement* bone)
    {
        rigid = bone->GetPrimitiveRigidElement()->GetRigidElement();
        CollectPullBodies(bodies, rigid);
        Matrix3D boneWorld;
        bone->GetTransformation(boneWorld);
        target = At(Vector3(0.43f, 0.0f, 0.0f) * boneWorld);
        Matrix3D rigidWorld;
        rigid->GetWorldTransformation(rigidWorld);
        Matrix3D toRigid;
        toRigid.Invert(rigidWorld);
        attach = toRigid * target;
    }

    // The free end 1.5 to the side of where it took hold, or back there.
    Matrix3D Swung(u32 heartbeat) const
    {
        const bool away = (heartbeat / SwingPeriod) % 2 == 0;
        return At(target.GetTranslation() + Vector3(0.0f, 0.0f, away ? 1.5f : 0.0f));
    }

    RigidElement* rigid;
    BasicArray<BaseBrickPhysicsRigidElement*> bodies;
    Matrix3D target;
    Matrix3D attach;
};

void BM_StringPullStep(benchmark::State& state)
{
    PullModel& model = ModelOf(static_cast<u32>(state.range(0)));
    InterfacePointer<StringPullSolverCallback> callback = model.model->CreateStringPullSolverCallback();
    const Hold hold(model.PulledBone());
    auto anchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        callback ? callback->AddAnchor(hold.rigid->GetPhysicsElement(), hold.attach, hold.target,
                                       hold.bodies.GetSize(), hold.bodies.GetData())
                 : nullptr);
    if (!anchor)
    {
        state.SkipWithError("no string could be fastened");
        return;
    }
    u32 heartbeat = 0;
    for (auto _ : state)
    {
        if (heartbeat % SwingPeriod == 0)
            anchor->SetTargetTransformation(hold.Swung(heartbeat));
        model.model->RunSolver(HeartbeatValue);
        ++heartbeat;
    }
    anchor->Remove();
    anchor = nullptr;
    callback = nullptr;
    model.model->StopSolver(false);
    state.counters["bodies"] = static_cast<double>(hold.bodies.GetSize());
}
BENCHMARK(BM_StringPullStep)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_ClickPullStep(benchmark::State& state)
{
    PullModel& model = ModelOf(static_cast<u32>(state.range(0)));
    InterfacePointer<ClickPullSolverCallback> callback = model.model->CreateClickPullSolverCallback();
    const Hold hold(model.PulledBone());
    const Vector3 grabPoint = hold.target.GetTranslation();
    const Vector3 eye = grabPoint + Vector3(0.0f, 10.0f, 6.0f);
    const auto rayTo = [&](const Vector3& point) {
        Vector3 direction = point - eye;
        direction.Normalize();
        return direction;
    };
    auto anchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        callback ? callback->AddAnchor(hold.rigid->GetPhysicsElement(), hold.attach, hold.target,
                                       hold.bodies.GetSize(), hold.bodies.GetData(), eye, rayTo(grabPoint),
                                       model.PulledBone(), grabPoint)
                 : nullptr);
    if (!anchor)
    {
        state.SkipWithError("nothing could be grabbed");
        return;
    }
    u32 heartbeat = 0;
    u64 met = 0;
    for (auto _ : state)
    {
        if (heartbeat % SwingPeriod == 0)
            callback->PickAll(eye, rayTo(hold.Swung(heartbeat).GetTranslation()));
        model.model->RunSolver(HeartbeatValue);
        if (callback->GetStatus() == AnchorPhysicsSolverAnchor::Reached)
        {
            Scene::ConnectionResult connections;
            callback->GetConnections(connections);
            ++met;
        }
        ++heartbeat;
    }
    anchor->Remove();
    anchor = nullptr;
    callback = nullptr;
    model.model->StopSolver(false);
    state.counters["met"] = static_cast<double>(met) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClickPullStep)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
