/*
 * Times one pointer move of a drag: casting a small dragged brick at a built model along a slanted
 * ray. The benchmark asks DragOver for a Drag, whose constructor fills two scenes on one physics
 * object, begins the cast and updates the drag bounds, so none of that setup falls in the timed
 * loop. Each pass then picks a new ray origin above the model and calls Cast on the same utility.
 * The reported counter is the share of casts that ended connected, from 0 to 1.
 */
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/ClickStickCastSimpleUtility.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Physics/BulletBrickPhysics.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "ShippedLibrarySupport.h"
#include "Physics/Kit/KitMessages.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace VARO;

namespace {

constexpr u32 Brick2x4 = 3001;
constexpr u32 Brick2x2 = 3003;
constexpr float StudPitch = 0.8f;
constexpr float BrickHeight = 0.96f;
constexpr u32 Columns = 20;

Matrix3D At(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, y, z));
    return placement;
}

// A model on the real physics and a 2 × 2 brick dragged over it.
struct Drag
{
    explicit Drag(u32 count)
    {
        KitMessages::SilenceAll();
        creator = new BrickConnect(physics.Get(), ShippedLibraryDatabase());
        model = creator->CreateSceneWithPhysics(nullptr);
        dragged = creator->CreateSceneWithPhysics(nullptr);
        BasicArray<RefPointer<Brick>> wall;
        // Rows of 2 × 4 bricks side by side, layer on layer, each layer half a brick on.
        for (u32 i = 0; i < count; ++i)
        {
            // A layer holds 20 × 20 = 400 bricks. Brick 423 would be layer 1, row 1, column 3, so
            // it sits at x = 0.8 + 1.6 = 2.4, y = 0.96 and z = 9.6.
            const u32 layer = i / (Columns * Columns);
            const u32 row = (i / Columns) % Columns;
            const u32 column = i % Columns;
            const float shift = layer % 2 == 1 ? StudPitch : 0.0f;
            wall.Append(Make(Brick2x4, At(shift + 2.0f * StudPitch * static_cast<float>(row),
                                          BrickHeight * static_cast<float>(layer),
                                          4.0f * StudPitch * static_cast<float>(column))));
        }
        // Rounds up to whole layers: 400 bricks give one layer and 0.96, 401 give two and 1.92.
        // The count must be at least 1, because the unsigned count - 1 would wrap at 0.
        top = BrickHeight * static_cast<float>((count - 1) / (Columns * Columns) + 1);
        BasicArray<RefPointer<Brick>> notInserted;
        model->BatchInsert(wall, notInserted, nullptr, true, nullptr);
        BasicArray<RefPointer<Brick>> carried;
        carried.Append(Make(Brick2x2, Matrix3D()));
        dragged->BatchInsert(carried, notInserted, nullptr, false, nullptr);
        // Both inserts report into the same array, so this one check covers the wall and the
        // dragged brick.
        if (!notInserted.IsEmpty())
        {
            std::fprintf(stderr, "the model of %u bricks did not go in whole\n", count);
            std::exit(1);
        }
        // The cast gets plain pointers; the scene members keep both scenes alive and, being
        // declared before the cast, are destroyed after it.
        cast.Begin(model.Get(), dragged.Get(), nullptr, false);
        cast.UpdateDragBounds();
    }

    RefPointer<Brick> Make(u32 designID, const Matrix3D& placement)
    {
        return MakeShippedBrick(*creator, designID, placement);
    }

    // Initialized before the constructor body runs, which hands it to BrickConnect.
    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> model;
    RefPointer<Scene> dragged;
    ClickStickCastSimpleUtility cast;
    float top = 0.0f;
};

// Built once per size and never destroyed: the scene's samplers report at exit.
Drag& DragOver(u32 count)
{
    static auto& drags = *new std::map<u32, std::unique_ptr<Drag>>;
    // A size seen for the first time gets an empty pointer here, which the next test fills. Later
    // calls of the benchmark with that size reuse the scenes.
    std::unique_ptr<Drag>& drag = drags[count];
    if (!drag)
        drag = std::make_unique<Drag>(count);
    return *drag;
}

// One pointer move of a drag across the top of the model, looking down at a slant.
void BM_CastOverModel(benchmark::State& state)
{
    Drag& drag = DragOver(static_cast<u32>(state.range(0)));
    // The ray origins cover a full layer, 32 by 64. A model of 100 bricks fills only five of the
    // twenty rows, about 8 of the 32 in x, so many of its rays start beside the wall.
    const float width = 2.0f * StudPitch * Columns;
    const float depth = 4.0f * StudPitch * Columns;
    Vector3 direction(0.2f, -1.0f, 0.3f);
    direction.Normalize();
    u32 step = 0;
    u64 connected = 0;
    for (auto _ : state)
    {
        // A fixed sequence in place of random numbers: 0, 11, 418, 522 and so on. It restarts with
        // each run, so runs cast the same rays. Step 11 gives x = 32 × 11 / 31, about 11.4.
        step = (step * 37 + 11) % 997;
        const float x = width * static_cast<float>(step % 31) / 31.0f;
        const float z = depth * static_cast<float>(step % 29) / 29.0f;
        drag.cast.Cast(Vector3(x, drag.top + 20.0f, z), direction, 500.0f);
        connected += drag.cast.IsConnected() ? 1 : 0;
    }
    state.counters["connected"] = static_cast<double>(connected) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CastOverModel)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
