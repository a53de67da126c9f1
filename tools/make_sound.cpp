// Makes a WAV or Ogg Vorbis file (by the output's extension) from a text score.
//   make_sound <score> <output.wav|output.ogg>
#include "soundgen/Score.h"
#include "soundgen/SoundWriters.h"

#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_sound <score> <output.wav|output.ogg>\n";
        return 2;
    }
    std::ifstream input(argv[1]);
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    SoundGen::Samples samples;
    std::string error;
    // The stream's state only reports whether the file opened, since reading through the buffer
    // iterator leaves it as it was.
    if (!input || !SoundGen::ParseScore(text, samples, error))
    {
        std::cerr << argv[1] << ": " << (error.empty() ? "cannot read" : error) << "\n";
        return 1;
    }
    const std::string output = argv[2];
    // The suffix test is case-sensitive and needs a name longer than ".ogg"; anything else is
    // written as WAV.
    const bool ogg = output.size() > 4 && output.compare(output.size() - 4, 4, ".ogg") == 0;
    const std::string bytes = ogg ? SoundGen::EncodeOgg(samples, 0.3f) : SoundGen::EncodeWav(samples);
    std::ofstream(output, std::ios::binary) << bytes;
    // An empty encoding still leaves an empty output file before the exit code reports it.
    return bytes.empty() ? 1 : 0;
}
