/*
 * Places bricks where a test wants them and poses as a placement scene whose answers the test
 * controls. The constructor loads the bricks, builds the repository from the loaded scene and
 * enters each brick's primitive in bricks and in present. Adding and removing bricks changes
 * present alone: graphs stays as the test filled it, and stuck names the bricks for which no
 * direction is found.
 */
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
        // Needs the loaded scene, and must come before the primitives are looked up below.
        repository->Build(*world.scene);
        for (const StorageScene2::Brick* brick : stored)
        {
            PrimitiveElement* element = world.BrickOf(brick)->GetParts()[0]->GetElements()[0].Get();
            bricks.push_back(repository->GetPrimitive(element, false));
            present.Insert(bricks.back());
        }
    }

    // Members are indexes into bricks, which follows the order of the places given to the
    // constructor.
    BIBrick::BrickSet Candidates(std::initializer_list<u32> members) const
    {
        BIBrick::BrickSet set;
        for (u32 member : members)
            set.Insert(bricks[member]);
        return set;
    }

    const BIBrick::PrimitiveSet& GetPresentPrimitives() const override { return present; }
    BIGraphArray& GetGraphs() override { return graphs; }
    bool ContainsAnyPrimitiveOf(BIBrick* brick) const override { return brick->Overlaps(present); }
    void Clear() override { present.Clear(); }
    bool AddBrick(BIBrick* brick, bool) override
    {
        brick->CollectPrimitives(present);
        return true;
    }
    bool AddBricks(const BIBrick::BrickSet& added, bool apply) override
    {
        for (BIBrick* brick : added)
            AddBrick(brick, apply);
        return true;
    }
    bool RemoveBrick(BIBrick* brick, bool) override
    {
        for (BIBrickPrimitive* primitive : brick->GetPrimitives())
            present.Erase(primitive);
        return true;
    }
    bool FindRemoveDirection(BIBrick* brick, Vector3& direction, bool, const BIBrick::PrimitiveSet&) override
    {
        // The direction is written even for a stuck brick, so the returned value alone says
        // whether it can move.
        direction = Vector3(0.0f, 2.0f, 0.0f);
        return !stuck.Contains(brick);
    }
    bool FindInsertDirection(BIBrick* brick, Vector3& direction, u32, bool,
                             const BIBrick::PrimitiveSet&) override
    {
        direction = Vector3(0.0f, 2.0f, 0.0f);
        return !stuck.Contains(brick);
    }

    InstructionScene world;
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    std::vector<BIBrickPrimitive*> bricks;
    BIBrick::PrimitiveSet present;
    BIGraphArray graphs;
    BIBrick::BrickSet stuck;
};

} // namespace VARO::Testing
