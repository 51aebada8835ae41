#include <gtest/gtest.h>

#include "NullBackend.h"

// The toolkit-free tests: their controls show nothing, on the headless
// backend.
int main(int argc, char** argv)
{
    TNullBackend Backend;
    const TBackendInUse Headless(Backend);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
