#pragma once

#include <typeinfo>

namespace VARO {

template <class T>
struct Less
{
    bool operator()(const T& a, const T& b) const { return a < b; }
};

// Keys that differ only in letter case are one key.
template <class T>
struct StringCaseInsensitiveLess
{
    bool operator()(const T& a, const T& b) const { return a.LessNoCase(b); }
};

// A fixed but arbitrary order of run-time types.
struct TypeInfoLess
{
    bool operator()(const std::type_info* a, const std::type_info* b) const { return a->before(*b); }
};

} // namespace VARO
