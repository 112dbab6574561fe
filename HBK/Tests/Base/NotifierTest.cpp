/*
 * Checks the order and the lifetime rules of subjects and their observers, above all what happens
 * when observers come and go while a notification is running. Fixture connects three observers in
 * the order A, B, C; firing the subject makes them write their names to a shared log and then run
 * an optional handler that changes the connections. Tests compare both the log and the order of
 * observers left in the subject. Observers for a single subject and for many subjects are covered
 * separately.
 */
#include "Base/Notifier.h"
#include "Base/RefPointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VARO;

namespace {

// The observer's base class names the subject before the subject can be defined, since the subject
// in turn derives from a notifier of the observer.
class TestSubject;

class TestObserver : public Observer<TestSubject, TestObserver>
{
public:
    explicit TestObserver(std::string givenName, std::vector<std::string>* sharedLog = nullptr)
        : name(std::move(givenName)), log(sharedLog)
    {
    }

    void OnEvent()
    {
        // The name is logged before the handler runs, so an observer whose handler throws or
        // disconnects it still appears in the log.
        if (log)
            log->push_back(name);
        if (onEvent)
            onEvent();
    }
    void OnConnect(TestSubject*) override { Record("connect:" + name); }
    void OnDisconnect(TestSubject*) override { Record("disconnect:" + name); }

    std::function<void()> onEvent;

private:
    // Does nothing until a test sets a list, so connections made earlier, as in Fixture, leave no
    // entries.
    void Record(const std::string& entry)
    {
        if (connections)
            connections->push_back(entry);
    }

public:
    std::string name;
    std::vector<std::string>* log;
    std::vector<std::string>* connections = nullptr;
};

class TestSubject : public Notifier<TestObserver>
{
public:
    void Fire() { Notify(&TestObserver::OnEvent); }
};

class MultiSubject;

class MultiObserver : public ObserverN<MultiSubject, MultiObserver>
{
public:
    void OnDisconnect(MultiSubject*) override { ++disconnects; }
    int disconnects = 0;
};

class MultiSubject : public Notifier<MultiObserver>
{
};

// Keeps observers alive on the stack of the test; nobody releases them.
struct Fixture
{
    // Members are destroyed in reverse order, so the log, declared first, outlasts the observers
    // that point to it.
    std::vector<std::string> log;
    RefPointer<TestSubject> subject = Make<TestSubject>();
    RefPointer<TestObserver> a = Make<TestObserver>("A", &log);
    RefPointer<TestObserver> b = Make<TestObserver>("B", &log);
    RefPointer<TestObserver> c = Make<TestObserver>("C", &log);

