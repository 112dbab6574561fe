#pragma once

#include "Base/Geometry/Vector3.h"
#include "Connectivity/Aligner.h"

namespace VARO {

// Puts an axle-like feature (axle, pin, hole, bush, clip) of the pulled brick onto the
// line of one of another brick: first to a point in front of the target, then along or
// onto the target's axis, then held at the final depth.
class AxleAligner : public Aligner
{
public:
    enum State : s32
    {
        New = 0,
        Approaching = 1,
        OnAxis = 2,
        Locked = 3,
        Finished = 4,
    };
    enum Mode : s32
    {
        // The target grabs: the own axle comes in from the target clip's open side.
        TargetGrabs = 0,
        // The own field grabs: it comes in sideways onto the target axle.
        OwnGrabs = 1,
        Axial = 2,
    };

    // Where the own field goes into the target and how, as worked out from the two
    // fields, the anchor's frames and the body's pose.
    struct Alignment
    {
        Vector3 ownPoint;
        Vector3 approachPoint;
        Vector3 ownAxisOrigin;
        Vector3 ownAxisDirection;
        Vector3 targetAxisOrigin;
        Vector3 targetAxisDirection;
        Vector3 referenceDirection;
        Vector3 lockPoint;
        s32 mode = Axial;

        // Within 0.00001 per coordinate, and the same mode.
        bool IsSame(const Alignment& other) const;
    };

    AxleAligner(AnchorPhysicsSolverAnchor* anchor, const Field& own, const Field& target);

    void Start() override;
    void Stop() override;
    bool IsFinished() const override { return state == Finished; }
    void Step(float timeStep) override;

    void ComputeAlignment(Alignment& out) const;
    void Lock();

    s32 GetState() const { return state; }
    const Alignment& GetAlignment() const { return alignment; }

    // Where along the target axle the own axle ends up (t) and where along the own axle
    // it is held (s), for two axle fields a (own) and b (target) and whether they point
    // the same way. Pure arithmetic, shared with the tests.
    static float FitTargetPosition(float t, const ConnectionField* own, const ConnectionField* target,
                                   bool sameDirection);
    static float FitOwnPosition(float s, const ConnectionField* own, const ConnectionField* target,
                                bool sameDirection);
    static void ApplyMutualLimits(float& s, float& t, const ConnectionField* own,
                                  const ConnectionField* target, bool sameDirection);

private:
    void BeginApproach();
    void SetAxisHold(float offset);
    void ClearAllHolds();

    Alignment alignment;
    s32 state = New;
};

} // namespace VARO
