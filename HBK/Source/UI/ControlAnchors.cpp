/*
 * Solves a control's position and size along x and y from up to four anchor edges, a near and a
 * far one per axis. An edge ties a point of the control to a point of another control. The setters
 * write edges through StoreEdge and ClearEdge, then call FinishAnchorChange once. UpdateAnchoring
 * finds for each edge the common ancestor through which GetAnchorPoint converts coordinates; an
 * edge without one is inactive. SolveAxis reads that result, so UpdateAnchoring must have run
 * after a change of dependent.
 */
#include "UI/Control.h"

#include "Base/Assertions.h"
#include "UI/ControlManager.h"
#include "UI/PixelRounding.h"

namespace VARO {

namespace {

// Limits first and rounds last, so a fractional limit is rounded too. A NaN fails both comparisons
// and reaches the rounding.
float LimitAndRound(float value, float minimum, float maximum)
{
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
    return RoundHalfUp(value);
}

} // namespace

// ---- Anchors ----------------------------------------------------------------

namespace {

// Just the low two bits count, which lets SetPositionAnchors pass a packed code without clearing
// its higher bits. Codes 0 and 1 both mean the near end.
float AlignmentFraction(u32 code)
{
    switch (code & 3u)
    {
    case 2:
        return 0.5f;
    case 3:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// Exact: a NaN on either side counts as different.
bool SameValue(float a, float b)
{
    return a == b;
}

// x takes slots 0 and 1, y takes 2 and 3. SetAnchors, SetAllAnchors and SetMarginAnchors rely on
// this order without calling here.
int EdgeIndex(int axis, bool nearEdge)
{
    VARO_ASSERT(axis == 0 || axis == 1, "an axis is 0 or 1");
    return axis * 2 + (nearEdge ? 0 : 1);
}

} // namespace

void Control::AnchorEdge::Set(float ownFractionValue, float ownOffsetValue, float dependentFractionValue,
                              float dependentOffsetValue, float offsetValue, Control* dependentControl,
                              bool relative)
{
    ownFraction = ownFractionValue;
    ownOffset = ownOffsetValue;
    dependentFraction = dependentFractionValue;
    dependentOffset = dependentOffsetValue;
    offset = offsetValue;
    dependent = dependentControl;
    relativeToParent = relative;
}

Control::AnchorEdge* Control::GetAnchorEdge(int axis, bool nearEdge)
{
    return &anchorEdges[EdgeIndex(axis, nearEdge)];
}

// A null dependent stands for the parent. The result is still null for a control without a parent,
// and UpdateAnchoring then skips the edge.
Control* Control::ChooseDependent(Control* dependent) const
{
    return dependent ? dependent : parent;
}

// The two flags are raised but not reset, so one pair collects the changes of several edges before
// a single FinishAnchorChange.
void Control::StoreEdge(int index, float ownFraction, float ownOffset, float dependentFraction,
                        float dependentOffset, float offset, Control* dependent, bool relativeToParent,
                        bool& dependentChanged, bool& valueChanged)
{
    AnchorEdge& edge = anchorEdges[index];
    if (edge.dependent != dependent)
    {
        edge.dependent = dependent;
        dependentChanged = true;
    }
    edge.relativeToParent = relativeToParent;
    if (dependentChanged || !SameValue(edge.ownFraction, ownFraction) ||
        !SameValue(edge.ownOffset, ownOffset) || !SameValue(edge.dependentFraction, dependentFraction) ||
        !SameValue(edge.dependentOffset, dependentOffset) || !SameValue(edge.offset, offset))
    {
        edge.ownFraction = ownFraction;
        edge.ownOffset = ownOffset;
        edge.dependentFraction = dependentFraction;
        edge.dependentOffset = dependentOffset;
        edge.offset = offset;
        valueChanged = true;
    }
}

void Control::ClearEdge(int index, bool& dependentChanged)
{
    AnchorEdge& edge = anchorEdges[index];
    if (edge.dependent || edge.relativeToParent)
        dependentChanged = true;
    // Fractions and offsets stay behind unused: without a dependent, UpdateAnchoring clears the
    // common ancestor and SolveAxis ignores the edge.
    edge.dependent = nullptr;
    edge.relativeToParent = false;
}

// A new dependent needs new registrations and common ancestors, and UpdateAnchoring applies the
// rectangle itself afterwards. When just numbers changed, the registrations still hold.
void Control::FinishAnchorChange(bool dependentChanged, bool valueChanged)
{
    if (dependentChanged)
        UpdateAnchoring(true);
    else if (valueChanged)
        SetRectangle(position, size, false);
}

// A null description leaves that edge as it is. relativeToParent wins over the given dependent; a
// description with neither stores a null dependent, which turns the edge off.
void Control::SetAnchors(const AnchorEdge* xNear, const AnchorEdge* xFar, const AnchorEdge* yNear,
                         const AnchorEdge* yFar)
{
    const AnchorEdge* descriptions[4] = {xNear, xFar, yNear, yFar};
    bool dependentChanged = false;
    bool valueChanged = false;
    for (int index = 0; index < 4; ++index)
    {
        const AnchorEdge* edge = descriptions[index];
        if (!edge)
            continue;
        Control* dependent = edge->relativeToParent ? parent : edge->dependent;
        StoreEdge(index, edge->ownFraction, edge->ownOffset, edge->dependentFraction, edge->dependentOffset,
                  edge->offset, dependent, edge->relativeToParent, dependentChanged, valueChanged);
    }
    FinishAnchorChange(dependentChanged, valueChanged);
}

void Control::SetAxisAnchors(int axis, float nearOwnFraction, float nearOwnOffset,
                             float nearDependentFraction, float nearDependentOffset, float nearOffset,
                             Control* nearDependent, float farOwnFraction, float farOwnOffset,
                             float farDependentFraction, float farDependentOffset, float farOffset,
                             Control* farDependent)
{
    bool dependentChanged = false;
    bool valueChanged = false;
    StoreEdge(EdgeIndex(axis, true), nearOwnFraction, nearOwnOffset, nearDependentFraction,
              nearDependentOffset, nearOffset, ChooseDependent(nearDependent), nearDependent == nullptr,
              dependentChanged, valueChanged);
    StoreEdge(EdgeIndex(axis, false), farOwnFraction, farOwnOffset, farDependentFraction, farDependentOffset,
              farOffset, ChooseDependent(farDependent), farDependent == nullptr, dependentChanged,
              valueChanged);
    FinishAnchorChange(dependentChanged, valueChanged);
}

// Unlike SetAnchors, this ignores the relativeToParent of the descriptions and derives it from a
// null dependent.
void Control::SetAllAnchors(const AnchorEdge& xNear, const AnchorEdge& xFar, const AnchorEdge& yNear,
                            const AnchorEdge& yFar)
{
    const AnchorEdge* descriptions[4] = {&xNear, &xFar, &yNear, &yFar};
    bool dependentChanged = false;
    bool valueChanged = false;
    for (int index = 0; index < 4; ++index)
    {
        const AnchorEdge& edge = *descriptions[index];
        StoreEdge(index, edge.ownFraction, edge.ownOffset, edge.dependentFraction, edge.dependentOffset,
                  edge.offset, ChooseDependent(edge.dependent), edge.dependent == nullptr, dependentChanged,
                  valueChanged);
    }
    FinishAnchorChange(dependentChanged, valueChanged);
}

// Anchors one point and clears the far edge, so the axis keeps its requested size. With codes 2
// and 2, offset 0 and scale 1, a control 50 wide in a parent 200 wide lands at 100 - 0.5 * 50 =
// 75.
void Control::SetAnchor(int axis, int ownCode, int dependentCode, float offset, Control* dependent)
{
    bool dependentChanged = false;
    bool valueChanged = false;
    StoreEdge(EdgeIndex(axis, true), AlignmentFraction(static_cast<u32>(ownCode)), 0.0f,
              AlignmentFraction(static_cast<u32>(dependentCode)), 0.0f, offset, ChooseDependent(dependent),
              dependent == nullptr, dependentChanged, valueChanged);
    ClearEdge(EdgeIndex(axis, false), dependentChanged);
    FinishAnchorChange(dependentChanged, valueChanged);
}

void Control::SetAnchorRange(int axis, int nearOwnCode, int nearDependentCode, float nearOffset,
                             Control* nearDependent, int farOwnCode, int farDependentCode, float farOffset,
                             Control* farDependent)
{
    bool dependentChanged = false;
    bool valueChanged = false;
    StoreEdge(EdgeIndex(axis, true), AlignmentFraction(static_cast<u32>(nearOwnCode)), 0.0f,
              AlignmentFraction(static_cast<u32>(nearDependentCode)), 0.0f, nearOffset,
              ChooseDependent(nearDependent), nearDependent == nullptr, dependentChanged, valueChanged);
    StoreEdge(EdgeIndex(axis, false), AlignmentFraction(static_cast<u32>(farOwnCode)), 0.0f,
              AlignmentFraction(static_cast<u32>(farDependentCode)), 0.0f, farOffset,
              ChooseDependent(farDependent), farDependent == nullptr, dependentChanged, valueChanged);
    FinishAnchorChange(dependentChanged, valueChanged);
}

// Bits 0 and 1 of a code serve x, bits 4 and 5 serve y: 0x32 means the middle in x (2) and the far
// end in y (3).
void Control::SetPositionAnchors(u32 ownCodes, u32 dependentCodes, float offsetX, float offsetY,
                                 Control* dependent)
{
    bool dependentChanged = false;
    bool valueChanged = false;
    Control* chosen = ChooseDependent(dependent);
    StoreEdge(EdgeIndex(0, true), AlignmentFraction(ownCodes), 0.0f, AlignmentFraction(dependentCodes), 0.0f,
              offsetX, chosen, dependent == nullptr, dependentChanged, valueChanged);
    ClearEdge(EdgeIndex(0, false), dependentChanged);
    StoreEdge(EdgeIndex(1, true), AlignmentFraction(ownCodes >> 4), 0.0f,
              AlignmentFraction(dependentCodes >> 4), 0.0f, offsetY, chosen, dependent == nullptr,
              dependentChanged, valueChanged);
    ClearEdge(EdgeIndex(1, false), dependentChanged);
    FinishAnchorChange(dependentChanged, valueChanged);
}

// SolveAxis subtracts offsets, so a positive value moves an edge toward lower coordinates on
// either side. In a parent 200 wide at scale 1, left -10 and right 10 put the edges at 10 and 190,
// hence position 10 and size 180.
void Control::SetMarginAnchors(float left, float right, float top, float bottom, Control* dependent)
{
    bool dependentChanged = false;
    bool valueChanged = false;
    Control* chosen = ChooseDependent(dependent);
    const bool relative = dependent == nullptr;
    StoreEdge(0, 0.0f, 0.0f, 0.0f, 0.0f, left, chosen, relative, dependentChanged, valueChanged);
    StoreEdge(1, 1.0f, 0.0f, 1.0f, 0.0f, right, chosen, relative, dependentChanged, valueChanged);
    StoreEdge(2, 0.0f, 0.0f, 0.0f, 0.0f, top, chosen, relative, dependentChanged, valueChanged);
    StoreEdge(3, 1.0f, 0.0f, 1.0f, 0.0f, bottom, chosen, relative, dependentChanged, valueChanged);
    FinishAnchorChange(dependentChanged, valueChanged);
}

void Control::SetAxisMarginAnchors(int axis, float nearMargin, float farMargin, Control* dependent)
{
    SetAnchorRange(axis, 1, 1, nearMargin, dependent, 3, 3, farMargin, dependent);
}

void Control::AddAnchorDependent(Control* dependent)
{
    // The walks in RegisterEdge can reach a control twice. Appending to anchorSources just for a
    // new entry keeps the two lists mirrored.
    if (anchorDependents.AppendUnique(dependent))
        dependent->anchorSources.Append(this);
}

void Control::RemoveAnchorDependent(Control* dependent)
{
    anchorDependents.RemoveUnordered(dependent);
    dependent->anchorSources.RemoveUnordered(this);
}

// Marks this control's ancestors and walks up from the dependent's parent to
// the first marked one; null when the two are in different trees.
Control* Control::FindCommonAncestor(const Control* dependent)
{
    // The search relies on a pass number not used before, so that marks left by earlier searches
    // don't match. It starts above the dependent: for an edge on the parent, the result is the
    // grandparent.
    const u32 pass = manager->NextLayoutPass();
    for (Control* ancestor = parent; ancestor; ancestor = ancestor->parent)
        ancestor->layoutMark = pass;
    for (Control* candidate = dependent->parent; candidate; candidate = candidate->parent)
    {
        if (candidate->layoutMark == pass)
            return candidate;
    }
    return nullptr;
}

void Control::RegisterEdge(AnchorEdge& edge)
{
    Control* dependent = edge.dependent;
    // An edge on the control itself or inside its own subtree would make the
    // control follow its own geometry: it stays inactive, registered only
    // where the dependent lies, so that moving the dependent elsewhere
    // resolves it again.
    if (dependent == this || dependent->IsDescendantOf(this))
    {
        edge.commonAncestor = nullptr;
        for (Control* source = dependent; source != this; source = source->parent)
            source->AddAnchorDependent(this);
        return;
    }
    edge.commonAncestor = FindCommonAncestor(dependent);
    // GetAnchorPoint reads position and scale of the controls on these two paths, so they register
    // this control. The common ancestor's own geometry doesn't enter the result, and it is left
    // out.
    for (Control* source = dependent; source != edge.commonAncestor; source = source->parent)
        source->AddAnchorDependent(this);
    for (Control* source = parent; source != edge.commonAncestor; source = source->parent)
        source->AddAnchorDependent(this);
}

void Control::UpdateAnchoring(bool apply)
{
    // Removal also takes the source out of anchorSources, so the list shrinks until it is empty.
    // Old registrations must go before new ones are made.
    while (!anchorSources.IsEmpty())
        anchorSources.GetFirst()->RemoveAnchorDependent(this);
    for (int index = 0; index < 4; ++index)
    {
        AnchorEdge& edge = anchorEdges[index];
        edge.commonAncestor = nullptr;
        if (!edge.dependent)
            continue;
        bool takenOver = false;
        for (int earlier = 0; earlier < index; ++earlier)
        {
            // An earlier edge with the same dependent is already resolved and registered along the
            // same paths, so its result is copied, even a null one.
            if (anchorEdges[earlier].dependent == edge.dependent)
            {
                edge.commonAncestor = anchorEdges[earlier].commonAncestor;
                takenOver = true;
                break;
            }
        }
        if (!takenOver)
            RegisterEdge(edge);
    }
    if (apply)
        SetRectangle(position, size, false);
}

namespace {

// From a point in `ancestor`'s coordinates down into `control`'s.
float ConvertDown(const Control* ancestor, const Control* control, int axis, float value)
{
    // The recursion climbs first, so conversions run from the outermost control inward; `ancestor`
    // must be at or above `control`. With position 10 and scale 2, a value of 110 becomes 50.
    if (control == ancestor)
        return value;
    value = ConvertDown(ancestor, control->GetParent(), axis, value);
    return (value - control->GetPosition()[axis]) / control->GetScale()[axis];
}

} // namespace

// The dependent's point, in this control's parent's coordinates.
float Control::GetAnchorPoint(int axis, const AnchorEdge& edge) const
{
    const Control* dependent = edge.dependent;
    // The offset is in the dependent's unscaled units. Size 100, fraction 0.5, offset 4, scale 2
    // and position 30 give (50 + 4) * 2 + 30 = 138 in the coordinates of the dependent's parent.
    float value =
        (dependent->size[axis] * edge.dependentFraction + edge.dependentOffset) * dependent->scale[axis] +
        dependent->position[axis];
    for (const Control* ancestor = dependent->parent; ancestor != edge.commonAncestor;
         ancestor = ancestor->parent)
        value = value * ancestor->scale[axis] + ancestor->position[axis];
    return ConvertDown(edge.commonAncestor, parent, axis, value);
}

Control::AxisSolution Control::SolveAxis(int axis, float requestedPosition, float requestedSize) const
{
    const AnchorEdge& nearEdge = anchorEdges[EdgeIndex(axis, true)];
    const AnchorEdge& farEdge = anchorEdges[EdgeIndex(axis, false)];
    bool nearActive = nearEdge.commonAncestor != nullptr;
    bool farActive = farEdge.commonAncestor != nullptr;
    // Two edges on one own point give no size: the axis stays as requested.
    if (nearActive && farActive && nearEdge.ownFraction == farEdge.ownFraction)
        nearActive = farActive = false;
    const float k = scale[axis];

    float solvedPosition = requestedPosition;
    float solvedSize = requestedSize;
    if (nearActive && farActive)
    {
        // a and b are where the two own fractions must lie in the parent's coordinates, with the
        // own offsets, scaled by k, already taken out.
        const float a = GetAnchorPoint(axis, nearEdge) - nearEdge.ownOffset * k - nearEdge.offset;
        const float b = GetAnchorPoint(axis, farEdge) - farEdge.ownOffset * k - farEdge.offset;
        float extent;
        // Orders the subtraction so that the divisor is positive. With own fractions 0 and 0.5, a
        // = 10 and b = 60, the extent is 50 / 0.5 = 100 and the position 10; at scale 2 the size
        // is 50.
        if (farEdge.ownFraction > nearEdge.ownFraction)
        {
            extent = (b - a) / (farEdge.ownFraction - nearEdge.ownFraction);
            solvedPosition = a - nearEdge.ownFraction * extent;
        }
        else
        {
            extent = (a - b) / (nearEdge.ownFraction - farEdge.ownFraction);
            solvedPosition = b - farEdge.ownFraction * extent;
        }
        solvedSize = extent / k;
    }
    else if (nearActive || farActive)
    {
        const AnchorEdge& edge = nearActive ? nearEdge : farEdge;
        solvedPosition = GetAnchorPoint(axis, edge) -
                         (edge.ownFraction * requestedSize + edge.ownOffset) * k - edge.offset;
    }
    // The limits act after the position is settled: a control held at its maximum size keeps the
    // position computed for the unlimited one.
    return AxisSolution{RoundHalfUp(solvedPosition),
                        LimitAndRound(solvedSize, minimumSize[axis], maximumSize[axis])};
}

} // namespace VARO
