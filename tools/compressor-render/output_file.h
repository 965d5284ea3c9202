#pragma once
// COutputFile: a file that appears under its final name only when it is
// complete. Everything is written to a temporary file beside the target
// (same folder, so the final rename is atomic); commit() renames it,
// anything else (an error, an interruption, the destructor) removes it and
// leaves whatever was at the target untouched.

#include <string>

class COutputFile {
public:
    explicit COutputFile(std::string target);
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // The temporary name to write to (created exclusively by the writer).
    const std::string& temporaryPath() const { return temporary_; }
    // Moves the finished temporary file to the target; false (and the reason) on failure.
    bool commit(std::string& error);
    void discard();

    // Removes the temporary file of a run that is being interrupted; safe in a
    // signal handler (one global slot, unlink only).
    static void discardFromSignal();

private:
    std::string target_;
    std::string temporary_;
    bool done_ = false;
};
