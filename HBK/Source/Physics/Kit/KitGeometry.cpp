/*
 * Builds Bullet shapes for boxes, spheres, capsules, cylinders and height fields from stored
 * dimensions. Each Make function stores its dimensions and then calls Rebuild, which the setters
 * call again after a change. Rebuild replaces the inner shape inside an outer compound that lives
 * as long as the geometry. GetShape hands out that compound, so its address stays valid when the
 * inner shape is replaced, and its child transform can shift the shape from Bullet's centred
 * placement.
 */
#include "Physics/Kit/KitGeometry.h"

#include "Physics/Kit/KitMessages.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>

namespace VARO {

KitGeometry::KitGeometry(KitGeometryKind geometryKind) : kind(geometryKind)
{
    // The compound never holds more than one child, so it gets room for one and no bounds tree.
    outer = std::make_unique<btCompoundShape>(false, 1);
    outer->setMargin(0.0);
}

KitGeometry::~KitGeometry()
{
    // The compound only points at the inner shape, so the two are parted before either is
    // destroyed.
    if (outer->getNumChildShapes() > 0)
        outer->removeChildShapeByIndex(0);
}

std::shared_ptr<KitGeometry> KitGeometry::MakeBox(double edgeX, double edgeY, double edgeZ)
{
    std::shared_ptr<KitGeometry> geometry(new KitGeometry(KitGeometryKind::Box));
    geometry->boxEdges[0] = edgeX;
    geometry->boxEdges[1] = edgeY;
    geometry->boxEdges[2] = edgeZ;
    geometry->Rebuild();
    return geometry;
}

std::shared_ptr<KitGeometry> KitGeometry::MakeSphere(double sphereRadius)
{
    std::shared_ptr<KitGeometry> geometry(new KitGeometry(KitGeometryKind::Sphere));
    geometry->radius = sphereRadius;
    geometry->Rebuild();
    return geometry;
}

std::shared_ptr<KitGeometry> KitGeometry::MakeCapsule(double capsuleRadius, double capsuleHeight)
{
    std::shared_ptr<KitGeometry> geometry(new KitGeometry(KitGeometryKind::Capsule));
    geometry->radius = capsuleRadius;
    geometry->height = capsuleHeight;
    geometry->Rebuild();
    return geometry;
}

std::shared_ptr<KitGeometry> KitGeometry::MakeCylinder(double cylinderRadius, double cylinderHeight)
{
    std::shared_ptr<KitGeometry> geometry(new KitGeometry(KitGeometryKind::Cylinder));
    geometry->radius = cylinderRadius;
    geometry->height = cylinderHeight;
    geometry->Rebuild();
    return geometry;
}

std::shared_ptr<KitGeometry> KitGeometry::MakeHeightField(u32 columns, u32 rows, double cellLengthColumns,
                                                          double cellLengthRows, const double* heights)
{
    std::shared_ptr<KitGeometry> geometry(new KitGeometry(KitGeometryKind::HeightField));
    geometry->sampleColumns = columns;
    geometry->sampleRows = rows;
    geometry->cellLengths[0] = cellLengthColumns;
    geometry->cellLengths[1] = cellLengthRows;
    // The samples are copied, columns × rows of them (3 columns of 4 rows read 12 values), so the
    // caller's array may go afterwards. The cast makes the product size_t, so it isn't cut to 32
    // bits where size_t is wider.
    geometry->samples.assign(heights, heights + static_cast<size_t>(columns) * rows);
    geometry->Rebuild();
    return geometry;
}

void KitGeometry::GetBoxEdges(double edges[3]) const
{
    std::copy(boxEdges, boxEdges + 3, edges);
}

void KitGeometry::SetBoxEdges(const double edges[3])
{
    std::copy(edges, edges + 3, boxEdges);
    Rebuild();
}

void KitGeometry::SetRadius(double newRadius)
{
    // Kinds that don't use the radius store it all the same and are rebuilt with the size they
    // had.
    radius = newRadius;
    Rebuild();
}

void KitGeometry::SetHeight(double newHeight)
{
    height = newHeight;
    Rebuild();
}

void KitGeometry::GetSampleCounts(u32& columns, u32& rows) const
{
    columns = sampleColumns;
    rows = sampleRows;
}

void KitGeometry::GetCellLengths(double& columnsLength, double& rowsLength) const
{
    columnsLength = cellLengths[0];
    rowsLength = cellLengths[1];
}

bool KitGeometry::GetSample(u32 column, u32 row, double& sampleHeight) const
{
    // Both indices are checked, since a row too far could still land inside the array: with 4
    // rows, column 0, row 4 would read column 1, row 0. On failure sampleHeight is left alone.
    if (column >= sampleColumns || row >= sampleRows)
    {
        KitMessages::Write(KitMessageChannel::Error, "KitGeometry::GetSample: the sample lies beyond the field\n");
        return false;
    }
    sampleHeight = samples[static_cast<size_t>(column) * sampleRows + row];
    return true;
}

btCollisionShape* KitGeometry::GetShape() const
{
    return outer.get();
}

void KitGeometry::Rebuild()
{
    // The old inner shape must leave the compound first, because assigning the new one below
    // deletes it.
    if (outer->getNumChildShapes() > 0)
        outer->removeChildShapeByIndex(0);
    btTransform offset = btTransform::getIdentity();
    switch (kind)
    {
    case KitGeometryKind::Box:
        // Bullet takes half extents: an edge of 2 becomes 1 on each side of the centre.
        inner = std::make_unique<btBoxShape>(btVector3(boxEdges[0] / 2, boxEdges[1] / 2, boxEdges[2] / 2));
        break;
    case KitGeometryKind::Sphere:
        inner = std::make_unique<btSphereShape>(radius);
        break;
    case KitGeometryKind::Capsule:
        // Bullet's height runs between the centres of the two caps. The offset puts the first of
        // them at the origin: radius 1 and height 4 span x from -1 to 5 instead of -3 to 3.
        inner = std::make_unique<btCapsuleShapeX>(radius, height);
        offset.setOrigin(btVector3(height / 2, 0, 0));
        break;
    case KitGeometryKind::Cylinder:
        inner = std::make_unique<btCylinderShapeZ>(btVector3(radius, radius, height / 2));
        break;
    case KitGeometryKind::HeightField: {
        // An empty field takes 0 for both, as there is no element to dereference. For samples from
        // 1 to 5 the offset below is 3, which brings them back to their given heights.
        const auto [lowest, highest] = samples.empty() ? std::pair<double, double>(0.0, 0.0)
                                                       : std::pair<double, double>(
                                                             *std::min_element(samples.begin(), samples.end()),
                                                             *std::max_element(samples.begin(), samples.end()));
        // Sample (column, row) lies at data[column × rows + row]: rows run along Bullet's
        // first axis (x), columns along its second (y).
        auto field = std::make_unique<btHeightfieldTerrainShape>(static_cast<int>(sampleRows),
                                                                 static_cast<int>(sampleColumns), samples.data(),
                                                                 lowest, highest, 2, false);
        // Bullet's grid has unit cells, so the scale sets their size, with the two lengths swapped
        // because rows run along x: 5 rows 2 apart span 8.
        field->setLocalScaling(btVector3(cellLengths[1], cellLengths[0], 1.0));
        // Bullet centres the field between its lowest and highest sample.
        offset.setOrigin(btVector3(0, 0, (lowest + highest) / 2));
        inner = std::move(field);
        break;
    }
    }
    // Set before the shape joins the compound, which takes its child's bounds as it is added.
    inner->setMargin(0.0);
    outer->addChildShape(offset, inner.get());
}

} // namespace VARO
