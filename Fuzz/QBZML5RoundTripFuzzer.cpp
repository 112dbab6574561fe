// A model that the version 5 reader accepts is saved by the version 5 writer and read
// again: the second tree must be the first, up to what the format defines away (values
// too small to be written, unnamed instructions named, empty ones and dangling references
// left out).

#include "Base/AString.h"
#include "Base/String.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace VARO;

namespace {

using Scene = StorageScene2;
using Events = BasicArray<RefPointer<Scene::BIEvent>>;

// The float nearest to 1e-5: smaller magnitudes are written as 0.
constexpr float SmallestWrittenFloat = 1e-5f;

// Equal up to the tiny values written as 0 and the last bits that scaling the axes of a
// matrix to length 1 again may change.
bool NearlyEqual(float expected, float actual)
{
    // A magnitude below 1e-5 is expected back as 0, so the comparison starts from what the file
    // could hold and not from the raw value. 4e-6 becomes 0, while 2e-5 stays as it is.
    const float written = std::fabs(expected) < SmallestWrittenFloat ? 0.0f : expected;
    const float scale = std::max(std::fabs(written), std::fabs(actual));
    // The fixed part of the tolerance carries values near 0, the relative part large ones: at 1000
    // the two may differ by about 0.00101. A NaN on either side makes the comparison false, even
    // against another NaN.
    return std::fabs(written - actual) <= SmallestWrittenFloat + 1e-6f * scale;
}

bool NearlyEqual(const Vector3& expected, const Vector3& actual)
{
    return NearlyEqual(expected.x, actual.x) && NearlyEqual(expected.y, actual.y) &&
           NearlyEqual(expected.z, actual.z);
}

bool NearlyEqual(const Matrix3D& expected, const Matrix3D& actual)
{
    // All sixteen elements are held to the same tolerance, rotation and translation alike.
    for (u32 i = 0; i < 16; ++i)
    {
        if (!NearlyEqual(expected.m[i], actual.m[i]))
            return false;
    }
    return true;
}

// Names, keys and values must match exactly and in the same order; no tolerance applies, because
// behaviours are compared as text. Two empty lists are equal.
bool SameBehaviors(const BasicArray<Scene::Behavior>& expected, const BasicArray<Scene::Behavior>& actual)
{
    // Unequal counts end the comparison here, since the loop below indexes both arrays with the
    // first one's count.
    if (expected.GetSize() != actual.GetSize())
        return false;
    for (u32 i = 0; i < expected.GetSize(); ++i)
    {
        // The attribute counts are part of this test for the same reason: the inner loop reads
        // both attribute arrays at the same index.
        if (expected[i].name != actual[i].name ||
            expected[i].attributes.GetSize() != actual[i].attributes.GetSize())
            return false;
        for (u32 a = 0; a < expected[i].attributes.GetSize(); ++a)
        {
            if (expected[i].attributes[a].key != actual[i].attributes[a].key ||
                expected[i].attributes[a].value != actual[i].attributes[a].value)
                return false;
        }
    }
    return true;
}

// The records of both trees by their position in writing order, so that references can
// be compared across the trees.
class RecordOrdinals
{
public:
    // Both trees must be walked in exactly this order, because a number only means something if
    // the same position gets the same number in each. All kinds of record share one sequence: a
    // camera, a part with two bones and a rigid get 0, 1, 2 and 3, and 4. Bricks get no number of
    // their own.
    explicit RecordOrdinals(const Scene& tree)
    {
        for (const RefPointer<Scene::Camera>& camera : tree.cameras)
            Enter(camera.Get());
        for (const RefPointer<Scene::Brick>& brick : tree.bricks)
        {
            for (const RefPointer<Scene::Part>& part : brick->parts)
            {
                // A part is numbered before its bones, so an additional bone in one tree shifts
                // the number of everything after it.
                Enter(part.Get());
                for (const RefPointer<Scene::Bone>& bone : part->bones)
                    Enter(bone.Get());
            }
        }
        for (const Scene::RigidSystem& system : tree.rigidSystems)
        {
            for (const RefPointer<Scene::Rigid>& rigid : system.rigids)
                Enter(rigid.Get());
        }
    }

