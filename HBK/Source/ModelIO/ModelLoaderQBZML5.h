#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/Version.h"
#include "ModelIO/ModelLoader.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class BrickDatabase;
class Primitive;
class XMLDOMNodeAString;

// Reads a QBZML version 5 document into the stored model tree. The text is parsed whole
// into the 8-bit XML tree and the sections are then read in a fixed order (cameras,
// behaviours, bricks, groups, rigid systems, building instructions), so references
// resolve wherever the sections stand in the document. Outdated designs are corrected
// while reading, brick by brick and part by part.
class ModelLoaderQBZML5 : public ModelLoader
{
public:
    // Groups and steps nested deeper than this are not read, so a hostile file cannot
    // exhaust the stack.
    static constexpr u32 MaximumNestingDepth = 100;
    // An instruction of the model names each part once, so it needs few steps per part; a
    // hostile file could hold millions. One instruction may hold this many steps per part
    // of the model and StepAllowance more; one that holds more is not read on.
    static constexpr u32 MaximumStepsPerPart = 8;
    static constexpr u32 StepAllowance = 1024;

    // The database (may be null) completes flexible parts and tells whether it holds the
    // design that the split takes apart whole.
    explicit ModelLoaderQBZML5(BrickDatabase* database = nullptr);
    ~ModelLoaderQBZML5() override;

    bool Read(const AString& data, StorageScene2& target, u32 options) override;

    // The brick-set version of the last document read; 0.0.0.0 when it named none.
    const Version& GetBrickSetVersion() const { return brickSetVersion; }

    // The design that replaces an outdated one, or the design itself.
    static u32 ReplaceOutdatedDesign(u32 designID);

private:
    friend class QBZML5Tester;

    using Element = XMLDOMNodeAString;
    using Events = BasicArray<RefPointer<StorageScene2::BIEvent>>;

    // The IDs under which a part of the brick being read and its bones were entered.
    struct PartIDs
    {
        const StorageScene2::Part* part;
        u32 partID;
        BasicArray<u32> boneIDs;
    };

    void Reset();
    void ClearMaps();
    bool ReadDocument(const Element& root, StorageScene2& target, u32 options);
    // A "QBZML" root of version 5.0; records why not.
    bool CheckRoot(const Element& root);
    bool ReadHeader(const Element& root, StorageScene2& target);
    void ReadMeta(const Element& root, StorageScene2& target);
    bool ReadCameras(const Element& root, StorageScene2& target);
    bool ReadModelBehaviors(const Element& root, StorageScene2& target);
    bool ReadBricks(const Element& root, StorageScene2& target);
    bool ReadBrick(const Element& element, StorageScene2& target);
    bool ReadPart(const Element& element, StorageScene2::Brick& brick, BasicArray<PartIDs>& ids);
    bool ReadBone(const Element& element, StorageScene2::Part& part, BasicArray<u32>& ids);
    bool ReadGroupSystems(const Element& root, StorageScene2& target);
    bool ReadGroup(const Element& element, BasicArray<RefPointer<StorageScene2::Group>>& groups, u32 depth);
    bool ReadRigidSystems(const Element& root, StorageScene2& target, u32 options);
    bool ReadRigid(const Element& element, StorageScene2::RigidSystem& system);
    bool ReadJoint(const Element& element, StorageScene2::RigidSystem& system);
    bool ReadBuildingInstructions(const Element& root, StorageScene2& target);
    bool ReadStep(const Element& element, Events& events, u32 depth);
    bool ReadCameraEvent(const Element& element, Events& events);
    bool ReadPartRef(const Element& element, Events& events);
    bool ReadBehavior(const Element& element, BasicArray<StorageScene2::Behavior>& behaviors);
    bool ReadBehaviorAttribute(const Element& element, StorageScene2::Behavior& behavior);
    bool CheckNestingDepth(u32 depth);
    // Takes one step from the instruction's allowance; false, recorded, when the steps are
    // nested too deep or too many.
    bool AdmitStep(u32 depth);

    // Absent or not a number leaves `camera` null and succeeds; an unknown number fails.
    bool ResolveCameraRef(const Element& element, RefPointer<StorageScene2::Camera>& camera) const;

    // Design corrections; the corrections themselves are QBZML5DesignReplacement,
    // QBZML5BrickSplit, QBZML5PlacementCorrection and QBZML5AssemblyJoin.
    void SplitBrick(StorageScene2& target, StorageScene2::Brick& brick, u32 brickID, const BasicArray<PartIDs>& ids);
    void ForgetIDs(const PartIDs& ids);
    // Joins what the corrections made into bricks of the library (QBZML5AssemblyJoin).
    void JoinAssemblyParts(StorageScene2& target) const;
    void FixPart(StorageScene2::Part& part) const;
    // The design's primitive, which completes a part's bones and materials; null without
    // a database.
    const Primitive* FindPrimitive(u32 designID) const;

    Version brickSetVersion{0, 0, 0, 0};
    RefPointer<BrickDatabase> brickDatabase;
    // Records of the tree being filled by their IDs in the file; only valid during a read.
    BasicMap<u32, StorageScene2::Camera*> cameraMap;
    BasicMap<u32, StorageScene2::Brick*> brickMap;
    BasicMap<u32, StorageScene2::Part*> partMap;
    BasicMap<u32, StorageScene2::Bone*> boneMap;
    BasicMap<u32, StorageScene2::Rigid*> rigidMap;
    // The item numbers of each split brick, by its first half, for a join that makes it whole.
    BasicMap<const StorageScene2::Brick*, String> splitItemNos;
    // Of the instruction being read: steps it may still hold, and whether a bound refused it.
    u64 stepsLeft = 0;
    bool instructionRefused = false;
};

} // namespace VARO
