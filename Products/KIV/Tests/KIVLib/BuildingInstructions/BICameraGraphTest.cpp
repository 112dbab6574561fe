/*
 * Checks the camera search against hand-picked cases and against an independent calculation of the
 * lowest cost. Four cameras go by letters, so layers and paths can be written as short strings;
 * Path turns layers into a graph, runs the search and translates the answer back into letters.
 * Cost prices a given path, and CheapestCost finds the lowest total by working through the layers
 * with the same transition prices. The random test ties these together: a path may differ from
 * another equally cheap one, but its cost must equal the minimum. The last test checks the
 * standard viewing directions on their own.
 */
#include "KIVLib/BuildingInstructions/BICameraGraph.h"

#include "KIVLib/BuildingInstructions/BICameraPosition.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace VARO {
namespace {

using Camera = StorageScene2::Camera;

// Cameras named by letter: A and B look from above, C and D from below.
class BICameraGraphTest : public ::testing::Test
{
protected:
    BICameraGraphTest()
    {
        for (char name : std::string("ABCD"))
        {
            // The two maps are filled from the same camera, so a letter leads to a camera and the
            // camera's address leads back to its letter when a found path is turned into text.
            cameras[name] = Make<Camera>();
            names[cameras[name].Get()] = name;
        }
    }

    static bool IsAbove(char name) { return name == 'A' || name == 'B'; }

    // Priorities are set after the layers because adding a layer can itself give a camera a
    // preference of 1. Setting all four afterwards puts C and D back to 0. With no layers the
    // graph still gets its priorities, which is all that pricing transitions needs.
    void Fill(BICameraGraph& graph, const std::vector<std::string>& layers)
    {
        for (const std::string& layer : layers)
        {
            BICameraGraph::CameraArray array;
            for (char name : layer)
                array.Append(cameras[name]);
            graph.AddLayer(array);
        }
        for (const auto& [name, camera] : cameras)
            graph.SetPriority(camera.Get(), IsAbove(name) ? 1 : 0);
    }

    std::string Path(const std::vector<std::string>& layers)
    {
        BICameraGraph graph;
        Fill(graph, layers);
        // The output array starts with a camera in it, so a search that appended to old contents,
        // or left them there when no path exists, would show up as an extra D in the text.
        BICameraGraph::CameraArray out;
        out.Append(cameras['D']);
        graph.FindPath(out);
        // The search uses up the layers: the graph must be empty again afterwards, even when no
        // path was found.
        EXPECT_EQ(graph.GetLayerCount(), 0u);
        std::string path;
        for (const RefPointer<Camera>& camera : out)
            path += names[camera.Get()];
        return path;
    }

    // The start cost plus every transition, as the graph prices them.
    u32 Cost(const std::string& path)
    {
        // The path must have at least one letter, as the first one decides the start cost: 0 from
        // above, 6 from below. For ACCB that gives 0, then 6 for A to C, 4 for staying at C and 3
        // for C to B, 13 in all.
        BICameraGraph graph;
        Fill(graph, {});
        u32 cost = IsAbove(path[0]) ? 0 : 6;
        for (std::size_t i = 1; i < path.size(); ++i)
            cost += graph.GetTransitionCost(cameras[path[i - 1]].Get(), cameras[path[i]].Get());
        return cost;
    }

    // Layer by layer, the cheapest cost of ending at each camera.
    u32 CheapestCost(const std::vector<std::string>& layers)
    {
        // Needs at least one layer. The map best holds, for the layer just handled, the lowest
        // cost of a path ending at each of its cameras; older layers need not be kept because a
        // transition depends on nothing but its two ends.
        BICameraGraph graph;
        Fill(graph, {});
        std::map<char, u32> best;
        for (char name : layers[0])
            best[name] = IsAbove(name) ? 0 : 6;
        for (std::size_t i = 1; i < layers.size(); ++i)
        {
            std::map<char, u32> next;
            for (char to : layers[i])
                for (const auto& [from, cost] : best)
                {
                    const u32 total = cost + graph.GetTransitionCost(cameras[from].Get(), cameras[to].Get());
                    if (!next.count(to) || total < next[to])
                        next[to] = total;
                }
            // The new costs replace the old ones after the whole layer is done, so no transition
            // can start from a camera of the same layer.
            best = next;
        }
        u32 cheapest = ~0u;
        for (const auto& entry : best)
            cheapest = std::min(cheapest, entry.second);
        return cheapest;
    }

