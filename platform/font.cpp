// font.cpp: fonts found through fontconfig and drawn through FreeType.
//
// Contents: face names, face matching, sized faces and glyphs, font library, fonts, text decoding.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Read once, by the exit handler in startFontconfig(). Atomic, as it is set without the library's
// lock.
std::atomic<bool> g_fontconfigBelongsToTheProcess{false};

// ---- face names ---------------------------------------------------------------------------------

// Hinted, antialiased, no embedded bitmaps: the same shapes on every machine
// whatever the local fontconfig rendering settings say.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
constexpr int kDefaultHeight = 12;
constexpr const char* kLastResortFamily = "DejaVu Sans";

// Faces the system's texts name, and the installed faces that stand in for
// them with matching metrics.
struct FaceAlias {
    const char* requested;
    const char* installed;
};
constexpr std::array<FaceAlias, 3> kFaceAliases{{
    {"Arial", "Liberation Sans"},
    {"Small Fonts", "DejaVu Sans"},
    {"Symbol", "Standard Symbols PS"},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string installedFamily(const std::string& face) {
    for (const FaceAlias& alias : kFaceAliases)
        if (equalsIgnoringCase(face, alias.requested)) return alias.installed;
    return face;
}

bool isSymbolRequest(const FontRequest& r) {
    return (r.pitchAndFamily & 0xF0u) == kFontFamilyDecorative ||
           equalsIgnoringCase(r.face, "Symbol");
}

// ---- face matching ------------------------------------------------------------------------------

struct ResolvedFace {
    // Empty when no face was found; SizedFace then makes up its metrics and draws nothing.
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;  // bold asked for, only a regular face found
};

// Where a face is found; cached per (family, bold, italic) for the process.
class FaceResolver {
public:
    // Not locked here; FontLibrary calls it with its mutex held. The result is stored under the
    // family asked for, fallback and failure included, so a missing face is searched for only
    // once.
    ResolvedFace resolve(const std::string& family, bool bold, bool italic) {
        auto key = std::make_tuple(family, bold, italic);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        ResolvedFace face = match(family, bold, italic);
        if (face.file.empty() && family != kLastResortFamily)
            face = match(kLastResortFamily, bold, italic);
        cache_.emplace(key, face);
        return face;
    }

private:
    // Fontconfig answers with its nearest face, so the family found may differ from the one asked
    // for. A result without a file counts as not found.
    static ResolvedFace match(const std::string& family, bool bold, bool italic) {
        ResolvedFace result;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult fcResult = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &fcResult);
        if (found) {
            FcChar8* file = nullptr;
            FcChar8* foundFamily = nullptr;
            int index = 0;
            int weight = FC_WEIGHT_REGULAR;
            if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
                result.file = reinterpret_cast<const char*>(file);
                if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch)
                    result.index = index;
                if (FcPatternGetString(found, FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
                    foundFamily)
                    result.family = reinterpret_cast<const char*>(foundFamily);
                if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch)
                    result.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
            }
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pattern);
        return result;
    }

    std::map<std::tuple<std::string, bool, bool>, ResolvedFace> cache_;
};

// ---- sized faces and glyphs ---------------------------------------------------------------------

struct CachedGlyph {
    // glyph.coverage points into pixels. Moving the struct keeps that pointer good; copying it
    // would leave the copy pointing at the original's buffer.
    Glyph glyph;
    std::vector<std::uint8_t> pixels;
};

// One face file loaded at one pixel size, with its rendered glyphs.
class SizedFace {
public:
    SizedFace(FT_Library library, const ResolvedFace& resolved, int height, bool symbol)
        : height_(height), embolden_(resolved.embolden) {
        if (!resolved.file.empty() &&
            FT_New_Face(library, resolved.file.c_str(), resolved.index, &face_) == 0) {
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(height));
            if (symbol) selectSymbolCharmap();
            // Metrics are in 1/64 pixel and rounded up: 9.5 pixels is 608, and (608 + 63) >> 6 is
            // 10. The descender is negative below the baseline, hence the sign change.
            ascent_ = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
            descent_ = static_cast<int>((-face_->size->metrics.descender + 63) >> 6);
        } else {
            face_ = nullptr;
            // Without a face, nine tenths and one fifth of the height, both rounded up: height 12
            // gives 11 and 3.
            ascent_ = (height * 9 + 9) / 10;
            descent_ = (height + 4) / 5;
        }
        ascent_ = std::max(ascent_, 1);
        descent_ = std::max(descent_, 0);
    }
    ~SizedFace() {
        if (face_) FT_Done_Face(face_);
    }
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    std::mutex& mutex() const { return mutex_; }

    // Caller holds mutex().
    const Glyph& glyph(char32_t codePoint) {
        // Code points below 256 are found by index and skip the hash lookup; no entry is ever
        // erased, so the pointers in latin_ stay good.
        if (codePoint < latin_.size() && latin_[codePoint]) return latin_[codePoint]->glyph;
        auto it = glyphs_.find(codePoint);
        // Failed renderings are stored as well, so they aren't tried again.
        if (it == glyphs_.end()) it = glyphs_.emplace(codePoint, render(codePoint)).first;
        if (codePoint < latin_.size()) latin_[codePoint] = &it->second;
        return it->second.glyph;
    }

