// Where compressor-render reads from and writes to, beyond regular files:
// standard input and output, pipes and FIFOs (also by process substitution),
// devices (under scratch device nodes, never the system's own), folders,
// long names, signals, full devices and the size limit of the format; what
// a replaced output keeps (mode, owner, links); truncated input.
//
//   - a fixture: the renderer with its own standard streams, bash for pipes
//   - output targets, write errors, the replaced file's identity
//   - input sources, truncated input
//   - names, signals, one-frame blocks, program files
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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

// A replaced output stays the same file to its users: mode and owner, the
// symbolic links that lead to it. Hard links are not kept (see
// output_file.h): the other names keep the old contents, and it is said.
TEST_F(RenderIo, AReplacedOutputKeepsItsModeOwnerAndLinks) {
    const Bytes old{'o', 'l', 'd'};
    const std::string out = path("kept.wav");
    ASSERT_TRUE(testwav::writeFile(out, old));
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(out.c_str(), 4321, 4322), 0);
    }
    ASSERT_EQ(render({"--quiet", in_, out}), 0) << log_;
    struct stat info;
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
    EXPECT_EQ(readFile(out), expected_);

    // A chain of links, relative and absolute, into another folder; and a
    // link that leads nowhere yet, written through as a shell would.
    fs::create_directories(path("real"));
    const std::string target = path("real/target.wav");
    ASSERT_TRUE(testwav::writeFile(target, old));
    fs::create_symlink(target, path("second.lnk"));
    fs::create_symlink("second.lnk", path("first.wav"));
    fs::create_symlink("real/new.wav", path("dangling.wav"));
    for (const char* link : {"first.wav", "dangling.wav"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(render({"--quiet", in_, path(link)}), 0) << log_;
        EXPECT_TRUE(fs::is_symlink(path(link)));
    }
    EXPECT_TRUE(fs::is_symlink(path("second.lnk")));
    EXPECT_EQ(readFile(target), expected_);
    EXPECT_EQ(readFile(path("real/new.wav")), expected_);
    fs::create_symlink("loop.wav", path("loop.wav"));
    EXPECT_EQ(render({"--quiet", in_, path("loop.wav")}), 1);
    EXPECT_NE(log_.find("Too many levels of symbolic links"), std::string::npos) << log_;

    const std::string other = path("other-name.wav");
    ASSERT_TRUE(testwav::writeFile(path("linked.wav"), old));
    fs::create_hard_link(path("linked.wav"), other);
    EXPECT_EQ(render({"--quiet", in_, path("linked.wav")}), 0) << log_;
    EXPECT_EQ(readFile(path("linked.wav")), expected_);
    EXPECT_EQ(readFile(other), old);
    EXPECT_NE(log_.find("hard links"), std::string::npos) << log_;
    EXPECT_FALSE(leftoversIn(dir_));
    EXPECT_FALSE(leftoversIn(path("real")));
}

// Killed outright while it writes, a render leaves nothing: the file it
// writes has no name until it is complete.
TEST_F(RenderIo, ARenderKilledWhileWritingLeavesNothing) {
    const std::uint32_t dataBytes = 20u * 60u * 44100u * 4u;  // sparse silence, slow to render
    Bytes head = testwav::riffWave({testwav::chunk("fmt ", testwav::fmtContents(1, 2, 44100, 16))},
                                   4 + 24 + 8 + std::int64_t(dataBytes));
    testwav::putId(head, "data");
    testwav::put32(head, dataBytes);
    fs::create_directories(path("long"));
    const std::string in = path("long/in.wav");
    ASSERT_TRUE(testwav::writeFile(in, head));
    fs::resize_file(in, head.size() + dataBytes);
    fs::create_directories(path("killed"));
    const std::string folder = path("killed");
    const std::string out = folder + "/out.wav";

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execl(RENDER_BINARY, RENDER_BINARY, "--quiet", in.c_str(), out.c_str(), nullptr);
        _exit(127);
    }
    // Wait until it writes into the folder (a descriptor of a file there).
    bool writing = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!writing && std::chrono::steady_clock::now() < until) {
        std::error_code error;
        for (const auto& fd :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            std::error_code e;
            const std::string to = fs::read_symlink(fd.path(), e).string();
            if (!e && to.rfind(folder + "/", 0) == 0) writing = true;
        }
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(writing) << "the render never opened its output";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the render finished before it could be killed";
    EXPECT_TRUE(fs::is_empty(folder));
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

// A stream is looked at before it is copied: what does not start as a WAV
// file is refused at once, and a copy ends where the RIFF form ends. (The
// file size limit keeps a renderer that copied blindly from filling TMPDIR.)
TEST_F(RenderIo, AStreamIsCheckedBeforeItIsCopiedAndCopiedOnlyAsFarAsItsForm) {
    const std::string spools = path("spools");
    fs::create_directories(spools);
    const std::string script = "ulimit -f 20000; export TMPDIR=\"$3\"; " + std::string(R"(
        case "$4" in
            zeros) cat /dev/zero | "$0" --quiet - "$2" ;;
            wav-then-zeros) cat "$1" /dev/zero | "$0" --quiet - "$2" ;;
            fifo-zeros) mkfifo "$3/z.fifo"; (cat /dev/zero > "$3/z.fifo" 2>/dev/null &)
                        "$0" --quiet "$3/z.fifo" "$2"; rc=$?; rm -f "$3/z.fifo"; exit $rc ;;
            empty) : | "$0" --quiet - "$2" ;;
        esac)");
    const struct {
        const char* what;
        int rc;
        const char* says;
    } cases[] = {
        {"zeros", 1, "standard input ist keine WAVE-Datei"},
        {"fifo-zeros", 1, "z.fifo ist keine WAVE-Datei"},
        {"empty", 1, "ist keine WAVE-Datei"},
        {"wav-then-zeros", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = path("out.wav");
        fs::remove(out);
        EXPECT_EQ(shell(script, {in_, out, spools, c.what}), c.rc) << log_;
        if (c.says) {
            EXPECT_NE(log_.find(c.says), std::string::npos) << log_;
            EXPECT_FALSE(fs::exists(out));
        } else {
            EXPECT_EQ(readFile(out), expected_) << log_;
        }
        EXPECT_TRUE(fs::is_empty(spools));
    }
}