    // This map holds the references that keep the cameras alive, while names uses their bare
    // addresses as keys.
    std::map<char, RefPointer<Camera>> cameras;
    std::map<const Camera*, char> names;
};

TEST_F(BICameraGraphTest, TransitionsCostByWhereTheCamerasLookFrom)
{
    struct Case
    {
        char from;
        char to;
        u32 cost;
    };
    // Staying at a camera is one cheaper than changing on the same side: 1 against 2 above, 4
    // against 5 below. Coming up from below costs 3 and going down costs 6, whichever cameras are
    // involved.
    const std::vector<Case> cases = {
        {'A', 'A', 1}, {'A', 'B', 2}, {'C', 'A', 3}, {'D', 'A', 3},
        {'C', 'C', 4}, {'C', 'D', 5}, {'A', 'C', 6}, {'B', 'D', 6},
    };
    BICameraGraph graph;
    Fill(graph, {});
    for (const Case& entry : cases)
        EXPECT_EQ(graph.GetTransitionCost(cameras[entry.from].Get(), cameras[entry.to].Get()), entry.cost)
            << entry.from << " to " << entry.to;
}

TEST_F(BICameraGraphTest, PathsPreferCamerasFromAboveAndFewChanges)
{
    struct Case
    {
        std::vector<std::string> layers;
        std::string path;
    };
    // Ties go to the camera listed first: in the layer DC both start at 6 and D is expected, and
    // for two layers AB both AA and BB cost 1 and AA is expected. Two layers AB and B give BB,
    // because staying costs 1 and coming from A costs 2.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"AB"}, "A"},
        {{"CB"}, "B"},
        {{"DC"}, "D"},
        {{"AB", "B"}, "BB"},
        {{"AB", "AB"}, "AA"},
        // Below is entered for 6 and left for 3, and kept rather than changed there.
        {{"A", "CD", "DC", "B"}, "ACCB"},
        {{"AB", "C", "AB"}, "ACA"},
        {{"C", "AB"}, "CA"},
        // An empty layer cannot be crossed.
        {{"A", "", "B"}, ""},
    };
    for (const Case& entry : cases)
    {
        std::string layers;
        for (const std::string& layer : entry.layers)
            layers += "[" + layer + "]";
        EXPECT_EQ(Path(entry.layers), entry.path) << layers;
    }
    EXPECT_EQ(Cost("ACCB"), 0u + 6 + 4 + 3);
}

TEST_F(BICameraGraphTest, APreferenceGivenByAddingALayerLastsUntilItIsSet)
{
    // Adding a layer raises C from 0 to 1, while D, which is in no layer, stays at 0. Once C has
    // been set to 0 explicitly, adding it again must not raise it.
    BICameraGraph graph;
    BICameraGraph::CameraArray layer;
    layer.Append(cameras['C']);
    graph.AddLayer(layer);
    EXPECT_EQ(graph.GetPriority(cameras['C'].Get()), 1u);
    EXPECT_EQ(graph.GetPriority(cameras['D'].Get()), 0u);
    graph.SetPriority(cameras['C'].Get(), 0);
    graph.AddLayer(layer);
    EXPECT_EQ(graph.GetPriority(cameras['C'].Get()), 0u);
}

// Cameras recur over the layers, so the search meets nodes of one camera and one cost in
// several layers at once; every path it finds must still be a cheapest one.
TEST_F(BICameraGraphTest, EveryPathFoundIsACheapestOne)
{
    // The fixed seed lets a failing round be repeated.
    std::mt19937 random(116);
    std::uniform_int_distribution<int> layerCount(1, 9);
    std::uniform_int_distribution<int> cameraCount(1, 4);
    std::uniform_int_distribution<int> cameraName(0, 3);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<std::string> layers(layerCount(random));
        std::string shown;
        for (std::string& layer : layers)
        {
            const int size = cameraCount(random);
            // Letters already in the layer are drawn again, which ends because a layer asks for at
            // most four different letters and four exist.
            while (static_cast<int>(layer.size()) < size)
            {
                const char name = static_cast<char>('A' + cameraName(random));
                if (layer.find(name) == std::string::npos)
                    layer += name;
            }
            shown += "[" + layer + "]";
        }
        const std::string path = Path(layers);
        // The length and the membership of each letter are asserted before the cost, since a path
        // that skipped a layer or used a foreign camera could look cheap.
        ASSERT_EQ(path.size(), layers.size()) << shown;
        for (std::size_t i = 0; i < path.size(); ++i)
            ASSERT_NE(layers[i].find(path[i]), std::string::npos) << shown << " " << path;
        ASSERT_EQ(Cost(path), CheapestCost(layers)) << shown << " " << path;
    }
}

TEST(BICameraPositionTest, TheEightDirectionsRepeatAndTheUpperFourArePreferred)
{
    // Index 9 wraps round to 1, as there are eight directions. Positions 0 to 3 are marked as
    // above and 4 to 7 are not.
    EXPECT_EQ(BICameraPosition::GetCameraDirection(9), BICameraPosition::GetCameraDirection(1));
    EXPECT_EQ(BICameraPosition::GetCameraDirection(1), Vector3(1, 1, -1));
    EXPECT_EQ(BICameraPosition::GetCameraDirection(6), Vector3(-1, -1, -1));
    const BasicArray<BICameraPosition> positions = BICameraPosition::MakeStandardPositions();
    ASSERT_EQ(positions.GetSize(), 8u);
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_EQ(positions[i].direction, BICameraPosition::GetCameraDirection(i)) << i;
        EXPECT_EQ(positions[i].above, i < 4 ? 1u : 0u) << i;
    }
}

} // namespace
} // namespace VARO