    Fixture()
    {
        a->Connect(subject.Get());
        b->Connect(subject.Get());
        c->Connect(subject.Get());
    }

    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (TestObserver* observer : subject->GetObservers())
            names.push_back(observer->name);
        return names;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST(NotifierTest, RemovingOutsideANotificationMovesTheLastObserverIntoThePlace)
{
    Fixture f;
    f.a->Disconnect();
    // Outside a notification the gap is filled with the last observer, so removing A from A, B, C
    // gives C, B. Code must not count on the order surviving a removal.
    EXPECT_EQ(f.Order(), (Names{"C", "B"}));
}

TEST(NotifierTest, RemovingDuringANotificationKeepsEveryoneElseCalledOnce)
{
    struct Case
    {
        const char* description;
        std::function<void(Fixture&)> setUp;
        Names called;
        Names after;
    };
    // In contrast to the removal above, removing during a notification keeps the order of those
    // that remain. An observer not yet reached is skipped, and one already called is not called
    // again.
    const Case cases[] = {
        {"A removes B",
         [](Fixture& f) { f.a->onEvent = [&f] { f.b->Disconnect(); }; },
         {"A", "C"},
         {"A", "C"}},
        {"B removes itself",
         [](Fixture& f) { f.b->onEvent = [&f] { f.b->Disconnect(); }; },
         {"A", "B", "C"},
         {"A", "C"}},
        {"C removes A, already called",
         [](Fixture& f) { f.c->onEvent = [&f] { f.a->Disconnect(); }; },
         {"A", "B", "C"},
         {"B", "C"}},
        {"B removes and re-attaches A",
         [](Fixture& f) {
             f.b->onEvent = [&f] {
                 f.a->Disconnect();
                 // A goes to the end of the list, beyond the range fixed when the notification
                 // began, so it is not called a second time in this round.
                 f.a->Connect(f.subject.Get());
             };
         },
         {"A", "B", "C"},
         {"B", "C", "A"}},
    };
    for (const Case& test : cases)
    {
        // Every case gets a new Fixture, because its handlers change the connections and hold a
        // reference to it.
        Fixture f;
        test.setUp(f);
        f.subject->Fire();
        EXPECT_EQ(f.log, test.called) << test.description;
        EXPECT_EQ(f.Order(), test.after) << test.description;
    }
}

TEST(NotifierTest, ObserverAttachedDuringANotificationWaitsForTheNext)
{
    Fixture f;
    RefPointer<TestObserver> d = Make<TestObserver>("D", &f.log);
    f.a->onEvent = [&] { d->Connect(f.subject.Get()); };
    f.subject->Fire();
    // D was attached while A was being called, but the running notification covers only the
    // observers present at its start.
    EXPECT_EQ(f.log, (Names{"A", "B", "C"}));
    f.log.clear();
    f.subject->Fire();
    EXPECT_EQ(f.log, (Names{"A", "B", "C", "D"}));
}

TEST(NotifierTest, NestedNotificationsEachRunTheirOwnRange)
{
    Fixture f;
    bool nested = false;
    f.a->onEvent = [&] {
        // Only the first call to A fires again; without the flag the nesting would never end.
        if (!nested)
        {
            nested = true;
            f.subject->Fire();
        }
    };
    f.b->onEvent = [&] { f.c->Disconnect(); };
    f.subject->Fire();
    // The outer round logs A, whose handler starts the inner round. That one logs A and B, and B
    // removes C before its turn. Back in the outer round B is logged and C is skipped again, which
    // gives A, A, B, B.
    EXPECT_EQ(f.log, (Names{"A", "A", "B", "B"}));
}

TEST(NotifierTest, AThrowingObserverLeavesTheSubjectUsable)
{
    Fixture f;
    f.b->onEvent = [] { throw 1; };
    // The exception leaves Fire, but the subject must still notice that the notification is over.
    // If it did not, the removal below would keep the order B, C instead of giving C, B.
    EXPECT_THROW(f.subject->Fire(), int);
    f.b->onEvent = nullptr;
    f.log.clear();
    f.a->Disconnect(); // outside a notification again: unordered removal
    EXPECT_EQ(f.Order(), (Names{"C", "B"}));
}

TEST(NotifierTest, ConnectingTellsOnlyOnRealChanges)
{
    std::vector<std::string> connections;
    RefPointer<TestSubject> first = Make<TestSubject>();
    RefPointer<TestSubject> second = Make<TestSubject>();
    RefPointer<TestObserver> observer = Make<TestObserver>("O");
    observer->connections = &connections;
    observer->Connect(first.Get());
    // Connecting to the current subject again reports nothing, while moving to another one reports
    // a disconnect before the new connect.
    observer->Connect(first.Get());
    observer->Connect(second.Get());
    EXPECT_EQ(connections, (Names{"connect:O", "disconnect:O", "connect:O"}));
    EXPECT_EQ(first->GetObserverCount(), 0u);
    EXPECT_EQ(observer->GetSubject(), second.Get());
}

TEST(NotifierTest, ADyingSubjectDetachesItsObserversLastFirst)
{
    std::vector<std::string> connections;
    RefPointer<TestObserver> a = Make<TestObserver>("A");
    RefPointer<TestObserver> b = Make<TestObserver>("B");
    {
        RefPointer<TestSubject> subject = Make<TestSubject>();
        a->Connect(subject.Get());
        b->Connect(subject.Get());
        // The list is set only after connecting, so it records just the disconnects caused by the
        // subject's end.
        a->connections = &connections;
        b->connections = &connections;
    }
    EXPECT_EQ(connections, (Names{"disconnect:B", "disconnect:A"}));
    EXPECT_EQ(a->GetSubject(), nullptr);
    EXPECT_EQ(b->GetSubject(), nullptr);
}

TEST(NotifierTest, ADyingObserverLeavesItsSubjectSilently)
{
    RefPointer<TestSubject> subject = Make<TestSubject>();
    {
        RefPointer<TestObserver> observer = Make<TestObserver>("A");
        observer->Connect(subject.Get());
    }
    EXPECT_EQ(subject->GetObserverCount(), 0u);
    RefPointer<TestObserver> stranger = Make<TestObserver>("S");
    // Removing an observer that was never attached has no effect.
    subject->RemoveObserver(stranger.Get());
    EXPECT_EQ(subject->GetObserverCount(), 0u);
}

TEST(ObserverNTest, AttachesToManySubjectsOnce)
{
    RefPointer<MultiSubject> first = Make<MultiSubject>();
    RefPointer<MultiObserver> observer = Make<MultiObserver>();
    {
        RefPointer<MultiSubject> second = Make<MultiSubject>();
        observer->Connect(first.Get());
        // A repeated connect adds no second entry on either side, so the counts below stay at one
        // observer and two subjects.
        observer->Connect(first.Get());
        observer->Connect(second.Get());
        EXPECT_EQ(first->GetObserverCount(), 1u);
        EXPECT_EQ(observer->GetSubjects().GetSize(), 2u);
        observer->Disconnect(first.Get());
        EXPECT_EQ(observer->disconnects, 1);
    }
    // The first disconnect was explicit; the second came from the other subject being destroyed at
    // the end of the scope, which also removed it from the observer's list.
    EXPECT_EQ(observer->disconnects, 2);
    EXPECT_TRUE(observer->GetSubjects().IsEmpty());
    observer->Connect(first.Get());
    observer = nullptr;
    EXPECT_EQ(first->GetObserverCount(), 0u);
}