private:
    // Symbol faces put their glyphs on the byte codes of the text; take the
    // first charmap that does so (some faces do it in their Unicode map).
    void selectSymbolCharmap() {
        for (FT_Encoding encoding :
             {FT_ENCODING_MS_SYMBOL, FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_UNICODE}) {
            if (FT_Select_Charmap(face_, encoding) != 0) continue;
            symbolEncoding_ = encoding;
            // The letter a is the probe: a charmap that can be selected but has no glyph for it is
            // passed over. glyphIndex() depends on symbolEncoding_, so that is set first.
            if (glyphIndex('a') != 0) return;
        }
        symbolEncoding_ = FT_ENCODING_NONE;
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    }

    FT_UInt glyphIndex(char32_t codePoint) const {
        // Such charmaps usually keep the byte codes from 0xF000 upwards, so 0x61 is looked up as
        // 0xF061 first, and as 0x61 if that gives no glyph.
        if (symbolEncoding_ == FT_ENCODING_MS_SYMBOL && codePoint < 0x100) {
            FT_UInt index = FT_Get_Char_Index(face_, 0xF000u + codePoint);
            if (index == 0) index = FT_Get_Char_Index(face_, codePoint);
            return index;
        }
        return FT_Get_Char_Index(face_, codePoint);
    }

    CachedGlyph render(char32_t codePoint) {
        CachedGlyph out;
        if (!face_) {
            // A blank of half the height, so text still takes up room: height 12 gives 6.
            out.glyph.advance = (height_ + 1) / 2;
            return out;
        }
        if (FT_Load_Glyph(face_, glyphIndex(codePoint), kLoadFlags) != 0) return out;
        FT_GlyphSlot slot = face_->glyph;
        // Has to run before the advance is read, since emboldening widens it too.
        if (embolden_) FT_GlyphSlot_Embolden(slot);
        // Rounded to the nearest pixel: 7.5 pixels is 480, and (480 + 32) >> 6 is 8. Set before
        // rendering, so that a glyph whose rendering fails still moves the pen.
        out.glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
        out.glyph.left = slot->bitmap_left;
        out.glyph.top = slot->bitmap_top;
        out.glyph.width = static_cast<int>(bitmap.width);
        out.glyph.height = static_cast<int>(bitmap.rows);
        out.pixels.resize(static_cast<std::size_t>(out.glyph.width) * out.glyph.height);
        for (int y = 0; y < out.glyph.height; ++y) {
            // Rows in the bitmap may be padded to pitch bytes; the copy is packed to width bytes a
            // row. It has to be a copy because the slot is reused by the next glyph loaded.
            const unsigned char* src =
                bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::copy(src, src + out.glyph.width,
                      out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.glyph.width);
        }
        out.glyph.coverage = out.pixels.data();
        return out;
    }

    FT_Face face_ = nullptr;
    int height_;
    bool embolden_;
    FT_Encoding symbolEncoding_ = FT_ENCODING_NONE;
    int ascent_ = 0;
    int descent_ = 0;
    mutable std::mutex mutex_;
    std::unordered_map<char32_t, CachedGlyph> glyphs_;  // nodes never move
    std::array<CachedGlyph*, 256> latin_{};
};

// ---- font library -------------------------------------------------------------------------------

class FontLibrary {
public:
    // Never destroyed: fonts held by static objects may outlive main().
    static FontLibrary& instance() {
        static FontLibrary* library = new FontLibrary;
        return *library;
    }

