#pragma once
// CInputFile: makes the renderer's input something the WAV reader can open.
// The reader seeks, so it takes regular files only:
//
//   a regular file          read where it is; a standard input that is a
//                           regular file from its current offset (what came
//                           before belongs to someone else)
//   "-", a pipe or FIFO     (standard input, process substitution <(...),
//   (or a socket)           a named FIFO) looked at first: anything that
//                           does not start as a RIFF/WAVE file is refused
//                           at once; a WAV is copied into a temporary file
//                           that has no name from the start (unlinked at
//                           once, read through /dev/fd), so nothing is left
//                           behind however the run ends
//   a folder, a device      refused with a message
//
// A copy stops where the RIFF form says it ends (the reader uses nothing
// beyond it), at most 4 GiB + 8 bytes, the largest a RIFF file can be.

#include <cstdint>
#include <string>

class CInputFile {
public:
    CInputFile() = default;
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // False with a message for the user in error.
    bool open(const std::string& input, std::string& error);
    // The path the reader opens, and where in it the WAV file starts.
    const std::string& path() const { return path_; }
    std::int64_t origin() const { return origin_; }

private:
    bool spool(int source, const std::string& input, std::string& error);

    std::string path_;
    std::int64_t origin_ = 0;
    int spoolFd_ = -1;
};
