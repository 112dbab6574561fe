// Reading version 2 model files: the version 3 grammar with flexible-element and
// multi-part records on parts and without design corrections.

#include "ModelIO/ModelLoaderQBZML2.h"

#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Old = StorageScene;
using New = StorageScene2;

// Wraps part elements in the smallest document the tests need: one model with one group. The
// second argument replaces the whole version attribute text, not just its number, so another
// version is passed as versionMajor="3".
AString InVersion2Group(const std::string& parts, const std::string& version = R"(versionMajor="2")")
{
    return AString(("<QBZML " + version + "><Scene><Model><Group refID=\"1\">" + parts +
                    "</Group></Model></Scene></QBZML>")
                       .c_str());
}

class ModelLoaderQBZML2Test : public ::testing::Test
{
protected:
    // Reads into the fixture's one tree with its one loader, so a test that reads several times
    // also checks that nothing of an earlier read remains.
    bool Read(const AString& text) { return loader->ReadStorageScene(text, *tree, 0); }
    // Parts are numbered in document order within the first group of the first model. There is no
    // bounds check, so call it only after a read that is known to have stored the part.
    const Old::Part& PartAt(u32 index) const { return *tree->models[0].rigids[0]->parts[index]; }

    RefPointer<ModelLoaderQBZML2> loader = Make<ModelLoaderQBZML2>();
    RefPointer<Old> tree = Make<Old>();
};

// Goes through Load, which reads a file and fills the newer tree directly, while the other tests
// look at the older tree that ReadStorageScene fills.
TEST_F(ModelLoaderQBZML2Test, ACompleteFileConvertsIntoTheStoredModelTree)
{
    RefPointer<New> read = Make<New>();
    ASSERT_TRUE(loader->Load(FixturePath("QBZML2/complete.qbzml"), *read, 0)) << RecordTexts(*loader).size();
    EXPECT_TRUE(loader->IsRootMatched());
    ASSERT_EQ(read->metas.GetSize(), 2u);
    EXPECT_EQ(ToStd(read->metas[0].value), "abc");

    // 3001; the one-part assembly 73200 (no design is corrected: 2377 stays); the
    // flexible element of two control points, in control-point order.
    ASSERT_EQ(read->bricks.GetSize(), 3u);
    EXPECT_EQ(Numbers(read->bricks[0]->parts[0]->materials), (std::vector<u32>{21, 0, 0, 5}));
    EXPECT_EQ(read->bricks[1]->designID, 73200u);
    EXPECT_EQ(read->bricks[1]->parts[0]->designID, 2377u);
    const New::Part& flexible = *read->bricks[2]->parts[0];
    EXPECT_EQ(read->bricks[2]->designID, 90003u);
    EXPECT_EQ(flexible.designID, 90003u);
    EXPECT_EQ(Numbers(flexible.materials), std::vector<u32>{1});
    ASSERT_EQ(flexible.bones.GetSize(), 2u);
    // Transforming the origin gives the bone's position: bone 1 lies at (1, -1, 0), one unit along
    // x from bone 0 at (0, -1, 0). Swapped control points would exchange the two.
    EXPECT_TRUE((Vector3() * flexible.bones[1]->transformation)
                    .IsEqual(Vector3(0.0f, -1.0f, 0.0f) + Vector3(1.0f, 0.0f, 0.0f), 1e-5f));
    EXPECT_TRUE((Vector3() * flexible.bones[0]->transformation).IsEqual(Vector3(0.0f, -1.0f, 0.0f), 1e-5f));
    ASSERT_EQ(read->rigidSystems[0].joints.GetSize(), 1u);
}

TEST_F(ModelLoaderQBZML2Test, OnlyVersionTwoIsRead)
{
    EXPECT_TRUE(Read(InVersion2Group(R"(<Part designID="2867" materialID="1"/>)")));
    EXPECT_TRUE(loader->IsRootMatched());
    EXPECT_EQ(PartAt(0).designID, 2867u);

    // Same part as before with only the version changed, so the version alone decides the failure.
    EXPECT_FALSE(Read(InVersion2Group(R"(<Part designID="2867" materialID="1"/>)", R"(versionMajor="3")")));
    EXPECT_FALSE(loader->IsRootMatched());
    EXPECT_EQ(RecordTexts(*loader),
              std::vector<std::string>{"versionError expected Version 2 actual Version 3"});
    // The part from the successful read above is gone: a refused version leaves the tree empty
    // instead of keeping the old content.
    EXPECT_TRUE(tree->models.IsEmpty());
}