    // -1 for null, -2 for a record that is not in the tree.
    long Of(const Object* record) const
    {
        // Null and unlisted records get different negative numbers, so a reference that was null
        // in one tree and dangling in the other counts as a difference. Two dangling references
        // compare as equal, whatever they point to.
        if (record == nullptr)
            return -1;
        const auto found = ordinals.find(record);
        return found == ordinals.end() ? -2 : static_cast<long>(found->second);
    }

private:
    // The map's size before the insertion is the next free number, so the first record gets 0. A
    // record entered twice keeps its first number, and the second attempt uses none up.
    void Enter(const Object* record) { ordinals.emplace(record, ordinals.size()); }

    // The keys are plain addresses that own nothing, so the tree must outlive this object. They
    // serve for identity only; the order of the map's keys has no meaning.
    std::map<const Object*, size_t> ordinals;
};

// The whole comparison runs in the constructor, so creating a temporary is enough. Lists are
// matched by position, and their counts are checked before any loop that indexes both trees with
// the first tree's count.
class RoundTripComparison
{
public:
    // The order of the arguments matters: the first tree is the one that was saved and sets the
    // expectations, the second is what came back. Tiny values, null references and empty
    // instructions are forgiven on the first side only.
    RoundTripComparison(const Scene& written, const Scene& read)
        : expectedOrdinals(written), actualOrdinals(read)
    {
        CompareHeader(written, read);
        CompareBricks(written, read);
        CompareRigidSystems(written, read);
        Fuzz::Check(written.groupSystems.GetSize() == read.groupSystems.GetSize(),
                    "every group system comes back");
        for (u32 i = 0; i < written.groupSystems.GetSize(); ++i)
            CompareGroups(written.groupSystems[i].groups, read.groupSystems[i].groups);
        CompareInstructions(written, read);
    }

private:
    template <class Record> bool SameReference(const Record* expected, const Record* actual) const
    {
        // Addresses differ between the trees, so each record is looked up in its own tree's
        // numbering and only the numbers are compared.
        return expectedOrdinals.Of(expected) == actualOrdinals.Of(actual);
    }

    // Null entries name nothing and are not written.
    template <class Record>
    bool SameReferences(const BasicArray<RefPointer<Record>>& expected,
                        const BasicArray<RefPointer<Record>>& actual) const
    {
        // Counts the entries of the second list matched so far. It moves on only for entries that
        // are not null, so A, null, B in the first list matches A, B in the second.
        u32 next = 0;
        for (const RefPointer<Record>& record : expected)
        {
            if (!record)
                continue;
            // The end test must come first, as it keeps the index in range when the second list is
            // too short. A null in the second list fails too, because its -1 never equals the
            // number of a record.
            if (next == actual.GetSize() || !SameReference(record.Get(), actual[next].Get()))
                return false;
            ++next;
        }
        // Entries left over in the second list mean that something was added.
        return next == actual.GetSize();
    }

