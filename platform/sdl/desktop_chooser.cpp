// Starting zenity or kdialog: posix_spawnp with an argument vector and a pipe
// for its answer, no shell. Exit status 0 with a path is a choice, 1 is a
// cancel, anything else (not installed, crashed) lets the next one try.

#include "platform/sdl/desktop_chooser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Asks the user for a file by running an installed chooser program and turning its exit status and
// output into a ChooserResult. runDesktopChooser goes through the candidates in order,
// chooserArguments words the request in each program's own syntax, and runProgram runs one to its
// end, calling keepAlive while it waits. A choice or a cancel ends the search.
extern char** environ;

namespace platform::sdl {

namespace {

// An empty folder means the current directory. realpath fails on a folder that does not exist, and
// the name is then passed on as given.
std::string absoluteFolder(const std::string& folder) {
    std::string f = folder.empty() ? std::string(".") : folder;
    char resolved[PATH_MAX];
    if (::realpath(f.c_str(), resolved)) return resolved;
    return f;
}

// "*.wav" also as "*.WAV": the choosers match case-sensitively.
std::vector<std::string> patternVariants(const std::string& pattern) {
    std::string upper = pattern, lower = pattern;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> out{pattern};
    // "*.wav" gives two patterns, "*.Wav" three and "*.*" just one, as equal spellings are left
    // out.
    if (lower != pattern) out.push_back(lower);
    if (upper != pattern && upper != lower) out.push_back(upper);
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

struct Run {
    bool started = false;
    int status = -1;
    std::string output;
};

Run runProgram(const std::vector<std::string>& args, const std::function<void()>& keepAlive) {
    Run run;
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the copy that adddup2
    // makes as its standard output does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);

    // The environment with the choosers' own noise turned down.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "GSETTINGS_BACKEND=", 18) != 0 &&
            std::strncmp(*e, "NO_AT_BRIDGE=", 13) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("GSETTINGS_BACKEND=memory");
    env.emplace_back("NO_AT_BRIDGE=1");
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since growing it could move the strings they
    // point into.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    std::vector<char*> argv;
    for (auto& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. The parent must give up its write end too, or reading could
    // never reach end of file.
    if (devnull >= 0) ::close(devnull);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return run;
    }
    run.started = true;
    // Read until the chooser has ended, not only until end of file: a process
    // forked by another thread meanwhile (a message box runs in one) may hold
    // a copy of the pipe's write end.
    char buffer[4096];
    int status = 0;
    bool ended = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The 30 ms wait sets the pace of keepAlive. After the chooser has ended, a zero timeout
        // drains what is still in the pipe and then stops.
        const int ready = ::poll(&p, 1, ended ? 0 : 30);
        if (ready > 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) {
                // Past the cap, output is still read but dropped, so that a talkative program does
                // not block on a full pipe.
                if (run.output.size() < 65536)
                    run.output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || errno != EINTR) break;
            continue;
        }
        if (ready < 0 && errno != EINTR) break;
        if (ended) break;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        ended = done == pid;
        if (!ended && keepAlive) keepAlive();
    }
    ::close(fds[0]);
    // End of file can come before the exit was seen; this wait collects the status and leaves no
    // zombie.
    if (!ended) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string firstLine(const std::string& s) {
    const std::size_t end = s.find('\n');
    return end == std::string::npos ? s : s.substr(0, end);
}

}  // namespace

std::vector<std::string> chooserArguments(const std::string& program,
                                          const OpenFileRequest& request) {
    const std::string folder = absoluteFolder(request.initialFolder);
    // The trailing slash marks a folder to start in rather than a file to preselect. A given
    // initialFile replaces the folder altogether.
    const std::string start = request.initialFile.empty() ? folder + "/" : request.initialFile;
    const std::string patterns = joined(patternVariants(request.pattern));
    const std::string name = request.filterName.empty() ? request.pattern : request.filterName;
    // kdialog wants the patterns before the name, "*.wav *.WAV|Wave", where zenity takes "Wave |
    // *.wav *.WAV".
    if (program == "kdialog") {
        return {"kdialog",           "--title", request.title,
                "--getopenfilename", start,     patterns + "|" + name};
    }
    return {"zenity",
            "--file-selection",
            "--title=" + request.title,
            "--filename=" + start,
            "--file-filter=" + name + " | " + patterns,
            "--file-filter=* | *"};
}

ChooserResult runDesktopChooser(const OpenFileRequest& request,
                                const std::function<void()>& keepAlive) {
    std::vector<std::string> programs{"zenity", "kdialog"};
    if (const char* chosen = std::getenv("COMPRESSOR_DEMO_FILE_CHOOSER"); chosen && *chosen) {
        programs.assign(1, chosen);
        if (programs[0] != "zenity" && programs[0] != "kdialog") return ChooserResult{};  // builtin
    }
    for (const std::string& program : programs) {
        const Run run = runProgram(chooserArguments(program, request), keepAlive);
        // Skips a program that could not start, was killed (-1) or reported an error, including
        // the 127 with which a spawned child may report a failed exec.
        if (!run.started || run.status < 0 || run.status > 1) continue;
        if (run.status == 1) return ChooserResult{ChooserOutcome::Cancelled, {}};
        const std::string path = firstLine(run.output);
        if (path.empty()) return ChooserResult{ChooserOutcome::Cancelled, {}};
        return ChooserResult{ChooserOutcome::Chosen, path};
    }
    return ChooserResult{};
}

}  // namespace platform::sdl
