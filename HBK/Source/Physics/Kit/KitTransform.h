#pragma once

namespace VARO {

class Matrix3D;

// A rigid transform in double precision, column-major like Matrix3D: element (r, c) is
// m[4c + r], m[12..14] the translation.
struct KitTransform
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Widened to double and re-orthonormalised: program matrices drift in single precision,
    // and Bullet takes rigid transforms only. Scale, shear and mirroring are dropped; a
    // collapsed axis is replaced by a square one.
    static KitTransform FromMatrix(const Matrix3D& matrix);
    // Narrowed to single precision.
    Matrix3D ToMatrix() const;
    static KitTransform Translation(double x, double y, double z);
    // Turns about the axes, right-handed, by a quarter turn times quarters.
    static KitTransform QuarterTurnX(int quarters);
    static KitTransform QuarterTurnY(int quarters);

    KitTransform operator*(const KitTransform& other) const;
};

} // namespace VARO
