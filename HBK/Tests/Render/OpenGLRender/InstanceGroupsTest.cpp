#include "Render/OpenGLRender/InstanceGroups.h"

#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A material whose program places every copy itself.
class InstancingTestMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    bool DrawsInstances() const override { return true; }
    void Apply(Render*) override {}
    void Unapply(Render*) override {}
};

class InstanceGroupsTest : public ::testing::Test
{
protected:
    InstanceGroupsTest()
    {
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(0, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
    }
    ~InstanceGroupsTest() override
    {
        meshes.clear();
        render->Shutdown();
    }

    // Copies of the mesh, nearest first as a sorted opaque list holds them.
    void AppendCopies(SingleMesh* mesh, u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            RenderEntry entry;
            entry.mesh = mesh;
            entry.depth = static_cast<float>(list.GetSize());
            list.Append(entry);
        }
    }

    // Each group as "<first entry>:<copies>", in the order the list draws them.
    std::vector<std::string> DrawnGroups(const InstanceGroups& groups) const
    {
        std::vector<std::string> drawn;
        for (u32 i = 0; i < list.GetSize(); ++i)
        {
            if (groups.IsGroupStart(i))
                drawn.push_back(std::to_string(i) + ":" +
                                std::to_string(groups.GetPlacements(groups.GetGroupOf(i)).GetSize()));
        }
        return drawn;
    }

    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
    RefPointer<Material> material = Make<InstancingTestMaterial>();
    std::vector<RefPointer<SingleMesh>> meshes;
    BasicArray<RenderEntry> list;
};

// Two parts copied all over a large model, the copies of each from near to far: every group
// takes its copies from one stretch of the list only, so that the instanced draws still go
// from front to back, and a stretch's few copies of a part draw one by one.
TEST_F(InstanceGroupsTest, GroupsTakeTheirCopiesFromOneStretchOfTheListSoDrawsStayFrontToBack)
{
    constexpr u32 stretch = InstanceGroups::kStretchEntries;
    for (int i = 0; i < 3; ++i)
        meshes.push_back(CreateTriangleMesh(render.Get(), Color(1.0f, 0.0f, 0.0f, 1.0f), material.Get()));
    ASSERT_TRUE(meshes[0] && meshes[1] && meshes[2]);
    // One stretch and a half of the first two alternating in pairs, then two of a third, too
    // few to group.
    for (u32 i = 0; i < stretch * 3 / 4; ++i)
        AppendCopies(meshes[i % 2].Get(), 2);
    AppendCopies(meshes[2].Get(), 2);

    InstanceGroups groups;
    groups.Collect(list);
    const std::string half = std::to_string(stretch / 2);
    const std::string quarter = std::to_string(stretch / 4);
    EXPECT_EQ(DrawnGroups(groups), (std::vector<std::string>{"0:" + half, "2:" + half, std::to_string(stretch) + ":" + quarter,
                                                             std::to_string(stretch + 2) + ":" + quarter}));
    const u32 last = list.GetSize() - 1;
    EXPECT_EQ(groups.GetGroupOf(last), InstanceGroups::kNone) << "two copies draw one by one";
    EXPECT_EQ(groups.GetGroupOf(last - 1), InstanceGroups::kNone);
    EXPECT_EQ(groups.GetGroupOf(stretch - 1), groups.GetGroupOf(2)) << "the stretch's last copy joins its group";
}

} // namespace
