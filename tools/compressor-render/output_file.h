#pragma once
// COutputFile: where the renderer's output goes.
//
//   "-"                     standard output
//   an existing target that is neither a regular file nor a folder (a
//   device, a FIFO)         the target itself, written directly: it cannot
//                           be half-written the way a file can, and it must
//                           stay what it is
//   anything else           a regular file that appears under its final name
//                           only when it is complete: everything is written
//                           to a temporary file in the target's folder (so
//                           the final rename is atomic); commit() renames it
//                           over the target, anything else (an error, an
//                           interruption, the destructor) drops it and
//                           leaves whatever was at the target untouched.
//
// The file that is replaced keeps what makes it the same file to its users:
//   - its mode, and its owner and group where the system permits;
//   - a symbolic link stays a link: the file it leads to (through any chain
//     of links) is the one replaced, in that file's folder;
//   - a file with more than one name (hard links) is replaced under the name
//     given only: the other names keep the old contents (notice() says so).
//     Writing into the file in place would keep them together, but a render
//     that fails half-way would then leave a half-written file under every
//     name, and "complete or untouched" is the promise kept here.
//
// The temporary file, on Linux, has no name while it is written (O_TMPFILE):
// a render killed outright (SIGKILL, a crash) leaves nothing behind. It gets
// a name only at commit (linked, then renamed over the target). Where the
// file system refuses unnamed files, it is a named ".partial-PID-XXXXXXXX"
// from the start, short and fixed in length, so every target name the file
// system allows also works here; the signal handler removes it.

#include <sys/types.h>

#include <cstdio>
#include <string>

class COutputFile {
public:
    explicit COutputFile(std::string target);
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // The stream to write to, owned by the caller from now on (it closes it
    // before commit); null with the reason in error.
    std::FILE* open(std::string& error);
    // Moves the finished temporary file to the target (nothing to do for a
    // target written directly); false (and the reason) on failure.
    bool commit(std::string& error);
    void discard();

    // Something the user should know about the replaced file (empty if not).
    const std::string& notice() const { return notice_; }

    // Removes the temporary file of a run that is being interrupted; safe in a
    // signal handler (one global slot, unlink only).
    static void discardFromSignal();

private:
    std::FILE* openTemporary(std::string& error);
    int openUnnamed(const std::string& folder);
    int openNamed(const std::string& folder, std::string& error);
    bool nameUnnamed(std::string& error);
    void keepIdentity(int fd) const;

    std::string target_;
    std::string final_;       // the target with its symbolic links followed
    std::string temporary_;   // the named temporary file, once it has a name
    int unnamed_ = -1;        // the unnamed temporary file until commit
    bool replacing_ = false;  // a regular file is there, whose identity is kept
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    std::string notice_;
    bool done_ = false;
};
