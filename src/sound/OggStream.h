#pragma once

#include "sound/StreamParameters.h"

#include <vorbis/vorbisfile.h>

namespace SND
{
// An Ogg Vorbis file decoded a buffer at a time into 16-bit samples in
// OpenAL's channel order. A chained file ends where its channel layout or rate changes.
class OggStream : public StreamParameters
{
public:
    OggStream() = default;
    ~OggStream() override;

    bool IsAtEnd() const override;
    bool IsEmpty() const override;
    int GetNumChannels() const override;
    float GetLength() const override;
    using StreamParameters::Open;
    void Open(std::unique_ptr<SYS_File> file) override;
    uint32_t Read(void* destination, uint32_t size) override;

protected:
    void SeekTo(float seconds) override;
    void CloseFile() override;
    double GetReadTime() const override;
    Layout GetLayout() const override;
    const char* GetKind() const override { return "ogg"; }

private:
    std::unique_ptr<SYS_File> file_;
    bool open_ = false;
    const vorbis_info* info_ = nullptr;
    OggVorbis_File vorbis_{};
    ogg_int64_t pcmPosition_ = -1;
    ogg_int64_t pcmTotal_ = -1;
};
} // namespace SND