    // Finds or loads the face for a request and reports through resolved which file it came from.
    // One lock covers the resolver, the FreeType library and faces_, none of which locks by
    // itself.
    std::shared_ptr<SizedFace> sizedFace(const FontRequest& request, ResolvedFace& resolved) {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool bold = request.weight >= 600;
        const bool symbol = isSymbolRequest(request);
        if (!fontconfigReady_) fontconfigReady_ = startFontconfig();
        // Without fontconfig resolved stays empty, and the request gets a SizedFace with estimated
        // metrics.
        if (fontconfigReady_)
            resolved = resolver_.resolve(installedFamily(request.face), bold, request.italic);
        // Keyed by the file found, not the name asked for, so Arial and Liberation Sans at one
        // height can share a face. The symbol flag is part of the key because it changes the
        // charmap.
        auto key = std::make_tuple(resolved.file, resolved.index, request.height, resolved.embolden,
                                   symbol);
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second;
        auto face = std::make_shared<SizedFace>(library_, resolved, request.height, symbol);
        faces_.emplace(key, face);
        return face;
    }

private:
    FontLibrary() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }

    // Fontconfig's configuration is handed back at exit (its caches would
    // otherwise show up as leaks); requests after that get no face.
    bool startFontconfig() {
        // Until this succeeds, each sizedFace() call tries again; after success the ready flag
        // stops further calls, so the exit handler is registered once.
        if (fontconfigFinished_ || !FcInit()) return false;
        std::atexit([] {
            FontLibrary& library = instance();
            // The lock keeps other threads out of fontconfig while it is shut down. Both flags
            // change even when FcFini is left out, so no later request uses fontconfig either way.
            std::lock_guard<std::mutex> lock(library.mutex_);
            library.fontconfigFinished_ = true;
            library.fontconfigReady_ = false;
            if (!g_fontconfigBelongsToTheProcess.load()) FcFini();
        });
        return true;
    }

    std::mutex mutex_;
    bool fontconfigReady_ = false;
    bool fontconfigFinished_ = false;
    FT_Library library_ = nullptr;
    FaceResolver resolver_;
    std::map<std::tuple<std::string, int, int, bool, bool>, std::shared_ptr<SizedFace>> faces_;
};

// ---- fonts --------------------------------------------------------------------------------------

class FreeTypeFont final : public Font {
public:
    explicit FreeTypeFont(const FontRequest& request) : Font(request) {
        face_ = FontLibrary::instance().sizedFace(this->request(), resolved_);
    }

    const std::string& familyName() const override { return resolved_.family; }
    const std::string& filePath() const override { return resolved_.file; }
    int ascent() const override { return face_->ascent(); }
    int descent() const override { return face_->descent(); }

    int textWidth(std::string_view text) const override {
        int width = 0;
        forEachGlyph(text, [&](const Glyph& g, int) { width += g.advance; });
        return width;
    }

protected:
    const Glyph& glyph(char32_t codePoint) const override { return face_->glyph(codePoint); }
    // Fonts of the same file and height can share one SizedFace, and with it the glyph cache and
    // the FreeType slot, so glyph() may only be called between lock() and unlock().
    void lock() const override { face_->mutex().lock(); }
    void unlock() const override { face_->mutex().unlock(); }

private:
    ResolvedFace resolved_;
    std::shared_ptr<SizedFace> face_;
};

// ---- text decoding ------------------------------------------------------------------------------

// Code page 1252 for 0x80..0x9F (0 where the code page leaves a hole).
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::shared_ptr<const Font> Font::create(const FontRequest& request) {
    // The height is settled before the face is made: 0 or less becomes 12, and anything above 1000
    // becomes 1000.
    FontRequest r = request;
    if (r.height <= 0) r.height = kDefaultHeight;
    r.height = std::min(r.height, 1000);
    return std::make_shared<FreeTypeFont>(r);
}

// Reads one character at pos and moves pos past it. A well-formed UTF-8 sequence wins; failing
// that, the single byte is read by code page 1252. pos must be below text.size(), and it moves by
// at least one, so a loop over any text ends.
char32_t decodeTextChar(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0, C1 and F5 upwards can't start a valid sequence, so length stays 0 for them. minimum is
    // the smallest value that needs that many bytes; it turns away overlong forms such as E0 80
    // 80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    }
    // A sequence cut off by the end of the text is read byte by byte.
    if (length > 0 && pos + static_cast<std::size_t>(length) <= text.size()) {
        bool valid = true;
        for (int i = 1; i < length && valid; ++i) {
            const unsigned char c = byte(pos + static_cast<std::size_t>(i));
            valid = (c & 0xC0u) == 0x80u;
            // C3 A4 starts with value 3 and gives (3 << 6) | 0x24 = 0xE4.
            value = (value << 6) | (c & 0x3Fu);
        }
        if (valid && value >= minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
            pos += static_cast<std::size_t>(length);
            return value;
        }
    }
    ++pos;
    // 0x80 gives 0x20AC, the euro sign. A hole such as 0x81, and bytes outside this range, come
    // back as their own value, which for 0xA0 to 0xFF is the same in the code page and in Unicode.
    if (lead >= 0x80 && lead <= 0x9F && kCp1252High[lead - 0x80u] != 0)
        return kCp1252High[lead - 0x80u];
    return lead;
}

void leaveFontconfigToTheProcess() { g_fontconfigBelongsToTheProcess.store(true); }

}  // namespace platform
