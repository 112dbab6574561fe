#include "BulletSceneFixture.h"

#include "Base/ManualClock.h"
#include "Physics/BulletBrickPhysicsManualHingeSolver.h"
#include "Physics/BulletBrickPhysicsSimulationHingeSolver.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "PhysicsInterfaces/PhysicsSolver.h"

#include <cmath>
#include <numbers>

namespace VARO {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

// A clock that moves on by a fixed stride every time it is read.
class RunningClock : public Clock
{
public:
    explicit RunningClock(u64 strideMicroseconds) : stride(strideMicroseconds) { Clock::Install(this); }
    ~RunningClock() override { Clock::Install(nullptr); }
    u64 GetMicroseconds() const override { return now += stride; }

private:
    u64 stride;
    mutable u64 now = 0;
};

// Unit boxes joined by hinges about z; the solvers are chosen by the scene for each turn.
class BulletHingeSolversTest : public Testing::BulletSceneFixture
{
protected:
    BulletPhysicsHingeConnection* Hinge(BaseBrickPhysicsRigidElement* first, const Vector3& firstPoint,
                                        BaseBrickPhysicsRigidElement* second, const Vector3& secondPoint)
    {
        Scene().BeginUpdate();
        auto* hinge = static_cast<BulletPhysicsHingeConnection*>(Keep(
            physics->CreateHingeConnection(first, axis, zero, firstPoint, second, axis, zero, secondPoint)));
        Scene().EndUpdate();
        return hinge;
    }

    // A square four-bar: A fixed at the origin, B right of it, C above B, D above A, hinged
    // where neighbours meet. It has one degree of freedom.
    void BuildFourBar()
    {
        a = NewBody(At(0, 0, 0));
        b = NewBody(At(1.5f, 0, 0));
        c = NewBody(At(1.5f, 1.5f, 0));
        d = NewBody(At(0, 1.5f, 0));
        ab = Hinge(a, Vector3(0.75f, 0, 0), b, Vector3(-0.75f, 0, 0));
        bc = Hinge(b, Vector3(0, 0.75f, 0), c, Vector3(0, -0.75f, 0));
        cd = Hinge(c, Vector3(-0.75f, 0, 0), d, Vector3(0.75f, 0, 0));
        da = Hinge(d, Vector3(0, -0.75f, 0), a, Vector3(0, 0.75f, 0));
    }

    // An equilateral triangle of hinges with sides of 2: it cannot move at all.
    void BuildTriangle()
    {
        const float h = std::sqrt(3.0f);
        a = NewBody(At(0, 0, 0));
        b = NewBody(At(2, 0, 0));
        c = NewBody(At(1, h, 0));
        ab = Hinge(a, Vector3(1, 0, 0), b, Vector3(-1, 0, 0));
        bc = Hinge(b, Vector3(-0.5f, h / 2, 0), c, Vector3(0.5f, -h / 2, 0));
        cd = Hinge(c, Vector3(-0.5f, -h / 2, 0), a, Vector3(0.5f, h / 2, 0));
    }

    static Matrix3D TransformationOf(BaseBrickPhysicsRigidElement* element)
    {
        Matrix3D transformation;
        element->GetTransformation(transformation);
        return transformation;
    }

    static Matrix3D Inverse(const Matrix3D& matrix)
    {
        Matrix3D inverse;
        inverse.Invert(matrix);
        return inverse;
    }

    static bool Holds(BaseBrickPhysicsConnectionHelper* connection)
    {
        return connection->Check(BulletBrickPhysicsSimulationHingeSolver::tolerances) ==
               JointCheck::Fulfilled;
    }