    void CompareHeader(const Scene& expected, const Scene& actual)
    {
        Fuzz::Check(expected.name == actual.name, "the model's name comes back");
        Fuzz::Check(expected.metas.GetSize() == actual.metas.GetSize(), "every meta record comes back");
        for (u32 i = 0; i < expected.metas.GetSize(); ++i)
        {
            const Scene::Meta& want = expected.metas[i];
            const Scene::Meta& got = actual.metas[i];
            // Text is compared exactly. This includes the version that the fuzz target sets before
            // saving, because it changes the first tree itself.
            Fuzz::Check(want.name == got.name && want.value == got.value,
                        "a meta record keeps its name and text");
            Fuzz::Check(want.attributes.GetSize() == got.attributes.GetSize(),
                        "a meta record keeps its attributes");
            for (u32 a = 0; a < want.attributes.GetSize(); ++a)
            {
                Fuzz::Check(want.attributes[a].key == got.attributes[a].key &&
                                want.attributes[a].value == got.attributes[a].value,
                            "a meta attribute comes back");
            }
        }
        Fuzz::Check(expected.cameras.GetSize() == actual.cameras.GetSize(), "every camera comes back");
        for (u32 i = 0; i < expected.cameras.GetSize(); ++i)
        {
            const Scene::Camera& want = *expected.cameras[i];
            const Scene::Camera& got = *actual.cameras[i];
            // Negative distances are expected back as 0, as are those up to 1e-5: -3 becomes 0 and
            // 25 stays 25. The field of view gets no such treatment beyond the usual tolerance.
            const float distance = want.distance > SmallestWrittenFloat ? want.distance : 0.0f;
            Fuzz::Check(want.name == got.name && want.orthographic == got.orthographic,
                        "a camera keeps its name");
            Fuzz::Check(NearlyEqual(distance, got.distance) && NearlyEqual(want.fieldOfView, got.fieldOfView),
                        "a camera keeps its distance and field of view");
            Fuzz::Check(NearlyEqual(want.transformation, got.transformation), "a camera keeps its placement");
        }
        // The view camera is a reference, so this checks that it points to the same place in the
        // camera list. Two null references also match, as -1 on both sides.
        Fuzz::Check(SameReference(expected.camera.Get(), actual.camera.Get()), "the view camera comes back");
        Fuzz::Check(SameBehaviors(expected.behaviors, actual.behaviors), "the model's behaviours come back");
    }

    void CompareBricks(const Scene& expected, const Scene& actual)
    {
        Fuzz::Check(expected.bricks.GetSize() == actual.bricks.GetSize(), "every brick comes back");
        for (u32 i = 0; i < expected.bricks.GetSize(); ++i)
        {
            const Scene::Brick& want = *expected.bricks[i];
            const Scene::Brick& got = *actual.bricks[i];
            // Design and item numbers are identifiers, so they must match exactly.
            Fuzz::Check(want.designID == got.designID && want.itemNos == got.itemNos,
                        "a brick keeps its design");
            Fuzz::Check(SameBehaviors(want.behaviors, got.behaviors), "a brick keeps its behaviours");
            Fuzz::Check(want.parts.GetSize() == got.parts.GetSize(), "a brick keeps its parts");
            for (u32 p = 0; p < want.parts.GetSize(); ++p)
                ComparePart(*want.parts[p], *got.parts[p]);
        }
    }

    void ComparePart(const Scene::Part& expected, const Scene::Part& actual)
    {
        // Surface 0 alone carries no decoration and is not written.
        const bool noDecorations = expected.decorations.GetSize() < 2;
        Fuzz::Check(expected.designID == actual.designID && expected.materials == actual.materials,
                    "a part keeps its design and materials");
        // With no entry or one, the part must come back with an empty list. From two entries on,
        // the lists must be equal in full, entry 0 included.
        Fuzz::Check(noDecorations ? actual.decorations.IsEmpty() : expected.decorations == actual.decorations,
                    "a part keeps its decorations");
        Fuzz::Check(SameBehaviors(expected.behaviors, actual.behaviors), "a part keeps its behaviours");
        // Bones are matched by position, which is also what the numbering of references relies on.
        Fuzz::Check(expected.bones.GetSize() == actual.bones.GetSize(), "a part keeps its bones");
        for (u32 b = 0; b < expected.bones.GetSize(); ++b)
        {
            Fuzz::Check(NearlyEqual(expected.bones[b]->transformation, actual.bones[b]->transformation),
                        "a bone keeps its placement");
            Fuzz::Check(SameBehaviors(expected.bones[b]->behaviors, actual.bones[b]->behaviors),
                        "a bone keeps its behaviours");
        }
    }

