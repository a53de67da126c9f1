/*
 * Keeps a description's name in step with its file, and turns a basic description into a concrete
 * buffer chosen by file extension and the stream flag. SetFile and SetRoot both fall back to
 * naming after the file, and Configure copies loop and gain into whatever buffer CreateBuffer
 * makes.
 */
#include "sound/SoundBufferProperties.h"

#include "core/SYS/Paths.h"
#include "sound/DescriptionElements.h"
#include "sound/OggStream.h"
#include "sound/RawAudioBuffer.h"
#include "sound/SoundPaths.h"
#include "sound/SoundVocabulary.h"
#include "sound/StreamBuffer.h"
#include "sound/WavStream.h"

namespace SND
{
void SoundBufferProperties::SetFile(const std::string& file)
{
    file_ = file;
    NameAfterFile();
}

void SoundBufferProperties::SetRoot(const std::string& root)
{
    root_ = root;
    NameAfterFile();
}

void SoundBufferProperties::NameAfterFile()
{
    // A name set before is kept; only an empty one takes the file's base name, so SetName after
    // SetFile still wins.
    if (name_.empty())
        name_ = GetBaseName(file_);
}

SoundBuffer_ABC* SoundBufferProperties::Configure(SoundBuffer_ABC* buffer) const
{
    buffer->loop = loop;
    buffer->gain = gain;
    return buffer;
}

SoundBuffer_ABC* BasicSoundProperties::CreateBuffer()
{
    // Checked before the extension, so an absolute or escaping path builds nothing whatever its
    // type.
    if (!SYS::StaysInsideFolder(GetFile()))
        return nullptr;
    const std::string extension = GetExtension(GetFile());
    if (extension == ".wav")
        return Configure(stream ? static_cast<SoundBuffer_ABC*>(new StreamBuffer<WavStream>(this))
                                : new WavBuffer(this));
    if (extension == ".ogg")
        return Configure(stream ? static_cast<SoundBuffer_ABC*>(new StreamBuffer<OggStream>(this))
                                : new OggBuffer(this));
    return nullptr;
}

void BasicSoundProperties::Read(const xercesc::DOMElement* element)
{
    if (const xercesc::DOMElement* file = XML::FindChildElement(element, Vocabulary::kFile))
        SetFile(NormalizeSoundPath(GetElementText(file)));
}
} // namespace SND
