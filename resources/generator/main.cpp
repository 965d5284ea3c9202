// resource-generator: draws the program's pictures and writes them out.
//
//   resource-generator --png DIR [--source FILE.cpp]
//
// --png writes one PNG per picture into DIR (bitmap-101-panel.png, ...), for
// review and as the data to embed, and for the pictures drawn at every
// display scale one more per scale (bitmap-101-panel@2x.png, @1.5x, @3x);
// --source writes a C++ file that holds those PNG files' bytes and registers
// them (registerEmbeddedResources).
// Exit codes: 0 done, 1 a file could not be written, 2 bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display_scale.h"
#include "platform/png_file.h"
#include "resources/art/resource_art.h"

namespace {

// One picture at one scale.
struct Drawing {
    const ResourceArt* art;
    double scale;
};

std::vector<Drawing> drawings() {
    std::vector<Drawing> out;
    for (const ResourceArt& art : resourceArt()) {
        out.push_back({&art, 1.0});
        if (art.atEveryScale)
            for (double scale : platform::kSupportedScales)
                if (scale != 1.0) out.push_back({&art, scale});
    }
    return out;
}

std::string scaleSuffix(double scale) {
    if (scale == 1.0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "@%gx", scale);
    return text;
}

std::string fileName(const Drawing& d) {
    const char* kind = d.art->kind == platform::ResourceKind::Icon ? "icon" : "bitmap";
    return std::string(kind) + "-" + std::to_string(d.art->id) + "-" + d.art->name +
           scaleSuffix(d.scale) + ".png";
}

bool readBytes(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

bool writeSource(const std::string& path, const std::vector<Drawing>& art,
                 const std::vector<std::vector<unsigned char>>& pngs) {
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "// Written by resource-generator; do not edit.\n"
                 "#include <cstdint>\n#include <mutex>\n\n"
                 "#include \"platform/resources.h\"\n"
                 "#include \"resources/embedded_resources.h\"\n\nnamespace {\n\n");
    for (std::size_t i = 0; i < art.size(); ++i) {
        std::fprintf(f, "const std::uint8_t kData%zu[] = {", i);
        for (std::size_t k = 0; k < pngs[i].size(); ++k)
            std::fprintf(f, "%s%u,", k % 24 == 0 ? "\n" : "", unsigned(pngs[i][k]));
        std::fprintf(f, "\n};\n\n");
    }
    std::fprintf(f,
                 "}  // namespace\n\nvoid registerEmbeddedResources() {\n"
                 "    static std::once_flag once;\n    std::call_once(once, [] {\n");
    for (std::size_t i = 0; i < art.size(); ++i)
        std::fprintf(f,
                     "        platform::registerResourcePng(platform::ResourceKind::%s, %d, "
                     "kData%zu, sizeof kData%zu, %g);\n",
                     art[i].art->kind == platform::ResourceKind::Icon ? "Icon" : "Bitmap",
                     art[i].art->id, i, i, art[i].scale);
    std::fprintf(f, "    });\n}\n");
    const bool ok = std::fclose(f) == 0;
    std::error_code code;
    if (ok) std::filesystem::rename(temporary, path, code);
    return ok && !code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pngDir, source;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png" && i + 1 < argc)
            pngDir = argv[++i];
        else if (arg == "--source" && i + 1 < argc)
            source = argv[++i];
        else {
            std::fprintf(stderr, "usage: resource-generator --png DIR [--source FILE.cpp]\n");
            return 2;
        }
    }
    if (pngDir.empty()) {
        std::fprintf(stderr, "usage: resource-generator --png DIR [--source FILE.cpp]\n");
        return 2;
    }
    std::error_code code;
    std::filesystem::create_directories(pngDir, code);
    std::vector<std::vector<unsigned char>> pngs;
    const std::vector<Drawing> art = drawings();
    for (const Drawing& d : art) {
        const std::string path = pngDir + "/" + fileName(d);
        std::string error;
        if (!platform::writePng(renderResource(*d.art, d.scale), path, &error)) {
            std::fprintf(stderr, "resource-generator: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        pngs.emplace_back();
        if (!readBytes(path, pngs.back()) || pngs.back().empty()) {
            std::fprintf(stderr, "resource-generator: cannot read back %s\n", path.c_str());
            return 1;
        }
    }
    if (!source.empty() && !writeSource(source, art, pngs)) {
        std::fprintf(stderr, "resource-generator: cannot write %s\n", source.c_str());
        return 1;
    }
    return 0;
}
