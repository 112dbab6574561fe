#include "Physics/Kit/KitCollisionGeometry.h"

#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitTransformConversion.h"

#include <btBulletCollisionCommon.h>

#include <utility>

namespace VARO {

static_assert(sizeof(KitCollisionGeometry) <= 256, "a geometry fits the allocator's 256-byte blocks");

KitCollisionGeometry::KitCollisionGeometry(std::shared_ptr<KitGeometry> kitGeometry)
    : geometry(std::move(kitGeometry))
{
}

namespace {

// A compound whose children can stand in for nothing: a disabled child keeps its place
// (the children's order is the geometries') but collides with nothing in the world.
class KitCompoundShape : public btCompoundShape
{
public:
    using btCompoundShape::btCompoundShape;

    void ReplaceChildShape(int index, btCollisionShape* shape)
    {
        m_children[index].m_childShape = shape;
        // Bullet keeps one collision algorithm per child, made for the child's shape; a new
        // revision makes it make them anew.
        ++m_updateRevision;
    }
};

btCollisionShape* NothingShape()
{
    static btEmptyShape nothing;
    return &nothing;
}

// Composites of more children than this, or of no bound, keep a bounds tree: Bullet then
// meets only the children that reach into the other shape, instead of preparing a pair
// for every child of both. Smaller ones are cheaper without.
constexpr u32 treeFrom = 8;

} // namespace

// A bounded composite gets its tree and its room as it fills: most hold one element (a body a
// beam), and ten thousand of them would otherwise each carry room and a tree for sixteen.
// A body's root keeps its tree from the start: the order in which Bullet meets its children
// decides how a closing loop of hinges settles.
KitCollisionGeometry::KitCollisionGeometry(u32 room)
    : composite(std::make_unique<KitCompoundShape>(room == 0, room == 0 ? 0 : 1)), capacity(room)
{
    composite->setMargin(0.0);
}

KitCollisionGeometry::~KitCollisionGeometry()
{
    // A lent geometry that dies first must not stay behind in its composite.
    if (parent)
        parent->RemoveChild(this);
    for (Child& child : children)
        child.geometry->parent = nullptr;
}

void KitCollisionGeometry::SetTransform(const KitTransform& newTransform)
{
    transform = newTransform;
    NoteChange();
    if (object)
        object->setWorldTransform(ToBulletTransform(transform));
}

KitCollisionGeometry::KitCollisionGeometry(std::shared_ptr<const KitCollisionGeometry> sharedComposite)
{
    SetShared(std::move(sharedComposite));
}

void KitCollisionGeometry::SetShared(std::shared_ptr<const KitCollisionGeometry> sharedComposite)
{
    shared = std::move(sharedComposite);
    NoteChange();
    if (object)
        object->setCollisionShape(GetShape());
    if (parent)
        parent->ShowChildShape(this);
}

void KitCollisionGeometry::SetEntryUserData(void* const* table, u32 count)
{
    entryUserData = table;
    entryCount = table ? count : 0;
}

void* KitCollisionGeometry::GetEntryUserData(u32 entry) const
{
    return entry < entryCount ? entryUserData[entry] : nullptr;
}

btCollisionShape* KitCollisionGeometry::GetShape() const
{
    if (composite)
        return composite.get();
    if (geometry)
        return geometry->GetShape();
    return shared ? shared->GetShape() : NothingShape();
}

btCollisionObject* KitCollisionGeometry::GetCollisionObject() const
{
    if (!object)
    {
        object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(GetShape());
        object->setUserPointer(const_cast<KitCollisionGeometry*>(this));
        object->setWorldTransform(ToBulletTransform(transform));
    }
    return object.get();
}

void KitCollisionGeometry::AddChild(std::unique_ptr<KitCollisionGeometry> child)
{
    KitCollisionGeometry* added = child.get();
    AppendChild(added, std::move(child));
}

void KitCollisionGeometry::AddBorrowedChild(KitCollisionGeometry* child)
{
    AppendChild(child, nullptr);
}

void KitCollisionGeometry::AppendChild(KitCollisionGeometry* child,
                                       std::unique_ptr<KitCollisionGeometry> owned)
{
    child->parent = this;
    children.push_back(Child{child, std::move(owned)});
    NoteChange();
    // Appended on its own: a body of thousands of shapes is built one composite at a time.
    if (!composite)
        return;
    composite->addChildShape(ToBulletTransform(child->GetTransform()), child->GetShape());
    if (children.size() > treeFrom && !composite->getDynamicAabbTree())
        composite->createAabbTreeFromChildren();
}

std::unique_ptr<KitCollisionGeometry> KitCollisionGeometry::TakeLastChild()
{
    if (children.empty() || !children.back().owned)
        return nullptr;
    std::unique_ptr<KitCollisionGeometry> child = std::move(children.back().owned);
    children.pop_back();
    child->parent = nullptr;
    NoteChange();
    if (composite)
    {
        composite->removeChildShapeByIndex(composite->getNumChildShapes() - 1);
        composite->recalculateLocalAabb();
    }
    return child;
}

bool KitCollisionGeometry::RemoveChild(KitCollisionGeometry* child)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i].geometry != child)
            continue;
        child->parent = nullptr;
        // The last child takes the place of the removed one, here as in Bullet's compound,
        // so that removing from a body of thousands of composites costs no rebuild.
        if (composite)
            composite->removeChildShapeByIndex(static_cast<int>(i));
        std::swap(children[i], children.back());
        children.pop_back();
        NoteChange();
        return true;
    }
    return false;
}

