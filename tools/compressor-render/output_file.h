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
//                           to a temporary file beside the target (same
//                           folder, so the final rename is atomic); commit()
//                           renames it, anything else (an error, an
//                           interruption, the destructor) removes it and
//                           leaves whatever was at the target untouched.
//
// The temporary name is short and fixed in length (".partial-PID-XXXXXXXX"),
// so every target name the file system allows also works here.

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

    // Removes the temporary file of a run that is being interrupted; safe in a
    // signal handler (one global slot, unlink only).
    static void discardFromSignal();

private:
    std::FILE* openTemporary(std::string& error);

    std::string target_;
    std::string temporary_;  // empty when the target is written directly
    bool done_ = false;
};
