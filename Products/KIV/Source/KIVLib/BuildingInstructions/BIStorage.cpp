/*
 * Converts building instructions between three forms: the model's records, a stored tree of steps,
 * cameras and parts, and the played lists, one per substep and one under the null key for the
 * whole model. Load fills the tree from records and accepts it only if the played form can be
 * built from it and passes the checks; BuildEventMap makes that form for playing. SetFromEvents
 * and Save go the other way. The repository is shared by the conversions to played events, which
 * resolve parts to primitives and primitive sets to substeps through it, so it must be set first.
 */
#include "KIVLib/BuildingInstructions/BIStorage.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"

namespace VARO {

namespace {

// Which kinds stand directly among a step's children; this picks the converter. Parts and steps
// together go to ConvertMixedList, parts alone to ConvertPartList, steps alone to ConvertEvents.
// Cameras set neither flag.
struct ChildKinds
{
    bool parts = false;
    bool steps = false;
};

ChildKinds KindsOf(const BIStorage::EventArray& children)
{
    ChildKinds kinds;
    for (const RefPointer<BIStorage::Event>& child : children)
    {
        if (!child)
            continue;
        kinds.parts |= child->GetKind() == BIStorage::Event::PartKind;
        kinds.steps |= child->GetKind() == BIStorage::Event::StepKind;
    }
    return kinds;
}

bool IsStepEvent(const RefPointer<BIEvent>& event)
{
    return event && event->GetKind() == BIEvent::StepKind;
}

// Whether a brick event of a primitive stands between index (exclusive) and the next step.
bool HasDirectBricks(const BIEvent::EventList& list, u32 index)
{
    for (u32 i = index + 1; i < list.GetSize() && !IsStepEvent(list[i]); ++i)
    {
        const BIBrick* brick = list[i] ? list[i]->GetBrick() : nullptr;
        // A substep's brick does not count, as it brings steps of its own.
        if (list[i] && list[i]->GetKind() == BIEvent::BrickKind && brick && brick->IsPrimitive())
            return true;
    }
    return false;
}

// Counts the steps of this list alone; those inside the substeps it places are not followed.
u32 CountSteps(const BIEvent::EventList& list)
{
    u32 count = 0;
    for (const RefPointer<BIEvent>& event : list)
        count += IsStepEvent(event) ? 1 : 0;
    return count;
}

String Numbered(const String& prefix, u32 number)
{
    String text(prefix);
    text.Append(number);
    return text;
}

} // namespace

// The repository stays, so events filled in later are resolved against the same bricks.
void BIStorage::Clear()
{
    name = String();
    events.Clear();
}

// While no repository is set, no part finds its primitive and BuildEventMap fails on any stored
// step.
void BIStorage::SetRepository(BIBrickRepository* bricks)
{
    repository = bricks;
}

// Model records to stored events.

bool BIStorage::Load(const StorageScene2::BI& record, const BoneMap& bones, Scene* scene)
{
    name = record.name;
    events.Clear();
    bool loaded = scene != nullptr;
    if (loaded)
    {
        // The repository has to be built before the records are converted, because
        // ConvertModelPart refuses an element that has no primitive in it.
        repository = Make<BIBrickRepository>();
        repository->Build(*scene);
        loaded = ConvertModelEvents(record.events, bones, events, 0);
    }
    if (loaded)
        loaded = NamesEachElementOnce(events, 0);
    if (loaded)
    {
        // This map serves the two checks only and is dropped afterwards. They need the played
        // form, since only there is it known which primitives and substeps the parts resolve to.
        BISubstepEventMap scratch;
        loaded = BuildEventMap(scratch) && PlaysEachPrimitiveOnce(scratch) && KeepsWholeModelApart(scratch);
    }
    // A failure at any stage leaves neither name nor events behind, so no half-read instruction
    // can be played.
    if (!loaded)
        Clear();
    return loaded;
}

// A part named twice (in two steps, or twice in one) would be shown and listed twice.
bool BIStorage::NamesEachElementOnce(const EventArray& stored, u32 depth) const
{
    BasicSet<const PrimitiveElement*> named;
    return CollectNamedElements(stored, named, depth);
}

// One set is handed down through all levels, so an element named in step 1 and again in a step
// nested under step 3 is found. Repeats inside a single part were already dropped by
// ConvertModelPart.
bool BIStorage::CollectNamedElements(const EventArray& stored, BasicSet<const PrimitiveElement*>& named,
                                     u32 depth) const
{
    if (depth > kMaximumDepth)
        return false;
    for (const RefPointer<Event>& event : stored)
    {
        if (!event)
            continue;
        if (event->GetKind() == Event::StepKind)
        {
            if (!CollectNamedElements(static_cast<const Step&>(*event).children, named, depth + 1))
                return false;
        }
        else if (event->GetKind() == Event::PartKind)
        {
            for (const RefPointer<PrimitiveElement>& element : static_cast<const Part&>(*event).elements)
            {
                if (!named.Insert(element.Get()).second)
                    return false;
            }
        }
    }
    return true;
}

// An instruction that leaves bricks out, or places one twice, does not build the model it
// is shown with; the guide is then made anew from the model.
bool BIStorage::PlaysEachPrimitiveOnce(const BISubstepEventMap& map) const
{
    const BIEvent::EventList* top = map.Lookup(nullptr);
    BIBrick::PrimitiveSet placed;
    if (!top || !repository || !CollectPlayedPrimitives(map, *top, placed, 0))
        return false;
    // Repeats were refused during the walk, so equal counts mean that no primitive is left out: 9
    // placed out of 10 fails. The repository's substeps are not counted, since they only group
    // primitives.
    u32 primitives = 0;
    for (const RefPointer<BIBrick>& brick : repository->GetBricks())
        primitives += brick && brick->IsPrimitive() ? 1 : 0;
    return placed.GetSize() == primitives;
}

// The guide plays the whole model's list as the substep of all the model's bricks. A stored
// substep of those very bricks would then stand inside itself: entering it would enter the
// whole model again, without end.
bool BIStorage::KeepsWholeModelApart(const BISubstepEventMap& map)
{
    const BIEvent::EventList* top = map.Lookup(nullptr);
    if (!top)
        return false;
    BIBrick::PrimitiveSet whole;
    BIEvent::ApplyToBricks(*top, whole);
    // The null key is the whole model's own entry and is passed over.
    for (const auto& [substep, list] : map)
    {
        if (substep && substep->IsSameSet(whole))
            return false;
    }
    return true;
}

// Follows the play from a list into the lists of its substeps and gathers the primitives met. A
// substep placed twice fails as well, because its primitives come up a second time. The depth
// limit ends a chain of substeps that leads back to itself.
bool BIStorage::CollectPlayedPrimitives(const BISubstepEventMap& map, const BIEvent::EventList& list,
                                        BIBrick::PrimitiveSet& placed, u32 depth)
{
    if (depth > kMaximumDepth)
        return false;
    for (const RefPointer<BIEvent>& event : list)
    {
        BIBrick* brick = event && event->GetKind() == BIEvent::BrickKind ? event->GetBrick() : nullptr;
        if (!brick)
            continue;
        if (brick->IsPrimitive())
        {
            if (!placed.Insert(static_cast<BIBrickPrimitive*>(brick)).second)
                return false;
            continue;
        }
        // A brick that is neither primitive nor substep gets no list here and fails like a substep
        // missing from the map.
        const BIEvent::EventList* substep =
            brick->IsSubstep() ? map.Lookup(static_cast<BIBrickSubstep*>(brick)) : nullptr;
        if (!substep || !CollectPlayedPrimitives(map, *substep, placed, depth + 1))
            return false;
    }
    return true;
}

// Null records and unknown kinds are passed over, but a part that cannot be converted ends the
// list with false. At the top level this makes Load fail.
bool BIStorage::ConvertModelEvents(const BasicArray<RefPointer<StorageScene2::BIEvent>>& records,
                                   const BoneMap& bones, EventArray& out, u32 depth) const
{
    if (depth > kMaximumDepth)
        return false;
    for (const RefPointer<StorageScene2::BIEvent>& record : records)
    {
        if (!record)
            continue;
        switch (record->kind)
        {
        case StorageScene2::BIEvent::StepKind: {
            const auto& stored = static_cast<const StorageScene2::BIStep&>(*record);
            // An empty step is dropped here, since ConvertEvents would refuse the instruction
            // because of it.
            if (stored.events.IsEmpty())
                break;
            // A fault among the children ends them there; the step keeps what came before.
            RefPointer<Step> step = Make<Step>();
            ConvertModelEvents(stored.events, bones, step->children, depth + 1);
            // The step is appended even if no child came through. ConvertEvents refuses such a
            // step, while ConvertMixedList passes over it.
            out.Append(step);
            break;
        }
        case StorageScene2::BIEvent::CameraKind:
            out.Append(Make<Camera>(static_cast<const StorageScene2::BICamera&>(*record).camera.Get()));
            break;
        case StorageScene2::BIEvent::PartKind: {
            RefPointer<Part> part =
                ConvertModelPart(static_cast<const StorageScene2::BIPart&>(*record), bones);
            if (!part)
                return false;
            out.Append(part);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Gathers the scene elements of the record's bones. Bones without an element are skipped, and two
// bones of the same element name it once: bones mapped to E1, E1 and nothing give a part with E1
// alone. The answer is null when no element remains or when one has no primitive in the
// repository.
RefPointer<BIStorage::Part> BIStorage::ConvertModelPart(const StorageScene2::BIPart& record,
                                                        const BoneMap& bones) const
{
    RefPointer<Part> part = Make<Part>();
    if (record.part)
    {
        for (const RefPointer<StorageScene2::Bone>& bone : record.part->bones)
        {
            PrimitiveElement* const* element = bone ? bones.Lookup(bone.Get()) : nullptr;
            if (!element || !*element)
                continue;
            if (!repository || !repository->GetPrimitive(*element, false))
                return nullptr;
            if (!part->elements.Contains(RefPointer<PrimitiveElement>(*element)))
                part->elements.Append(RefPointer<PrimitiveElement>(*element));
        }
    }
    if (part->elements.IsEmpty())
        return nullptr;
    return part;
}

// Stored events to played events.

bool BIStorage::BuildEventMap(BISubstepEventMap& map) const
{
    BIEvent::EventList list;
    if (!ConvertEvents(list, map, events, 0))
    {
        // Substep lists may already be in the map when a later step fails, so all of it is
        // emptied.
        map.Clear();
        return false;
    }
    // The whole model's list goes in last, under the null key, where the checks and
    // ConvertToStored's counterpart lists are told apart from substeps.
    map[nullptr] = list;
    return true;
}

// Turns each stored step into a step event followed by the bricks it places. Unlike the conversion
// from records, this one is strict: a null event, a step without children or a part outside a step
// fails the whole list.
bool BIStorage::ConvertEvents(BIEvent::EventList& out, BISubstepEventMap& map, const EventArray& stored,
                              u32 depth) const
{
    if (depth > kMaximumDepth)
        return false;
    // Waits for the next step. For camera, step, step the first step event gets the camera and the
    // second gets none; of two cameras in a row the later one counts.
    RefPointer<StorageScene2::Camera> camera;
    for (const RefPointer<Event>& event : stored)
    {
        if (!event)
            return false;
        switch (event->GetKind())
        {
        case Event::CameraKind:
            camera = static_cast<const Camera&>(*event).camera;
            break;
        case Event::StepKind: {
            out.Append(Make<BIEventStep>(camera.Get()));
            camera = nullptr;
            const auto& step = static_cast<const Step&>(*event);
            if (step.children.IsEmpty() || !ConvertChildren(out, map, step, depth))
                return false;
            break;
        }
        default:
            // Parts stand inside steps.
            return false;
        }
    }
    return true;
}

// With parts among the children the bricks go straight into the current list. With steps alone,
// everything beneath becomes one substep: a step holding {A, B} and {C} adds the substep ABC to
// out, and that substep's own list becomes step, A, B, step, C. Children that are neither parts
// nor steps, such as a lone camera, fail.
bool BIStorage::ConvertChildren(BIEvent::EventList& out, BISubstepEventMap& map, const Step& step,
                                u32 depth) const
{
    const ChildKinds kinds = KindsOf(step.children);
    if (kinds.parts && kinds.steps)
        return ConvertMixedList(out, map, step.children, depth + 1);
    if (kinds.parts)
        return ConvertPartList(out, step.children);
    if (!kinds.steps)
        return false;
    BIBrick::PrimitiveSet set;
    CollectStepPrimitives(step.children, set, depth + 1);
    // A substep needs two primitives, so steps that together place fewer cannot form one.
    if (set.GetSize() < 2)
        return false;
    BIBrickSubstep* substep = OpenSubstep(out, map, set);
    return substep && ConvertEvents(map[substep], map, step.children, depth + 1);
}

// The first element stands for the whole part; the others are not looked at.
BIBrickPrimitive* BIStorage::PrimitiveOfPart(const Part& part) const
{
    if (!repository || part.elements.IsEmpty() || !part.elements[0])
        return nullptr;
    return repository->GetPrimitive(part.elements[0].Get(), false);
}

// Two parts of the same primitive give one brick event, and the second still counts as a success.
// AddPartsOfBrick stores a brick of several parts as several entries, which come together again
// here. The set covers one list only; repeats across lists are left to PlaysEachPrimitiveOnce.
bool BIStorage::PlacePart(BIEvent::EventList& out, const Part& part, BIBrick::PrimitiveSet& placed) const
{
    BIBrickPrimitive* primitive = PrimitiveOfPart(part);
    if (!primitive)
        return false;
    if (placed.Insert(primitive).second)
        out.Append(Make<BIEventBrick>(primitive));
    return true;
}

// Only parts are accepted. A camera among them fails the list, as no step follows that could take
// it.
bool BIStorage::ConvertPartList(BIEvent::EventList& out, const EventArray& children) const
{
    BIBrick::PrimitiveSet placed;
    for (const RefPointer<Event>& child : children)
    {
        if (!child || child->GetKind() != Event::PartKind ||
            !PlacePart(out, static_cast<const Part&>(*child), placed))
            return false;
    }
    return true;
}

// Gathers the primitives of a step through all its nested steps, which gives the set a substep is
// looked up by. Parts without a primitive are left out without failing, and beyond the depth limit
// nothing more is added.
void BIStorage::CollectStepPrimitives(const EventArray& children, BIBrick::PrimitiveSet& out, u32 depth) const
{
    if (depth > kMaximumDepth)
        return;
    for (const RefPointer<Event>& child : children)
    {
        if (!child)
            continue;
        if (child->GetKind() == Event::PartKind)
        {
            if (BIBrickPrimitive* primitive = PrimitiveOfPart(static_cast<const Part&>(*child)))
                out.Insert(primitive);
        }
        else if (child->GetKind() == Event::StepKind)
        {
            CollectStepPrimitives(static_cast<const Step&>(*child).children, out, depth + 1);
        }
    }
}

// Places the substep the repository finds for the set and gives it an empty list in the map for
// the caller to fill. Null means that the repository has no such substep, and both callers then
// fail.
BIBrickSubstep* BIStorage::OpenSubstep(BIEvent::EventList& out, BISubstepEventMap& map,
                                       const BIBrick::PrimitiveSet& set) const
{
    BIBrick* brick = repository ? repository->FindSubstepContaining(set) : nullptr;
    if (!brick || !brick->IsSubstep())
        return nullptr;
    auto* substep = static_cast<BIBrickSubstep*>(brick);
    out.Append(Make<BIEventBrick>(substep));
    // This makes the entry if there is none, and empties the list of a substep met before so that
    // its events are not appended twice.
    map[substep].Clear();
    return substep;
}

// Here each child step becomes a substep of its own, standing among the bricks in the order of the
// children. Part A, step {B, C}, part D give A, substep BC, D in out, and the list step, B, C for
// the substep.
bool BIStorage::ConvertMixedList(BIEvent::EventList& out, BISubstepEventMap& map, const EventArray& children,
                                 u32 depth) const
{
    if (depth > kMaximumDepth)
        return false;
    BIBrick::PrimitiveSet placed;
    RefPointer<StorageScene2::Camera> camera;
    for (const RefPointer<Event>& child : children)
    {
        if (!child)
            return false;
        if (child->GetKind() == Event::PartKind)
        {
            if (!PlacePart(out, static_cast<const Part&>(*child), placed))
                return false;
            continue;
        }
        if (child->GetKind() == Event::CameraKind)
        {
            camera = static_cast<const Camera&>(*child).camera;
            continue;
        }
        if (child->GetKind() != Event::StepKind)
            return false;
        const auto& step = static_cast<const Step&>(*child);
        BIBrick::PrimitiveSet set;
        CollectStepPrimitives(step.children, set, depth + 1);
        // A step that places nothing is passed over, and a waiting camera is kept for the next
        // one.
        if (set.IsEmpty())
            continue;
        // A substep needs two primitives.
        if (set.GetSize() == 1)
            return false;
        BIBrickSubstep* substep = OpenSubstep(out, map, set);
        if (!substep)
            return false;
        BIEvent::EventList& list = map[substep];
        // A list has to open with a step, or ConvertToStored would refuse it later. Children that
        // begin with a part bring none, so it is added here and takes the waiting camera; child
        // steps alone get their step events from ConvertEvents.
        if (!step.children.IsEmpty() && step.children[0] && step.children[0]->GetKind() == Event::PartKind)
            list.Append(Make<BIEventStep>(camera.Get()));
        const ChildKinds kinds = KindsOf(step.children);
        bool converted = false;
        if (kinds.parts && kinds.steps)
            converted = ConvertMixedList(list, map, step.children, depth + 1);
        else if (kinds.parts)
            converted = ConvertPartList(list, step.children);
        else if (kinds.steps)
            converted = ConvertEvents(list, map, step.children, depth + 1);
        if (!converted)
            return false;
        // A camera belongs to the one child step after it and must not pass on to the next.
        camera = nullptr;
    }
    return true;
}

// Played events to stored events.

bool BIStorage::SetFromEvents(const BIEvent::EventList& list, const BISubstepEventMap& map)
{
    // The name is emptied along with the events.
    Clear();
    return ConvertToStored(list, map, events, 0);
}

// The reverse of ConvertEvents: each step event opens a stored step, and the bricks up to the next
// one become its children. Substeps are written out in place from their lists in the map, because
// the stored tree has no entry for a substep itself.
bool BIStorage::ConvertToStored(const BIEvent::EventList& list, const BISubstepEventMap& map, EventArray& out,
                                u32 depth) const
{
    // A substep's list that reaches the substep again would never end.
    if (depth > kMaximumDepth)
        return false;
    RefPointer<Step> current;
    bool directBricks = false;
    for (u32 i = 0; i < list.GetSize(); ++i)
    {
        const RefPointer<BIEvent>& event = list[i];
        if (IsStepEvent(event))
        {
            // The camera goes in front of its step, where ConvertEvents looks for it.
            if (StorageScene2::Camera* camera = static_cast<const BIEventStep&>(*event).GetCamera())
                out.Append(Make<Camera>(camera));
            current = Make<Step>();
            out.Append(current);
            // This looks ahead over the whole step, since a direct brick may also come after the
            // substep whose nesting depends on it.
            directBricks = HasDirectBricks(list, i);
            continue;
        }
        BIBrick* brick = event && event->GetKind() == BIEvent::BrickKind ? event->GetBrick() : nullptr;
        // A brick before the first step has no step to stand in.
        if (!brick || !current)
            return false;
        if (brick->IsPrimitive())
        {
            AddPartsOfBrick(*brick, current->children);
            continue;
        }
        if (!brick->IsSubstep())
            return false;
        const BIEvent::EventList* substepList = map.Lookup(static_cast<BIBrickSubstep*>(brick));
        // Without its own steps a substep's bricks would have no step to stand in.
        if (!substepList || substepList->IsEmpty() || !IsStepEvent((*substepList)[0]))
            return false;
        EventArray* into = &current->children;
        // Beside direct bricks, each child step would be read back as a substep of its own. For a
        // brick A and a substep with the steps B and C, the extra step gives {A, {{B}, {C}}},
        // which keeps B and C together as one substep. Without A, {{B}, {C}} is already read as
        // one, and a substep with a single step needs no wrapping either.
        if (CountSteps(*substepList) >= 2 && directBricks)
        {
            RefPointer<Step> nested = Make<Step>();
            current->children.Append(nested);
            into = &nested->children;
        }
        if (!ConvertToStored(*substepList, map, *into, depth + 1))
            return false;
    }
    return true;
}

// Each part the brick touches is stored once, with all of the part's elements and not just those
// the brick names.
void BIStorage::AddPartsOfBrick(const BIBrick& brick, EventArray& children)
{
    // In the order the brick's elements name them, which repeats from run to run.
    BasicArray<VARO::Part*> parts;
    for (PrimitiveElement* element : brick.GetElements())
    {
        VARO::Part* part = element ? element->GetPart() : nullptr;
        if (part && !parts.Contains(part))
            parts.Append(part);
    }
    for (VARO::Part* part : parts)
    {
        RefPointer<Part> stored = Make<Part>();
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (element)
                stored->elements.Append(element);
        }
        children.Append(stored);
    }
}

// Stored events to model records.

bool BIStorage::Save(StorageScene2& model, const SceneToStorageMaps& maps) const
{
    // Without mapped bones no part could be written, as SaveEvents requires each element to be
    // among them.
    if (maps.bones.IsEmpty())
        return false;
    // SaveEvents adds cameras to the model as it goes. They are appended at the end, so cutting
    // back to this count undoes a failed save.
    const u32 cameraCount = model.cameras.GetSize();
    StorageScene2::BI record{name, {}};
    String prefix(name);
    prefix.Append(String("Step"));
    if (!SaveEvents(events, record.events, prefix, model, maps, 0))
    {
        while (model.cameras.GetSize() > cameraCount)
            model.cameras.RemoveLast();
        return false;
    }
    // The record is filled apart and joins the model only once all its events are converted.
    model.buildingInstructions.Append(record);
    return true;
}

// Writes the stored tree as records, level by level. Null events are skipped, while a part that
// cannot be mapped or a tree that is too deep fails the whole save.
bool BIStorage::SaveEvents(const EventArray& stored, BasicArray<RefPointer<StorageScene2::BIEvent>>& out,
                           const String& prefix, StorageScene2& model, const SceneToStorageMaps& maps,
                           u32 depth)
{
    if (depth > kMaximumDepth)
        return false;
    u32 stepNumber = 0;
    for (const RefPointer<Event>& event : stored)
    {
        if (!event)
            continue;
        switch (event->GetKind())
        {
        case Event::StepKind: {
            RefPointer<StorageScene2::BIStep> step = Make<StorageScene2::BIStep>();
            // Numbers start at 1 in each list and count steps only. With the name X the second
            // step is XStep2, and the first step inside it XStep2Substep1.
            step->name = Numbered(prefix, ++stepNumber);
            String nested(step->name);
            nested.Append(String("Substep"));
            if (!SaveEvents(static_cast<const Step&>(*event).children, step->events, nested, model, maps,
                            depth + 1))
                return false;
            out.Append(step);
            break;
        }
        case Event::CameraKind: {
            StorageScene2::Camera* camera = static_cast<const Camera&>(*event).camera.Get();
            out.Append(Make<StorageScene2::BICamera>(camera));
            // Several steps may show the same camera, and the model lists it once.
            if (camera && !model.cameras.Contains(RefPointer<StorageScene2::Camera>(camera)))
                model.cameras.Append(RefPointer<StorageScene2::Camera>(camera));
            break;
        }
        case Event::PartKind: {
            StorageScene2::Part* storedPart = nullptr;
            for (const RefPointer<PrimitiveElement>& element : static_cast<const Part&>(*event).elements)
            {
                // Every element needs a stored bone and its part a stored part. The record names a
                // single part, the one the last element belongs to.
                if (!element || !maps.bones.Contains(element.Get()))
                    return false;
                StorageScene2::Part* const* mapped = maps.parts.Lookup(element->GetPart());
                if (!mapped || !*mapped)
                    return false;
                storedPart = *mapped;
            }
            // A part without elements gives nothing to look up and fails.
            if (!storedPart)
                return false;
            out.Append(Make<StorageScene2::BIPart>(storedPart));
            break;
        }
        default:
            break;
        }
    }
    return true;
}

} // namespace VARO
