/*
 * Builds, combines, inverts and takes apart 4x4 float transforms whose angles are in radians. The
 * full setters overwrite all 16 elements, while SetTranslation, Translate and the Rotate methods
 * change only part of an existing matrix. Points pass through operator*, which adds the
 * translation, and directions through Vector3::GetRotated, which leaves it out. Invert picks a
 * short path for matrices whose row 3 is 0 0 0 1 and a full cofactor expansion for others, such as
 * perspective projections. Operations that can fail compute into locals and write m only once
 * their checks have passed.
 */
#include "Base/Geometry/Matrix3D.h"

#include "Base/Geometry/Rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace VARO {

// GetTranslation reinterprets m[12..14] in place, so padding or an extra member in Vector3 would
// make it read the wrong floats.
static_assert(std::is_standard_layout_v<Vector3> && sizeof(Vector3) == 3 * sizeof(float),
              "the translation column is addressed as a Vector3");

namespace {

// An absolute limit that depends on scale: a uniform scaling by 0.01 has determinant 1e-6 and can
// be inverted, while one by 0.004 has 6.4e-8 and counts as singular.
constexpr float singularDeterminant = FLT_EPSILON;
constexpr float pi = 3.14159265358979323846f;
// pi - 1e-5 in single precision: from here on the axis is read from the diagonal.
constexpr float nearlyPi = 3.1415827f;

Vector3 AxisColumn(const Matrix3D& matrix, int column)
{
    const float* c = matrix.m + 4 * column;
    return Vector3(c[0], c[1], c[2]);
}

void SetAxisColumn(Matrix3D& matrix, int column, const Vector3& v)
{
    float* c = matrix.m + 4 * column;
    c[0] = v.x;
    c[1] = v.y;
    c[2] = v.z;
}

} // namespace

Matrix3D::Matrix3D()
{
    SetIdentity();
}

