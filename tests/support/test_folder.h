#pragma once
// A fresh folder per test (suite/test under the working folder): CTest runs
// the tests of one executable in parallel, so tests must not share files.

#include <gtest/gtest.h>

#include <filesystem>

namespace testwav {

inline std::filesystem::path testFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        std::filesystem::current_path() / "test-files" / info->test_suite_name() / info->name();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testwav
