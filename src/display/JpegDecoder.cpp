#include "display/JpegDecoder.h"

#include "display/Image.h"
#include "display/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace DPY
{
namespace
{
// A hostile file can hold hundreds of empty scans, each a pass over the whole
// image. Progressive encoders write about ten (libjpeg's standard script: 10
// for colour, 6 for grey); sequential files hold one per component at most.
constexpr int kMaxScans = 500;
constexpr int kMaxProgressiveScans = 32;
// A progressive image keeps every coefficient in memory (two bytes a sample):
// this holds a 2048 x 2048 texture without subsampling several times over,
// and refuses before decoding what would need more.
constexpr long kMaxMemory = 64L << 20;

// libjpeg errors jump back to the decoding function instead of ending the process.
struct JpegErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnJpegMessage(j_common_ptr)
{
    // Warnings about corrupt data leave a decodable image.
}

void LimitScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > (decompress->progressive_mode ? kMaxProgressiveScans : kMaxScans))
    {
        std::snprintf(reinterpret_cast<JpegErrorManager*>(info->err)->message, JMSG_LENGTH_MAX, "too many scans");
        std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
    }
}

bool ReadJpeg(jpeg_decompress_struct& info, JpegErrorManager& errors, const std::string& name, Image& image)
{
    if (setjmp(errors.jump))
        return ReportImageRefusal(name, errors.message);
    jpeg_read_header(&info, TRUE);
    if (info.image_width > MaxTextureDimension() || info.image_height > MaxTextureDimension())
        return ReportImageRefusal(name, "its dimensions are beyond the largest texture");
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return ReportImageRefusal(name, "CMYK JPEG images are not read");
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    image.Create(grey ? kFormatLUM8 : kFormat888, info.output_width, info.output_height);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = image.pixels.data() + static_cast<size_t>(info.output_scanline) * image.pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}
} // namespace

bool DecodeJpeg(const uint8_t* bytes, size_t size, const std::string& name, Image& image)
{
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = OnJpegMessage;
    errors.message[0] = '\0';
    jpeg_progress_mgr progress;
    progress.progress_monitor = LimitScans;
    if (setjmp(errors.jump))
        return ReportImageRefusal(name, errors.message);
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxMemory;
    info.progress = &progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    const bool read = ReadJpeg(info, errors, name, image);
    jpeg_destroy_decompress(&info);
    return read;
}
} // namespace DPY
