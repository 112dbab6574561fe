/*
 * Checks how a factory finds a creator for a requested type, which registrations it refuses, and
 * who owns creators and the objects they make. Creators are registered under a concrete type and
 * optionally under an abstract one; a request for the abstract type tries its creators until one
 * accepts the arguments. The test creators count their calls and the shapes count the living, so
 * both a wrong choice and a leak become visible. Registration also initialises a creator and gives
 * it the factory's mutex, which the lifetime tests rely on.
 */
#include "Base/ObjectFactory.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/SharedMutex.h"
#include "Base/SpecificObjectFactory.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

// Counts the shapes alive, so that a test sees one that nobody released.
class Shape : public virtual Object
{
public:
    Shape() { ++alive; }
    ~Shape() override { --alive; }
    static inline int alive = 0;
};
class Circle : public Shape
{
};
class Square : public Shape
{
};
class Triangle : public Shape
{
};

struct CircleArgs : ObjectFactoryArgs
{
};
struct SquareArgs : ObjectFactoryArgs
{
};

// Makes one kind of shape and returns null for arguments of another kind, which is how the factory
// learns to try the next creator. Null arguments are accepted.
template <class Made, class Accepted> class ShapeCreator : public SpecificObjectFactory
{
public:
    explicit ShapeCreator(bool initialisesObjects = true) : initializes(initialisesObjects) {}
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override
    {
        // Counted before the arguments are checked, so a refused attempt shows up as well.
        ++calls;
        if (args != nullptr && dynamic_cast<Accepted*>(args) == nullptr)
            return nullptr;
        return Make<Made>();
    }
    bool Initialize() override
    {
        ++initializations;
        return initializes;
    }
    bool initializes;
    int calls = 0;
    int initializations = 0;
};

using CircleCreator = ShapeCreator<Circle, CircleArgs>;
using SquareCreator = ShapeCreator<Square, SquareArgs>;

class ObjectFactoryTest : public ::testing::Test
{
protected:
    RefPointer<ObjectFactory> factory = Make<ObjectFactory>();
    RefPointer<CircleCreator> circles = Make<CircleCreator>();
    RefPointer<SquareCreator> squares = Make<SquareCreator>();
};

TEST_F(ObjectFactoryTest, AbstractTypeProbesCreatorsUntilOneAcceptsTheArguments)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    ASSERT_TRUE(factory->Register(typeid(Square), squares.Get(), typeid(Shape)));

    SquareArgs squareArgs;
    // Both requests name Shape, and only the arguments tell them apart. Whichever creator is tried
    // first, one of the two requests has to get past a refusal.
    EXPECT_TRUE(factory->Make<Square>(typeid(Shape), &squareArgs));
    CircleArgs circleArgs;
    EXPECT_TRUE(factory->Make<Circle>(typeid(Shape), &circleArgs));

    // A concrete type asked for by name uses its own creator only.
    const int squareCalls = squares->calls;
    EXPECT_FALSE(factory->Make<Object>(typeid(Circle), &squareArgs));
    EXPECT_EQ(squares->calls, squareCalls);
}

TEST_F(ObjectFactoryTest, SecondRegistrationOfAConcreteTypeFails)
{
    RefPointer<CircleCreator> other = Make<CircleCreator>();
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    EXPECT_FALSE(factory->Register(typeid(Circle), other.Get(), typeid(Shape)));
    // Shape already serves as an abstract type and Circle as a concrete one, so swapping their
    // roles is refused too.
    EXPECT_FALSE(factory->Register(typeid(Shape), other.Get(), typeid(Circle)));

    CircleArgs args;
    EXPECT_TRUE(factory->Make<Circle>(&args));
    EXPECT_EQ(other->calls, 0);
    // A refused creator is left without a mutex, so it shows no trace of the attempt.
    EXPECT_EQ(other->GetMutex(), nullptr);
}

TEST_F(ObjectFactoryTest, CreatorIsInitialisedOnceAndSharesTheFactoryMutex)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    // Registering the same creator under a second type raises its registration count to 2, but
    // Initialize must not run again.
    factory->RegisterSpecific(typeid(Square), circles.Get());
    EXPECT_EQ(circles->initializations, 1);
    EXPECT_EQ(circles->GetRegistrationCount(), 2u);
    EXPECT_EQ(circles->GetMutex(), factory->GetMutex());
}

TEST_F(ObjectFactoryTest, RefusedInitialisationRegistersNothing)
{
    RefPointer<CircleCreator> refusing = Make<CircleCreator>(false);
    EXPECT_FALSE(factory->Register(typeid(Circle), refusing.Get(), typeid(Shape)));
    EXPECT_EQ(refusing->GetMutex(), nullptr);
    CircleArgs args;
    EXPECT_FALSE(factory->Make<Object>(typeid(Circle), &args));
    // The refused creator must not be reachable through the abstract type either.
    EXPECT_FALSE(factory->Make<Object>(typeid(Shape), &args));
}

TEST_F(ObjectFactoryTest, UnknownTypeGivesNull)
{
    EXPECT_FALSE(factory->Make<Shape>(nullptr));
}

