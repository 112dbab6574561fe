#pragma once

// The settings the program's heap, Debian's jemalloc, runs with (see HeapSettings.cpp).
inline constexpr char kHeapSettings[] = "narenas:1";
