/*
 * Converts between surfaces and PNG data with libpng. The public functions open or check the
 * input, create the libpng structs and destroy them again, while decode and encode do the work in
 * between. libpng errors jump back to the setjmp in those two functions, with the text left in an
 * ErrorSink owned by the public function. The file and memory readers differ only in how bytes
 * reach libpng and share decode for the rest.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxSide = 1 << 13;  // refuse absurd sizes from damaged files

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through longjmp; the message is kept here.
struct ErrorSink {
    // A fixed array, so that storing a message needs no allocation; text beyond 255 characters is
    // cut off.
    char message[256] = "";
};

// libpng requires that an error handler does not return, so this ends in a jump to the setjmp of
// the running decode or encode.
void onPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    if (sink) std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

// Installed because libpng would otherwise print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// pos never exceeds size, so size - pos is the number of bytes left and cannot wrap.
struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when enough bytes remain. With size
    // 100 and pos 96, a request for 8 bytes stops here.
    if (length > reader->size - reader->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

// Reads from an initialised read struct; `source` names the input in errors.
std::optional<Surface> decode(png_structp png, png_infop info, ErrorSink& sink,
                              const std::string& source, std::string* error) {
    // Everything that needs freeing lives outside the longjmp frame.
    Surface surface;
    std::vector<png_byte> rgb;
    std::vector<png_bytep> rows;
    // setjmp gives 0 on the first pass; a libpng error further down comes back here with a nonzero
    // value and the message already in the sink.
    if (setjmp(png_jmpbuf(png))) {
        setError(error, source + ": " + sink.message);
        return std::nullopt;
    }
    // Has to precede png_read_info, which checks the header against these limits. That bounds the
    // buffers below: at 8192 by 8192, rgb takes 201,326,592 bytes.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    png_set_expand(png);  // palette, grey below 8 bits, tRNS
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Makes the info struct describe the converted output instead of the file. A 16-bit grey image
    // with alpha then reports 3 channels of 8 bits, which the check below expects.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8) {
        setError(error, source + ": unsupported pixel format");
        return std::nullopt;
    }
    surface.resize(static_cast<int>(width), static_cast<int>(height));
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    // Interlaced images are filled in over several passes, so the rows of the whole image must
    // exist at once.
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data fails too.
    png_read_end(png, nullptr);
    for (png_uint_32 y = 0; y < height; ++y) {
        Pixel* out = surface.row(static_cast<int>(y));
        const png_byte* in = rows[y];
        // The bytes come as red, green, blue: 0x12, 0x34, 0x56 become the pixel 0x00123456.
        for (png_uint_32 x = 0; x < width; ++x, in += 3)
            out[x] = (static_cast<Pixel>(in[0]) << 16) | (static_cast<Pixel>(in[1]) << 8) | in[2];
    }
    return surface;
}

// row must hold width * 3 bytes. It belongs to the caller, so a jump out of libpng skips no
// destructor here.
bool encode(png_structp png, png_infop info, std::FILE* file, const Surface& surface,
            std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()),
                 static_cast<png_uint_32>(surface.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.height(); ++y) {
        const Pixel* in = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            // The casts keep the low 8 bits, so 0x00123456 is written as 0x12, 0x34, 0x56 and the
            // top byte is dropped.
            row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(in[x] >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writePng(const Surface& surface, const std::string& path, std::string* error) {
    // Checked before fopen, because opening with "wb" would already empty an existing file.
    if (surface.width() <= 0 || surface.height() <= 0) {
        setError(error, path + ": empty surface");
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        setError(error, path + ": " + std::strerror(errno));
        return false;
    }
    ErrorSink sink;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(surface.width()) * 3);
    bool ok = png && info;
    if (ok)
        ok = encode(png, info, file.get(), surface, row);
    else
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Output may still sit in stdio's buffer after encode, so a full disk can first show up here
    // or in fclose.
    if (ok && std::fflush(file.get()) != 0) {
        ok = false;
        std::snprintf(sink.message, sizeof sink.message, "%s", std::strerror(errno));
    }
    // release() hands the file over, so that FileCloser does not close it a second time. The file
    // is closed after a failure too, but the ok test then keeps the first error message.
    if (std::fclose(file.release()) != 0 && ok) {
        ok = false;
        std::snprintf(sink.message, sizeof sink.message, "%s", std::strerror(errno));
    }
    if (!ok) {
        // Comes after fclose because some platforms refuse to delete an open file.
        std::remove(path.c_str());
        setError(error, path + ": " + sink.message);
    }
    return ok;
}

std::optional<Surface> readPng(const std::string& path, std::string* error) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        setError(error, path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        setError(error, path + ": not a PNG file");
        return std::nullopt;
    }
    ErrorSink sink;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::optional<Surface> result;
    if (png && info) {
        png_init_io(png, file.get());
        // The 8 signature bytes were already consumed by fread; without this libpng would look for
        // them at the current position.
        png_set_sig_bytes(png, sizeof signature);
        result = decode(png, info, sink, path, error);
    } else {
        setError(error, path + ": out of memory");
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    return result;
}

std::optional<Surface> readPngMemory(const void* data, std::size_t size, std::string* error) {
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        setError(error, "PNG data: not a PNG image");
        return std::nullopt;
    }
    ErrorSink sink;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::optional<Surface> result;
    // Starts at 0, so libpng reads the signature again itself and needs no png_set_sig_bytes. The
    // reader must outlive decode, which pulls its data through this pointer.
    MemoryReader reader{static_cast<const unsigned char*>(data), size, 0};
    if (png && info) {
        png_set_read_fn(png, &reader, readFromMemory);
        result = decode(png, info, sink, "PNG data", error);
    } else {
        setError(error, "PNG data: out of memory");
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    return result;
}

}  // namespace platform
