#include "Base/ObjectFactory.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/SharedMutex.h"
#include "Base/SpecificObjectFactory.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

class Shape : public virtual Object
{
};
class Circle : public Shape
{
};
class Square : public Shape
{
};

struct CircleArgs : ObjectFactoryArgs
{
};
struct SquareArgs : ObjectFactoryArgs
{
};

template <class Made, class Accepted> class ShapeCreator : public SpecificObjectFactory
{
public:
    explicit ShapeCreator(bool initialisesObjects = true) : initializes(initialisesObjects) {}
    Object* Create(ObjectFactoryArgs* args) override
    {
        ++calls;
        if (args != nullptr && dynamic_cast<Accepted*>(args) == nullptr)
            return nullptr;
        return new Made();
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

// Takes the first count of a new object, so that nothing leaks.
template <class T> RefPointer<T> Take(Object* object)
{
    const RefPointer<Object> owner(object);
    return RefPointer<T>(dynamic_cast<T*>(object));
}

class ObjectFactoryTest : public ::testing::Test
{
protected:
    RefPointer<ObjectFactory> factory{new ObjectFactory()};
    RefPointer<CircleCreator> circles{new CircleCreator()};
    RefPointer<SquareCreator> squares{new SquareCreator()};
};

TEST_F(ObjectFactoryTest, AbstractTypeProbesCreatorsUntilOneAcceptsTheArguments)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    ASSERT_TRUE(factory->Register(typeid(Square), squares.Get(), typeid(Shape)));

    SquareArgs squareArgs;
    EXPECT_TRUE(Take<Square>(factory->Create(typeid(Shape), &squareArgs)));
    CircleArgs circleArgs;
    EXPECT_TRUE(Take<Circle>(factory->Create(typeid(Shape), &circleArgs)));

    // A concrete type asked for by name uses its own creator only.
    const int squareCalls = squares->calls;
    EXPECT_FALSE(Take<Object>(factory->Create(typeid(Circle), &squareArgs)));
    EXPECT_EQ(squares->calls, squareCalls);
}

TEST_F(ObjectFactoryTest, SecondRegistrationOfAConcreteTypeFails)
{
    RefPointer<CircleCreator> other(new CircleCreator());
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    EXPECT_FALSE(factory->Register(typeid(Circle), other.Get(), typeid(Shape)));
    EXPECT_FALSE(factory->Register(typeid(Shape), other.Get(), typeid(Circle)));

    CircleArgs args;
    EXPECT_TRUE(Take<Circle>(factory->Create(typeid(Circle), &args)));
    EXPECT_EQ(other->calls, 0);
    EXPECT_EQ(other->GetMutex(), nullptr);
}

TEST_F(ObjectFactoryTest, CreatorIsInitialisedOnceAndSharesTheFactoryMutex)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    factory->RegisterSpecific(typeid(Square), circles.Get());
    EXPECT_EQ(circles->initializations, 1);
    EXPECT_EQ(circles->GetRegistrationCount(), 2u);
    EXPECT_EQ(circles->GetMutex(), factory->GetMutex());
}

TEST_F(ObjectFactoryTest, RefusedInitialisationRegistersNothing)
{
    RefPointer<CircleCreator> refusing(new CircleCreator(false));
    EXPECT_FALSE(factory->Register(typeid(Circle), refusing.Get(), typeid(Shape)));
    EXPECT_EQ(refusing->GetMutex(), nullptr);
    CircleArgs args;
    EXPECT_FALSE(Take<Object>(factory->Create(typeid(Circle), &args)));
    EXPECT_FALSE(Take<Object>(factory->Create(typeid(Shape), &args)));
}

TEST_F(ObjectFactoryTest, UnknownTypeGivesNull)
{
    EXPECT_EQ(factory->Create(typeid(Shape), nullptr), nullptr);
}

TEST_F(ObjectFactoryTest, CreatorsOutliveTheFactoryWithTheirOwnMutexCount)
{
    ASSERT_TRUE(factory->Register(typeid(Circle), circles.Get(), typeid(Shape)));
    SharedMutex* mutex = factory->GetMutex();
    factory = nullptr;
    EXPECT_EQ(circles->GetMutex(), mutex);
    EXPECT_EQ(mutex->GetUseCount(), 1);
}

TEST(ObjectFactoryRegistryTest, GetReturnsOneProcessWideFactory)
{
    const RefPointer<ObjectFactory> first = ObjectFactory::Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, ObjectFactory::Get());
}

} // namespace