    void CompareRigidSystems(const Scene& expected, const Scene& actual)
    {
        Fuzz::Check(expected.rigidSystems.GetSize() == actual.rigidSystems.GetSize(),
                    "every rigid system comes back");
        for (u32 i = 0; i < expected.rigidSystems.GetSize(); ++i)
        {
            const Scene::RigidSystem& want = expected.rigidSystems[i];
            const Scene::RigidSystem& got = actual.rigidSystems[i];
            Fuzz::Check(want.rigids.GetSize() == got.rigids.GetSize(), "a rigid system keeps its rigids");
            for (u32 r = 0; r < want.rigids.GetSize(); ++r)
            {
                Fuzz::Check(NearlyEqual(want.rigids[r]->transformation, got.rigids[r]->transformation),
                            "a rigid keeps its placement");
                // Null bone references in the first tree are skipped here, so the counts of the
                // two lists may differ without a failure.
                Fuzz::Check(SameReferences(want.rigids[r]->bones, got.rigids[r]->bones),
                            "a rigid keeps its bones");
            }
            Fuzz::Check(want.joints.GetSize() == got.joints.GetSize(), "a rigid system keeps its joints");
            for (u32 j = 0; j < want.joints.GetSize(); ++j)
            {
                const Scene::Joint& wantJoint = want.joints[j];
                const Scene::Joint& gotJoint = got.joints[j];
                Fuzz::Check(wantJoint.name == gotJoint.name && wantJoint.type == gotJoint.type,
                            "a joint keeps its name and kind");
                // Each end is compared on its own, so a joint whose two rigids were swapped is
                // caught. An end without a rigid must stay without one.
                Fuzz::Check(SameReference(wantJoint.rigid1.Get(), gotJoint.rigid1.Get()) &&
                                SameReference(wantJoint.rigid2.Get(), gotJoint.rigid2.Get()),
                            "a joint keeps its rigids");
                Fuzz::Check(
                    NearlyEqual(wantJoint.a1, gotJoint.a1) && NearlyEqual(wantJoint.z1, gotJoint.z1) &&
                        NearlyEqual(wantJoint.t1, gotJoint.t1) && NearlyEqual(wantJoint.a2, gotJoint.a2) &&
                        NearlyEqual(wantJoint.z2, gotJoint.z2) && NearlyEqual(wantJoint.t2, gotJoint.t2),
                    "a joint keeps its axes");
            }
        }
    }

    // Calls itself for nested groups, so the whole hierarchy is compared level by level. An empty
    // list of groups ends the descent.
    void CompareGroups(const BasicArray<RefPointer<Scene::Group>>& expected,
                       const BasicArray<RefPointer<Scene::Group>>& actual)
    {
        Fuzz::Check(expected.GetSize() == actual.GetSize(), "every group comes back");
        for (u32 i = 0; i < expected.GetSize(); ++i)
        {
            const Scene::Group& want = *expected[i];
            const Scene::Group& got = *actual[i];
            Fuzz::Check(want.name == got.name && NearlyEqual(want.pivot, got.pivot),
                        "a group keeps its name and pivot");
            Fuzz::Check(NearlyEqual(want.transformation, got.transformation), "a group keeps its frame");
            Fuzz::Check(SameReferences(want.parts, got.parts), "a group keeps its parts");
            Fuzz::Check(SameBehaviors(want.behaviors, got.behaviors), "a group keeps its behaviours");
            CompareGroups(want.groups, got.groups);
        }
    }

    void CompareInstructions(const Scene& expected, const Scene& actual)
    {
        // Two counters run beside the first tree's list: one is the position in the second tree,
        // the other numbers the instructions that had no name.
        u32 next = 0;
        u32 unnamed = 0;
        for (const Scene::BI& want : expected.buildingInstructions)
        {
            // An instruction without events is passed over before either counter moves, so it
            // takes up neither a position nor a number.
            if (want.events.IsEmpty())
                continue;
            Fuzz::Check(next < actual.buildingInstructions.GetSize(),
                        "every instruction with events comes back");
            const Scene::BI& got = actual.buildingInstructions[next++];
            String name = want.name;
            if (name.IsEmpty())
            {
                // The expected name is built from a count of the unnamed instructions that have
                // events. An unnamed one, an empty unnamed one, one called A and another unnamed
                // one should come back as BuildingGuide1, A and BuildingGuide2.
                name = "BuildingGuide";
                name.Append(++unnamed);
            }
            Fuzz::Check(name == got.name, "an instruction keeps its name");
            CompareEvents(want.events, got.events);
        }
        // The loop only proves that nothing is lost; this catches instructions in the second tree
        // that match none in the first.
        Fuzz::Check(next == actual.buildingInstructions.GetSize(), "no instruction is added");
    }

