// The desktop chooser is started as a program with an argument vector: names
// with spaces, quotes or shell syntax reach it unchanged and nothing else runs.
// A stand-in "zenity" on PATH records what it was given.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/sdl/desktop_chooser.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

class DesktopChooser : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test process: CTest runs the cases side by side.
        bin_ = fs::path(::testing::TempDir()) /
               ("fake-choosers-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::create_directories(bin_);
        argsFile_ = (bin_ / "args.txt").string();
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
        setenv("FAKE_ARGS_FILE", argsFile_.c_str(), 1);
        unsetenv("COMPRESSOR_DEMO_FILE_CHOOSER");
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(bin_, ec);
    }

    void fake(const std::string& name, const std::string& answer, int status) {
        const fs::path p = bin_ / name;
        std::ofstream(p)
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$FAKE_ARGS_FILE\"\nprintf '%s\\n' '" << answer
            << "'\nexit " << status << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    std::vector<std::string> recordedArgs() const {
        std::ifstream in(argsFile_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path bin_;
    std::string argsFile_;
    std::string oldPath_;
};

TEST_F(DesktopChooser, NamesReachTheChooserUnchangedAndNothingElseRuns) {
    fake("zenity", "/music/take 1.wav", 0);
    const fs::path folder = fs::path(::testing::TempDir()) / "a b; touch pwned $(touch pwned2) 'q'";
    fs::create_directories(folder);
    OpenFileRequest request;
    request.title = "Open \"it\"";
    request.filterName = "Wave-Datei (*.wav)";
    request.pattern = "*.wav";
    request.initialFolder = folder.string();
    const ChooserResult result = runDesktopChooser(request, nullptr);
    EXPECT_EQ(result.outcome, ChooserOutcome::Chosen);
    EXPECT_EQ(result.path, "/music/take 1.wav");
    std::vector<std::string> expected = chooserArguments("zenity", request);
    expected.erase(expected.begin());  // the program name is not among "$@"
    EXPECT_EQ(recordedArgs(), expected);
    EXPECT_NE(expected[2].find("a b; touch pwned $(touch pwned2) 'q'/"), std::string::npos);
    EXPECT_NE(expected[3].find("*.wav *.WAV"), std::string::npos);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));
}

TEST_F(DesktopChooser, CancelAndFailureAreToldApart) {
    fake("zenity", "", 1);
    EXPECT_EQ(runDesktopChooser(OpenFileRequest{}, nullptr).outcome, ChooserOutcome::Cancelled);
    // A chooser that fails lets the next one answer.
    fake("zenity", "", 5);
    fake("kdialog", "/from/kdialog.wav", 0);
    const ChooserResult result = runDesktopChooser(OpenFileRequest{}, nullptr);
    EXPECT_EQ(result.outcome, ChooserOutcome::Chosen);
    EXPECT_EQ(result.path, "/from/kdialog.wav");
    EXPECT_EQ(recordedArgs().at(2), "--getopenfilename");
    // Asked for the built-in one: no program is started.
    setenv("COMPRESSOR_DEMO_FILE_CHOOSER", "builtin", 1);
    EXPECT_EQ(runDesktopChooser(OpenFileRequest{}, nullptr).outcome, ChooserOutcome::Unavailable);
    unsetenv("COMPRESSOR_DEMO_FILE_CHOOSER");
}

}  // namespace
}  // namespace platform::sdl
