// Marks the classes and functions that the library exports; everything else stays inside it.
#pragma once

#if defined(QOR_SPEC_UTILITIES_BUILD)
#define QOR_SPEC_EXPORT __attribute__((visibility("default")))
#else
#define QOR_SPEC_EXPORT
#endif
