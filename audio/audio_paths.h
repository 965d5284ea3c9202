#pragma once
// Where the demo's fixed paths are found. The program names them the way it
// always has, relative and with backslashes ("Audio\Compressor\Full Mix.wav",
// ".\Audio\Larkspur"); here they become paths of this system, looked up in
// order:
//   1. the working folder,
//   2. the folder of the executable, and the one above it (a build tree keeps
//      its programs in bin/ and the generated Audio/ beside bin/), and
//      share/compressor-demo beside bin/ (an installation under any prefix),
//   3. the installed data folder (<prefix>/share/compressor-demo).
// The first place where the file or folder exists wins; when none has it the
// working-folder path comes back, so opening it fails the usual way.

#include <string>
#include <vector>

namespace audio {

// Backslashes to slashes, a leading "./" dropped.
std::string toLocalPath(const std::string& demoPath);

// The folders searched, in order (the working folder as "").
std::vector<std::string> demoDataRoots();

// The demo path resolved as above (a file or a folder).
std::string findDemoPath(const std::string& demoPath);

// Where findDemoPath looked, for a message to the user: one line per place,
// the full path and what the place is (the working folder, beside the
// program, the installed share folder).
std::string describeDemoSearch(const std::string& demoPath);

}  // namespace audio
