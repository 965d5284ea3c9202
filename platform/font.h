#pragma once
// Fonts: FreeType faces found through fontconfig by face name.
//
// A font is asked for by face name, character height in pixels (the em size,
// not the cell height), weight and slant. Face names the system's texts use are
// mapped to installed faces of matching metrics: "Arial" to Liberation Sans,
// "Small Fonts" to DejaVu Sans, "Symbol" to Standard Symbols PS; any other name
// goes to fontconfig, whose best match (or DejaVu Sans) is taken. Font files
// are resolved once per (face, weight, slant) and every (file, size) is loaded
// once; glyphs are rendered antialiased with fixed load flags and cached, so
// text looks the same on every machine.
//
// Fonts are immutable and shared; they may be used from any thread (glyph
// rendering is serialised inside).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum : int {
    kFontWeightNormal = 400,
    kFontWeightBold = 700,
};

// Pitch-and-family byte of a font request: the family nibble picks the
// fallback kind and the symbol encoding.
enum : std::uint8_t {
    kFontFamilySwiss = 0x20,
    kFontFamilyDecorative = 0x50,
    kFontVariablePitch = 0x02,
};

struct FontRequest {
    std::string face = "Arial";
    int height = 12;                 // character height in pixels; <= 0 falls back to 12
    int weight = kFontWeightNormal;  // 100..900; >= 600 selects a bold face
    bool italic = false;
    std::uint8_t pitchAndFamily = kFontFamilySwiss | kFontVariablePitch;
};

// One rendered glyph: 8-bit coverage, rows top to bottom.
struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0;                         // whole pixels
    const std::uint8_t* coverage = nullptr;  // width * height bytes
};

class Font {
public:
    // Never fails while any font is installed: unknown faces fall back.
    static std::shared_ptr<const Font> create(const FontRequest& request);

    virtual ~Font() = default;

    const FontRequest& request() const { return request_; }
    // What the request resolved to, e.g. "Liberation Sans" and its file.
    virtual const std::string& familyName() const = 0;
    virtual const std::string& filePath() const = 0;

    int height() const { return request_.height; }  // character height
    virtual int ascent() const = 0;                 // pixels above the baseline
    virtual int descent() const = 0;                // pixels below the baseline
    int cellHeight() const { return ascent() + descent(); }

    // Width in pixels of text on one line (sum of the advances).
    virtual int textWidth(std::string_view text) const = 0;

    // Calls fn(glyph, penX) for each character of text, penX relative to the
    // start of the line. Text is UTF-8; bytes that are not valid UTF-8 are
    // read as code page 1252 characters.
    template <typename Fn>
    void forEachGlyph(std::string_view text, Fn&& fn) const;

protected:
    explicit Font(FontRequest request) : request_(std::move(request)) {}

    // Glyph for a Unicode code point (the missing-glyph box where the face has
    // none). The pointer stays valid as long as the font.
    virtual const Glyph& glyph(char32_t codePoint) const = 0;
    virtual void lock() const = 0;
    virtual void unlock() const = 0;

private:
    FontRequest request_;
};

// Decodes the next character of text at pos (advancing pos): UTF-8 where it is
// well formed, code page 1252 for any other byte.
char32_t decodeTextChar(std::string_view text, std::size_t& pos);

// Fontconfig is process-wide: a program of ours hands its configuration back
// at exit, but inside another program (a plugin UI in its host) the host's
// toolkit still uses it then. Called there, before the first font.
void leaveFontconfigToTheProcess();

template <typename Fn>
void Font::forEachGlyph(std::string_view text, Fn&& fn) const {
    lock();
    int penX = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Glyph& g = glyph(decodeTextChar(text, pos));
        fn(g, penX);
        penX += g.advance;
    }
    unlock();
}

}  // namespace platform
