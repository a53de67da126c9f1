/*
 * Sends image bytes to the decoder chosen by their leading bytes, and holds the largest dimension
 * accepted. PNG and JPEG are recognised by signature and decoded directly. DDS and BMP must first
 * pass their header screen, and anything else is screened as TGA before it reaches DevIL.
 */
#include "display/ImageDecoder.h"

#include "core/SYS/Report.h"
#include "display/DevilDecoder.h"
#include "display/ImageHeaderScreen.h"
#include "display/JpegDecoder.h"
#include "display/PngCodec.h"

#include <atomic>
#include <cstring>

namespace DPY
{
namespace
{
// Relaxed atomic: a single value read and written from any thread, with no ordering to other data.
// It stays 4096 until the device sets it.
std::atomic<uint32_t> maxTextureDimension{4096};

bool StartsWith(const uint8_t* bytes, size_t size, const char* signature, size_t length)
{
    // The size check comes first, so memcmp never reads past a short buffer.
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}
} // namespace

void SetMaxTextureDimension(uint32_t dimension)
{
    maxTextureDimension.store(dimension, std::memory_order_relaxed);
}

uint32_t MaxTextureDimension()
{
    return maxTextureDimension.load(std::memory_order_relaxed);
}

bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, Image& image)
{
    if (size == 0)
        return ReportImageRefusal(name, "the file is empty");
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8))
        return DecodePng(bytes, size, name, image);
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3))
        return DecodeJpeg(bytes, size, name, image);
    if (StartsWith(bytes, size, "DDS ", 4))
        return ScreenDdsHeader(bytes, size, name) && DecodeWithDevil(DevilFileType::kDds, bytes, size, name, image);
    if (StartsWith(bytes, size, "BM", 2))
        return ScreenBmpHeader(bytes, size, name) && DecodeWithDevil(DevilFileType::kBmp, bytes, size, name, image);
    return ScreenTgaHeader(bytes, size, name) && DecodeWithDevil(DevilFileType::kTga, bytes, size, name, image);
}

bool ReportImageRefusal(const std::string& name, const std::string& reason)
{
    return SYS::Fail(SYS::Error, kImageReportCode, "Cannot load image '%s': %s.", name.c_str(), reason.c_str());
}
} // namespace DPY