TEST_F(ObjectFactoryTest, AMadeObjectOfAnotherTypeIsReleasedNotLeaked)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    // The count is static and shared by the tests, so the test compares with its value at this
    // point instead of with zero.
    const int alive = Shape::alive;
    CircleArgs args;
    EXPECT_FALSE(factory->Make<Square>(typeid(Shape), &args));
    // The creator did run and made a Circle. It is no Square, so the caller gets null, and the
    // count below shows that the unwanted object was destroyed.
    EXPECT_EQ(circles->calls, 1);
    EXPECT_EQ(Shape::alive, alive);
}

TEST_F(ObjectFactoryTest, AMadeObjectIsCountedOnceByItsOwner)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    const int alive = Shape::alive;
    CircleArgs args;
    RefPointer<Shape> shape = factory->Make<Shape>(&args);
    ASSERT_TRUE(shape);
    // The caller's pointer is the only reference; one left behind by the factory would make this 2
    // and keep the shape alive after the reset below.
    EXPECT_EQ(shape->GetRefCount(), 1);
    shape = nullptr;
    EXPECT_EQ(Shape::alive, alive);
}

TEST_F(ObjectFactoryTest, CreatorsOutliveTheFactoryWithTheirOwnMutexCount)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    // A plain pointer adds no count. It stays usable after the factory is gone only because the
    // creator holds a reference of its own, the single use counted at the end.
    SharedMutex* mutex = factory->GetMutex();
    factory = nullptr;
    EXPECT_EQ(circles->GetMutex(), mutex);
    EXPECT_EQ(mutex->GetUseCount(), 1);
}

// A creator that tells when it goes, to see one that a refusal dropped.
class MortalCreator : public CircleCreator
{
public:
    // The flag belongs to the caller and must outlive the creator, whose destructor writes to it.
    MortalCreator(bool initialisesObjects, bool* goneFlag) : CircleCreator(initialisesObjects), gone(goneFlag)
    {
    }
    ~MortalCreator() override { *gone = true; }

private:
    bool* gone;
};

struct RefusedRegistration
{
    const char* why;
    // Type information cannot be copied, so the table keeps references; the objects that typeid
    // yields last until the program ends.
    const std::type_info& concrete;
    const std::type_info& abstract;
    bool initializes;
};

// Start-up code hands over new creators uncounted; one that the factory refuses
// must go rather than leak.
TEST_F(ObjectFactoryTest, ARefusedNewCreatorIsReleased)
{
    // The first three refusals depend on the two registrations below the table: Circle under
    // Shape, and Square as a concrete type. Triangle is never taken, so in the last case only the
    // failed initialisation can be the cause.
    const RefusedRegistration refusals[] = {
        {"concrete type taken", typeid(Circle), typeid(Shape), true},
        {"concrete type is an abstract one", typeid(Shape), typeid(Object), true},
        {"abstract type is a concrete one", typeid(Triangle), typeid(Square), true},
        {"creator refuses to initialise", typeid(Triangle), typeid(Shape), false},
    };
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    factory->RegisterSpecific(typeid(Square), squares.Get());
    for (const RefusedRegistration& refusal : refusals)
    {
        SCOPED_TRACE(refusal.why);
        bool gone = false;
        // The new creator arrives with no owner, so the factory has to take a reference for the
        // time of the call and drop it on refusal.
        EXPECT_FALSE(factory->Register(refusal.concrete, new MortalCreator(refusal.initializes, &gone),
                                       refusal.abstract));
        EXPECT_TRUE(gone);
        gone = false;
        // Here a temporary pointer already owns the creator; the refusal must leave no extra
        // reference, so it dies at the end of the statement.
        EXPECT_FALSE(factory->Register(refusal.concrete, Make<MortalCreator>(refusal.initializes, &gone),
                                       refusal.abstract));
        EXPECT_TRUE(gone);
    }
}

TEST_F(ObjectFactoryTest, ACountedCreatorIsKeptByTheFactory)
{
    bool gone = false;
    ASSERT_TRUE(factory->Register(typeid(Circle), Make<MortalCreator>(true, &gone), typeid(Shape)));
    factory->RegisterSpecific(typeid(Square), Make<MortalCreator>(true, &gone));
    // The temporary pointers are gone by now, so only the factory keeps the creators. They share
    // the flag, and the loss of either one would set it.
    EXPECT_FALSE(gone);
    CircleArgs args;
    EXPECT_TRUE(factory->Make<Circle>(&args));
    // The registered type only serves to look up the creator: asking for Square yields the Circle
    // that this creator makes.
    EXPECT_TRUE(factory->Make<Circle>(typeid(Square), &args));
    factory = nullptr;
    EXPECT_TRUE(gone);
}

TEST(ObjectFactoryRegistryTest, GetReturnsOneProcessWideFactory)
{
    const RefPointer<ObjectFactory> first = ObjectFactory::Get();
    ASSERT_TRUE(first);
    // Repeated calls hand out the same factory, so registrations made through one pointer are seen
    // through the other.
    EXPECT_EQ(first, ObjectFactory::Get());
}

} // namespace
