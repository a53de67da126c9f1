/*
 * Encodes the float samples built from a score into file bytes held in a std::string. EncodeWav
 * writes a fixed 44-byte header, then each sample in turn as unsigned 8-bit or little-endian
 * signed 16-bit values. EncodeOgg drives libvorbis. It flushes the three header packets onto their
 * own pages, then feeds the interleaved frames in blocks of 1024 split into per-channel buffers.
 * After each block it moves the encoded packets into Ogg pages, and it ends with an empty write
 * that closes the stream.
 */
#include "soundgen/SoundWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vorbis/vorbisenc.h>

namespace SoundGen
{
namespace
{
// Writes little-endian: Put(out, 0x12345678, 4) appends the bytes 78 56 34 12.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

int16_t ToInt16(float value)
{
    // Clamping first keeps out-of-range floats from wrapping. -1 maps to -32767, not -32768.
    return int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

void WritePages(ogg_stream_state& stream, std::string& out, bool flush)
{
    ogg_page page;
    // Flush forces out a page even if it is only partly filled. Pageout returns only pages the
    // stream counts as full.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
    {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
}
} // namespace

std::string EncodeWav(const Samples& samples)
{
    const uint32_t bytesPerSample = uint32_t(samples.bits / 8);
    const uint32_t dataSize = uint32_t(samples.frames.size()) * bytesPerSample;
    const uint32_t blockAlign = bytesPerSample * uint32_t(samples.channels);
    std::string out = "RIFF";
    // The RIFF size counts everything after its own field: 36 header bytes, plus the data, plus a
    // pad byte when the data length is odd.
    Put(out, 36 + dataSize + (dataSize & 1), 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, uint32_t(samples.channels), 2);
    Put(out, uint32_t(samples.rate), 4);
    Put(out, uint32_t(samples.rate) * blockAlign, 4);
    Put(out, blockAlign, 2);
    Put(out, uint32_t(samples.bits), 2);
    out += "data";
    Put(out, dataSize, 4);
    for (const float value : samples.frames)
    {
        if (samples.bits == 8)
            out += char(std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f) + 128);
        else
            Put(out, uint16_t(ToInt16(value)), 2);
    }
    if (dataSize & 1)
        out += '\0';
    return out;
}

std::string EncodeOgg(const Samples& samples, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, samples.channels, samples.rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing here puts the header packets on pages of their own, so no audio data shares a page
    // with them.
    WritePages(stream, out, true);

    const size_t frameCount = samples.frames.size() / size_t(samples.channels);
    constexpr size_t kBlock = 1024;
    for (size_t start = 0;; start += kBlock)
    {
        // Once start passes the last frame, count is 0. That pass tells the encoder the stream has
        // ended, drains the blocks still pending and then leaves the loop.
        const size_t count = start < frameCount ? std::min(kBlock, frameCount - start) : 0;
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int channel = 0; channel < samples.channels; ++channel)
                    buffer[channel][i] = samples.frames[(start + i) * size_t(samples.channels) + size_t(channel)];
        }
        vorbis_analysis_wrote(&dsp, int(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                WritePages(stream, out, false);
            }
        }
        if (count == 0)
            break;
    }
    WritePages(stream, out, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace SoundGen
