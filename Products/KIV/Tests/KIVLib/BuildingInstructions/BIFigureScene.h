/*
 * Supplies a small scene for analysis tests in which the test alone decides which bricks touch.
 * The constructor loads one brick per design, looks up the primitive for each and clears the
 * connections that were found; Link then adds the wanted ones. Tests name bricks by their position
 * in the list of designs, and Of and All turn such positions into sets. The scene also acts as the
 * analysis host, handing out its repository and a cancel flag that the test can set.
 */
#pragma once

#include "BITestSupport.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace VARO::Testing {

// Bricks of the shipped library, one per design given, placed apart and joined only as the
// test links them, with a repository of their instruction primitives.
struct FigureScene : BIAnalysisHost
{
    explicit FigureScene(std::initializer_list<u32> designs)
    {
        RefPointer<StorageScene2> tree(new StorageScene2);
        std::vector<const StorageScene2::Brick*> stored;
        float x = 0.0f;
        for (u32 design : designs)
        {
            // The stored bricks are remembered because the loaded ones exist only after the whole
            // tree has been read; BrickOf leads from one to the other.
            stored.push_back(world.Add(*tree, design, PlacedAt(Vector3(x, 0.0f, 0.0f))));
            x += 100.0f;
        }
        world.Load(*tree);
        repository->Build(*world.scene);
        for (const StorageScene2::Brick* brick : stored)
        {
            Brick* placed = world.BrickOf(brick);
            PrimitiveElement* element = placed ? placed->GetParts()[0]->GetElements()[0].Get() : nullptr;
            // A brick that cannot be found still takes a null entry, so the later positions keep
            // matching the designs.
            bricks.push_back(element ? repository->GetPrimitive(element, false) : nullptr);
            EXPECT_TRUE(bricks.back());
        }
        for (BIBrickPrimitive* brick : bricks)
        {
            if (brick)
                brick->SetConnections(BIBrick::ConnectionMap());
        }
    }

    void Link(std::initializer_list<std::pair<u32, u32>> edges)
    {
        // Starts from the present connections and adds to them, so several calls build up one
        // graph. Each edge is entered at both ends, and the indices must name bricks that were
        // found.
        std::vector<BIBrick::ConnectionMap> maps(bricks.size());
        for (u32 i = 0; i < bricks.size(); ++i)
            maps[i] = bricks[i]->GetConnections();
        for (const auto& [a, b] : edges)
        {
            maps[a][bricks[b]] = Make<BIBrick::Connection>();
            maps[b][bricks[a]] = Make<BIBrick::Connection>();
        }
        for (u32 i = 0; i < bricks.size(); ++i)
            bricks[i]->SetConnections(maps[i]);
    }

    BIBrick::PrimitiveSet Of(std::initializer_list<u32> members) const
    {
        BIBrick::PrimitiveSet set;
        for (u32 member : members)
            set.Insert(bricks[member]);
        return set;
    }
    BIBrick::PrimitiveSet All() const
    {
        BIBrick::PrimitiveSet set;
        for (BIBrickPrimitive* brick : bricks)
            set.Insert(brick);
        return set;
    }

    BIBrickRepository& GetRepository() override { return *repository; }
    bool IsCancelled() const override { return cancelled; }

    InstructionScene world;
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    std::vector<BIBrickPrimitive*> bricks;
    bool cancelled = false;
};

} // namespace VARO::Testing
