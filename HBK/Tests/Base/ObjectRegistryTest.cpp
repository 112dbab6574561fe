/*
 * Checks a registry that keeps reference-counted objects under four-character codes. Tests either
 * register an object directly or ask through GetObject with an instantiator, which is called when
 * the code is still free. Helper services write their life events into a log shared with the
 * fixture, so a test proves order by comparing that log with a list. Another helper asks the
 * registry from a second thread to find out whether it is locked during callbacks. Whatever writes
 * to the log or uses the probes has to be released before they go out of scope.
 */
#include "Base/ObjectRegistry.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/ObjectRegistryObserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

std::string CodeText(u32 code)
{
    // Each cast keeps the low eight bits, so the shifts peel off one character at a time, highest
    // byte first: 0x55504452 becomes 'U', 'P', 'D', 'R'.
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

// Records its unregistration and destruction in a shared log.
class LoggingService : public ObjectRegistryObserver
{
public:
    LoggingService(std::vector<std::string>& sharedLog, bool accepts = true)
        : log(sharedLog), acceptRegistration(accepts)
    {
    }
    ~LoggingService() override { log.push_back("delete " + name); }

    bool OnRegister(ObjectRegistry*, u32 code) override
    {
        // The name is stored even when the registration is refused, since the destructor needs it
        // for its log entry.
        name = CodeText(code);
        return acceptRegistration;
    }
    void OnUnregister(ObjectRegistry*, u32 code) override { log.push_back("unregister " + CodeText(code)); }

private:
    std::vector<std::string>& log;
    bool acceptRegistration;
    std::string name;
};

class CountingInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override
    {
        ++calls;
        return Make<Object>();
    }
    int calls = 0;
};

// Asks the registry from other threads. A registry locked by the asking test's thread keeps
// a probe waiting until it is unlocked, so the probes are joined only at the end.
class RegistryProbes
{
public:
    explicit RegistryProbes(ObjectRegistry& probed) : registry(probed) {}
    ~RegistryProbes()
    {
        // Destroying a thread that is still joinable ends the process, and the probes use this
        // object's registry reference, so they must finish before it goes.
        for (std::thread& probe : probes)
            probe.join();
    }

    // Whether another thread gets an answer within a generous bound.
    bool AnotherThreadCanUse()
    {
        // The promise is shared with the probe because this method may time out and return while
        // the probe still waits; the probe's own copy keeps the promise alive until it sets the
        // value.
        auto answered = std::make_shared<std::promise<void>>();
        std::future<void> answer = answered->get_future();
        probes.emplace_back([this, answered] {
            registry.Find(FourCharCode("ANY "));
            answered->set_value();
        });
        // A registry that stays locked costs the full 30 seconds and yields false, so a faulty
        // lock shows up as a failed check and not as a hang here.
        return answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }

private:
    ObjectRegistry& registry;
    std::vector<std::thread> probes;
};

class ObjectRegistryTest : public ::testing::Test
{
protected:
    RefPointer<ObjectRegistry> registry = Make<ObjectRegistry>();
    // Members are destroyed in reverse order, so the log goes before the registry. A test that
    // registers services writing to it must empty the registry before it ends.
    std::vector<std::string> log;
};

TEST(FourCharCodeTest, FirstCharacterIsMostSignificant)
{
    // The bytes are the ASCII values in reading order: 'U' is 0x55, 'P' 0x50, 'D' 0x44 and 'R'
    // 0x52.
    EXPECT_EQ(FourCharCode("UPDR"), 0x55504452u);
    // Capitals come before small letters in ASCII, 0x55 against 0x75 in the top byte. The release
    // order tested further down depends on this.
    EXPECT_LT(FourCharCode("UPDR"), FourCharCode("updr"));
}

TEST_F(ObjectRegistryTest, GetObjectCreatesOnceThenReturnsTheSameObject)
{
    CountingInstantiator instantiator;
    const RefPointer<Object> first = registry->GetObject(FourCharCode("TEST"), instantiator);
    const RefPointer<Object> second = registry->GetObject(FourCharCode("TEST"), instantiator);
    // Without this check two null answers would compare equal and pass the next line.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(instantiator.calls, 1);
    EXPECT_EQ(registry->Find(FourCharCode("TEST")), first);
    EXPECT_FALSE(registry->Find(FourCharCode("NONE")));
}

TEST_F(ObjectRegistryTest, InstantiatorMayAskForAnotherService)
{
    class NestedInstantiator : public ObjectRegistryInstantiator
    {
    public:
        explicit NestedInstantiator(ObjectRegistry& ownerRegistry) : registry(ownerRegistry) {}
        RefPointer<Object> Create() override
        {
            CountingInstantiator inner;
            // This call enters the registry while the outer GetObject is still waiting for Create
            // to return, and it registers its own code before "OUTR" is taken.
            registry.GetObject(FourCharCode("INNR"), inner);
            return Make<Object>();
        }
        ObjectRegistry& registry;
    } nested(*registry);

    EXPECT_TRUE(registry->GetObject(FourCharCode("OUTR"), nested));
    EXPECT_TRUE(registry->Find(FourCharCode("INNR")));
    EXPECT_TRUE(registry->Find(FourCharCode("OUTR")));
}

