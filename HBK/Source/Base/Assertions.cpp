/*
 * Ends the program on a broken invariant, flushing the message first because abort may not.
 */
#include "Base/Assertions.h"

#include <cstdio>
#include <cstdlib>

namespace VARO {

void AssertionFailed(const char* condition, const char* reason, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, reason, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace VARO
