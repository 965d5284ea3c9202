// Where compressor-render reads from and writes to, beyond regular files:
// standard input and output, pipes and FIFOs (also by process substitution),
// devices (under scratch device nodes, never the system's own), folders,
// long names, signals, full devices and the size limit of the format.
//
//   - a fixture: the renderer with its own standard streams, bash for pipes
//   - output targets, write errors
//   - input sources
//   - names, signals, one-frame blocks, program files
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effect/program_chunk.h"
#include "tests/render/render_fixture.h"

namespace {

using namespace rendertest;
namespace fs = std::filesystem;
using testwav::Bytes;
using testwav::readFile;

class RenderIo : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(testtool::available("bash"));
        in_ = makeInput("in.wav", 16, 2, 44100, 0.5);
        ASSERT_EQ(render({"--quiet", in_, path("expected.wav")}), 0) << log_;
        expected_ = readFile(path("expected.wav"));
    }

    // The renderer with standard input from a file (or nothing) and standard
    // output to a file; standard error goes to log_.
    int renderStreams(std::vector<std::string> args, const std::string& input,
                      const std::string& output) {
        args.insert(args.begin(), RENDER_BINARY);
        const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = runOn(args, in, out);
        close(in);
        close(out);
        return rc;
    }
    // Standard output into a pipe whose reading end is already closed.
    int renderIntoAClosedPipe(std::vector<std::string> args) {
        args.insert(args.begin(), RENDER_BINARY);
        int ends[2];
        if (pipe(ends) != 0) return -1;
        close(ends[0]);
        const int in = ::open("/dev/null", O_RDONLY);
        const int rc = runOn(args, in, ends[1]);
        close(in);
        close(ends[1]);
        return rc;
    }
    int runOn(const std::vector<std::string>& args, int in, int out) {
        const std::string logPath = path("streams.log");
        const int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = testtool::runWithStreams(args, in, out, err);
        close(err);
        const Bytes bytes = readFile(logPath);
        log_.assign(bytes.begin(), bytes.end());
        return rc;
    }
    // A bash script with the renderer as $0 and the arguments as $1, $2, ...
    int shell(const std::string& script, std::vector<std::string> args) {
        args.insert(args.begin(), {"bash", "-c", script, RENDER_BINARY});
        const std::string logPath = path("shell.log");
        const int rc = testtool::run(args, logPath);
        const Bytes bytes = readFile(logPath);
        log_.assign(bytes.begin(), bytes.end());
        return rc;
    }
    // A character device node like the system's null (1, 3) or full (1, 7)
    // device, in the test's folder.
    bool makeDevice(const std::string& name, unsigned minor) {
        return mknod(path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }
    static bool isDevice(const std::string& p, unsigned minor) {
        struct stat info;
        return stat(p.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
               info.st_rdev == makedev(1, minor);
    }
    static bool isFifo(const std::string& p) {
        struct stat info;
        return stat(p.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    std::string in_;
    Bytes expected_;
};

// --- output targets ------------------------------------------------------------------------

TEST_F(RenderIo, WritesIntoStandardOutputFifosAndDevicesDirectly) {
    ASSERT_EQ(renderStreams({"--quiet", in_, "-"}, "", path("stdout.wav")), 0) << log_;
    EXPECT_EQ(readFile(path("stdout.wav")), expected_) << "a complete file on standard output";
    EXPECT_EQ(log_, "");

    // Process substitution: the output is a pipe that cannot seek.
    ASSERT_EQ(shell(R"("$0" --quiet "$1" >(cat > "$2"); wait $!)", {in_, path("piped.wav")}), 0)
        << log_;
    EXPECT_EQ(readFile(path("piped.wav")), expected_);

    // A named FIFO stays a FIFO and its reader gets the whole file.
    const std::string fifo = path("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(shell(R"(timeout 60 cat "$2" > "$3" & "$0" --quiet "$1" "$2"; rc=$?; wait; exit $rc)",
                    {in_, fifo, path("from-fifo.wav")}),
              0)
        << log_;
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_EQ(readFile(path("from-fifo.wav")), expected_);

    // A null device stays the device it was (as root the old way replaced it
    // with a regular file).
    if (!makeDevice("null", 3)) GTEST_SKIP() << "cannot make device nodes here";
    EXPECT_EQ(render({"--quiet", in_, path("null")}), 0) << log_;
    EXPECT_TRUE(isDevice(path("null"), 3));
    EXPECT_EQ(render({"--preset", "1", "--export-program", path("null")}), 0) << log_;
    EXPECT_TRUE(isDevice(path("null"), 3));
    EXPECT_FALSE(leftoversIn(dir_));
}

TEST_F(RenderIo, AClosedPipeEndsTheRenderQuietly) {
    EXPECT_EQ(renderIntoAClosedPipe({"--quiet", in_, "-"}), 128 + SIGPIPE);
    EXPECT_EQ(log_, "");
    // With the signal ignored (as some callers start programs) the write fails instead.
    struct sigaction ignore = {}, previous;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const int rc = renderIntoAClosedPipe({"--quiet", in_, "-"});
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(log_, "");
}

TEST_F(RenderIo, AWriteErrorSaysWhatFailed) {
    // A folder: refused before anything is rendered, the folder untouched.
    fs::create_directories(path("folder"));
    EXPECT_EQ(render({"--quiet", in_, path("folder")}), 1);
    EXPECT_NE(log_.find("cannot write " + path("folder") + ": Is a directory"), std::string::npos)
        << log_;
    EXPECT_TRUE(fs::is_empty(path("folder")));

    // The largest legal 24-bit input with a plain header: its output needs the
    // extensible header, 24 bytes more, and would not fit the format.
    const std::uint32_t dataBytes = 0xFFFFFFD8u;
    Bytes head = testwav::riffWave({testwav::chunk("fmt ", testwav::fmtContents(1, 2, 44100, 24))},
                                   4 + 24 + 8 + std::int64_t(dataBytes));
    testwav::putId(head, "data");
    testwav::put32(head, dataBytes);
    ASSERT_EQ(head.size(), 44u);
    const std::string large = path("large.wav");
    ASSERT_TRUE(testwav::writeFile(large, head));
    fs::resize_file(large, head.size() + dataBytes);  // sparse
    const std::string out = path("large-out.wav");
    EXPECT_EQ(render({"--quiet", large, out}), 1);
    fs::remove(large);
    EXPECT_NE(log_.find("cannot write " + out +
                        ": the file would pass the 4 GiB limit of the WAV format"),
              std::string::npos)
        << log_;
    EXPECT_FALSE(fs::exists(out));

    if (!makeDevice("full", 7)) GTEST_SKIP() << "cannot make device nodes here";
    EXPECT_EQ(render({"--quiet", in_, path("full")}), 1);
    EXPECT_NE(log_.find("cannot write " + path("full") + ": No space left on device"),
              std::string::npos)
        << log_;
    EXPECT_TRUE(isDevice(path("full"), 7));
    EXPECT_FALSE(leftoversIn(dir_));
}

// --- input sources -------------------------------------------------------------------------

TEST_F(RenderIo, ReadsStandardInputPipesAndFifos) {
    // Copies of piped input go to TMPDIR; none may stay there.
    const std::string spools = path("spools");
    fs::create_directories(spools);
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", spools.c_str(), 1);
    const std::string fifo = path("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"standard input from a file", R"("$0" --quiet - "$2" < "$1")"},
        {"standard input from a pipe", R"(cat "$1" | "$0" --quiet - "$2")"},
        {"process substitution", R"("$0" --quiet <(cat "$1") "$2")"},
        {"a named FIFO",
         R"(timeout 60 cat "$1" > "$3" & "$0" --quiet "$3" "$2"; rc=$?; wait; exit $rc)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = path("out.wav");
        fs::remove(out);
        EXPECT_EQ(shell(c.script, {in_, out, fifo}), 0) << log_;
        EXPECT_EQ(readFile(out), expected_);
        EXPECT_TRUE(fs::is_empty(spools));
    }
    // What comes through a pipe is checked like a file.
    ASSERT_TRUE(testwav::writeFile(path("text.wav"), Bytes{'n', 'o', 't', ' ', 'a', 'u', 'd'}));
    EXPECT_EQ(shell(R"(cat "$1" | "$0" --quiet - "$2")", {path("text.wav"), path("no.wav")}), 1);
    EXPECT_NE(log_.find("ist keine WAVE-Datei"), std::string::npos) << log_;
    EXPECT_FALSE(fs::exists(path("no.wav")));
    EXPECT_TRUE(fs::is_empty(spools));
    if (previous)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(RenderIo, RefusesFoldersAndDevicesAsInputWithAMessage) {
    fs::create_directories(path("folder"));
    EXPECT_EQ(render({"--quiet", path("folder"), path("out.wav")}), 1);
    EXPECT_NE(log_.find(path("folder") + " is a folder, not a WAV file"), std::string::npos)
        << log_;
    if (!makeDevice("null", 3)) GTEST_SKIP() << "cannot make device nodes here";
    EXPECT_EQ(render({"--quiet", path("null"), path("out.wav")}), 1);
    EXPECT_NE(log_.find(path("null") + " is a device, not a WAV file"), std::string::npos) << log_;
    EXPECT_FALSE(fs::exists(path("out.wav")));
}

// --- names, signals, blocks, programs --------------------------------------------------------

TEST_F(RenderIo, OutputNamesUpToTheLongestTheFileSystemTakes) {
    for (std::size_t length : {232u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".wav";
        EXPECT_EQ(render({"--quiet", in_, path(name)}), 0) << log_;
        EXPECT_EQ(readFile(path(name)), expected_);
        EXPECT_EQ(render({"--preset", "2", "--export-program", path(name)}), 0) << log_;
        EXPECT_EQ(fs::file_size(path(name)), 1424u);
    }
    EXPECT_FALSE(leftoversIn(dir_));
}

TEST_F(RenderIo, EverySignalThatEndsARenderLeavesNothingBehind) {
    // Twenty minutes of silence, sparse on disk: long enough to be interrupted.
    const std::uint32_t dataBytes = 20u * 60u * 44100u * 4u;
    Bytes head = testwav::riffWave({testwav::chunk("fmt ", testwav::fmtContents(1, 2, 44100, 16))},
                                   4 + 24 + 8 + std::int64_t(dataBytes));
    testwav::putId(head, "data");
    testwav::put32(head, dataBytes);
    const std::string in = path("long.wav");
    ASSERT_TRUE(testwav::writeFile(in, head));
    fs::resize_file(in, head.size() + dataBytes);
    ASSERT_TRUE(testtool::available("timeout"));
    for (const char* signal : {"INT", "TERM", "HUP", "QUIT", "PIPE"}) {
        SCOPED_TRACE(signal);
        const std::string out = path("interrupted.wav");
        const int rc =
            testtool::run({"timeout", "-s", signal, "0.3", RENDER_BINARY, "--quiet", in, out});
        if (rc == 0) GTEST_SKIP() << "the render finished within 0.3 s; nothing to interrupt";
        EXPECT_EQ(rc, 124) << "timeout reports the signal";
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(leftoversIn(dir_));
    }
}

TEST_F(RenderIo, OneFrameBlocksReproduceTheInput) {
    const std::string in = makeInput("short.wav", 16, 2, 44100, 0.25);
    ASSERT_EQ(render({"--quiet", "--block-size", "1", in, path("one.wav")}), 0) << log_;
    const Audio a = load(in), b = load(path("one.wav"));
    ASSERT_EQ(b.frames(), a.frames());
    EXPECT_LE(maxDifferenceInSteps(a, b), 1.0);
}

// A curve out of shape in a program file renders like the curve it is
// repaired to, not as a full-scale square.
TEST_F(RenderIo, ProgramFilesWithCurvesOutOfShapeAreRepaired) {
    ASSERT_EQ(testtool::run({"sox", "-n", "-r", "44100", "-b", "16", "-c", "1", path("sine.wav"),
                             "synth", "0.5", "sine", "1000", "gain", "-20"}),
              0);
    ASSERT_EQ(render({"--set", "Bands=1", "--export-program", path("base.prog")}), 0) << log_;
    Bytes program = readFile(path("base.prog"));
    ASSERT_EQ(program.size(), sizeof(ProgramRecord));
    ProgramRecord record;
    std::memcpy(&record, program.data(), sizeof record);
    BandCurveRecord& band = record.chunk.curves[0];
    band.count = 2;
    band.x[0] = 0.0f;
    band.y[0] = band.y[1] = 1.0f;
    band.x[1] = 1.0f;  // in shape
    std::memcpy(program.data(), &record, sizeof record);
    ASSERT_TRUE(testwav::writeFile(path("in-shape.prog"), program));
    band.x[1] = 1e-7f;  // the last point near x = 0
    std::memcpy(program.data(), &record, sizeof record);
    ASSERT_TRUE(testwav::writeFile(path("out-of-shape.prog"), program));

    ASSERT_EQ(render({"--quiet", "--program", path("in-shape.prog"), path("sine.wav"),
                      path("in-shape.wav")}),
              0)
        << log_;
    ASSERT_EQ(render({"--quiet", "--program", path("out-of-shape.prog"), path("sine.wav"),
                      path("out-of-shape.wav")}),
              0)
        << log_;
    EXPECT_EQ(readFile(path("out-of-shape.wav")), readFile(path("in-shape.wav")));
    EXPECT_LT(rms(load(path("out-of-shape.wav"))), 0.7) << "not a full-scale square";
}

}  // namespace
