#pragma once

#include "sound/RiffWaveReader.h"
#include "sound/StreamParameters.h"

namespace SND
{
// A PCM WAVE file read a buffer at a time through the RIFF reader, in whole frames.
class WavStream : public StreamParameters
{
public:
    WavStream() = default;
    ~WavStream() override;

    bool IsAtEnd() const override;
    bool IsEmpty() const override;
    int GetNumChannels() const override;
    float GetLength() const override;
    using StreamParameters::Open;
    void Open(std::unique_ptr<SYS_File> file) override;
    uint32_t Read(void* destination, uint32_t size) override;

    // Bytes of samples still to read.
    uint32_t GetRemaining() const;

protected:
    void SeekTo(float seconds) override;
    void CloseFile() override;
    double GetReadTime() const override;
    Layout GetLayout() const override;
    const char* GetKind() const override { return "wav"; }

private:
    std::unique_ptr<SYS_File> file_;
    std::unique_ptr<RiffWaveReader> reader_;
};
} // namespace SND
