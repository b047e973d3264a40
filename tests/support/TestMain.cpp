#include "support/net/LoopbackGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Leaks inside the GL driver are the driver's (see support/GLDriverLeaks.h); the window system's
// D-Bus connection keeps a buffer for the life of the process.
extern "C" const char *__lsan_default_suppressions( )
{
    return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libdbus-1.so\n";
}

int main(int argc, char **argv)
{
    // Run by hand, a test program takes the folders of the tree it was built in; ctest sets them.
    setenv("VELMO_TEST_DATA", VELMO_DEFAULT_TEST_DATA, 0);
    setenv("VELMO_TEST_FIXTURES", VELMO_DEFAULT_TEST_FIXTURES, 0);
    setenv("VELMO_TEST_ARTEFACTS", VELMO_DEFAULT_TEST_ARTEFACTS, 0);
    // Sound goes to OpenAL Soft's null output: what the tests see does not depend on the machine's
    // sound card (one is rarely there). A test may ask for another driver before its first OpenAL call.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // No test reaches past this machine: connections, datagrams and look-ups stay on the loopback
    VelmoTest::LoopbackGuard::Arm();
    return RUN_ALL_TESTS();
}
