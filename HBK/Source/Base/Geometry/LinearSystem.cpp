/*
 * Hands both column-major float arrays to LAPACK as they are, since its storage order matches; a
 * is overwritten even when the result is false.
 */
#include "Base/Geometry/LinearSystem.h"

extern "C" void sgesv_(int* n, int* nrhs, float* a, int* lda, int* ipiv, float* b, int* ldb, int* info);

namespace VARO {

bool SolveLinearSystem4x4(Matrix3D& a, Matrix3D& b)
{
    int order = 4;
    int rightHandSides = 4;
    int leadingA = 4;
    int leadingB = 4;
    int pivots[4];
    int info = 0;
    sgesv_(&order, &rightHandSides, a.m, &leadingA, pivots, b.m, &leadingB, &info);
    return info == 0;
}

} // namespace VARO
