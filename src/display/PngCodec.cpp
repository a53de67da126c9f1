/*
 * Decodes PNG bytes held in memory into an Image, and encodes rows of RGBA into a PNG that is
 * written in one piece. libpng reports errors through OnPngError, which stores the message in a
 * PngSession and long-jumps back to the setjmp in ReadPng or EncodePngRows. Those functions then
 * return false, while their callers, DecodePng and WritePNG, create and destroy libpng's structs
 * on every path. Reading pulls bytes from the session's cursor through ReadPngBytes; writing
 * appends to a byte vector through AppendPngBytes, and only a complete encoding reaches the file
 * system.
 */
#include "display/PngCodec.h"

#include "core/SYS/File.h"
#include "core/SYS/Report.h"
#include "display/Image.h"
#include "display/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace DPY
{
namespace
{
// What libpng's callbacks share with the function that called it. libpng errors
// jump back to png_jmpbuf; only plain data lives between that point and the jump.
struct PngSession
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // The read cursor; ReadPngBytes never lets it pass size.
    size_t offset = 0;
    // Filled by OnPngError and cut at 199 characters; it stays empty when libpng reported no
    // error.
    char error[200] = "";
};

// Never returns: png_longjmp lands at the setjmp of ReadPng or EncodePngRows.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->error, sizeof session->error, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
    // Warnings (unknown chunks, bad ancillary CRCs) do not stop the image.
}

void ReadPngBytes(png_structp png, png_bytep destination, size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    // Compares the bytes left with the request, so no sum can overflow. With size 100 and offset
    // 90, a request of 16 finds only 10 left and raises an error.
    if (session->size - session->offset < length)
        png_error(png, "the file is truncated");
    std::memcpy(destination, session->bytes + session->offset, length);
    session->offset += length;
}

// Sets libpng's transforms and returns the format they produce.
PixelFormat ChooseTransforms(png_structp png, png_infop info)
{
    // strip_16 keeps the top byte of 16-bit channels. expand turns palette into RGB, widens
    // low-bit grey to 8 bits, and turns tRNS into an alpha channel. bgr gives the blue, green, red
    // byte order of 888 and 8888. A palette image with tRNS has the colour bit and alpha, so it
    // gives 8888.
    const int colorType = png_get_color_type(png, info);
    const bool transparentColor = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);
    png_set_expand(png);
    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColor;
    if (grey && !alpha)
        return kFormatLUM8;
    if (grey)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    return alpha ? kFormat8888 : kFormat888;
}

bool ReadPng(PngSession& session, png_structp png, png_infop info, const std::string& name, Image& image)
{
    // A non-zero return means OnPngError jumped here; the image may be partly filled.
    if (setjmp(png_jmpbuf(png)))
        return ReportImageRefusal(name, session.error);
    png_set_read_fn(png, &session, ReadPngBytes);
    // Larger widths or heights make png_read_info raise an error.
    png_set_user_limits(png, MaxTextureDimension(), MaxTextureDimension());
    // Only IHDR, PLTE, tRNS, IDAT and IEND make the picture. libpng would allocate, and
    // fill, what any other chunk's header announces, up to 2 GiB, before finding the file
    // too short; skipped, such a chunk costs one small buffer.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const PixelFormat format = ChooseTransforms(png, info);
    // Gives the number of interlace passes. Passing the row as png_read_row's first buffer writes
    // only that pass's pixels, so rows are complete after the last pass.
    const int passes = png_set_interlace_handling(png);
    // Must follow the transforms, so the row size and format below are those after transformation.
    png_read_update_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    image.Create(format, width, height);
    // Stops the read before any row is written when the transformed row does not match the pitch
    // of the chosen format, for example 30 bytes for a 10-pixel 888 row.
    if (png_get_rowbytes(png, info) != image.pitch)
        png_error(png, "its rows do not have the expected size");
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * image.pitch, nullptr);
    // Reads the remaining chunks through IEND, so a file cut short there is still refused.
    png_read_end(png, nullptr);
    return true;
}