// A standard input that is a file is read from where it stands, not from the
// start of the file (whatever came before was someone else's).
TEST_F(RenderIo, StandardInputThatIsAFileIsReadFromItsOffset) {
    Bytes joined(100, 'x');
    const Bytes wav = readFile(in_);
    joined.insert(joined.end(), wav.begin(), wav.end());
    ASSERT_TRUE(testwav::writeFile(path("joined.bin"), joined));
    const std::string out = path("from-offset.wav");
    EXPECT_EQ(
        shell(R"({ dd bs=100 count=1 of=/dev/null status=none; "$0" --quiet - "$2"; } < "$1")",
              {path("joined.bin"), out}),
        0)
        << log_;
    EXPECT_EQ(readFile(out), expected_);
}

// Input cut short renders what is there, says how much was missing and ends
// with its own exit status; a header that gives no length (as writers
// streaming into a pipe leave it) is no announcement.
TEST_F(RenderIo, TruncatedInputIsRenderedWithAWarningAndExitStatus3) {
    const Bytes whole = readFile(in_);
    ASSERT_EQ(whole.size(), 44u + 22050u * 4u);
    ASSERT_TRUE(testwav::writeFile(path("cut.wav"), Bytes(whole.begin(), whole.begin() + 5000)));
    Bytes unknown = whole;
    for (int i = 0; i < 4; ++i) unknown[40 + i] = 0xFF;
    ASSERT_TRUE(testwav::writeFile(path("unknown.wav"), unknown));
    Bytes streamed = whole;  // 0x7FFFF000, the other placeholder in use
    streamed[40] = 0x00;
    streamed[41] = 0xF0;
    streamed[42] = 0xFF;
    streamed[43] = 0x7F;
    ASSERT_TRUE(testwav::writeFile(path("streamed.wav"), streamed));
    const std::string warning =
        "ended after 1239 of the 22050 frames its header announces "
        "(20811 missing)";
    const struct {
        const char* what;
        std::string script;
        std::string input;
        int rc;
        std::int64_t frames;
        std::string says;
    } cases[] = {
        {"a cut file", R"("$0" --quiet "$1" "$2")", path("cut.wav"), 3, 1239, warning},
        {"a cut pipe", R"(head -c 5000 "$1" | "$0" --quiet - "$2")", in_, 3, 1239,
         "standard input " + warning},
        {"no length given", R"("$0" --quiet "$1" "$2")", path("unknown.wav"), 0, 22050, ""},
        {"a streaming placeholder", R"(cat "$1" | "$0" --quiet - "$2")", path("streamed.wav"), 0,
         22050, ""},
        {"whole", R"(cat "$1" | "$0" --quiet - "$2")", in_, 0, 22050, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = path("out.wav");
        fs::remove(out);
        EXPECT_EQ(shell(c.script, {c.input, out}), c.rc) << log_;
        EXPECT_EQ(load(out).frames(), c.frames);
        if (c.says.empty())
            EXPECT_EQ(log_, "");
        else
            EXPECT_NE(log_.find(c.says), std::string::npos) << log_;
    }
    // The status is documented, and a program export still happens.
    ASSERT_EQ(render({"--help"}), 0);
    EXPECT_NE(log_.find("3  IN.wav ended before the frames its header announces"),
              std::string::npos);
    EXPECT_EQ(
        render({"--quiet", path("cut.wav"), path("out.wav"), "--export-program", path("cut.prog")}),
        3);
    EXPECT_EQ(fs::file_size(path("cut.prog")), 1424u);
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
