#pragma once
// CInputFile: makes the renderer's input something the WAV reader can open.
// The reader seeks, so it takes regular files only:
//
//   a regular file          read where it is
//   "-", a pipe or FIFO     (standard input, process substitution <(...),
//   (or a socket)           a named FIFO) copied first into a temporary file
//                           that has no name from the start (unlinked at
//                           once, read through /dev/fd), so nothing is left
//                           behind however the run ends
//   a folder, a device      refused with a message
//
// A copy stops after 4 GiB + 8 bytes, the largest a RIFF file can be.

#include <string>

class CInputFile {
public:
    CInputFile() = default;
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // False with a message for the user in error.
    bool open(const std::string& input, std::string& error);
    // The path the reader opens.
    const std::string& path() const { return path_; }

private:
    bool spool(int source, const std::string& input, std::string& error);

    std::string path_;
    int spoolFd_ = -1;
};
