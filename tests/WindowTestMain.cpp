// The window's tests run on the offscreen platform, on a screen of their own.

#include "Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", KOLBRANT_TEST_PLATFORM, 1);
    ::testing::InitGoogleTest(&argc, argv);
    kolbrant::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