void AppendPngBytes(png_structp png, png_bytep data, size_t length)
{
    // The io pointer is the vector that EncodePngRows passes to png_set_write_fn.
    auto* encoded = static_cast<SYS::ByteVector*>(png_get_io_ptr(png));
    encoded->insert(encoded->end(), data, data + length);
}

// Bytes go into memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

bool EncodePngRows(png_structp png, png_infop info, uint32_t width, uint32_t height, const PngRowFill& fillRow,
                   uint8_t* row, SYS::ByteVector& encoded)
{
    // Errors while encoding land here; WritePNG then reports session.error.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &encoded, AppendPngBytes, FlushNothing);
    // 8-bit RGBA, not interlaced, matching the width*4-byte row buffer.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
    {
        // The one row buffer is refilled for every row and consumed by png_write_row before the
        // next fill.
        fillRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

bool ReportWriteFailure(const std::string& path, const char* reason)
{
    return SYS::Fail(SYS::Error, kImageReportCode, "Cannot write PNG '%s': %s.", path.c_str(), reason);
}
} // namespace

bool DecodePng(const uint8_t* bytes, size_t size, const std::string& name, Image& image)
{
    PngSession session;
    session.bytes = bytes;
    session.size = size;
    // The session serves as libpng's error pointer; ReadPng also makes it the io pointer.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return ReportImageRefusal(name, "libpng cannot start");
    }
    const bool read = ReadPng(session, png, info, name, image);
    // The structs are destroyed whether the read finished or jumped back.
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}

void ArgbRowToRgba(const uint8_t* argb, uint32_t width, bool opaque, uint8_t* rgba)
{
    // Worked example: bytes 10 20 30 40 load as 0x40302010, swap to 0x40102030, and store as 30 20
    // 10 40, i.e. R, G, B, A. opaque ORs 0xFF into the A byte.
    const uint32_t alpha = opaque ? 0xFF000000u : 0u;
    for (uint32_t x = 0; x < width; ++x)
    {
        uint32_t v;
        std::memcpy(&v, argb + size_t(x) * 4, 4);
        // Little-endian ARGB is the bytes B, G, R, A: swap the outer two.
        v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16 | alpha;
        std::memcpy(rgba + size_t(x) * 4, &v, 4);
    }
}

bool WritePNG(const std::string& path, uint32_t width, uint32_t height, const PngRowFill& fillRow)
{
    // Checked first, so no encoding work is done without somewhere to write.
    if (!SYS::CurrentFileSystem)
        return ReportWriteFailure(path, "no file system to write it to");
    PngSession session;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    SYS::ByteVector encoded;
    std::vector<uint8_t> row(size_t(width) * 4);
    // Encoding is skipped when either struct could not be made.
    const bool made = info && EncodePngRows(png, info, width, height, fillRow, row.data(), encoded);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!made)
        return ReportWriteFailure(path, session.error[0] ? session.error : "libpng cannot start");
    if (!SYS::CurrentFileSystem->ReplaceFile(path, encoded.data(), encoded.size()))
        return ReportWriteFailure(path, "the file cannot be written");
    return true;
}

bool WritePNG(const std::string& path, const Image& image)
{
    // Needs format 8888 and pitch*height pixel bytes. Each row is read from y*pitch, and opaque is
    // false so the stored alpha passes through.
    if (image.format != kFormat8888 || image.pixels.size() < static_cast<size_t>(image.pitch) * image.height)
        return ReportWriteFailure(path, "only complete 565 and 8888 images are written");
    return WritePNG(
        path, image.width, image.height,
        [&image](uint32_t y, uint8_t* rgba)
        { ArgbRowToRgba(image.pixels.data() + static_cast<size_t>(y) * image.pitch, image.width, false, rgba); });
}
} // namespace DPY
