/*
 * Walks the triangles of each design in the generated catalogue, counts those with almost no area
 * and the directed edges used more than once, and prints the designs where either count is above
 * zero. It reports through the printed text and asserts nothing about the counts.
 */
#include "GeneratedLibrary.h"
#include <gtest/gtest.h>
#include <map>
#include <cmath>
#include <cstdio>
using namespace VARO;
using namespace VARO::BrickLibraryTest;
TEST(ZDebug, Dups)
{
    for (const BrickDesign& design : GeneratedLibrary::Get().catalog.GetDesigns())
    {
        const auto& v = design.mesh.GetVertices();
        const auto& idx = design.mesh.GetIndices();
        std::map<std::tuple<long,long,long,long,long,long>, int> uses;
        // Corners are compared on a grid of 1e-4 units, so 0.96 becomes 9600 and vertices split
        // only by their normals still meet.
        auto key=[&](const Vector3& p){ return std::make_tuple(std::lround(p.x*1e4f),std::lround(p.y*1e4f),std::lround(p.z*1e4f)); };
        u32 degenerate = 0;
        for (u32 t = 0; t + 2 < idx.GetSize(); t += 3) {
            const Vector3 a = v[idx[t]].position;
            // The cross product's length is twice the area, so this catches areas below 5e-8.
            if ((v[idx[t+1]].position - a).Cross(v[idx[t+2]].position - a).GetLength() < 1e-7f) { ++degenerate;
              if (degenerate < 3) std::printf("  degen %u: (%.3f %.3f %.3f) (%.3f %.3f %.3f) (%.3f %.3f %.3f)\n", design.designID, a.x,a.y,a.z, v[idx[t+1]].position.x, v[idx[t+1]].position.y, v[idx[t+1]].position.z, v[idx[t+2]].position.x, v[idx[t+2]].position.y, v[idx[t+2]].position.z); }
            for (int k = 0; k < 3; ++k) {
                auto a1 = key(v[idx[t+k]].position); auto b1 = key(v[idx[t+(k+1)%3]].position);
                // Direction matters: neighbours with matching winding run a shared edge opposite
                // ways, giving two keys used once each.
                if (a1 != b1) ++uses[std::tuple_cat(a1,b1)];
            }
        }
        u32 dups = 0;
        for (auto& [e,n] : uses) if (n > 1) { if (dups < 2) std::printf("  dup %u: (%ld %ld %ld)->(%ld %ld %ld) x%d\n", design.designID, std::get<0>(e),std::get<1>(e),std::get<2>(e),std::get<3>(e),std::get<4>(e),std::get<5>(e), n); ++dups; }
        if (dups || degenerate) std::printf("%u %s: dups %u degenerate %u\n", design.designID, design.name.GetData(), dups, degenerate);
    }
}
