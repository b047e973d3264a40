#pragma once
// Marks the symbols that the engine library exports to native code: the plug-in interfaces and
// their few globals. Everything else keeps the visibility the build gives it.

#define VLMX_EXPORT __attribute__((visibility("default")))
