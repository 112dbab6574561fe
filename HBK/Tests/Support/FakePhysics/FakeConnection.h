/*
 * Gives connections just enough behaviour to be tested without a simulation. A shared template
 * over the kit's connection classes keeps attribute records and notes constraint building; the
 * hinge adds an angle, while the ball accepts turns without keeping them. The slide hinge is the
 * template alone, and the free connection stays outside it.
 */
#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionBall.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionFree.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHinge.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionSlideHinge.h"

namespace VARO::Testing {

// The kit part every fake connection shares: attribute records by key and a constraint
// flag that the scene's flush sets.
template <class Base>
class FakeConnection : public Base
{
public:
    using Base::Base;

    u32 AddAttributes(const ConnectionFieldAttributes& record) override
    {
        // Counts up before use, so the first key is 1 and the second 2. Removing a record does not
        // free its key for reuse.
        attributes[++lastKey] = record;
        return lastKey;
    }
    void RemoveAttributes(u32 key) override { attributes.Erase(key); }
    bool BuildConstraint() override
    {
        // Counts every call, built already or not: build, destroy, build leaves 2 with the
        // constraint standing.
        ++buildCount;
        hasConstraint = true;
        return true;
    }
    void DestroyConstraint() override { hasConstraint = false; }

    BasicMap<u32, ConnectionFieldAttributes, Less<u32>> attributes;
    u32 lastKey = 0;
    u32 buildCount = 0;
    bool hasConstraint = false;
};

class FakeHingeConnection : public FakeConnection<BaseBrickPhysicsConnectionHinge>
{
public:
    using FakeConnection::FakeConnection;

    // Ignores the side and applies no limit, so ChangeUnlimited can share it. From 0, changes of
    // 0.5 and -0.25 give 0.25.
    bool Change(bool, float delta) override
    {
        angle += delta;
        return true;
    }
    bool ChangeUnlimited(bool side, float delta) override { return Change(side, delta); }
    float GetAngle() override { return angle; }

    float angle = 0.0f;
};

class FakeBallConnection : public FakeConnection<BaseBrickPhysicsConnectionBall>
{
public:
    using FakeConnection::FakeConnection;

    u32 GetBallValue() override { return 0; }
    bool Rotate(bool, float, const Vector3*) override { return true; }
    // Writes zeros whatever was rotated before; all three pointers must be valid.
    void GetAngles(float* x, float* y, float* z) override { *x = *y = *z = 0.0f; }
};

using FakeSlideHingeConnection = FakeConnection<BaseBrickPhysicsConnectionSlideHinge>;

class FakeFreeConnection : public BaseBrickPhysicsConnectionFree
{
public:
    using BaseBrickPhysicsConnectionFree::BaseBrickPhysicsConnectionFree;
};

} // namespace VARO::Testing
