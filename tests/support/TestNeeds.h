#pragma once
// What a test needs of the machine beyond the build: Mesa (an OpenGL context on the system's driver,
// with the features the test draws with), a window system (an X display, xdotool, SDL's offscreen
// video driver), glslangValidator or a camera. When one is missing the test skips, unless the
// matching variable is set (VELMO_REQUIRE_MESA, VELMO_REQUIRE_WINDOW, VELMO_REQUIRE_GLSLANG,
// VELMO_REQUIRE_CAMERA; CI sets all but the camera's, having none): then it fails, so that no test
// passes without having drawn or run what it claims.
//
//   if (!d.GetCaps()->bFragmentPrograms) VELMO_NEEDS(kMesa, "no fragment programs");
//
// VELMO_NEEDS returns from the function it stands in (a test body, SetUp, or a void helper whose
// caller checks IsSkipped() and HasFatalFailure()).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace VelmoTest {

enum class Need { kMesa, kWindow, kGlslang, kCamera };

inline const char *RequireVariable( Need e )
{
    switch (e)
    {
    case Need::kMesa:   return "VELMO_REQUIRE_MESA";
    case Need::kWindow: return "VELMO_REQUIRE_WINDOW";
    case Need::kCamera: return "VELMO_REQUIRE_CAMERA";
    default:            return "VELMO_REQUIRE_GLSLANG";
    }
}

// The variable is set to anything but empty or "0"
inline bool IsRequired( Need e )
{
    const char *p = std::getenv(RequireVariable(e));
    return p != nullptr && *p != 0 && std::strcmp(p, "0") != 0;
}

} // namespace VelmoTest

#define VELMO_NEEDS(need, why) \
    do { \
        if (::VelmoTest::IsRequired(::VelmoTest::Need::need)) \
            GTEST_FAIL() << why << " (" << ::VelmoTest::RequireVariable(::VelmoTest::Need::need) << " is set)"; \
        else \
            GTEST_SKIP() << why; \
    } while (0)
