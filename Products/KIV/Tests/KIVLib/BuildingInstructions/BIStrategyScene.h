#pragma once

#include "BITestSupport.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

#include <initializer_list>
#include <vector>

namespace VARO::Testing {

// Plain bricks of the shipped library where the test puts them, and a placement scene over
// their primitives in which the test decides which bricks cannot move.
struct StrategyScene : BIPlacementScene
{
    explicit StrategyScene(std::initializer_list<Vector3> places)
    {
        RefPointer<StorageScene2> tree(new StorageScene2);
        std::vector<const StorageScene2::Brick*> stored;
        for (const Vector3& place : places)
            stored.push_back(world.Add(*tree, 3001, PlacedAt(place)));
        world.Load(*tree);
        repository->Build(*world.scene);
        for (const StorageScene2::Brick* brick : stored)
        {
            PrimitiveElement* element = world.BrickOf(brick)->GetParts()[0]->GetElements()[0].Get();
            bricks.push_back(repository->GetPrimitive(element, false));
            present.Insert(bricks.back());
        }
    }

    BIBrick::BrickSet Candidates(std::initializer_list<u32> members) const
    {
        BIBrick::BrickSet set;
        for (u32 member : members)
            set.Insert(bricks[member]);
        return set;
    }

    bool IsEmpty() const override { return present.IsEmpty(); }
    bool ContainsAnyPrimitiveOf(const BIBrick* brick) const override { return brick->Overlaps(present); }
    bool ContainsAllPrimitivesOf(const BIBrick* brick) const override { return brick->IsSubsetOf(present); }
    const BIBrick::PrimitiveSet& GetPrimitives() const override { return present; }
    void CopyPrimitives(BIBrick::PrimitiveSet& out) const override { out = present; }
    Scene* GetScene() const override { return world.scene.Get(); }
    BIGraphArray& GetGraphs() override { return graphs; }
    BIGraph* FindGraph(BIBrickPrimitive* primitive) const override
    {
        return BIGraph::FindGraphContaining(graphs, primitive);
    }
    BIGraph* FindGraphOfBrick(const BIBrick* brick) const override
    {
        return BIGraph::FindGraphContainingBrick(graphs, brick);
    }
    bool CheckBricks(const BIBrick::BrickSet&) const override { return true; }
    bool CheckState() const override { return true; }
    bool FindInsertDirectionWithNeighbours(BIBrick* brick, Vector3& direction, u32, bool,
                                           const BIBrick::PrimitiveSet&) override
    {
        direction = Vector3(0.0f, 2.0f, 0.0f);
        return !stuck.Contains(brick);
    }
    bool FindInsertDirection(BIBrick* brick, Vector3& direction, bool, const BIBrick::PrimitiveSet&) override
    {
        direction = Vector3(0.0f, 2.0f, 0.0f);
        return !stuck.Contains(brick);
    }
    bool IsDirectionAllowed(BIBrick* brick, const Vector3&, const BIBrick::PrimitiveSet&) override
    {
        return !stuck.Contains(brick);
    }
    bool CanMoveAlong(BIBrick* brick, const Vector3&) override { return !stuck.Contains(brick); }
    // The test decides what is placed: the scene's own changes do nothing.
    void Clear() override {}
    bool AddBrick(BIBrick*, bool) override { return true; }
    bool AddBricks(const BIBrick::BrickSet&, bool) override { return true; }
    bool RemoveBrick(BIBrick*, bool) override { return true; }
    bool RemoveBricks(const BIBrick::BrickSet&, bool) override { return true; }

    InstructionScene world;
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    std::vector<BIBrickPrimitive*> bricks;
    BIBrick::PrimitiveSet present;
    BIGraphArray graphs;
    BIBrick::BrickSet stuck;
};

} // namespace VARO::Testing