Matrix3D::Matrix3D(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                   float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{
}

// Built on the first call, so other static objects may use it during their own initialisation,
// whatever the order.
const Matrix3D& Matrix3D::GetIdentity()
{
    static const Matrix3D identity;
    return identity;
}

Matrix3D& Matrix3D::SetIdentity()
{
    // A separate constant rather than a copy of GetIdentity(), because that object is itself
    // constructed through this method.
    static constexpr float Identity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(m, Identity, sizeof(m));
    return *this;
}

bool Matrix3D::IsIdentity() const
{
    return std::memcmp(m, GetIdentity().m, sizeof(m)) == 0;
}

// Column j of the product is a applied to column j of b. Elements of out are stored while later
// ones are still being computed from a and b, hence the need for distinct matrices.
void Matrix3D::Multiply(Matrix3D& out, const Matrix3D& a, const Matrix3D& b)
{
    const float* x = a.m;
    const float* y = b.m;
    for (int column = 0; column < 4; ++column)
    {
        const float* yc = y + 4 * column;
        for (int row = 0; row < 4; ++row)
            out.m[4 * column + row] =
                x[row] * yc[0] + x[4 + row] * yc[1] + x[8 + row] * yc[2] + x[12 + row] * yc[3];
    }
}

Matrix3D Matrix3D::operator*(const Matrix3D& other) const
{
    Matrix3D result;
    Multiply(result, *this, other);
    return result;
}

void Matrix3D::Multiply(const Matrix3D& other)
{
    // The left factor is copied because *this is also the output and is overwritten element by
    // element.
    const Matrix3D left(*this);
    Multiply(*this, left, other);
}

Matrix3D& Matrix3D::operator*=(const Matrix3D& other)
{
    Multiply(other);
    return *this;
}

void Matrix3D::SetTranslationMatrix(const Vector3& translation)
{
    SetIdentity();
    SetTranslation(translation);
}

void Matrix3D::SetTranslation(const Vector3& translation)
{
    m[12] = translation.x;
    m[13] = translation.y;
    m[14] = translation.z;
}

// The reference is a live view of m[12..14]: writing through it moves the transform, and it must
// not outlive the matrix.
Vector3& Matrix3D::GetTranslation()
{
    return *reinterpret_cast<Vector3*>(&m[12]);
}

const Vector3& Matrix3D::GetTranslation() const
{
    return *reinterpret_cast<const Vector3*>(&m[12]);
}

void Matrix3D::Translate(const Vector3& offset)
{
    m[12] += offset.x;
    m[13] += offset.y;
    m[14] += offset.z;
}

void Matrix3D::SetScaling(float sx, float sy, float sz)
{
    SetIdentity();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

// A positive angle turns +y towards +z: at a quarter turn column 1 becomes (0, 1, 0) -> (0, 0, 1).
void Matrix3D::SetRotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetIdentity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in m[2], below the
// diagonal, and not above it as for x and z.
void Matrix3D::SetRotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetIdentity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// A positive angle turns +x towards +y.
void Matrix3D::SetRotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetIdentity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

// The product of the three turns written out, which saves two matrix multiplications. Element m[9]
// is -sin(x) alone, and m[8], m[10] and m[1], m[5] share the factor cos(x); GetEulerAngles depends
// on this layout.
void Matrix3D::SetEulerRotation(float x, float y, float z)
{
    const float sa = std::sin(x), ca = std::cos(x);
    const float sb = std::sin(y), cb = std::cos(y);
    const float sc = std::sin(z), cc = std::cos(z);
    *this = Matrix3D(cb * cc + sa * sb * sc, ca * sc, sa * cb * sc - sb * cc, 0.0f, //
                     sa * sb * cc - cb * sc, ca * cc, sb * sc + sa * cb * cc, 0.0f, //
                     sb * ca, -sa, ca * cb, 0.0f,                                   //
                     0.0f, 0.0f, 0.0f, 1.0f);
}

// Rodrigues' formula: cos · I + (1 - cos) · a·aᵀ + sin · [a]×. The axis must be of unit length,
// otherwise the columns are scaled as well. The translation is left alone for the caller to set.
void Matrix3D::SetRotation3x3(const Vector3& a, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    m[0] = t * a.x * a.x + c;
    m[1] = t * a.x * a.y + s * a.z;
    m[2] = t * a.x * a.z - s * a.y;
    m[4] = t * a.x * a.y - s * a.z;
    m[5] = t * a.y * a.y + c;
    m[6] = t * a.y * a.z + s * a.x;
    m[8] = t * a.x * a.z + s * a.y;
    m[9] = t * a.y * a.z - s * a.x;
    m[10] = t * a.z * a.z + c;
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void Matrix3D::SetRotation(const Vector3& axis, float angle)
{
    Vector3 unitAxis(axis);
    unitAxis.Normalize();
    SetRotation3x3(unitAxis, angle);
    m[12] = m[13] = m[14] = 0.0f;
}

// A point p must go to R·(p - pivot) + pivot + translation, so the constant part, translation +
// pivot - R·pivot, becomes the translation column. For a quarter turn about z with pivot (1, 0, 0)
// and no translation, R·pivot is (0, 1, 0) and the column (1, -1, 0), which brings the pivot back
// to (1, 0, 0).
void Matrix3D::SetRotation(const Vector3& axis, float angle, const Vector3& translation, const Vector3& pivot)
{
    // Has to come first: GetRotated reads the new rotation from this matrix, and this call clears
    // the translation column.
    SetRotation(axis, angle);
    SetTranslation(translation + pivot - pivot.GetRotated(*this));
}

// Puts the rotation on the left of the 3x3 part, so it acts after the existing one and about the
// world axes. The translation is not turned, which makes an object rotate in place instead of
// orbiting the origin.
void Matrix3D::PreMultiplyAxes(const Matrix3D& rotation)
{
    for (int column = 0; column < 3; ++column)
        SetAxisColumn(*this, column, AxisColumn(*this, column).GetRotated(rotation));
}

void Matrix3D::RotateX(float angle)
{
    Matrix3D rotation;
    rotation.SetRotationX(angle);
    PreMultiplyAxes(rotation);
}

void Matrix3D::RotateY(float angle)
{
    Matrix3D rotation;
    rotation.SetRotationY(angle);
    PreMultiplyAxes(rotation);
}

void Matrix3D::RotateZ(float angle)
{
    Matrix3D rotation;
    rotation.SetRotationZ(angle);
    PreMultiplyAxes(rotation);
}

// Builds the inverse of the camera's placement: its axes become the rows, and the translation is
// the eye position expressed in them and negated. The camera looks along -z, so with eye (0, 0,
// 5), target at the origin and up (0, 1, 0) the target lands at (0, 0, -5). The eye must differ
// from the target, and up must not be parallel to the line between them.
void Matrix3D::SetLookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    Vector3 f = eye - target;
    f.Normalize();
    // Removes the part of up that lies along f, so up need only be roughly upright.
    Vector3 u = up - f * f.Dot(up);
    u.Normalize();
    // Already of unit length, being the cross product of two perpendicular unit vectors.
    const Vector3 r = u.Cross(f);
    *this = Matrix3D(r.x, u.x, f.x, 0.0f, //
                     r.y, u.y, f.y, 0.0f, //
                     r.z, u.z, f.z, 0.0f, //
                     -r.Dot(eye), -u.Dot(eye), -f.Dot(eye), 1.0f);
}

void Matrix3D::SetPerspective(float fovX, float fovY, float nearDistance, float farDistance)
{
    SetPerspectiveFov(fovY, 1.0f, nearDistance, farDistance);
    // Replaces the horizontal scale derived from fovY, so the two angles are independent.
    m[0] = 1.0f / std::tan(fovX * 0.5f);
}

// With m[11] = -1 and m[15] = 0, w becomes -z, the distance in front of the camera. For near 1 and
// far 3, m[10] and m[14] are both -1.5: z = -1 gives 0 / 1 = 0, and z = -3 gives 3 / 3 = 1.
// xFactor scales x relative to y, for example 0.5 for a view twice as wide as high. Near and far
// must differ.
void Matrix3D::SetPerspectiveFov(float fovY, float xFactor, float nearDistance, float farDistance)
{
    std::fill(m, m + 16, 0.0f);
    m[5] = 1.0f / std::tan(fovY * 0.5f);
    m[0] = xFactor * m[5];
    m[10] = farDistance / (nearDistance - farDistance);
    m[11] = -1.0f;
    m[14] = nearDistance * farDistance / (nearDistance - farDistance);
}

// The rectangle's y grows downwards, so top - bottom is negative for an upright one and m[5] flips
// the axis. For 0..600, m[5] is -1/300 and m[13] is 1: y = 0 gives +1 and y = 600 gives -1. Width,
// height and depth range must not be zero.
void Matrix3D::SetOrthographic(const Rect& rect, float nearDistance, float farDistance)
{
    const float left = rect.min.x, top = rect.min.y, right = rect.max.x, bottom = rect.max.y;
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (farDistance - nearDistance);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    m[15] = 1.0f;
}

// Reverses SetEulerRotation. The y angle comes first because x needs it: m[10]·cos(y) +
// m[8]·sin(y) is the length of (m[8], m[10]) and so not negative, which keeps x within a quarter
// turn either way. Angles outside that range return as an equivalent set: (135°, 0, 0) comes back
// as x = 45° with half turns about y and z.
void Matrix3D::GetEulerAngles(float& x, float& y, float& z) const
{
    y = std::atan2(m[8], m[10]);
    z = std::atan2(m[1], m[5]);
    x = std::atan2(-m[9], m[10] * std::cos(y) + m[8] * std::sin(y));
}

void Matrix3D::GetAxisAngle(Vector3& axis, float& angle) const
{
    // The trace of a rotation is 1 + 2·cos(angle). The clamp keeps rounding from pushing the value
    // outside the domain of acos, which would give NaN.
    const float q = std::clamp((m[0] + m[5] + m[10] - 1.0f) * 0.5f, -1.0f, 1.0f);
    if (q > 0.99999f)
        angle = 0.0f;
    else if (q < -0.99999f)
        angle = pi;
    else
        angle = std::acos(q);

    // Without a turn every axis is equally right, so y is returned. The cosine limit above already
    // sends angles below about 0.0045 radians here.
    if (std::fabs(angle) < GeometryTolerance)
    {
        axis = Vector3(0.0f, 1.0f, 0.0f);
        angle = 0.0f;
        return;
    }
    if (angle < nearlyPi)
    {
        // Opposite elements differ by 2·sin(angle) times an axis component, so this vector points
        // along the axis and only its length needs correcting.
        axis = Vector3(m[6] - m[9], m[8] - m[2], m[1] - m[4]);
    }
    else
    {
        // Near a half turn the antisymmetric part vanishes; the largest diagonal element
        // gives the best-conditioned component.
        if (m[0] >= m[5] && m[0] >= m[10])
        {
            // At a half turn m[0] is 2x² - 1 and the trace is -1, so the root yields 2|x|; m[1] =
            // 2xy and m[2] = 2xz then give the others. The largest component is never near zero,
            // which makes the division sound. The sign is free, as both directions describe the
            // same half turn.
            const float x = 0.5f * std::sqrt(m[0] - m[5] - m[10] + 1.0f);
            axis = Vector3(x, m[1] * (0.5f / x), m[2] * (0.5f / x));
        }
        else if (m[5] > m[0] && m[5] >= m[10])
        {
            // For a half turn about (0.6, 0.8, 0), m[0] = -0.28, m[5] = 0.28, m[10] = -1 and m[1]
            // = 0.96: y is 0.5 · √2.56 = 0.8 and x is 0.96 · 0.5 / 0.8 = 0.6.
            const float y = 0.5f * std::sqrt(m[5] - m[0] - m[10] + 1.0f);
            axis = Vector3(m[1] * (0.5f / y), y, m[6] * (0.5f / y));
        }
        else
        {
            const float z = 0.5f * std::sqrt(m[10] - m[0] - m[5] + 1.0f);
            axis = Vector3(m[2] * (0.5f / z), m[6] * (0.5f / z), z);
        }
    }
    axis.Normalize();
}

// Scales each axis column to unit length; it does not make the columns perpendicular, so shear
// remains.
bool Matrix3D::NormalizeAxes()
{
    // A float axis of length 1 is off by a few units in the last place at most; such an axis
    // is kept as it stands, so that normalising again (every save and load does) changes
    // nothing.
    constexpr double unitTolerance = 4.0 * FLT_EPSILON;
    constexpr float nearZero = 1e-5f;
    float normalized[3][3];
    for (int column = 0; column < 3; ++column)
    {
        const float* axis = m + 4 * column;
        const double x = axis[0];
        const double y = axis[1];
        const double z = axis[2];
        const double length = std::sqrt(x * x + y * y + z * z);
        // A zero axis is kept to avoid dividing by zero, and the check below then rejects it. A
        // tiny one such as (1e-6, 0, 0) is scaled to (1, 0, 0) and passes.
        const bool keep = length == 0.0 || std::fabs(length - 1.0) <= unitTolerance;
        for (int row = 0; row < 3; ++row)
            normalized[column][row] = keep ? axis[row] : static_cast<float>(axis[row] / length);
        if (std::fabs(normalized[column][0]) < nearZero && std::fabs(normalized[column][1]) < nearZero &&
            std::fabs(normalized[column][2]) < nearZero)
            return false;
    }
    // Stored only after all three axes have passed, so a failure on the last one does not leave
    // the first two changed.
    for (int column = 0; column < 3; ++column)
        std::copy(normalized[column], normalized[column] + 3, m + 4 * column);
    return true;
}

bool Matrix3D::Invert(const Matrix3D& source)
{
    // The comparison is exact: a row 3 that is off by the slightest rounding takes the general
    // path, which makes no assumption about it.
    const bool affine =
        source.m[3] == 0.0f && source.m[7] == 0.0f && source.m[11] == 0.0f && source.m[15] == 1.0f;
    return affine ? InvertAffine(source) : InvertGeneral(source);
}

// Solves y = R·x + t as x = R⁻¹·y - R⁻¹·t, so the 3x3 part is inverted before the translation is
// passed through it. Scaling by 2 with translation (4, 0, 0) becomes scaling by 0.5 with
// translation (-2, 0, 0).
bool Matrix3D::InvertAffine(const Matrix3D& source)
{
    const float* s = source.m;
    // Cofactors of the 3x3 part, laid out as the transposed (adjugate) matrix.
    const float c0 = s[5] * s[10] - s[6] * s[9];
    const float c1 = s[2] * s[9] - s[1] * s[10];
    const float c2 = s[1] * s[6] - s[2] * s[5];
    const float c4 = s[6] * s[8] - s[4] * s[10];
    const float c5 = s[0] * s[10] - s[2] * s[8];
    const float c6 = s[2] * s[4] - s[0] * s[6];
    const float c8 = s[4] * s[9] - s[5] * s[8];
    const float c9 = s[1] * s[8] - s[0] * s[9];
    const float c10 = s[0] * s[5] - s[1] * s[4];
    // Expanded along row 0; with row 3 equal to 0 0 0 1 this is also the determinant of the whole
    // matrix.
    const float determinant = s[0] * c0 + s[4] * c1 + s[8] * c2;
    if (std::fabs(determinant) < singularDeterminant)
        return false;

    const float inverse = 1.0f / determinant;
    Matrix3D result(c0 * inverse, c1 * inverse, c2 * inverse, 0.0f,  //
                    c4 * inverse, c5 * inverse, c6 * inverse, 0.0f,  //
                    c8 * inverse, c9 * inverse, c10 * inverse, 0.0f, //
                    0.0f, 0.0f, 0.0f, 1.0f);
    // Subtracted from zero so that a zero translation stays +0 and the inverse of the
    // identity is bitwise the identity.
    result.SetTranslation(Vector3() - Vector3(s[12], s[13], s[14]).GetRotated(result));
    *this = result;
    return true;
}

bool Matrix3D::InvertGeneral(const Matrix3D& source)
{
    const float* s = source.m;
    // The adjugate: cofactors stored already transposed, so that dividing by the determinant gives
    // the inverse in storage order.
    float r[16];
    r[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
           s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
    r[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
           s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
    r[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
           s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
    r[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
            s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
    r[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
           s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
    r[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
           s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
    r[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
           s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
    r[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
            s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
    r[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
           s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
    r[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
           s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
    r[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
            s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
    r[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
            s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
    r[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] -
           s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
    r[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
           s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
    r[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
            s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
    r[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] +
            s[8] * s[1] * s[6] - s[8] * s[2] * s[5];

    // Expanded along the first column.
    const float determinant = s[0] * r[0] + s[1] * r[4] + s[2] * r[8] + s[3] * r[12];
    if (std::fabs(determinant) < singularDeterminant)
        return false;
    const float inverse = 1.0f / determinant;
    for (int i = 0; i < 16; ++i)
        m[i] = r[i] * inverse;
    return true;
}

bool Matrix3D::IsEqual(const Matrix3D& other, float tolerance) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(m[i] - other.m[i]) > tolerance)
            return false;
    }
    return true;
}

// Ignores translation and row 3, so two objects facing the same way at different places compare
// equal.
bool Matrix3D::IsRotationEqual(const Matrix3D& other, float tolerance) const
{
    static constexpr int rotationElements[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i : rotationElements)
    {
        if (std::fabs(m[i] - other.m[i]) > tolerance)
            return false;
    }
    return true;
}

// Transforms closer than the tolerance in every element are one key. Like the point
// order this is not a strict weak order (nearness is not transitive), so sets and maps
// keyed by transforms are only sound while their keys stay apart.
bool Matrix3D::IsLess(const Matrix3D& other, float tolerance) const
{
    for (int i = 0; i < 16; ++i)
    {
        // The first element that differs by more than the tolerance decides. With tolerance 0.1,
        // 1.0 against 1.05 in m[0] is passed over, and 0 against 1 in m[1] makes this matrix the
        // lesser.
        const float difference = m[i] - other.m[i];
        if (std::fabs(difference) > tolerance)
            return difference < 0.0f;
    }
    return false;
}

// Computes matrix · point although the point is written on the left. Hence p * a * b applies a
// first, whereas p * (a * b) applies b first. There is no division by w, so a perspective matrix
// yields undivided coordinates.
Vector3 operator*(const Vector3& p, const Matrix3D& matrix)
{
    const float* m = matrix.m;
    return Vector3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

float TranslationDistanceSquared(const Matrix3D& a, const Matrix3D& b)
{
    return DistanceSquared(a.GetTranslation(), b.GetTranslation());
}

} // namespace VARO
