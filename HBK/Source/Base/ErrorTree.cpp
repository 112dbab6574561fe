/*
 * A tree of error nodes in which each parent owns a doubly linked list of children. Scope nodes
 * group others and derive their handled state from them, while report nodes carry their own flag.
 */
#include "Base/ErrorTree.h"

#include "Base/VisitFunction.h"

namespace VARO {

ErrorTree::ErrorTree(u64 errorCode, const String& text, bool scope)
    : code(errorCode), description(text), isScope(scope)
{
}

ErrorTree::~ErrorTree()
{
    while (firstChild != nullptr)
    {
        ErrorTree* child = firstChild;
        // Unlinking moves firstChild on, which is what ends the loop.
        UnlinkChild(child);
        delete child;
    }
}

bool ErrorTree::IsHandled() const
{
    return isScope ? AreChildrenHandled() : handled;
}

// A scope without children counts as handled; nested scopes are asked recursively through
// IsHandled.
bool ErrorTree::AreChildrenHandled() const
{
    for (const ErrorTree* child = firstChild; child != nullptr; child = child->next)
    {
        if (!child->IsHandled())
            return false;
    }
    return true;
}

// Visits direct reports only, without descending into scopes. The next link is read after the
// visit, so a visitor must not unlink or delete its node.
void ErrorTree::VisitChildren(VisitFunction* visitor)
{
    for (ErrorTree* child = firstChild; child != nullptr; child = child->next)
    {
        if (!child->isScope)
            visitor->Visit(child);
    }
}

bool ErrorTree::HasReportChildren() const
{
    return GetFirstReportChild() != nullptr;
}

ErrorTree* ErrorTree::GetFirstReportChild() const
{
    for (ErrorTree* child = firstChild; child != nullptr; child = child->next)
    {
        if (!child->isScope)
            return child;
    }
    return nullptr;
}

// Overwrites the child's links, so the child must not be in a list already.
void ErrorTree::AddChildFirst(ErrorTree* child)
{
    child->parent = this;
    child->previous = nullptr;
    child->next = firstChild;
    if (firstChild != nullptr)
        firstChild->previous = child;
    firstChild = child;
}

// The child must belong to this node; afterwards the caller owns it.
void ErrorTree::UnlinkChild(ErrorTree* child)
{
    if (child->previous != nullptr)
        child->previous->next = child->next;
    else
        firstChild = child->next;
    if (child->next != nullptr)
        child->next->previous = child->previous;
    child->parent = nullptr;
    child->next = nullptr;
    child->previous = nullptr;
}

} // namespace VARO
