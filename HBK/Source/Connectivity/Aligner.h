#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class AnchorPhysicsSolverAnchor;
class ConnectionField;
class PrimitiveElement;

// Drives one anchor of the anchor solver until a feature of the pulled brick (the own
// field) sits in a feature of another brick (the target field), in stages of point, axis,
// lock and orientation holds. The pull callbacks make one per chosen pair, step it once
// per solver step and drop it when it is finished.
class Aligner : public Object
{
public:
    // One feature of one placed element; no field while the element is null.
    struct Field
    {
        PrimitiveElement* element = nullptr;
        ConnectionField* field = nullptr;
        u32 index = 0;

        bool IsNone() const { return element == nullptr; }
        bool operator==(const Field& other) const
        {
            return element == other.element && field == other.field && index == other.index;
        }
        bool operator!=(const Field& other) const { return !(*this == other); }
    };

    Aligner(AnchorPhysicsSolverAnchor* anchor, const Field& own, const Field& target);

    // (Re)computes the alignment and sets the anchor's holds.
    virtual void Start() = 0;
    // Gives the alignment up and relaxes the holds.
    virtual void Stop() = 0;
    virtual bool IsFinished() const = 0;
    // Whether a finished alignment of the same pair may start again at once; one that
    // went in and out again would only repeat itself.
    virtual bool RetriesAtOnce() const { return true; }
    // One step of the alignment; the time step is not needed.
    virtual void Step(float timeStep) = 0;

    // A new pick: carries on (Start) when it chose this aligner's pair again, else Stop.
    void FollowPick(const Field& own, const Field& target);

    const Field& GetOwnField() const { return ownField; }
    const Field& GetTargetField() const { return targetField; }

protected:
    // The anchored body's present world transformation.
    Matrix3D GetBodyTransformation() const;
    // The field's frame in the world, and in its rigid element's (the body's) frame.
    static Matrix3D GetFieldFrameInWorld(const Field& field);
    static Matrix3D GetFieldFrameInBody(const Field& field);

    AnchorPhysicsSolverAnchor* solverAnchor;
    Field ownField;
    Field targetField;
};

} // namespace VARO
