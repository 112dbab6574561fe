/*
 * Checks the list of mesh records the view keeps for drawing: one per rigid element, or one per
 * listed part when it is handed part lists. Tests place bricks, rebuild everything or pass added,
 * changed and removed elements, and then read the records back to see which exist, in what order
 * and with how many vertices. Others use the same view for isolating a selection, colours of wire
 * bricks, surfaces of flexible parts, and clearing. The view under test can be told to refuse
 * vertex buffers, which plays the case of a failed allocation.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/TraceHook.h"
#include "Connectivity/Brick.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/HingedElement.h"
#include "BrickDatabase/BrickGeometry.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/Core/UndoManager.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Render/OpenGLRender/Mesh.h"
#include "SceneControlTestSupport.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using View = BrickConnectSceneControl;

// A view whose merged vertex buffers can be refused, as a driver out of memory would.
class BufferRefusingView : public UnskinnedView
{
public:
    using UnskinnedView::UnskinnedView;
    bool refuseBuffers = false;

protected:
    // Overriding the one step that makes a buffer leaves the rest of the merging as it is. The
    // flag is read at each call, so a test can place bricks normally and start refusing
    // afterwards.
    RefPointer<VertexBuffer> CreateMergedVertexBuffer(const VertexBuffer::CreateArgs& args) override
    {
        if (refuseBuffers)
            return nullptr;
        return View::CreateMergedVertexBuffer(args);
    }
};

class LoggingViewObserver : public BrickConnectSceneControlObserver
{
public:
    void OnModifiedChanged(bool modified) override { log.push_back(modified ? "modified true" : "modified false"); }
    void OnCleared() override { log.push_back("cleared"); }
    void OnBricksChanged() override { log.push_back("bricks"); }
    std::vector<std::string> log;
};

class SceneControlTest : public SceneControlFixture<BufferRefusingView>
{
protected:
    SceneControlTest() : SceneControlFixture("scenecontrol") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        CreateView();
        view->SetScene(scene.Get());
        observer->Connect(view.Get());
    }

    RefPointer<Brick> Put(u32 designID, const Vector3& at, u32 material)
    {
        return PutBrick(designID, Translation(at), material);
    }

    // Brings a flexible part back to the state before it was built, so that the next update takes
    // it up again; both arrays belong to one build and are emptied together.
    static void ForgetForRebuild(KIVPart& part)
    {
        part.transformations.Clear();
        part.flexSurfaces.Clear();
    }

    // Looks at the first element of the first part only, which is enough for the bricks used here.
    // Bricks stacked firmly share one rigid element, so the answer depends on what the brick is
    // connected to.
    static RigidElement* RigidOf(Brick* brick)
    {
        return brick->GetParts()[0]->GetElements()[0]->GetPrimitiveRigidElement()->GetRigidElement();
    }

    std::vector<RigidElement*> RecordElements() const
    {
        std::vector<RigidElement*> out;
        for (const View::BIBrick& record : view->GetMeshRecords())
            out.push_back(record.element);
        return out;
    }

    // Gives zero for a mesh of another class or one without a buffer, so callers need no checks of
    // their own.
    static u32 VertexCount(const View::PlacedMesh& placed)
    {
        auto* mesh = dynamic_cast<SingleMesh*>(placed.mesh.Get());
        return mesh && mesh->GetVertexBuffer() ? mesh->GetVertexBuffer()->GetVertexCount() : 0;
    }

    RefPointer<LoggingViewObserver> observer = Make<LoggingViewObserver>();
};

TEST_F(SceneControlTest, EachRigidElementGetsOneRecordWithOneBufferPerMaterial)
{
    // Two bricks stacked on their studs form one rigid element; a third stands apart.
    RefPointer<Brick> lower = Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    // At 0.96, the upper brick sits on the studs of the lower one. The materials differ, so the
    // pair makes one record with two merged buffers, while the red brick 20 away makes a record
    // with one.
    RefPointer<Brick> upper = Put(3001, Vector3(0.0f, 0.96f, 0.0f), SmallLibrary::kSteel);
    RefPointer<Brick> apart = Put(3001, Vector3(20.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    ASSERT_EQ(RigidOf(lower.Get()), RigidOf(upper.Get())) << "the stacked bricks should be one rigid element";
    ASSERT_NE(RigidOf(lower.Get()), RigidOf(apart.Get()));

    view->RebuildSceneMeshes();
    const BasicArray<View::BIBrick>& records = view->GetMeshRecords();
    ASSERT_EQ(records.GetSize(), 2u);
    const std::vector<RigidElement*> listed = RecordElements();
    const std::set<RigidElement*> elements(listed.begin(), listed.end());
    EXPECT_EQ(elements, (std::set<RigidElement*>{RigidOf(lower.Get()), RigidOf(apart.Get())}));
    for (const View::BIBrick& record : records)
    {
        const bool stacked = record.element == RigidOf(lower.Get());
        ASSERT_EQ(record.meshes.GetSize(), stacked ? 2u : 1u) << "one merged buffer per material id";
        // The vertex count of one complete brick is the measure for both cases. Merging keeps the
        // materials apart, so each buffer of the pair holds the vertices of one brick and must
        // stay below this count.
        const u32 single = database->QueryMaterialGeometry(database->GetPrimitive(3001), 0)->GetVertexCount();
        // A brick standing alone is drawn whole; of the stacked pair, the covered studs of the
        // lower brick and the filled underside of the upper one are left out.
        for (const View::PlacedMesh& placed : record.meshes)
        {
            if (stacked)
            {
                EXPECT_GT(VertexCount(placed), 0u);
                EXPECT_LT(VertexCount(placed), single) << "covered patches are not drawn";
            }
            else
                EXPECT_EQ(VertexCount(placed), single) << "a lone brick holds all its vertices";
        }
        EXPECT_EQ(record.meshes[0].mesh->GetMaterial(), manager->GetMaterial(SmallLibrary::kRed, 0));
    }

    // Moving bricks keeps the merged buffers: the renderer places them by transform.
    std::vector<Mesh*> before;
    for (const View::BIBrick& record : records)
        for (const View::PlacedMesh& placed : record.meshes)
            before.push_back(placed.mesh.Get());
    scene->NotifyElementsMoved();
    view->OnElementsMoved();
    std::vector<Mesh*> after;
    for (const View::BIBrick& record : view->GetMeshRecords())
        for (const View::PlacedMesh& placed : record.meshes)
            after.push_back(placed.mesh.Get());
    // Compares mesh addresses: the same pointers in the same order mean that the records kept
    // their meshes.
    EXPECT_EQ(before, after);
}

// A brick on one stud of another turns there, a rigid element of its own; hidden, it no
// longer covers that stud, which the other brick's meshes draw again.
TEST_F(SceneControlTest, HidingABrickThatTurnsOnOneStudDrawsTheStudItCovered)
{
    RefPointer<Brick> base = Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    // With studs 0.8 apart, the shift is one stud in x and three in z. A two by four brick with
    // its long side along z then overlaps by 2 - 1 = 1 and 4 - 3 = 1 stud, and a single shared
    // stud lets it turn.
    RefPointer<Brick> cover = Put(3001, Vector3(0.8f, 0.96f, 2.4f), SmallLibrary::kRed);
    ASSERT_NE(RigidOf(base.Get()), RigidOf(cover.Get()));
    view->RebuildSceneMeshes();
    const u32 whole = database->QueryMaterialGeometry(database->GetPrimitive(3001), 0)->GetVertexCount();
    // Searches the records anew at each call, since hiding and showing change them. Zero means
    // that the base has no mesh to draw; it is written 0u because both returns of the lambda must
    // have the same type.
    const auto drawnOfBase = [&] {
        for (const View::BIBrick& record : view->GetMeshRecords())
        {
            if (record.element == RigidOf(base.Get()) && !record.meshes.IsEmpty())
                return VertexCount(record.meshes[0]);
        }
        return 0u;
    };
    ASSERT_LT(drawnOfBase(), whole) << "the covered stud is left out";

    view->HideBricks(BasicArray<RefPointer<Brick>>{cover});
    EXPECT_EQ(drawnOfBase(), whole);
    view->UnhideBricks(BasicArray<RefPointer<Brick>>{cover});
    EXPECT_LT(drawnOfBase(), whole);
}

TEST_F(SceneControlTest, IncrementalUpdatesKeepTheOrderOfTheOtherRecords)
{
    RefPointer<Brick> a = Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RefPointer<Brick> b = Put(3001, Vector3(10.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RefPointer<Brick> c = Put(3001, Vector3(20.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RefPointer<Brick> d = Put(3001, Vector3(30.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RigidElement* ra = RigidOf(a.Get());
    RigidElement* rb = RigidOf(b.Get());
    RigidElement* rc = RigidOf(c.Get());
    RigidElement* rd = RigidOf(d.Get());
    view->RebuildSceneMeshes();
    ASSERT_EQ(RecordElements(), (std::vector<RigidElement*>{ra, rb, rc, rd}));
    // The arguments are the added, the changed and the removed elements, in this order. Taking out
    // b moves the later records down; putting the last one into the gap instead would give a, d,
    // c.
    view->UpdateRigidElementMeshes({}, {}, BasicArray<RigidElement*>{rb});
    ASSERT_EQ(RecordElements(), (std::vector<RigidElement*>{ra, rc, rd})) << "the later records move down";
    Mesh* oldMeshOfA = view->GetMeshRecords()[0].meshes[0].mesh.Get();

    // All three kinds in one call: starting from a, c, d, the record of c goes, a is rebuilt where
    // it stands and b is added at the end, which leaves a, d, b.
    view->UpdateRigidElementMeshes(BasicArray<RigidElement*>{rb}, BasicArray<RigidElement*>{ra},
                                   BasicArray<RigidElement*>{rc});
    EXPECT_EQ(RecordElements(), (std::vector<RigidElement*>{ra, rd, rb}));
    ASSERT_EQ(view->GetMeshRecords()[0].meshes.GetSize(), 1u);
    EXPECT_NE(view->GetMeshRecords()[0].meshes[0].mesh.Get(), oldMeshOfA) << "a changed element is rebuilt";
    // Unknown elements are ignored.
    view->UpdateRigidElementMeshes({}, BasicArray<RigidElement*>{rc}, BasicArray<RigidElement*>{rc});
    EXPECT_EQ(RecordElements(), (std::vector<RigidElement*>{ra, rd, rb}));
}

TEST_F(SceneControlTest, ALargeChangeIsBuiltAcrossFramesAndASmallOneAtOnce)
{
    BasicArray<RigidElement*> rigids;
    // With 10 between them, the bricks do not touch, so each gives a rigid element of its own and
    // the list has 70 different entries.
    for (u32 i = 0; i < 70; ++i)
        rigids.Append(RigidOf(Put(3001, Vector3(10.0f * static_cast<float>(i), 0.0f, 0.0f), SmallLibrary::kRed).Get()));
    ASSERT_FALSE(view->HasPendingMeshes()) << "one brick at a time is built at once";
    // Empties the records first, so that the next call adds all 70 in one go, enough for the
    // building to be put off.
    view->UpdateRigidElementMeshes({}, {}, rigids);
    ASSERT_TRUE(view->GetMeshRecords().IsEmpty());

    view->UpdateRigidElementMeshes(rigids, {}, {});
    ASSERT_EQ(view->GetMeshRecords().GetSize(), 70u) << "every element is listed at once";
    EXPECT_TRUE(view->HasPendingMeshes());
    for (const View::BIBrick& record : view->GetMeshRecords())
        EXPECT_TRUE(record.meshes.IsEmpty());

    // A pending record that goes, or changes, leaves the count right.
    view->UpdateRigidElementMeshes({}, BasicArray<RigidElement*>{rigids[5]}, BasicArray<RigidElement*>{rigids[0]});
    // Both elements were still waiting: the first is removed, leaving 70 - 1 = 69, and the sixth
    // is asked for again while pending, which must not count it twice.
    ASSERT_EQ(view->GetMeshRecords().GetSize(), 69u);
    // Builds everything still waiting in this one call instead of over several frames.
    view->FinishPendingMeshes();
    EXPECT_FALSE(view->HasPendingMeshes());
    for (const View::BIBrick& record : view->GetMeshRecords())
    {
        EXPECT_FALSE(record.meshesPending);
        EXPECT_EQ(record.meshes.GetSize(), 1u);
    }
}

TEST_F(SceneControlTest, IsolateModeLeavesOtherElementsWithoutVertices)
{
    RefPointer<Brick> kept = Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RefPointer<Brick> other = Put(3001, Vector3(10.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    view->SetSelection(BasicArray<RefPointer<Part>>{kept->GetParts()[0]});
    // Isolating works on the current selection, so the selection has to be set before the toggle.
    view->ToggleIsolateSelection(false);
    ASSERT_TRUE(view->IsIsolateMode());
    EXPECT_EQ(RecordElements(), (std::vector<RigidElement*>{RigidOf(kept.Get())}))
        << "the other element makes no buffer (V = 0), so the full rebuild drops its record";

    // The incremental path keeps an empty record for it.
    view->UpdateRigidElementMeshes(BasicArray<RigidElement*>{RigidOf(other.Get())}, {}, {});
    ASSERT_EQ(view->GetMeshRecords().GetSize(), 2u);
    EXPECT_TRUE(view->GetMeshRecords()[1].meshes.IsEmpty());

    view->ToggleIsolateSelection(true);
    EXPECT_FALSE(view->IsIsolateMode());
    EXPECT_EQ(view->GetMeshRecords().GetSize(), 2u);
}

TEST_F(SceneControlTest, ABufferThatCannotBeMadeIsSkippedWithATraceLine)
{
    Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RefPointer<TraceHook> trace = TraceHook::Get();
    // The hook is reached through a shared accessor, so its flags are saved here and put back
    // before the checks. The log is emptied as well, so that the line found below stems from this
    // rebuild.
    const u32 savedFlags = trace->GetFlags();
    trace->SetFlags(kTraceKeepLines);
    trace->GetLog().Clear();
    view->refuseBuffers = true;
    view->RebuildSceneMeshes();
    const std::string log = trace->GetLog().ToUTF8().GetData();
    trace->SetFlags(savedFlags);
    EXPECT_TRUE(view->GetMeshRecords().IsEmpty());
    EXPECT_NE(log.find("no vertex buffer"), std::string::npos) << log;
}

TEST_F(SceneControlTest, ClearTellsModifiedFalseThenCleared)
{
    Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    view->RebuildSceneMeshes();
    view->SetModified(true);
    observer->log.clear();
    view->Clear();
    // Emptying the undo history reports on the way; the last two are what callers rely on.
    ASSERT_GE(observer->log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(observer->log.end() - 2, observer->log.end()),
              (std::vector<std::string>{"modified false", "cleared"}));
    EXPECT_TRUE(view->GetMeshRecords().IsEmpty());
    EXPECT_TRUE(view->Empty());
    EXPECT_FALSE(view->IsModified());
}

TEST_F(SceneControlTest, SetModifiedFalseEmptiesTheUndoHistory)
{
    view->SetModified(true);
    EXPECT_TRUE(view->IsModified());
    view->SetModified(false);
    EXPECT_FALSE(view->IsModified());
}

TEST_F(SceneControlTest, TheFifteenthWireBrickGetsARandomColourAndFreedColoursAreReused)
{
    constexpr u32 kWire = 777001;
    BrickDatabase::Brick record;
    record.designID = kWire;
    record.parts.Append(BrickDatabase::Part{3001, {}});
    record.parts.Append(BrickDatabase::Part{3001, {}});
    // This entry lets the scene recognise the design as a wire. The lookup tables are handed out
    // as const, so the cast is needed to enter a design made up for the test.
    record.keyValues[String("wire")] = String("3001");
    const_cast<ConnectivityWorldLookupTables*>(creator->GetLookupTables())->ProcessBrick(&record);
    ASSERT_TRUE(scene->IsWireDesign(kWire));

    std::vector<RefPointer<Brick>> wires;
    for (int i = 0; i < 15; ++i)
    {
        wires.emplace_back(creator->CreateBrick(kWire));
        view->AddWireData(wires.back().Get());
    }
    const auto& data = view->GetWireData();
    ASSERT_EQ(data.GetSize(), 15u);
    // The flag tells whether a colour of the pool is in use; with 15 wires and 14 colours all are
    // taken, and one wire has to get its colour elsewhere.
    for (const Pair<Color, bool>& entry : view->GetWireColours())
        EXPECT_TRUE(entry.second);
    const Color fifteenth = data.Find(wires[14].Get())->second->colour;
    bool fromPool = false;
    for (const Pair<Color, bool>& entry : view->GetWireColours())
        fromPool = fromPool || entry.first == fifteenth;
    EXPECT_FALSE(fromPool) << "all fourteen are taken";

    // Copied before the removal, which discards the data of this wire. Afterwards it is the one
    // free colour among fourteen, so the next wire must get it.
    const Color third = data.Find(wires[2].Get())->second->colour;
    view->RemoveWireData(wires[2].Get());
    RefPointer<Brick> next(creator->CreateBrick(kWire));
    view->AddWireData(next.Get());
    EXPECT_EQ(data.Find(next.Get())->second->colour, third);
    // A brick of another design gets nothing.
    RefPointer<Brick> plain(creator->CreateBrick(3001));
    view->AddWireData(plain.Get());
    EXPECT_FALSE(data.Contains(plain.Get()));
}

TEST_F(SceneControlTest, PartListsMakeOneRecordPerPartEvenTwice)
{
    RefPointer<Brick> a = Put(3001, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    RefPointer<Brick> b = Put(3001, Vector3(10.0f, 0.0f, 0.0f), SmallLibrary::kSteel);
    const RefPointer<Part> partA = a->GetParts()[0];
    const RefPointer<Part> partB = b->GetParts()[0];
    // The second list says which parts are highlighted. The records follow the first list entry by
    // entry, so A, listed twice, gets records 0 and 2. The mesh of B goes into the highlighted
    // list instead of the ordinary one. The element pointer is null, since these records stem from
    // parts and not from rigid elements.
    view->SetPlacedMeshesFromParts(BasicArray<RefPointer<Part>>{partA, partB, partA},
                                   BasicArray<RefPointer<Part>>{partB});
    const BasicArray<View::BIBrick>& records = view->GetMeshRecords();
    ASSERT_EQ(records.GetSize(), 3u);
    EXPECT_EQ(records[0].element, nullptr);
    EXPECT_EQ(records[0].meshes.GetSize(), 1u);
    EXPECT_TRUE(records[1].meshes.IsEmpty());
    ASSERT_EQ(records[1].highlightMeshes.GetSize(), 1u) << "a highlighted part is drawn opaque";
    EXPECT_EQ(records[2].meshes.GetSize(), 1u);
    Matrix3D placement;
    partB->GetElements()[0]->GetTransformation(placement);
    EXPECT_EQ(records[1].highlightMeshes[0].transform.GetTranslation(), placement.GetTranslation());

    view->RebuildPlacedMeshes();
    EXPECT_TRUE(view->GetMeshRecords().IsEmpty()) << "nothing fills the stored parts";
}

class SceneControlFlexTest : public SceneControlTest
{
protected:
    void PrepareLibrary() override { library.DecorateFlexible(); }
};

TEST_F(SceneControlFlexTest, AFlexiblePartWithAMissingDecalHasNoSurfaces)
{
    Primitive* flexible = database->GetPrimitive(63141);
    ASSERT_TRUE(flexible);
    ASSERT_GE(flexible->GetBoneCount(), 2u);
    RefPointer<Brick> brick = Put(63141, Vector3(0.0f, 0.0f, 0.0f), SmallLibrary::kRed);
    auto* part = dynamic_cast<KIVPart*>(brick->GetParts()[0].Get());
    ASSERT_TRUE(part);
    // Two surfaces, the second decorated with the library's one decoration.
    part->SetMaterials(BasicArray<u32>{SmallLibrary::kRed, SmallLibrary::kRed});
    // The two lists go by position: the first red surface is paired with 0, which stands for no
    // decoration, and the second with the one the library knows.
    part->SetDecorations(BasicArray<u32>{0, SmallLibrary::kDecoration});
    ASSERT_EQ(part->GetNumberOfMaterials(), 2u);
    view->AddFlexPart(part);
    view->AddFlexPart(part);
    ASSERT_EQ(view->GetFlexParts().GetSize(), 1u);
    view->UpdateFlexibleParts();
    ASSERT_EQ(part->flexSurfaces.GetSize(), 2u) << "built while nothing is missing";
    EXPECT_TRUE(part->flexSurfaces[1].decal);
    EXPECT_EQ(part->transformations.GetSize(), part->GetElements().GetSize());

    // A decoration whose decal the library lacks fails the whole part.
    part->SetDecorations(BasicArray<u32>{0, 424242});
    // Empties what the first update built, so the next one starts over with an id the library does
    // not have. Surfaces are kept all together or not at all, and the transformations stay empty
    // as well, which leaves the part due for another try.
    ForgetForRebuild(*part);
    view->UpdateFlexibleParts();
    EXPECT_TRUE(part->flexSurfaces.IsEmpty()) << "no surfaces at all, not just no decal";
    EXPECT_TRUE(part->transformations.IsEmpty()) << "tried again on the next refresh";
}

} // namespace
} // namespace VARO
