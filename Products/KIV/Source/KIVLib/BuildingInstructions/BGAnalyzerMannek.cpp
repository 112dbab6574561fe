/*
 * Finds figures in the brick graph and makes one substep from each. Analyze looks for a core brick
 * with both an A and a B neighbour, then lets CollectAttached add each neighbour together with
 * whatever hangs on it. How far that reaches depends on the neighbour's kind: direct neighbours, a
 * chain, a closed cluster or a cluster bounded by magnitude. The growing helpers gather into a
 * cluster of their own, which is merged into the figure only when the growth succeeds, so a failed
 * attempt leaves no partial result behind.
 */
#include "KIVLib/BuildingInstructions/BGAnalyzerMannek.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

namespace VARO {

namespace {

constexpr u32 MannekCoreDesign = 3814;
constexpr u32 MannekNeighbourBDesign = 3678;

void InsertAll(const BIBrick::PrimitiveSet& from, BIBrick::PrimitiveSet& to)
{
    for (BIBrickPrimitive* primitive : from)
        to.Insert(primitive);
}

} // namespace

BGAnalyzerMannek::BGAnalyzerMannek(BIProducer* owner, float analyzerWeight)
    : BIAnalyzer(owner, analyzerWeight, 2)
{
}

void BGAnalyzerMannek::FillAttributes(BIBrickSubstep::AttributeMap& attributes) const
{
    attributes[BIBrickSubstep::AttributeMannek] = true;
}

u32 BGAnalyzerMannek::Analyze(BIGraph& graph, SubstepArray& substeps)
{
    u32 count = 0;
    const BIBrick::PrimitiveSet nodes = graph.GetNodes();
    for (BIBrickPrimitive* primitive : nodes)
    {
        // Substeps made before the cancellation stay in the array and are counted in the result.
        if (IsCancelled())
            return count;
        if (!IsCore(primitive))
            continue;
        const BIBrick::PrimitiveSet neighbours = graph.GetNeighbours(primitive);
        bool hasA = false;
        bool hasB = false;
        for (BIBrickPrimitive* neighbour : neighbours)
        {
            hasA = hasA || IsCoreNeighbourA(neighbour);
            hasB = hasB || IsCoreNeighbourB(neighbour);
        }
        // A core lacking either kind of neighbour yields no substep, whatever else is attached to
        // it.
        if (!hasA || !hasB)
            continue;
        BIBrick::PrimitiveSet figure;
        figure.Insert(primitive);
        for (BIBrickPrimitive* neighbour : neighbours)
            CollectAttached(graph, primitive, neighbour, figure);
        if (CreateSubstep(figure, substeps, 2, 0))
            ++count;
    }
    return count;
}

// The order of the tests decides for a brick that fits several kinds: B goes before A, and both
// before the main groups. A group 250 brick touching the core has no case of its own, so it is
// treated like a foreign brick and collected by magnitude.
void BGAnalyzerMannek::CollectAttached(BIGraph& graph, BIBrickPrimitive* core, BIBrickPrimitive* neighbour,
                                       BIBrick::PrimitiveSet& set)
{
    if (IsCoreNeighbourB(neighbour))
        CollectWithGroup252Neighbours(graph, neighbour, set);
    else if (IsCoreNeighbourA(neighbour))
        CollectWithGroup250Chain(graph, neighbour, set);
    else if (IsMainGroup252(neighbour))
        CollectBoundedOrSingle(graph, neighbour, set);
    else if (IsMainGroup251(neighbour))
        CollectGroup251Cluster(graph, neighbour, core, set);
    else
        CollectBounded(graph, neighbour, set);
}

bool BGAnalyzerMannek::IsFigurePart(BIBrick* brick) const
{
    return IsCoreNeighbourA(brick) || IsCore(brick) || IsCoreNeighbourB(brick) || IsMainGroup250(brick) ||
           IsMainGroup251(brick) || IsMainGroup252(brick);
}

bool BGAnalyzerMannek::IsCoreNeighbourA(BIBrick* brick) const
{
    return brick->HasMainGroup(245);
}

bool BGAnalyzerMannek::IsCore(BIBrick* brick) const
{
    return brick->ContainsElementOfBrick(MannekCoreDesign);
}

// The core exclusion applies to the group 240 test only; a brick containing the neighbour design
// qualifies in either case.
bool BGAnalyzerMannek::IsCoreNeighbourB(BIBrick* brick) const
{
    return (brick->HasMainGroup(240) && !IsCore(brick)) ||
           brick->ContainsElementOfBrick(MannekNeighbourBDesign);
}

bool BGAnalyzerMannek::IsMainGroup250(BIBrick* brick)
{
    return brick->HasMainGroup(250);
}

bool BGAnalyzerMannek::IsMainGroup251(BIBrick* brick)
{
    return brick->HasMainGroup(251);
}

bool BGAnalyzerMannek::IsMainGroup252(BIBrick* brick)
{
    return brick->HasMainGroup(252);
}

void BGAnalyzerMannek::CollectWithGroup252Neighbours(BIGraph& graph, BIBrickPrimitive* brick,
                                                     BIBrick::PrimitiveSet& set) const
{
    set.Insert(brick);
    for (BIBrickPrimitive* neighbour : graph.GetNeighbours(brick))
    {
        if (IsMainGroup252(neighbour))
            set.Insert(neighbour);
    }
}

void BGAnalyzerMannek::CollectWithGroup250Chain(BIGraph& graph, BIBrickPrimitive* brick,
                                                BIBrick::PrimitiveSet& set) const
{
    set.Insert(brick);
    CollectGroup250(graph, brick, set);
}

void BGAnalyzerMannek::CollectGroup250(BIGraph& graph, BIBrickPrimitive* brick,
                                       BIBrick::PrimitiveSet& set) const
{
    // A stack of its own: the chain may be as long as the model.
    BasicArray<BIBrickPrimitive*> pending;
    pending.Append(brick);
    while (!pending.IsEmpty())
    {
        BIBrickPrimitive* current = pending.GetLast();
        pending.RemoveLast();
        for (BIBrickPrimitive* neighbour : graph.GetNeighbours(current))
        {
            // The result set doubles as the visited list, which ends the walk on rings. Bricks
            // that an earlier neighbour already brought into the figure are therefore not followed
            // again.
            if (IsMainGroup250(neighbour) && set.Insert(neighbour).second)
                pending.Append(neighbour);
        }
    }
}

// True for a core, or for a figure part directly beside one. GrowBounded stops at such bricks, so
// a cluster neither swallows a core nor takes over parts that belong to a figure. A foreign brick
// beside a core gives false and can still be gathered.
bool BGAnalyzerMannek::IsAttachedToCore(BIGraph& graph, BIBrickPrimitive* brick) const
{
    if (!IsFigurePart(brick))
        return false;
    if (IsCore(brick))
        return true;
    for (BIBrickPrimitive* neighbour : graph.GetNeighbours(brick))
    {
        if (IsCore(neighbour))
            return true;
    }
    return false;
}

// Walks depth first from start, adding bricks to the cluster until nothing is left (true) or a
// level's magnitude exceeds the limit (false, with the cluster only partly filled). Example: start
// weighs 2, its neighbours A 3 and B 4, and C 5 hangs on A. A makes 5, C below it 10, but B then
// makes 9, not 14.
bool BGAnalyzerMannek::GrowBounded(BIGraph& graph, BIBrickPrimitive* start, float magnitude,
                                   BIBrick::PrimitiveSet& cluster) const
{
    // Each frame keeps the magnitude of its own level: a brick's later siblings count the
    // earlier ones, but not what was gathered below them.
    struct Frame
    {
        BIBrickPrimitive* brick;
        float magnitude;
        BIBrick::PrimitiveSet::const_iterator next;
    };
    BasicArray<Frame> frames;
    // The frames hold iterators into the graph's own neighbour sets, so the graph must not change
    // during the walk.
    frames.Append(Frame{start, magnitude, graph.GetNeighbours(start).begin()});
    while (!frames.IsEmpty())
    {
        Frame& frame = frames.GetLast();
        const BIBrick::PrimitiveSet& neighbours = graph.GetNeighbours(frame.brick);
        if (frame.next == neighbours.end())
        {
            frames.RemoveLast();
            continue;
        }
        BIBrickPrimitive* neighbour = *frame.next;
        ++frame.next;
        if (cluster.Contains(neighbour) || IsAttachedToCore(graph, neighbour))
            continue;
        frame.magnitude += neighbour->GetMagnitude();
        cluster.Insert(neighbour);
        // Reaching the limit exactly is still allowed. The brick that exceeds it is already in the
        // cluster, so callers must discard the cluster on false.
        if (frame.magnitude > ClusterMagnitudeLimit)
            return false;
        const float reached = frame.magnitude;
        // Append may move the frames in memory; the reference taken above must not be used after
        // this, and the next turn fetches it again.
        frames.Append(Frame{neighbour, reached, graph.GetNeighbours(neighbour).begin()});
    }
    return true;
}

// All or nothing: when the cluster grows too heavy, not even the brick itself joins the set.
void BGAnalyzerMannek::CollectBounded(BIGraph& graph, BIBrickPrimitive* brick,
                                      BIBrick::PrimitiveSet& set) const
{
    BIBrick::PrimitiveSet cluster;
    cluster.Insert(brick);
    if (GrowBounded(graph, brick, brick->GetMagnitude(), cluster))
        InsertAll(cluster, set);
}

// Differs from CollectBounded only on failure, where the brick itself is still kept.
void BGAnalyzerMannek::CollectBoundedOrSingle(BIGraph& graph, BIBrickPrimitive* brick,
                                              BIBrick::PrimitiveSet& set) const
{
    BIBrick::PrimitiveSet cluster;
    cluster.Insert(brick);
    if (GrowBounded(graph, brick, brick->GetMagnitude(), cluster))
        InsertAll(cluster, set);
    else
        set.Insert(brick);
}

// Succeeds only for a closed cluster: apart from the given core, everything touching it must be in
// group 251. One other neighbour anywhere makes it fail.
bool BGAnalyzerMannek::GrowGroup251(BIGraph& graph, BIBrickPrimitive* start, BIBrickPrimitive* core,
                                    BIBrick::PrimitiveSet& cluster) const
{
    BasicArray<BIBrickPrimitive*> pending;
    pending.Append(start);
    while (!pending.IsEmpty())
    {
        BIBrickPrimitive* current = pending.GetLast();
        pending.RemoveLast();
        for (BIBrickPrimitive* neighbour : graph.GetNeighbours(current))
        {
            // The start brick touches the core, so without this exception the core would normally
            // break the group test below.
            if (neighbour == core)
                continue;
            if (!IsMainGroup251(neighbour))
                return false;
            if (cluster.Insert(neighbour).second)
                pending.Append(neighbour);
        }
    }
    return true;
}

void BGAnalyzerMannek::CollectGroup251Cluster(BIGraph& graph, BIBrickPrimitive* brick, BIBrickPrimitive* core,
                                              BIBrick::PrimitiveSet& set) const
{
    BIBrick::PrimitiveSet cluster;
    cluster.Insert(brick);
    // On failure the partial cluster is dropped and CollectBounded starts over from the brick,
    // this time admitting other groups but limited by magnitude.
    if (GrowGroup251(graph, brick, core, cluster))
        InsertAll(cluster, set);
    else
        CollectBounded(graph, brick, set);
}

} // namespace VARO