    void CompareEvents(const Events& expected, const Events& actual)
    {
        Fuzz::Check(expected.GetSize() == actual.GetSize(), "every event comes back");
        for (u32 i = 0; i < expected.GetSize(); ++i)
        {
            // The kinds must agree before anything else is read, because the casts below apply the
            // first event's kind to both events.
            Fuzz::Check(expected[i]->kind == actual[i]->kind, "an event keeps its kind");
            if (expected[i]->kind == Scene::BIEvent::StepKind)
            {
                const auto& want = static_cast<const Scene::BIStep&>(*expected[i]);
                const auto& got = static_cast<const Scene::BIStep&>(*actual[i]);
                Fuzz::Check(want.name == got.name && want.exploded == got.exploded, "a step keeps its name");
                Fuzz::Check(NearlyEqual(want.explodeDirection, got.explodeDirection),
                            "a step keeps its direction");
                // Steps hold events of their own, possibly further steps, so the comparison
                // descends into them.
                CompareEvents(want.events, got.events);
            }
            else if (expected[i]->kind == Scene::BIEvent::CameraKind)
            {
                Fuzz::Check(SameReference(static_cast<const Scene::BICamera&>(*expected[i]).camera.Get(),
                                          static_cast<const Scene::BICamera&>(*actual[i]).camera.Get()),
                            "a camera event keeps its camera");
            }
            else
            {
                // Every kind other than step and camera is handled as a part event.
                const auto& want = static_cast<const Scene::BIPart&>(*expected[i]);
                const auto& got = static_cast<const Scene::BIPart&>(*actual[i]);
                Fuzz::Check(SameReference(want.part.Get(), got.part.Get()) && want.exploded == got.exploded,
                            "a part event keeps its part");
                Fuzz::Check(NearlyEqual(want.transformation, got.transformation),
                            "a part event keeps its placement");
            }
        }
    }

    // One numbering per tree, both complete before the constructor's body runs, since the
    // reference checks there need them.
    RecordOrdinals expectedOrdinals;
    RecordOrdinals actualOrdinals;
};

// A saved model names the brick set it was saved with, so the corrections for older sets,
// already made while reading, do not apply to it again.
void NameCurrentBrickSet(Scene& tree)
{
    // Changes versions that are present but adds none: a tree without such a record, or a record
    // without a version, stays as it is.
    for (Scene::Meta& meta : tree.metas)
    {
        if (meta.name != String("BrickSet"))
            continue;
        for (Scene::Attribute& attribute : meta.attributes)
        {
            if (attribute.key == String("version"))
                attribute.value = "1000";
        }
    }
}

} // namespace

// Input that the first read refuses ends the run quietly. Once a tree has been accepted, every
// later step must succeed: saving it, reading it again and finding the same content.
KIVMAKER_FUZZ_TARGET(QBZML5RoundTripFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Scene> first = Make<Scene>();
    // Only the result counts here; error flags are not looked at, so a model that was read with
    // complaints still goes through the round trip.
    if (!loader->Load(folder.PathTo("IMAGE100.QBZML"), *first, 0))
        return;
    // Must come before the save, so that the file and the tree it is later compared with carry the
    // same version.
    NameCurrentBrickSet(*first);

    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    Fuzz::Check(saver->Save(folder.PathTo("SAVED.QBZML"), *first), "a tree that was read can be saved");
    // The second read fills a new tree, so nothing from the first can hide a loss.
    RefPointer<Scene> second = Make<Scene>();
    const bool readAgain = loader->Load(folder.PathTo("SAVED.QBZML"), *second, 0);
    // Stricter than the first read: the result must be good and no error flag may be set, since
    // this file was written by the saver.
    Fuzz::Check(readAgain && loader->GetErrorFlags() == 0, "what was saved reads without an error");
    RoundTripComparison(*first, *second);
}
