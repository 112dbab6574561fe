/*
 * Keeps the bricks of one model and tracks which of them are unused, set aside or used. Build runs
 * in two passes: the first makes primitives and maps the elements to them, the second asks the
 * primitives for their connections, which needs the finished map. Substeps are added afterwards
 * and shared by primitive set, so callers must go on with the returned brick rather than the one
 * they passed in. States are kept apart from the bricks, by serial, and the collecting methods
 * filter on them.
 */
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"

#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

namespace VARO {

namespace {

// A flexible rod whose every element is placed on its own.
constexpr u32 kRodPerElement = 58124;

} // namespace

void BIBrickRepository::Clear()
{
    bricks.Clear();
    states.Clear();
    byElement.Clear();
    elements.Clear();
}

void BIBrickRepository::Build(Scene& scene)
{
    Clear();
    elements = scene.GetPrimitiveElements();
    BasicMap<const Brick*, BIBrickPrimitive*> byBrick;
    // Serves the parts of wires and also elements outside a brick; a null part is a key like the
    // others, so elements without a part share one primitive.
    BasicMap<const Part*, BIBrickPrimitive*> byPart;
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        if (!element)
            continue;
        Matrix3D transformation;
        element->GetTransformation(transformation);
        Part* part = element->GetPart();
        Brick* brick = part ? part->GetBrick() : nullptr;
        BIBrickPrimitive* chosen = nullptr;
        RefPointer<BIBrickPrimitive> made;
        // Fills the caller's slot only when it is empty. Since made is set just for a new
        // primitive, it keeps that primitive alive until AddBrick takes it and tells the end of
        // the loop to register it once.
        const auto reuseOrMake = [&made](BIBrickPrimitive*& slot) {
            if (!slot)
            {
                made = Make<BIBrickPrimitive>();
                slot = made.Get();
            }
            return slot;
        };
        if (part && brick && BIBrick::IsWireBrick(brick))
        {
            BIBrickPrimitive* alone = nullptr;
            // The empty local slot gives the only element of a part its own primitive; the
            // elements of a larger part meet in the part's slot.
            chosen = part->GetElements().GetSize() < 2 ? reuseOrMake(alone) : reuseOrMake(byPart[part]);
        }
        else if (element->GetPrimitive() && element->GetPrimitive()->GetDesignID() == kRodPerElement)
        {
            BIBrickPrimitive* alone = nullptr;
            chosen = reuseOrMake(alone);
        }
        else if (brick)
        {
            chosen = reuseOrMake(byBrick[brick]);
        }
        else
        {
            // An element outside any brick still stands for something the model shows.
            chosen = reuseOrMake(byPart[part]);
        }
        chosen->AddElement(element.Get(), transformation);
        byElement[element.Get()] = chosen;
        if (made)
            AddBrick(made);
    }
    // Only now is every element mapped, so neighbours made late in the first pass are found too.
    // The cast holds because nothing but primitives has been added since Clear.
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        BIBrick::ConnectionMap map;
        static_cast<BIBrickPrimitive&>(*brick).BuildConnections(map, *this);
        brick->SetConnections(map);
    }
}

BIBrick* BIBrickRepository::AddBrick(const RefPointer<BIBrick>& brick)
{
    if (!brick)
        return nullptr;
    bricks.Append(brick);
    states[brick->GetSerial()] = StateUnused;
    return brick.Get();
}

BIBrick* BIBrickRepository::AddSubstep(const RefPointer<BIBrickSubstep>& substep)
{
    if (!substep)
        return nullptr;
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        // A substep set aside is revived here, but a used one is passed over, so the same set can
        // be registered again. The parent, weight and attributes of the existing substep stay as
        // they are.
        if (brick->IsSubstep() && GetState(brick.Get()) != StateUsed && substep->Equals(brick.Get()))
        {
            states[brick->GetSerial()] = StateUnused;
            return brick.Get();
        }
    }
    return AddBrick(substep);
}

BIBrick* BIBrickRepository::FindSubstepContaining(const BIBrick::PrimitiveSet& set)
{
    if (set.GetSize() < 2)
        return nullptr;
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        // A primitive cannot match a set of two or more, so only substeps do. Stopping at the
        // first match loses nothing: if that one is used and a later equal one is unused,
        // AddSubstep finds the later one.
        if (brick->IsSameSet(set))
        {
            if (GetState(brick.Get()) == StateUnused)
                return brick.Get();
            break;
        }
    }
    return AddSubstep(Make<BIBrickSubstep>(set, nullptr, 1.0f));
}

bool BIBrickRepository::SetAside(BIBrick* brick)
{
    if (brick)
        states[brick->GetSerial()] = StateSetAside;
    return true;
}

bool BIBrickRepository::MarkUsed(BIBrick* brick)
{
    if (brick)
        states[brick->GetSerial()] = StateUsed;
    return true;
}

BIBrickRepository::BrickState BIBrickRepository::GetState(const BIBrick* brick) const
{
    // Lookup instead of the index operator, so that asking about an unknown brick leaves no entry
    // behind.
    const BrickState* state = brick ? states.Lookup(brick->GetSerial()) : nullptr;
    return state ? *state : StateUnused;
}

BIBrickPrimitive* BIBrickRepository::GetPrimitive(const PrimitiveElement* element, bool onlyUnused) const
{
    BIBrickPrimitive* const* primitive = byElement.Lookup(element);
    if (!primitive)
        return nullptr;
    if (onlyUnused && GetState(*primitive) != StateUnused)
        return nullptr;
    return *primitive;
}

void BIBrickRepository::CollectUnusedBricks(BIBrick::BrickSet& out) const
{
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        if (GetState(brick.Get()) == StateUnused)
            out.Insert(brick.Get());
    }
}

void BIBrickRepository::CollectUnusedPrimitives(BIBrick::PrimitiveSet& out) const
{
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        if (brick->IsPrimitive() && GetState(brick.Get()) == StateUnused)
            out.Insert(static_cast<BIBrickPrimitive*>(brick.Get()));
    }
}

void BIBrickRepository::CollectUnusedSubsteps(BasicArray<BIBrickSubstep*>& out) const
{
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        if (brick->IsSubstep() && GetState(brick.Get()) == StateUnused)
            out.Append(static_cast<BIBrickSubstep*>(brick.Get()));
    }
}

void BIBrickRepository::CollectUnusedBricksWithin(const BIBrick::PrimitiveSet& set,
                                                  BIBrick::BrickSet& out) const
{
    for (const RefPointer<BIBrick>& brick : bricks)
    {
        // The set itself is excluded: for {A, B, C} a substep {A, B} and the primitive A qualify,
        // a substep {A, B, C} does not.
        if (GetState(brick.Get()) == StateUnused && brick->IsSubsetOf(set) && !brick->IsSameSet(set))
            out.Insert(brick.Get());
    }
}

} // namespace VARO
