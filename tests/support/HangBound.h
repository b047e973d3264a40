#pragma once
// How long a test waits for work that has to finish: a thread, a stream, a download, a file
// manager pass, a frame, a child program's answer. Only a hang reaches the bound, however loaded
// the machine (tests run eight at a time beside other builds); the time the work takes is never
// what such a test checks. A time-out that is itself the behaviour under test keeps its own value,
// on a fake clock where the code has one.
//
//   const auto tEnd = VelmoTest::HangDeadline();
//   while (!bDone && std::chrono::steady_clock::now() < tEnd) { ... }

#include <chrono>

namespace VelmoTest {

constexpr int                   kHangSeconds        = 120;                          // below ctest's 300 s a program
constexpr int                   kHangMilliseconds   = kHangSeconds * 1000;          // for helpers that take milliseconds
constexpr std::chrono::seconds  kHangBound          { kHangSeconds };

inline std::chrono::steady_clock::time_point HangDeadline( ) { return std::chrono::steady_clock::now() + kHangBound; }

} // namespace VelmoTest
