#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

class BIBrickPrimitive;
class Part;
class Scene;
struct SceneToStorageMaps;

// A building instruction as the model keeps it: a name and a tree of steps, cameras and
// parts. It converts from and to the model file's records, and from and to the event lists
// the instruction engine plays. The instruction bricks its conversions name belong to its
// repository, made when the instruction is loaded or handed in by the one who converts.
class BIStorage : public Object
{
public:
    class Event : public Object
    {
    public:
        static constexpr u32 StepKind = 0;
        static constexpr u32 CameraKind = 1;
        static constexpr u32 PartKind = 2;

        u32 GetKind() const { return kind; }

    protected:
        explicit Event(u32 eventKind) : kind(eventKind) {}

    private:
        u32 kind;
    };
    using EventArray = BasicArray<RefPointer<Event>>;

    class Step : public Event
    {
    public:
        Step() : Event(StepKind) {}
        EventArray children;
    };

    class Camera : public Event
    {
    public:
        explicit Camera(StorageScene2::Camera* shown) : Event(CameraKind), camera(shown) {}
        RefPointer<StorageScene2::Camera> camera;
    };

    class Part : public Event
    {
    public:
        Part() : Event(PartKind) {}
        // The elements of one scene part, each once.
        BasicArray<RefPointer<PrimitiveElement>> elements;
    };

    using BoneMap = BasicMap<const StorageScene2::Bone*, PrimitiveElement*>;

    const String& GetName() const { return name; }
    void SetName(const String& value) { name = value; }
    const EventArray& GetEvents() const { return events; }
    EventArray& GetEvents() { return events; }
    bool IsEmpty() const { return events.IsEmpty(); }
    // No name, no events.
    void Clear();
    BIBrickRepository* GetRepository() const { return repository.Get(); }
    void SetRepository(BIBrickRepository* bricks);

    // Reads a model's instruction record with a repository built from the scene, and checks
    // that it can be played as stored and places every brick of the scene once. False leaves
    // the storage empty.
    bool Load(const StorageScene2::BI& record, const BoneMap& bones, Scene* scene);
    // Appends the instruction to the model's records; false, with the records as they were,
    // when the scene saved no element or a part names an element the save did not map.
    bool Save(StorageScene2& model, const SceneToStorageMaps& maps) const;
    // The events to play, the whole model's under the null key; false leaves the map empty.
    bool BuildEventMap(BISubstepEventMap& map) const;
    // Replaces the stored events by the played ones; false when they do not make an
    // instruction (the events converted before the fault stay).
    bool SetFromEvents(const BIEvent::EventList& list, const BISubstepEventMap& map);
    // Every primitive the list places, substeps opened; false when one is placed twice,
    // a substep has no list or the substeps nest too deep.
    static bool CollectPlayedPrimitives(const BISubstepEventMap& map, const BIEvent::EventList& list,
                                        BIBrick::PrimitiveSet& placed, u32 depth);

private:
    // Deeper than this, an instruction is taken for a loop rather than a model.
    static constexpr u32 kMaximumDepth = 256;

    bool NamesEachElementOnce(const EventArray& stored, u32 depth) const;
    bool CollectNamedElements(const EventArray& stored, BasicSet<const PrimitiveElement*>& named, u32 depth) const;
    bool PlaysEachPrimitiveOnce(const BISubstepEventMap& map) const;
    static bool KeepsWholeModelApart(const BISubstepEventMap& map);

    bool ConvertModelEvents(const BasicArray<RefPointer<StorageScene2::BIEvent>>& records,
                            const BoneMap& bones, EventArray& out, u32 depth) const;
    RefPointer<Part> ConvertModelPart(const StorageScene2::BIPart& record, const BoneMap& bones) const;

    bool ConvertEvents(BIEvent::EventList& out, BISubstepEventMap& map, const EventArray& stored,
                       u32 depth) const;
    bool ConvertChildren(BIEvent::EventList& out, BISubstepEventMap& map, const Step& step, u32 depth) const;
    bool ConvertPartList(BIEvent::EventList& out, const EventArray& children) const;
    bool ConvertMixedList(BIEvent::EventList& out, BISubstepEventMap& map, const EventArray& children,
                          u32 depth) const;
    void CollectStepPrimitives(const EventArray& children, BIBrick::PrimitiveSet& out, u32 depth) const;
    BIBrickPrimitive* PrimitiveOfPart(const Part& part) const;
    bool PlacePart(BIEvent::EventList& out, const Part& part, BIBrick::PrimitiveSet& placed) const;
    BIBrickSubstep* OpenSubstep(BIEvent::EventList& out, BISubstepEventMap& map,
                                const BIBrick::PrimitiveSet& set) const;

    bool ConvertToStored(const BIEvent::EventList& list, const BISubstepEventMap& map, EventArray& out,
                         u32 depth) const;
    static void AddPartsOfBrick(const BIBrick& brick, EventArray& children);

    static bool SaveEvents(const EventArray& stored, BasicArray<RefPointer<StorageScene2::BIEvent>>& out,
                           const String& prefix, StorageScene2& model, const SceneToStorageMaps& maps,
                           u32 depth);

    String name;
    EventArray events;
    RefPointer<BIBrickRepository> repository;
};

} // namespace VARO
