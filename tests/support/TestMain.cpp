#include <gtest/gtest.h>

// Leaks inside the GL driver are the driver's (see support/GLDriverLeaks.h); the window system's
// D-Bus connection keeps a buffer for the life of the process.
extern "C" const char *__lsan_default_suppressions( )
{
    return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libdbus-1.so\n";
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
