/*
 * Times ConnectionFieldPlanar::TestConnection between a large knob field that stays put and a
 * small tube field that is moved over it. Each benchmark run builds its own PlateAndBrick before
 * the timed loop, then hands every test a newly made placement and the same match object. One
 * benchmark sweeps a grid of positions at two right-angle turns, the other tries oblique angles
 * near one spot. Items are single tests, not passes of the loop.
 */
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/PlanarFieldType.h"

#include <benchmark/benchmark.h>

using namespace VARO;

namespace {

constexpr float Step = ConnectionFieldPlanar::GridStep;

// A 32 x 32 plate's studs and a 2 x 4 brick's underside.
struct PlateAndBrick
{
    PlateAndBrick()
    {
        ConnectionFieldPlanar::InitializeCompatibilityTable();
        // The fields count half studs, so 32 studs become 64 and the 2 x 4 brick becomes 4 x 8.
        plate = ConnectionFieldPlanar::Create(Matrix3D(), PlanarFieldType::KnobArray, 64, 64);
        brick = ConnectionFieldPlanar::Create(Matrix3D(), PlanarFieldType::TubeArray, 4, 8);
    }

    RefPointer<ConnectionFieldPlanar> plate;
    RefPointer<ConnectionFieldPlanar> brick;
};

// The brick at every half-stud lattice position over the plate (and a little beyond its
// edges), lengthwise and crosswise.
void BM_PlanarTestConnectionAllPositions(benchmark::State& state)
{
    PlateAndBrick fields;
    ConnectionField::ConnectionIndices match;
    u64 connected = 0;
    u64 tests = 0;
    for (auto _ : state)
    {
        for (u32 quarter = 0; quarter < 2; ++quarter)
        {
            Matrix3D turn;
            turn.SetRotationY(-static_cast<float>(quarter) * 1.5707964f);
            // From 8 steps before the plate's 64 to 8 steps past them makes 81 positions an axis,
            // so a pass runs 2 × 81 × 81 = 13,122 tests.
            for (s32 iz = -8; iz <= 72; ++iz)
            {
                for (s32 ix = -8; ix <= 72; ++ix)
                {
                    // The turn is computed once for each quarter and copied here, leaving only the
                    // translation to set.
                    Matrix3D placement = turn;
                    placement.SetTranslation(Vector3(Step * ix, 0.0f, Step * iz));
                    const u32 result = fields.plate->TestConnection(fields.plate->GetTransformation(),
                                                                    fields.brick.Get(), placement, match);
                    connected += ConnectionResult::IsConnected(result) ? 1 : 0;
                    ++tests;
                }
            }
        }
        benchmark::DoNotOptimize(connected);
    }
    state.SetItemsProcessed(static_cast<int64_t>(tests));
    // Gives the connected positions in one pass, whatever number of passes the library chose.
    state.counters["connected"] = static_cast<double>(connected) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlanarTestConnectionAllPositions)->Unit(benchmark::kMillisecond);

// The brick turned off the quarter turns at positions over the plate's middle.
void BM_PlanarTestConnectionAtAngle(benchmark::State& state)
{
    PlateAndBrick fields;
    ConnectionField::ConnectionIndices match;
    u64 tests = 0;
    for (auto _ : state)
    {
        for (s32 position = 0; position < 64; ++position)
        {
            Matrix3D placement;
            // The angles run from 0.3 to 0.93 radians, about 17 to 53 degrees, and so stay clear
            // of both 0 and a quarter turn. The x position drifts by 0.01 a step as well.
            placement.SetRotationY(0.3f + 0.01f * static_cast<float>(position));
            placement.SetTranslation(Vector3(Step * 30 + 0.01f * position, 0.0f, Step * 30));
            benchmark::DoNotOptimize(fields.plate->TestConnection(fields.plate->GetTransformation(),
                                                                  fields.brick.Get(), placement, match));
            ++tests;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(tests));
}
BENCHMARK(BM_PlanarTestConnectionAtAngle);

} // namespace
