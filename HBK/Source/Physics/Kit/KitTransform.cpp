/*
 * Builds and combines rigid transforms in double precision. Matrices from outside go through a
 * Gram-Schmidt step on the way in, so their axes come out unit, square and right-handed; quarter
 * turns instead write exact entries over the default identity. Products get no such clean-up, so
 * they stay rigid only up to rounding.
 */
#include "Physics/Kit/KitTransform.h"

#include "Base/Geometry/Matrix3D.h"

#include <cmath>

namespace VARO {

namespace {

// False when the column is too short to have a direction.
bool Normalise(double* column)
{
    const double length = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
    // Written as a negated comparison so that a NaN length fails too; the column is then left
    // unchanged for the caller to replace.
    if (!(length > 1e-12) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 3; ++i)
        column[i] /= length;
    return true;
}

// Some unit column square to the unit column x.
void SquareTo(const double* x, double* y)
{
    // Crossing with the axis x leans on least keeps the product long, at least about 0.8 for a
    // unit x, so normalising it cannot fail. For x = (1, 0, 0) axis 1 is picked and y becomes (0,
    // 0, 1).
    const int smallest = std::fabs(x[0]) <= std::fabs(x[1]) && std::fabs(x[0]) <= std::fabs(x[2]) ? 0
                         : std::fabs(x[1]) <= std::fabs(x[2])                                   ? 1
                                                                                                : 2;
    double axis[3] = {0, 0, 0};
    axis[smallest] = 1.0;
    y[0] = x[1] * axis[2] - x[2] * axis[1];
    y[1] = x[2] * axis[0] - x[0] * axis[2];
    y[2] = x[0] * axis[1] - x[1] * axis[0];
    Normalise(y);
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Gram-Schmidt on the three axis columns; the third is rebuilt as the cross product.
void Orthonormalise(double* m)
{
    double* x = m;
    double* y = m + 4;
    double* z = m + 8;
    if (!Normalise(x))
    {
        x[0] = 1.0;
        x[1] = x[2] = 0.0;
    }
    const double along = Dot(x, y);
    for (int i = 0; i < 3; ++i)
        y[i] -= along * x[i];
    if (!Normalise(y))
        SquareTo(x, y);
    // The incoming z is never read, which is what turns a mirrored matrix right-handed; x and y
    // are unit and square by now, so z needs no normalising.
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
}

// Exact quarter-turn sines and cosines, so turned shapes land on the grid.
void QuarterSineCosine(int quarters, double& sine, double& cosine)
{
    static const double sines[4] = {0, 1, 0, -1};
    static const double cosines[4] = {1, 0, -1, 0};
    // The remainder of a negative count is negative or zero in C++, hence the added 4: -1 gives
    // index 3, so sine -1 and cosine 0.
    const int index = ((quarters % 4) + 4) % 4;
    sine = sines[index];
    cosine = cosines[index];
}

} // namespace

KitTransform KitTransform::FromMatrix(const Matrix3D& matrix)
{
    KitTransform result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = matrix.m[i];
    result.m[3] = result.m[7] = result.m[11] = 0.0;
    result.m[15] = 1.0;
    Orthonormalise(result.m);
    return result;
}

Matrix3D KitTransform::ToMatrix() const
{
    Matrix3D result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = static_cast<float>(m[i]);
    return result;
}

KitTransform KitTransform::Translation(double x, double y, double z)
{
    KitTransform result;
    result.m[12] = x;
    result.m[13] = y;
    result.m[14] = z;
    return result;
}

KitTransform KitTransform::QuarterTurnX(int quarters)
{
    double s, c;
    QuarterSineCosine(quarters, s, c);
    KitTransform result;
    result.m[5] = c;
    result.m[6] = s;
    result.m[9] = -s;
    result.m[10] = c;
    return result;
}

KitTransform KitTransform::QuarterTurnY(int quarters)
{
    double s, c;
    QuarterSineCosine(quarters, s, c);
    KitTransform result;
    result.m[0] = c;
    result.m[2] = -s;
    result.m[8] = s;
    result.m[10] = c;
    return result;
}

KitTransform KitTransform::operator*(const KitTransform& other) const
{
    KitTransform result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            // The right operand acts first: Translation(1, 0, 0) * QuarterTurnX(1) turns, then
            // moves.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * k + row] * other.m[4 * column + k];
            result.m[4 * column + row] = sum;
        }
    return result;
}

} // namespace VARO