// An assembly needs both its reference and its design number, and a flexible element needs both
// its reference and a control point. Either half alone refuses the part, as does a part without a
// material.
TEST_F(ModelLoaderQBZML2Test, PartsNeedOneMaterialAndWholeReferences)
{
    struct Case
    {
        const char* attributes;
        // Null marks the one case that must be accepted without any record.
        const char* record;
    };
    const Case cases[] = {
        {R"(refID="7" designID="3001" materialID="1")", nullptr},
        {R"(designID="3001")", "partError error detail notOneMaterial"},
        {R"(designID="3001" materialID="1" assemblyID="73200")", "partError error detail assembly"},
        {R"(designID="3001" materialID="1" assemblyRefID="9")", "partError error detail assembly"},
        {R"(designID="3001" materialID="1" flexRefID="5")", "partError error detail flex"},
        {R"(designID="3001" materialID="1" controlPoint="0")", "partError error detail flex"},
        // The control-point list would grow to the number plus one entries.
        {R"(designID="3001" materialID="1" flexRefID="5" controlPoint="4000000000")",
         "partError error detail flex"},
    };
    for (const Case& entry : cases)
    {
        const bool read = Read(InVersion2Group(std::string("<Part ") + entry.attributes + "/>"));
        EXPECT_EQ(read, entry.record == nullptr) << entry.attributes;
        // Comparing the full list also shows that records do not pile up from one case to the
        // next.
        EXPECT_EQ(RecordTexts(*loader), entry.record == nullptr ? std::vector<std::string>()
                                                                : std::vector<std::string>{entry.record})
            << entry.attributes;
        // The group itself is present even when the read fails; only the refused part is left out
        // of it. That differs from a wrong version, where no model is stored at all.
        EXPECT_EQ(tree->models[0].rigids[0]->parts.GetSize(), entry.record == nullptr ? 1u : 0u)
            << entry.attributes;
    }
}

// The parts come in reverse control-point order, so document order and control-point order can be
// told apart.
TEST_F(ModelLoaderQBZML2Test, FlexibleElementsCollectTheirControlPoints)
{
    ASSERT_TRUE(Read(InVersion2Group(R"(<Part designID="90003" materialID="1" flexRefID="5" controlPoint="1"/>
                                <Part designID="11" materialID="1" flexRefID="5" controlPoint="0"/>)")));
    const Old::Flex& flex = *PartAt(0).flex;
    // The element takes its design from the part that comes first in the document, 90003, and not
    // from the part at control point 0, which has design 11.
    EXPECT_EQ(flex.designID, 90003u);
    ASSERT_EQ(flex.parts.GetSize(), 2u);
    // The list is indexed by control point: the second part in the document has controlPoint 0 and
    // so takes slot 0.
    EXPECT_EQ(flex.parts[0], &PartAt(1));
    EXPECT_EQ(flex.parts[1], &PartAt(0));
    EXPECT_EQ(PartAt(1).flex.Get(), &flex);
}

// The whole read fails, and says why.
TEST_F(ModelLoaderQBZML2Test, AFlexibleElementWithAGapOrInTwoAssembliesFailsTheRead)
{
    // The first case uses control points 0 and 2, which leaves slot 1 without a part. In the
    // second the points are complete, but the parts name assembly references 1 and 2; the equal
    // assemblyID of 7 does not make them one assembly.
    const char* cases[] = {
        R"(<Part designID="90003" materialID="1" flexRefID="5" controlPoint="0"/>
           <Part designID="90003" materialID="1" flexRefID="5" controlPoint="2"/>)",
        R"(<Part designID="90003" materialID="1" flexRefID="5" controlPoint="0" assemblyRefID="1" assemblyID="7"/>
           <Part designID="90003" materialID="1" flexRefID="5" controlPoint="1" assemblyRefID="2" assemblyID="7"/>)",
    };
    for (const char* parts : cases)
    {
        EXPECT_FALSE(Read(InVersion2Group(parts))) << parts;
        EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"partError error detail flex"}) << parts;
    }
    // The counterpart to the second case: with both parts on assembly reference 1 the same element
    // is accepted, so belonging to an assembly is not what fails it.
    EXPECT_TRUE(Read(InVersion2Group(
        R"(<Part designID="90003" materialID="1" flexRefID="5" controlPoint="0" assemblyRefID="1" assemblyID="7"/>
           <Part designID="90003" materialID="1" flexRefID="5" controlPoint="1" assemblyRefID="1" assemblyID="7"/>)")));
}

// The reference number alone joins parts into an assembly. The unrelated part between the two
// shows that they need not be adjacent.
TEST_F(ModelLoaderQBZML2Test, PartsOfOneAssemblyReferenceShareOneRecord)
{
    ASSERT_TRUE(Read(InVersion2Group(R"(<Part designID="3815" materialID="1" assemblyRefID="9" assemblyID="73200"/>
                                <Part designID="3001" materialID="1"/>
                                <Part designID="3816" materialID="1" assemblyRefID="9" assemblyID="99"/>)")));
    const Old::Assembly& assembly = *PartAt(0).assembly;
    // The first part to use a reference fixes the assembly's number: the 99 given by the later
    // part neither replaces 73200 nor fails the read.
    EXPECT_EQ(assembly.assemblyID, 73200u);
    ASSERT_EQ(assembly.parts.GetSize(), 2u);
    EXPECT_EQ(assembly.parts[0], &PartAt(0));
    EXPECT_EQ(assembly.parts[1], &PartAt(2));
    // A part without assembly attributes holds no record at all, instead of an empty one.
    EXPECT_FALSE(PartAt(1).assembly);
}

} // namespace
} // namespace VARO
