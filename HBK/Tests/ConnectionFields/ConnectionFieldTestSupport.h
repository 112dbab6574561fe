/*
 * Builds frames and planar grids for the connection field tests and gives them simple fakes for
 * the element, the observer and the point field. MakeQuarterTurn goes through MakePlacement, and
 * MakeGrid fills the compatibility table before it creates a grid. The fakes answer with constants
 * or public data, so a test decides placement and rigid grouping itself. Observers given the same
 * log write into one list, which shows the order of notifications across fields.
 */
#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "ConnectionFields/ConnectionFieldContext.h"
#include "ConnectionFields/ConnectionFieldObserver.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionFieldPointHelper.h"
#include "ConnectionFields/PlanarFieldType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VARO {

inline constexpr float TestPi = 3.14159265358979323846f;

// A turn about y followed by a move.
inline Matrix3D MakePlacement(float turnY, const Vector3& translation)
{
    Matrix3D placement;
    placement.SetRotationY(turnY);
    placement.SetTranslation(translation);
    return placement;
}

// The placement of a grid turned by quarter quarter turns within another grid's plane.
inline Matrix3D MakeQuarterTurn(u32 quarter, const Vector3& translation)
{
    // The cast comes before the minus because quarter is unsigned and would wrap if negated first.
    // Quarter 1 gives -pi/2 and quarter 3 gives -3pi/2.
    return MakePlacement(-static_cast<float>(quarter) * TestPi / 2.0f, translation);
}

inline RefPointer<ConnectionFieldPlanar> MakeGrid(u32 type, u32 width, u32 height,
                                                  const Matrix3D& transformation = Matrix3D())
{
    // Filling the table on each call lets a test that builds its grids here run alone or in any
    // order.
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    RefPointer<ConnectionFieldPlanar> grid =
        ConnectionFieldPlanar::Create(transformation, type, width, height);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the caller gets the null pointer.
    EXPECT_TRUE(grid) << "grid type " << type;
    return grid;
}

// An element that places its fields and answers rigid membership by group number.
class FakeContext : public ConnectionFieldContext
{
public:
    explicit FakeContext(const Matrix3D& elementPlacement = Matrix3D(), int group = 0)
        : placement(elementPlacement), rigidGroup(group)
    {
    }

    void GetTransformation(Matrix3D& out) override { out = placement; }
    bool IsSameRigid(ConnectionFieldContext* other) override
    {
        // The cast is unchecked, so other must be a non-null FakeContext. Two contexts with the
        // default group 0 count as one rigid body.
        return static_cast<FakeContext*>(other)->rigidGroup == rigidGroup;
    }
    VisualDebugger* GetVisualDebugger() override { return nullptr; }

    // Public, so a test can move the element or change its group after construction.
    Matrix3D placement;
    int rigidGroup;
};

// Writes every notification into a shared log.
class RecordingObserver : public ConnectionFieldObserver
{
public:
    RecordingObserver(std::string observerName, std::vector<std::string>& sharedLog)
        : name(std::move(observerName)), log(sharedLog)
    {
    }

    void OnConnect(bool isFirst, ConnectionField*, ConnectionField*, const ConnectionFieldIndices& match,
                   ConnectionFieldAttributes&) override
    {
        // For an observer named "a" on the first side and a match of size 4 this logs "a connect
        // first 4".
        log.push_back(name + " connect " + (isFirst ? "first " : "second ") +
                      std::to_string(match.GetSize()));
    }
    void OnDisconnect(bool isFirst, ConnectionField*, ConnectionField*,
                      const ConnectionFieldIndices& match) override
    {
        log.push_back(name + " disconnect " + (isFirst ? "first " : "second ") +
                      std::to_string(match.GetSize()));
    }

private:
    std::string name;
    // Held by reference, so the log must outlive the observer.
    std::vector<std::string>& log;
};

// The smallest point field: connects when the origins coincide and never snaps; stands in
// for the kinds built elsewhere. Occupancy, connecting and picking are the helper's.
class FakePointField : public ConnectionFieldPointHelper
{
public:
    FakePointField(u32 kind, u32 type, const Matrix3D& transformation = Matrix3D())
        : ConnectionFieldPointHelper(kind, type, transformation)
    {
    }

    RefPointer<ConnectionField> Clone() const override
    {
        return RefPointer<ConnectionField>(Make<FakePointField>(*this));
    }
    // The three output vectors are left untouched, so a caller must not rely on them.
    void GetJointFrame(bool, const ConnectionField*, const ConnectionIndices&, Vector3&, Vector3&,
                       Vector3&) const override
    {
    }
    u32 GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const override
    {
        return ConnectionResult::Rigid;
    }
    bool IsRigidWith(const ConnectionField*, const ConnectionIndices&) const override { return true; }
    u32 ClassifyConnection(u32, u32, const u32*) const override { return 2; }
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices&) const override
    {
        if (!CanConnectType(other))
            return ConnectionResult::None;
        // The limit applies to the squared distance, so origins must be less than 0.04 apart: 0.03
        // gives 0.0009 and connects, 0.05 gives 0.0025 and does not. Rotation plays no part.
        return DistanceSquared(transformation.GetTranslation(), otherTransformation.GetTranslation()) <
                       0.0016f
                   ? ConnectionResult::Rigid
                   : ConnectionResult::None;
    }

protected:
    u32 SnapOnto(const Matrix3D&, const ConnectionFieldPointHelper&, const Matrix3D&, const Vector3&, float,
                 float&, Matrix3D&) const override
    {
        // The distance and the snapped frame keep whatever the caller put in them.
        return ConnectionResult::None;
    }
};

} // namespace VARO
