#pragma once

#include "Base/BasicArray.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionPoint.h"

#include <algorithm>
#include <vector>

namespace VARO {

// A rectangular grid of points in the field's local xz plane, its normal the local y
// axis: studs, tubes, ribs and secondary pins. Points lie GridStep apart; the grid
// classes differ only in how they lay out the point types.
class ConnectionFieldPlanar : public ConnectionField
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Planar;
    static constexpr float GridStep = 0.4f;
    // Larger grids are refused at creation: no brick comes near it, and a hostile
    // primitive file must not make us allocate without bound.
    static constexpr u32 MaxGridSteps = 1024;
    // Point types from which a grid snaps on the coarse lattice.
    static constexpr u8 FirstCoarseType = 30;

    static void InitializeCompatibilityTable();
    // Builds the grid class of the field type and lays out its points; null for a type
    // that is no grid type, or a size above MaxGridSteps.
    static RefPointer<ConnectionFieldPlanar> Create(const Matrix3D& transformation, u32 type, u32 width,
                                                    u32 height);

    bool CanConnectType(const ConnectionField* other) const override;
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;
    bool IsFull() const override { return freeCount == 0; }
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    void ApplyPointMarks(const ConnectionPointMarkTable& table) override;
    void SetPointsMarked(bool marked) override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;
    u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                 const Matrix3D& otherTransformation, float maxDistanceSquared, float& distanceSquared,
                 Matrix3D& snappedTransformation) const override;
    u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, const Vector3& eyePoint,
                       const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                       Matrix3D& snappedTransformation) const override;
    // points: pointCount u32 point indices (little-endian). A point is covered when a
    // partner uses it and neither is transparent (mark A) nor the partner hidden (mark B);
    // an index outside the grid counts as free, so a bad table never hides anything.
    int GetPatchVisibility(bool simple, u32 pointCount, const void* points) const override;
    ~ConnectionFieldPlanar() override;
    // Builds the (width + 1) x (height + 1) points of the grid class and counts the free
    // ones. Refused (false, the grid unchanged) while any point is in use: a partner
    // still points into the points, and its match names them by index. Also refused
    // above MaxGridSteps.
    virtual bool SetSize(u32 newWidth, u32 newHeight);
    // Whether any point is linked to a partner or has given up capacity.
    bool HasPointsInUse() const;

    u32 GetWidth() const { return width; }
    u32 GetHeight() const { return height; }
    u32 GetPointCount() const { return points.GetSize(); }
    const ConnectionPoint& GetPoint(u32 index) const { return points[index]; }
    // The grid that holds the mate of the point at index; null when it has none.
    const ConnectionFieldPlanar* GetMateOwner(u32 index) const;
    u32 GetPointIndex(u32 x, u32 z) const { return z * (width + 1) + x; }
    // The point's place in field coordinates.
    Vector3 GetPointPosition(u32 index) const;
    u32 GetFreeCount() const { return freeCount; }
    bool IsCoarse() const { return coarse != 0; }
    void SetCoarse(bool on) { coarse = on ? 1 : 0; }
    Vector3 GetCenter() const { return Vector3(GridStep * width, 0.0f, GridStep * height) * 0.5f; }
    // Replaces the whole point at pointIndex, as a primitive file's grid text describes it: free
    // and capacity become capacity, the stud flag is added for the stud types, the free
    // count follows the change of type, and a coarse type makes the field coarse. False
    // when pointIndex or pointType is out of range.
    bool AssignPoint(u32 pointIndex, u8 pointType, u8 capacity, u32 pointFlags, u8 markIndex);

