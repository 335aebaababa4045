// Test helper: GIO keeps its settings in memory in every test program that
// includes this, also when run by hand on a real desktop. GIO reads the choice
// once, at its first use, so it is made before main() runs.
#pragma once

#include <cstdlib>

inline const bool kMemoryGSettings = [] { return ::setenv("GSETTINGS_BACKEND", "memory", 1) == 0; }();
