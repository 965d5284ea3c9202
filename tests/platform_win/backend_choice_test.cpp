// The backend is chosen by COMPRESSOR_DEMO_BACKEND; a wrong name is refused
// with a message that says what is allowed.

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/backend_choice/backend_choice.h"

namespace platform {
namespace {

TEST(BackendChoice, HeadlessByNameAndUnknownNamesRefused) {
    setenv("COMPRESSOR_DEMO_BACKEND", "headless", 1);
    std::string error;
    ASSERT_TRUE(startBackendFromEnvironment(&error)) << error;
    ASSERT_TRUE(currentBackend());
    EXPECT_STREQ(currentBackend()->name(), "headless");
    EXPECT_EQ(currentBackend()->screenWidth(), 1024);
    EXPECT_EQ(currentBackend()->screenHeight(), 768);
    installBackend(nullptr);

    setenv("COMPRESSOR_DEMO_BACKEND", "nonsense", 1);
    EXPECT_FALSE(startBackendFromEnvironment(&error));
    EXPECT_NE(error.find("sdl or headless"), std::string::npos) << error;
    EXPECT_EQ(currentBackend(), nullptr);
    unsetenv("COMPRESSOR_DEMO_BACKEND");
}

}  // namespace
}  // namespace platform
