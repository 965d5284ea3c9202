// demo-icons: writes the program's icon in the desktop's sizes for
// installation (hicolor/<n>x<n>/apps/compressor-demo.png).
//
//   demo-icons OUTDIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/png_file.h"
#include "resources/icon_art.h"

// Draws the icon afresh for each size and writes it as a PNG into that size's own folder below the
// given directory. Returns 2 for a wrong argument count, 1 for a failed write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-icons OUTDIR\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / name / "apps";
        // The PNG goes into this folder, so it has to exist first; one left from an earlier run is
        // no error.
        std::filesystem::create_directories(dir);
        std::string error;
        if (!platform::writePng(icon_art::drawIcon(size), (dir / "compressor-demo.png").string(),
                                &error)) {
            std::fprintf(stderr, "demo-icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
