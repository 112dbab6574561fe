#pragma once

#include "Base/Types.h"

#include <memory>
#include <vector>

class btCollisionShape;
class btCompoundShape;

namespace VARO {

enum class KitGeometryKind
{
    Box,
    Sphere,
    Capsule,
    Cylinder,
    HeightField,
};

// One kit collision shape with exact sizes (no collision margin): the program's own 0.007
// margin and 0.014 tolerance would drown in Bullet's default one. Every kind sits in a
// compound of its own so that resizing keeps the shape that collision objects point at,
// and so that the kit's conventions hold where Bullet's differ: a capsule runs from local
// (0,0,0) to (height,0,0), a height field keeps its heights absolute.
// Shared between collision geometries; the last holder deletes it.
class KitGeometry : public std::enable_shared_from_this<KitGeometry>
{
public:
    static std::shared_ptr<KitGeometry> MakeBox(double edgeX, double edgeY, double edgeZ);
    static std::shared_ptr<KitGeometry> MakeSphere(double radius);
    // Along x from the origin; height is the distance between the centres of the two caps.
    static std::shared_ptr<KitGeometry> MakeCapsule(double radius, double height);
    // Along z, centred on the origin.
    static std::shared_ptr<KitGeometry> MakeCylinder(double radius, double height);
    // columns × rows samples (sample (i, j) at heights[i × rows + j]), z up, centred on
    // the origin in x and y with columns along y and rows along x; heights absolute.
    static std::shared_ptr<KitGeometry> MakeHeightField(u32 columns, u32 rows, double cellLengthColumns,
                                                        double cellLengthRows, const double* heights);

    ~KitGeometry();
    KitGeometry(const KitGeometry&) = delete;
    KitGeometry& operator=(const KitGeometry&) = delete;

    KitGeometryKind GetKind() const { return kind; }

    void GetBoxEdges(double edges[3]) const;
    void SetBoxEdges(const double edges[3]);
    double GetRadius() const { return radius; }
    void SetRadius(double newRadius);
    double GetHeight() const { return height; }
    void SetHeight(double newHeight);

    void GetSampleCounts(u32& columns, u32& rows) const;
    void GetCellLengths(double& columnsLength, double& rowsLength) const;
    // False, with a note on the kit's error channel, for a sample beyond the field.
    bool GetSample(u32 column, u32 row, double& sampleHeight) const;

    btCollisionShape* GetShape() const;

private:
    explicit KitGeometry(KitGeometryKind kind);
    void Rebuild();

    KitGeometryKind kind;
    double boxEdges[3] = {0, 0, 0};
    double radius = 0.0;
    double height = 0.0;
    u32 sampleColumns = 0;
    u32 sampleRows = 0;
    double cellLengths[2] = {0, 0};
    std::vector<double> samples;
    std::unique_ptr<btCompoundShape> outer;
    std::unique_ptr<btCollisionShape> inner;
};

} // namespace VARO
