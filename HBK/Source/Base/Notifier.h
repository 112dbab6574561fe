#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"

namespace VARO {

// The subject side of a notification. Observers are uncounted. Observers may
// attach and detach, and the subject may notify again, from inside a
// notification: every running notification registers an Iterator whose range
// RemoveObserver keeps consistent.
template <class Subject, class ObserverType>
class NotifierT : public virtual Object
{
public:
    struct Iterator
    {
        BasicArray<Iterator*>* iterators = nullptr;
        u32 index = 0;
        u32 count = 0;
    };

    void FinalRelease() override
    {
        DetachAllObservers();
        Object::FinalRelease();
    }

    // Used by the observer templates; call Connect on the observer instead.
    void AddObserver(ObserverType* observer) { observers.Append(observer); }

    // Neither tells the observer nor changes its subject.
    void RemoveObserver(ObserverType* observer)
    {
        const u32 position = observers.Find(observer);
        if (position == BasicArray<ObserverType*>::npos)
            return;
        if (iterators.IsEmpty())
        {
            observers.EraseUnordered(position);
            return;
        }
        observers.Erase(position);
        for (Iterator* iterator : iterators)
        {
            if (iterator->index > position)
                --iterator->index;
            if (iterator->count > position)
                --iterator->count;
        }
    }

    const BasicArray<ObserverType*>& GetObservers() const { return observers; }
    u32 GetObserverCount() const { return observers.GetSize(); }

protected:
    // Calls `call(observer)` on every observer attached when the
    // notification starts, in list order.
    template <class Call>
    void ForEachObserver(Call&& call)
    {
        Iterator iterator{&iterators, 0, observers.GetSize()};
        iterators.Append(&iterator);
        struct Unregister
        {
            BasicArray<Iterator*>& iterators;
            ~Unregister() { iterators.RemoveLast(); }
        } unregister{iterators};
        while (iterator.index < iterator.count)
        {
            ObserverType* observer = observers[iterator.index];
            ++iterator.index;
            call(observer);
        }
    }

    template <class Method, class... Args>
    void Notify(Method method, Args&&... args)
    {
        ForEachObserver([&](ObserverType* observer) { (observer->*method)(args...); });
    }

    // Detaches from the last observer to the first, telling each.
    void DetachAllObservers()
    {
        Subject* self = static_cast<Subject*>(this);
        while (!observers.IsEmpty())
        {
            ObserverType* observer = observers.GetLast();
            RemoveObserver(observer);
            observer->SubjectDetached(self);
        }
    }

private:
    BasicArray<ObserverType*> observers;
    BasicArray<Iterator*> iterators;
};

// Fixes the subject type that belongs to an observer interface, which names
// it as `SubjectType`.
template <class ObserverType>
class Notifier : public NotifierT<typename ObserverType::SubjectType, ObserverType>
{
};

// The observer side, attached to one subject at a time.
template <class Subject, class ObserverType>
class Observer : public virtual Object
{
public:
    using SubjectType = Subject;

    void FinalRelease() override
    {
        Disconnect();
        Object::FinalRelease();
    }

    virtual void OnConnect(Subject* /*subject*/) {}
    virtual void OnDisconnect(Subject* /*subject*/) {}

    void Connect(Subject* newSubject)
    {
        if (subject == newSubject)
            return;
        Disconnect();
        subject = newSubject;
        subject->AddObserver(Self());
        OnConnect(newSubject);
    }

    void Disconnect()
    {
        if (!subject)
            return;
        Subject* old = subject;
        old->RemoveObserver(Self());
        subject = nullptr;
        OnDisconnect(old);
    }

    Subject* GetSubject() const { return subject; }

    // Called by a dying subject after it removed this observer.
    void SubjectDetached(Subject* old)
    {
        subject = nullptr;
        OnDisconnect(old);
    }

private:
    ObserverType* Self() { return static_cast<ObserverType*>(this); }

    Subject* subject = nullptr;
};

// The observer side, attached to any number of subjects.
template <class Subject, class ObserverType>
class ObserverN : public virtual Object
{
public:
    using SubjectType = Subject;

    // Leaves every subject silently.
    void FinalRelease() override
    {
        for (Subject* subject : subjects)
            subject->RemoveObserver(Self());
        subjects.Clear();
        Object::FinalRelease();
    }

    virtual void OnConnect(Subject* /*subject*/) {}
    virtual void OnDisconnect(Subject* /*subject*/) {}

    void Connect(Subject* subject)
    {
        if (subjects.Contains(subject))
            return;
        subjects.Append(subject);
        subject->AddObserver(Self());
    }

    void Disconnect(Subject* subject)
    {
        if (!subjects.Remove(subject))
            return;
        subject->RemoveObserver(Self());
        OnDisconnect(subject);
    }

    const BasicArray<Subject*>& GetSubjects() const { return subjects; }

    // Called by a dying subject after it removed this observer.
    void SubjectDetached(Subject* old)
    {
        subjects.Remove(old);
        OnDisconnect(old);
    }

private:
    ObserverType* Self() { return static_cast<ObserverType*>(this); }

    BasicArray<Subject*> subjects;
};

} // namespace VARO