// Instantiators and destructors take other locks (the object factory's, the file system's)
// under which the registry is asked: running them with the registry locked inverts that order.
TEST_F(ObjectRegistryTest, CreatesAndReleasesWithTheRegistryUnlocked)
{
    class ProbingService : public ObjectRegistryObserver
    {
    public:
        ProbingService(RegistryProbes& sharedProbes, std::vector<std::string>& sharedLog)
            : probes(sharedProbes), log(sharedLog)
        {
        }
        ~ProbingService() override { log.push_back(probes.AnotherThreadCanUse() ? "free" : "locked"); }
        bool OnRegister(ObjectRegistry*, u32) override { return true; }
        void OnUnregister(ObjectRegistry*, u32) override
        {
            log.push_back(probes.AnotherThreadCanUse() ? "free" : "locked");
        }
        RegistryProbes& probes;
        std::vector<std::string>& log;
    };
    class ProbingInstantiator : public ObjectRegistryInstantiator
    {
    public:
        ProbingInstantiator(RegistryProbes& sharedProbes, std::vector<std::string>& sharedLog)
            : probes(sharedProbes), log(sharedLog)
        {
        }
        RefPointer<Object> Create() override
        {
            log.push_back(probes.AnotherThreadCanUse() ? "free" : "locked");
            return Make<ProbingService>(probes, log);
        }
        RegistryProbes& probes;
        std::vector<std::string>& log;
    };
    // The service created below keeps references to the probes and the log, so RemoveAll has to
    // destroy it while both still exist.
    RegistryProbes probes(*registry);
    ProbingInstantiator instantiator(probes, log);

    ASSERT_TRUE(registry->GetObject(FourCharCode("PROB"), instantiator));
    registry->RemoveAll();
    // One entry comes from Create, one from OnUnregister and one from the destructor, in that
    // order. A "locked" entry tells by its position which callback ran under the lock.
    const std::vector<std::string> expected = {"free", "free", "free"};
    EXPECT_EQ(log, expected);
}

TEST_F(ObjectRegistryTest, ThreadsAskingAtOnceGetOneObject)
{
    // Each thread gets its own instantiator, so the plain call counters are not shared between
    // threads. How many of them were called is left open, as threads that ask at once may each
    // create a candidate.
    CountingInstantiator instantiators[8];
    // Sized up front so that the threads write to separate elements and the vector does not
    // reallocate under them.
    std::vector<RefPointer<Object>> answers(8);
    std::vector<std::thread> threads;
    for (int index = 0; index < 8; ++index)
    {
        threads.emplace_back(
            [&, index] { answers[index] = registry->GetObject(FourCharCode("ONCE"), instantiators[index]); });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(answers[0]);
    for (const RefPointer<Object>& answer : answers)
        EXPECT_EQ(answer, answers[0]);
    EXPECT_EQ(answers[0], registry->Find(FourCharCode("ONCE")));
    // The one registered has the registry's count and those of the answers.
    EXPECT_EQ(answers[0]->GetRefCount(), 9);
}

TEST_F(ObjectRegistryTest, TakenCodeOrRefusingObserverIsNotRegistered)
{
    RefPointer<Object> first = Make<Object>();
    RefPointer<Object> second = Make<Object>();
    EXPECT_TRUE(registry->Register(FourCharCode("TAKN"), first.Get()));
    EXPECT_FALSE(registry->Register(FourCharCode("TAKN"), second.Get()));
    EXPECT_EQ(registry->Find(FourCharCode("TAKN")), first);
    // The local pointer is the sole owner again, which shows that the refused registration left no
    // reference behind.
    EXPECT_EQ(second->GetRefCount(), 1);

    RefPointer<Object> refusing = Make<LoggingService>(log, false);
    EXPECT_FALSE(registry->Register(FourCharCode("RFSE"), refusing.Get()));
    EXPECT_EQ(refusing->GetRefCount(), 1);
    EXPECT_FALSE(registry->Find(FourCharCode("RFSE")));
}

TEST_F(ObjectRegistryTest, RemoveAllReleasesInAscendingCodeOrder)
{
    for (const char* code : {"updr", "STOR", "UPDR", "OFAC"})
    {
        // The casts to u32 would sign-extend a negative char, so this suits plain ASCII codes:
        // "OFAC" becomes 0x4F464143.
        const u32 value = (static_cast<u32>(code[0]) << 24) | (static_cast<u32>(code[1]) << 16) |
                          (static_cast<u32>(code[2]) << 8) | static_cast<u32>(code[3]);
        // A new object starts with a count of zero, so the registry holds the sole reference and
        // RemoveAll destroys the service on the spot.
        ASSERT_TRUE(registry->Register(value, new LoggingService(log)));
    }
    registry->RemoveAll();
    // The codes were registered in a different order, so this list can come only from sorting by
    // value. Each service is deleted before the next one is unregistered.
    const std::vector<std::string> expected = {
        "unregister OFAC", "delete OFAC", "unregister STOR", "delete STOR",
        "unregister UPDR", "delete UPDR", "unregister updr", "delete updr",
    };
    EXPECT_EQ(log, expected);

    // The registry stays usable after RemoveAll, and the one call shows that "OFAC" was really
    // free again.
    CountingInstantiator instantiator;
    EXPECT_TRUE(registry->GetObject(FourCharCode("OFAC"), instantiator));
    EXPECT_EQ(instantiator.calls, 1);
}

TEST_F(ObjectRegistryTest, ReleasingTheRegistryEmptiesIt)
{
    registry->Register(FourCharCode("LAST"), new LoggingService(log));
    registry = nullptr;
    const std::vector<std::string> expected = {"unregister LAST", "delete LAST"};
    EXPECT_EQ(log, expected);
}

} // namespace