    Vector3 axis{0, 0, 1};
    Vector3 zero{1, 0, 0};
    BulletPhysicsRigidElement* a = nullptr;
    BulletPhysicsRigidElement* b = nullptr;
    BulletPhysicsRigidElement* c = nullptr;
    BulletPhysicsRigidElement* d = nullptr;
    BulletPhysicsHingeConnection* ab = nullptr;
    BulletPhysicsHingeConnection* bc = nullptr;
    BulletPhysicsHingeConnection* cd = nullptr;
    BulletPhysicsHingeConnection* da = nullptr;
};

TEST_F(BulletHingeSolversTest, AHingeOnNoLoopIsTurnedByHandAndItsSolverIsKeptForTheSameSide)
{
    a = NewBody(At(0, 0, 0));
    b = NewBody(At(1.5f, 0, 0));
    ab = Hinge(a, Vector3(0.75f, 0, 0), b, Vector3(-0.75f, 0, 0));

    BaseBrickPhysicsBaseHingeSolver* solver = Scene().GetHingeSolver(ab, false);
    EXPECT_NE(dynamic_cast<BulletBrickPhysicsManualHingeSolver*>(solver), nullptr);
    EXPECT_EQ(Scene().GetActiveSolver(), solver->GetPhysicsSolverPart());
    EXPECT_EQ(Scene().GetHingeSolver(ab, false), solver);
    ASSERT_TRUE(ab->Change(false, 0.3f));
    EXPECT_EQ(Scene().GetActiveSimulationSolver(), solver);

    // The other side, or a user's edit, ends it.
    BaseBrickPhysicsBaseHingeSolver* otherSide = Scene().GetHingeSolver(ab, true);
    EXPECT_TRUE(otherSide->GetSide());
    EXPECT_EQ(Scene().GetActiveSimulationSolver(), otherSide);
    Scene().BeginUpdate();
    EXPECT_EQ(Scene().GetActiveSolver(), nullptr);
    Scene().EndUpdate();
}

TEST_F(BulletHingeSolversTest, AManualTurnIntoAnotherBrickIsRefusedAndPutBack)
{
    a = NewBody(At(0, 0, 0));
    b = NewBody(At(1.5f, 0, 0));
    ab = Hinge(a, Vector3(0.75f, 0, 0), b, Vector3(-0.75f, 0, 0));
    NewBody(At(0.75f, 1.5f, 0));
    const Matrix3D before = TransformationOf(b);

    // A quarter turn swings B up into the obstacle.
    EXPECT_FALSE(ab->Change(false, pi / 2));
    EXPECT_TRUE(TransformationOf(b).IsEqual(before, 0.0f));
    Matrix3D body;
    b->ReadTransformation(&body);
    EXPECT_TRUE(body.IsEqual(before, 1e-6f));
    EXPECT_TRUE(b->GetPart()->IsFrozen());
    // The other way is free.
    EXPECT_TRUE(ab->Change(false, -pi / 2));
    EXPECT_NEAR(ab->GetAngle(), -pi / 2, 1e-5f);
}

TEST_F(BulletHingeSolversTest, AFourBarTurnsToTheAngleWithItsLoopKeptClosed)
{
    ManualClock clock;
    BuildFourBar();
    // E hangs from C outside the loop and rides along with it.
    BulletPhysicsRigidElement* e = NewBody(At(1.5f, 3.0f, 0));
    BulletPhysicsHingeConnection* ce = Hinge(c, Vector3(0, 0.75f, 0), e, Vector3(0, -0.75f, 0));
    const Matrix3D fixed = TransformationOf(a);
    const Matrix3D eFromC = Inverse(TransformationOf(c)) * TransformationOf(e);

    ASSERT_TRUE(ab->Change(false, 0.2f));
    auto* solver =
        dynamic_cast<BulletBrickPhysicsSimulationHingeSolver*>(Scene().GetActiveSimulationSolver());
    ASSERT_NE(solver, nullptr);
    EXPECT_LE(solver->GetLastStepCount(), BulletBrickPhysicsSimulationHingeSolver::maximumSteps);
    EXPECT_NEAR(ab->GetAngle(), 0.2f, 0.001f);
    // A parallelogram: the opposite hinge turns the same way, the others back, as far as
    // the joints' tolerance of 0.03 units lets them lag.
    EXPECT_NEAR(cd->GetAngle(), 0.2f, 0.03f);
    EXPECT_NEAR(bc->GetAngle(), -0.2f, 0.03f);
    EXPECT_TRUE(TransformationOf(a).IsEqual(fixed, 0.0f));
    for (BaseBrickPhysicsConnectionHelper* connection : {ab, bc, cd, da, ce})
        EXPECT_TRUE(Holds(connection));
    EXPECT_TRUE((Inverse(TransformationOf(c)) * TransformationOf(e)).IsEqual(eFromC, 1e-4f));
    // While the solver runs, mirrors stand in for the loop's joints, and what hangs from
    // the loop has none.
    EXPECT_EQ(solver->GetMirrors().GetSize(), 4u);
    EXPECT_FALSE(bc->HasConstraint());
    EXPECT_FALSE(ce->HasConstraint());

    // The next turn of the same hinge goes on from there.
    ASSERT_TRUE(ab->Change(false, 0.2f));
    EXPECT_EQ(Scene().GetActiveSimulationSolver(), solver);
    EXPECT_NEAR(ab->GetAngle(), 0.4f, 0.001f);

    EXPECT_TRUE(Scene().StopSolver(true));
    for (BulletPhysicsHingeConnection* connection : {ab, bc, cd, da, ce})
        EXPECT_TRUE(connection->HasConstraint());
    EXPECT_EQ(Scene().GetHelpers().GetSize(), 5u);
    for (BulletPhysicsRigidElement* element : {b, c, d, e})
        EXPECT_TRUE(element->GetPart()->IsFrozen());
}

// Turn after turn the loop is closed before it is kept: the gaps the simulation leaves do
// not add up, and the loop goes on turning to a quarter turn and back.
TEST_F(BulletHingeSolversTest, AFourBarTurnedAgainAndAgainStaysClosed)
{
    ManualClock clock;
    BuildFourBar();
    const float closed = BulletBrickPhysicsSimulationHingeSolver::closedGap;
    const Tolerances shut{closed * closed, closed * closed, 0.999999f, 0.999999f, 0};
    float expected = 0.0f;
    for (const float turn : {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, -0.3f, -0.3f, -0.3f, -0.3f, -0.3f})
    {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(ab->Change(false, turn));
        expected += turn;
        EXPECT_NEAR(ab->GetAngle(), expected, 1e-3f);
        for (BaseBrickPhysicsConnectionHelper* connection : {ab, bc, cd, da})
            EXPECT_EQ(connection->Check(shut), JointCheck::Fulfilled);
    }
}

TEST_F(BulletHingeSolversTest, ARefusedSimulationPutsEveryElementBackExactly)
{
    struct Case
    {
        const char* name;
        bool triangle;
        u64 clockStride;
    };
    // A loop that cannot move at all, and a four-bar whose turn runs out of time.
    const Case cases[] = {{"rigid triangle", true, 0}, {"slow clock", false, 300000}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ManualClock still;
        RunningClock running(test.clockStride ? test.clockStride : 1);
        if (!test.clockStride)
            Clock::Install(&still);
        if (test.triangle)
            BuildTriangle();
        else
            BuildFourBar();
        BaseBrickPhysicsRigidElement* moved[] = {b, c};
        const Matrix3D before[] = {TransformationOf(b), TransformationOf(c)};

        EXPECT_FALSE(ab->Change(false, 0.3f));
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(TransformationOf(moved[i]).IsEqual(before[i], 0.0f));
            Matrix3D body;
            moved[i]->ReadTransformation(&body);
            EXPECT_TRUE(body.IsEqual(before[i], 1e-6f));
        }
        auto* solver =
            dynamic_cast<BulletBrickPhysicsSimulationHingeSolver*>(Scene().GetActiveSimulationSolver());
        ASSERT_NE(solver, nullptr);
        if (test.clockStride)
        {
            EXPECT_LT(solver->GetLastStepCount(), 10u);
        }
        Scene().StopSolver(false);
        Clock::Install(nullptr);
        connections.clear();
        for (auto& element : elements)
            Scene().RemoveRigidElement(element.Get());
        elements.clear();
    }
}

} // namespace
} // namespace VARO
