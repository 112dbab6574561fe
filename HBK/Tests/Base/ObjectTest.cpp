/*
 * Checks the reference count built into objects and the pointer classes that work with it. A
 * tracked object logs its final release and its destructors, so the tests can tell when, how often
 * and in which order an object dies. The cases go from bare AddRef and Release calls to smart
 * pointers, then to objects reached through a virtual base, and end with a mutex that is itself
 * counted. A freshly created object has a count of zero until something takes a reference.
 */
#include "Base/Object.h"
#include "Base/AutoPointer.h"
#include "Base/ObjectRefPointer.h"
#include "Base/RefPointer.h"
#include "Base/SharedMutex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

// Records the order of its life events into a shared log.
class Tracked : public Object
{
public:
    explicit Tracked(std::vector<std::string>& sharedLog) : log(sharedLog) {}
    ~Tracked() override { log.push_back("destructor"); }
    // The virtual call to Name is the point here: inside the base destructor it would give "base"
    // for a derived object, while at this moment the object is still whole.
    void FinalRelease() override { log.push_back("final:" + Name()); }
    virtual std::string Name() const { return "base"; }

protected:
    std::vector<std::string>& log;
};

class DerivedTracked : public Tracked
{
public:
    using Tracked::Tracked;
    ~DerivedTracked() override { log.push_back("derived destructor"); }
    std::string Name() const override { return "derived"; }
};

// Virtual inheritance gives an Implementation a single Object part, and so a single count,
// although it reaches Object by two paths.
class Interface : public virtual Object
{
};

class Implementation : public Interface, public virtual Object
{
};

} // namespace

TEST(ObjectTest, NewObjectReleasedOnceIsFinalisedAndDeleted)
{
    std::vector<std::string> log;
    auto* object = new Tracked(log);
    // The count is still zero here, and a Release without an earlier AddRef must destroy the
    // object all the same.
    object->Release();
    EXPECT_EQ(log, (std::vector<std::string>{"final:base", "destructor"}));
}

TEST(ObjectTest, CountsDecideWhenTheObjectDies)
{
    std::vector<std::string> log;
    auto* object = new Tracked(log);
    object->AddRef();
    object->AddRef();
    object->Release();
    // Zero plus two references minus one leaves 1.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_TRUE(log.empty());
    object->Release();
    EXPECT_EQ(log.size(), 2u);
}

TEST(ObjectTest, FinalReleaseRunsBeforeDestructorsAndReachesTheMostDerivedClass)
{
    std::vector<std::string> log;
    RefPointer<Tracked> pointer = Make<DerivedTracked>(log);
    pointer = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"final:derived", "derived destructor", "destructor"}));
}

TEST(ObjectTest, ConcurrentReleasesDeleteExactlyOnce)
{
    std::vector<std::string> log;
    auto* object = new Tracked(log);
    constexpr int references = 1000;
    for (int i = 0; i < references; ++i)
        object->AddRef();
    // Two threads drop 500 references each, matching the 1000 taken above. The log needs no lock
    // because it is written only during destruction; a second deletion would add entries beyond
    // the expected two.
    auto releaseHalf = [object] {
        for (int i = 0; i < references / 2; ++i)
            object->Release();
    };
    std::thread first(releaseHalf);
    std::thread second(releaseHalf);
    first.join();
    second.join();
    EXPECT_EQ(log.size(), 2u);
}

TEST(RefPointerTest, AssigningTheHeldPointerOrItselfChangesNoCount)
{
    std::vector<std::string> log;
    RefPointer<Tracked> pointer = Make<Tracked>(log);
    Tracked* raw = pointer.Get();
    // The count is 1, so releasing the old pointer before counting the new one would destroy the
    // object being assigned.
    pointer = raw;
    EXPECT_EQ(raw->GetRefCount(), 1);
    RefPointer<Tracked>& alias = pointer;
    pointer = alias;
    EXPECT_EQ(raw->GetRefCount(), 1);
    EXPECT_TRUE(log.empty());
}

TEST(RefPointerTest, AssigningAnObjectOwnedOnlyByTheOldOneIsSafe)
{
    // The holder owns the only reference to its child; replacing the holder
    // by the child must count the child before the holder goes.
    struct Holder : Object
    {
        RefPointer<Object> child;
    };
    RefPointer<Object> pointer;
    {
        auto* holder = new Holder();
        holder->child = new Object();
        pointer = holder;
    }
    Object* child = static_cast<Holder*>(pointer.Get())->child.Get();
    // The child's count goes from 1 to 2, then the holder's destruction takes it back to 1.
    pointer = child;
    EXPECT_EQ(child->GetRefCount(), 1);
}

TEST(RefPointerTest, InterfacesWithAVirtualObjectBaseShareOneCount)
{
    RefPointer<Implementation> implementation = Make<Implementation>();
    RefPointer<Interface> asInterface(implementation);
    EXPECT_EQ(implementation->GetRefCount(), 2);
    EXPECT_TRUE(asInterface == implementation.Get());
    // Moving hands the reference over, so the count stays at 2 and the source ends up null.
    RefPointer<Interface> moved(std::move(asInterface));
    EXPECT_TRUE(asInterface.IsNull());
    EXPECT_EQ(implementation->GetRefCount(), 2);
}

TEST(ObjectRefPointerTest, HoldsOneReferenceThroughTheObjectPart)
{
    RefPointer<Implementation> implementation = Make<Implementation>();
    {
        ObjectRefPointer<Interface> pointer(implementation.Get());
        EXPECT_EQ(implementation->GetRefCount(), 2);
        ObjectRefPointer<Interface> copy = pointer;
        EXPECT_EQ(implementation->GetRefCount(), 3);
        // Compared as Object pointers, because the address of a virtual base may differ from that
        // of the interface.
        EXPECT_EQ(copy.GetObject(), static_cast<Object*>(implementation.Get()));
    }
    EXPECT_EQ(implementation->GetRefCount(), 1);
}

TEST(AutoPointerTest, DeletesOnlyWhatItOwns)
{
    std::vector<std::string> log;
    auto* borrowed = new Tracked(log);
    {
        AutoPointer<Tracked> owner(new Tracked(log));
        AutoPointer<Tracked> borrower(borrowed, false);
        // Ownership moves along with the pointer; otherwise both would delete the same object at
        // the end of the block.
        AutoPointer<Tracked> moved(std::move(owner));
        EXPECT_FALSE(owner.IsOwner());
    }
    // One entry stands for the one owned object. There is no "final:base" because the object is
    // deleted directly and not through Release.
    EXPECT_EQ(log, (std::vector<std::string>{"destructor"}));
    delete borrowed;
}

TEST(SharedMutexTest, SurvivesTheFirstHolderAndDiesWithTheLastUse)
{
    SharedMutex* mutex = SharedMutex::Create();
    // Create returns the mutex with no uses counted, so the two calls bring the count to 2.
    mutex->AddRef();
    mutex->AddRef();
    EXPECT_EQ(mutex->GetUseCount(), 2);
    mutex->Release();
    {
        SharedMutex::Lock lock(mutex);
        mutex->Release(); // the last holder leaves while the lock is held
        // Locking again on the same thread must not block, and the inner lock must not free the
        // mutex when it ends before the outer one. The raw pointer is dead after this block.
        SharedMutex::Lock nested(mutex);
    }
    // The lock freed the block; LeakSanitizer and AddressSanitizer check the rest.
}
