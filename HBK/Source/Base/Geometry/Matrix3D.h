#pragma once

#include "Base/Geometry/GeometryTolerance.h"
#include "Base/Geometry/Vector3.h"

namespace VARO {

struct Rect;

// A transform of 16 floats in column-major order: the element in row r and column c is
// m[4c + r]; columns 0..2 are the images of the axes, m[12..14] the translation. Points
// are column vectors, so a · b applies b first.
class Matrix3D
{
public:
    float m[16];

    Matrix3D();
    Matrix3D(const Matrix3D&) = default;
    Matrix3D(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
             float m9, float m10, float m11, float m12, float m13, float m14, float m15);
    Matrix3D& operator=(const Matrix3D&) = default;

    static const Matrix3D& GetIdentity();
    Matrix3D& SetIdentity();
    // Bitwise: -0.0 where the identity holds 0 is not the identity.
    bool IsIdentity() const;

    // The 16 floats in storage order, as the rendering interface takes them.
    operator float*() { return m; }
    operator const float*() const { return m; }

    // out = a · b; out must be distinct from a and b.
    static void Multiply(Matrix3D& out, const Matrix3D& a, const Matrix3D& b);
    Matrix3D operator*(const Matrix3D& other) const;
    void Multiply(const Matrix3D& other);
    Matrix3D& operator*=(const Matrix3D& other);

    void SetTranslationMatrix(const Vector3& translation);
    void SetTranslation(const Vector3& translation);
    Vector3& GetTranslation();
    const Vector3& GetTranslation() const;
    void Translate(const Vector3& offset);
    void SetScaling(float sx, float sy, float sz);

    void SetRotationX(float angle);
    void SetRotationY(float angle);
    void SetRotationZ(float angle);
    // Ry(y) · Rx(x) · Rz(z): a point turns about z first, then x, then y.
    void SetEulerRotation(float x, float y, float z);
    void SetRotation(const Vector3& axis, float angle);
    // Rotation about an axis through pivot, followed by translation.
    void SetRotation(const Vector3& axis, float angle, const Vector3& translation, const Vector3& pivot);
    // Rotate the axis columns about a world axis; translation and row 3 stay.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);

    void SetLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Depth maps near to 0 and far to 1 after division by w.
    void SetPerspective(float fovX, float fovY, float nearDistance, float farDistance);
    void SetPerspectiveFov(float fovY, float xFactor, float nearDistance, float farDistance);
    // The rectangle's top edge maps to +1, near to -1 and far to +1.
    void SetOrthographic(const Rect& rect, float nearDistance, float farDistance);

    void GetEulerAngles(float& x, float& y, float& z) const;
    void GetAxisAngle(Vector3& axis, float& angle) const;
    // False, and the matrix unchanged, when an axis column is (near) zero.
    bool NormalizeAxes();
    // False, and this matrix unchanged, when source is singular; source must not be this.
    bool Invert(const Matrix3D& source);

    bool IsEqual(const Matrix3D& other, float tolerance) const;
    bool IsRotationEqual(const Matrix3D& other, float tolerance) const;
    bool operator==(const Matrix3D& other) const { return IsEqual(other, GeometryTolerance); }
    bool operator!=(const Matrix3D& other) const { return !(*this == other); }
    // Tolerant, and therefore not a strict weak order: see its definition.
    bool IsLess(const Matrix3D& other, float tolerance) const;
    bool operator<(const Matrix3D& other) const { return IsLess(other, GeometryTolerance); }

private:
    void SetRotation3x3(const Vector3& unitAxis, float angle);
    void PreMultiplyAxes(const Matrix3D& rotation);
    bool InvertAffine(const Matrix3D& source);
    bool InvertGeneral(const Matrix3D& source);
};

// The point transformed by the matrix, translation included; row 3 is not used.
Vector3 operator*(const Vector3& point, const Matrix3D& matrix);

float TranslationDistanceSquared(const Matrix3D& a, const Matrix3D& b);

} // namespace VARO
