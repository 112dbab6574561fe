#pragma once

#include "Connectivity/ClickStickCastUtility.h"

namespace VARO {

// The cast with the state its tools give it: how the dragged bricks hang from the grab
// point, how far they reach, and the height of the ground grid. The click-and-stick tool
// and the move tool each embed one.
class ClickStickCastSimpleUtility : public ClickStickCastUtility
{
public:
    ClickStickCastSimpleUtility();
    ~ClickStickCastSimpleUtility() override;

    bool IsTestInPlace() const override { return testInPlace; }
    float GetPlaneOffset() const override { return gridLevelOffset - lowestPointOffset; }
    const BoundingBox& GetDragBounds() const override { return dragBounds; }
    const Matrix3D& GetGrabTransformation() const override { return grabTransformation; }
    const Matrix3D& GetGrabOffset() const override { return grabOffset; }
    u32 GetCastMode() const override { return castMode; }

    // Minus the height of the building view's ground grid.
    void SetGridLevelOffset(float offset) { gridLevelOffset = offset; }
    float GetGridLevelOffset() const { return gridLevelOffset; }
    float GetLowestPointOffset() const { return lowestPointOffset; }
    // For a grab at the dragged bricks' lowest point, without touching the bounds.
    void SetLowestPointOffset(float offset) { lowestPointOffset = offset; }
    void SetGrabTransformation(const Matrix3D& transformation) { grabTransformation = transformation; }
    void SetGrabOffset(const Matrix3D& offset) { grabOffset = offset; }
    void SetCastMode(u32 mode) { castMode = mode; }
    void SetTestInPlace(bool on) { testInPlace = on; }

    // The dragged bricks' box around the grab point, turned by the grab transformation;
    // call after the grab or the dragged bricks changed.
    void UpdateDragBounds();
    // A quarter turn of the dragged bricks about the axis nearest to one of the given
    // directions (modes 1 to 6); mode 0 turns them back.
    void SetOrientationFromAxes(u32 mode, const Vector3& a, const Vector3& b);

private:
    float gridLevelOffset = 0.0f;
    float lowestPointOffset = 0.0f;
    BoundingBox dragBounds;
    Matrix3D grabTransformation;
    Matrix3D grabOffset;
    u32 castMode = 1;
    bool testInPlace = false;
};

} // namespace VARO
