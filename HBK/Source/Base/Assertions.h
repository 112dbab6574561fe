#pragma once

// Checks of invariants that hold whenever the program is correct. They stay on
// in Debug builds and the tests, where a broken invariant stops the program at
// the place that broke it, and cost nothing in Release (-DNDEBUG). A place that
// is never reached stops the program in every build: going on from there would
// be undefined.
//
//   VARO_ASSERT(index < GetSize(), "array index past the end");
//   VARO_ASSERT_NOT_REACHED("a connection-field kind without a case");

namespace VARO {

// Prints where and why, then aborts. Out of line so a check costs one branch.
[[noreturn]] void AssertionFailed(const char* condition, const char* reason, const char* file, int line);

} // namespace VARO

#ifdef NDEBUG
#define VARO_ASSERT(condition, reason) static_cast<void>(0)
#else
#define VARO_ASSERT(condition, reason) \
    (static_cast<bool>(condition) ? static_cast<void>(0) \
                                  : ::VARO::AssertionFailed(#condition, reason, __FILE__, __LINE__))
#endif
#define VARO_ASSERT_NOT_REACHED(reason) ::VARO::AssertionFailed("not reached", reason, __FILE__, __LINE__)