void KitCollisionGeometry::Refresh()
{
    for (Child& child : children)
        child.geometry->Refresh();
    RebuildComposite();
}

void KitCollisionGeometry::ShowChildShape(const KitCollisionGeometry* child)
{
    if (!composite)
        return;
    for (size_t i = 0; i < children.size() && i < static_cast<size_t>(composite->getNumChildShapes()); ++i)
    {
        if (children[i].geometry != child)
            continue;
        const int index = static_cast<int>(i);
        static_cast<KitCompoundShape*>(composite.get())
            ->ReplaceChildShape(index, child->GetState() == KitGeometryState::Enabled ? child->GetShape()
                                                                                      : NothingShape());
        composite->updateChildTransform(index, ToBulletTransform(child->GetTransform()), true);
        return;
    }
}

void KitCollisionGeometry::NoteChange() const
{
    if (KitPart* body = GetPart())
        body->NoteShapeChange();
}

KitPart* KitCollisionGeometry::GetPart() const
{
    for (const KitCollisionGeometry* level = this; level; level = level->parent)
        if (level->part)
            return level->part;
    return nullptr;
}

// Children carry their own composites or geometries; the compound only points at their
// shapes, so it is rebuilt whenever the children change.
void KitCollisionGeometry::RebuildComposite()
{
    if (!composite)
        return;
    // The compound holds the same children in the same order: each is moved to where it
    // stands now, and its bounds in the tree follow.
    const int count = static_cast<int>(children.size());
    auto* compound = static_cast<KitCompoundShape*>(composite.get());
    for (int i = 0; i < count && i < composite->getNumChildShapes(); ++i)
    {
        const KitCollisionGeometry* child = children[static_cast<size_t>(i)].geometry;
        btCollisionShape* wanted =
            child->GetState() == KitGeometryState::Enabled ? child->GetShape() : NothingShape();
        if (composite->getChildShape(i) != wanted)
            compound->ReplaceChildShape(i, wanted);
    }
    for (int i = 0; i < count && i < composite->getNumChildShapes(); ++i)
        composite->updateChildTransform(
            i, ToBulletTransform(children[static_cast<size_t>(i)].geometry->GetTransform()), false);
    // Bullet only ever widens the bounds as children come; they must shrink as well.
    composite->recalculateLocalAabb();
}

} // namespace VARO