protected:
    ConnectionFieldPlanar(u32 type, const Matrix3D& transformation);
    // Copies the points; their mates keep naming the grids they lie in.
    ConnectionFieldPlanar(const ConnectionFieldPlanar& other);

    // The point every grid position starts with before the layout.
    virtual ConnectionPoint GetFillPoint() const = 0;
    // Writes the point types of the grid class.
    virtual void LayOutPoints() = 0;

    // Writes every point as rule(x, z) gives it. The interior rows of a regular grid repeat
    // every `period` rows, so only the border rows and the first `period` interior rows are
    // worked out point by point; the others are copies.
    template <class Rule> void LayOutRepeatingRows(u32 period, Rule rule)
    {
        const u32 rowLength = width + 1;
        for (u32 z = 0; z <= height; ++z)
        {
            ConnectionPoint* row = points.GetData() + z * rowLength;
            if (z > period && z < height)
            {
                std::copy_n(row - period * rowLength, rowLength, row);
                continue;
            }
            for (u32 x = 0; x < rowLength; ++x)
                row[x] = rule(x, z);
        }
    }

    ConnectionPoint& PointAt(u32 x, u32 z) { return points[GetPointIndex(x, z)]; }
    ConnectionPoint& PointAtIndex(u32 index) { return points[index]; }
    bool IsBorder(u32 x, u32 z) const { return x == 0 || z == 0 || x == width || z == height; }
    void ChangeFreeCount(s32 change) { freeCount = static_cast<u32>(static_cast<s32>(freeCount) + change); }

    template <class Grid> static RefPointer<ConnectionField> CloneGrid(const Grid& grid)
    {
        return Make<Grid>(grid);
    }

private:
    static bool IsStudType(u8 type);
    static bool IsCoveredFromView(const ConnectionPoint& point);

    // The grid's edges in field coordinates; worked out when asked, as every placed brick
    // copies its grids.
    Vector3 GetWidthVector() const { return Vector3(GridStep * width, 0.0f, 0.0f); }
    Vector3 GetHeightVector() const { return Vector3(0.0f, 0.0f, GridStep * height); }
    bool HoldsPoint(const ConnectionPoint* point) const;
    // Both grids list each other while a point of one is linked to a point of the other.
    void NotePartner(ConnectionFieldPlanar* grid);
    void ForgetPartnerWhenUnlinked(ConnectionFieldPlanar* grid);
    bool HasMateIn(const ConnectionFieldPlanar* grid) const;

    // How other lies on this grid: a quarter turn with a lattice offset, or any angle.
    struct Alignment
    {
        bool isQuarterTurn = false;
        u32 quarter = 0;
        float angle = 0.0f;
        float dx = 0.0f;
        float dz = 0.0f;
    };

    // The part of this grid that other covers, in this grid's point coordinates.
    struct OverlapRect
    {
        s32 left = 0;
        s32 right = 0;
        s32 top = 0;
        s32 bottom = 0;
    };

    static bool MeasureAlignment(const Matrix3D& transformation, const Matrix3D& otherTransformation,
                                 Alignment& alignment);
    bool BoundsOverlap(const Matrix3D& transformation, const ConnectionFieldPlanar& other,
                       const Matrix3D& otherTransformation) const;
    bool GetOverlapRect(const ConnectionFieldPlanar& other, u32 quarter, s32 ix, s32 iz,
                        OverlapRect& rect) const;
    u32 MatchQuarterTurn(const ConnectionFieldPlanar& other, u32 quarter, s32 ix, s32 iz,
                         ConnectionIndices* match) const;
    u32 MatchAtAngle(const ConnectionFieldPlanar& other, float angle, float dx, float dz,
                     ConnectionIndices* match) const;
    // Judges one coinciding point pair; false when the pair blocks the whole placement.
    bool JudgePair(u32 index, const ConnectionFieldPlanar& other, u32 otherIndex, u32& result,
                   ConnectionIndices* match) const;
    bool IsValidPair(const ConnectionFieldPlanar& other, const ConnectionIndex& pair) const;
    u32 FindGridSnap(const Matrix3D& transformation, const ConnectionFieldPlanar& other,
                     const Matrix3D& otherTransformation, float dx, float dz, float correctionX,
                     float correctionZ, const Vector3& reference, float maxDistanceSquared,
                     float& distanceSquared, Matrix3D& snappedTransformation) const;
    u32 FindSnapAcrossView(const Matrix3D& transformation, const ConnectionFieldPlanar& other,
                           const Matrix3D& otherTransformation, const Vector3& eyePoint,
                           const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                           Matrix3D& snappedTransformation) const;

    u32 width = 0;
    u32 height = 0;
    BasicArray<ConnectionPoint> points;
    // Counted points that still have free capacity.
    u32 freeCount = 0;
    // Set on custom grids with coarse point types: snapping then uses larger steps.
    u8 coarse = 0;
    // The grids whose points some of ours are linked to: the owners of our mates.
    std::vector<ConnectionFieldPlanar*> partners;
};

} // namespace VARO
