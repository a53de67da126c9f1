#pragma once

#include <gc/gc_cpp.h>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace SND
{
class SoundBuffer_ABC;

// What a named sound is made of. Descriptions are replaced by name and never
// freed explicitly: the collector reclaims one that no table or buffer holds.
class SoundBufferProperties : public gc_cleanup
{
public:
    virtual ~SoundBufferProperties() = default;

    // A new buffer, or null when the description cannot make one.
    virtual SoundBuffer_ABC* CreateBuffer() = 0;
    // Reads what the element says beyond the common properties.
    virtual void Read(const xercesc::DOMElement*) {}
    // Whether a description that builds nothing stands for silence rather than a failure.
    virtual bool IsSilent() const { return file_.empty(); }

    const std::string& GetName() const { return name_; }
    const std::string& GetFile() const { return file_; }
    const std::string& GetRoot() const { return root_; }
    void SetName(const std::string& name) { name_ = name; }
    // Both also give an unnamed description the base name of the file.
    void SetFile(const std::string& file);
    void SetRoot(const std::string& root);

    bool stream = false;
    bool loop = false;
    float gain = 1.0f;

protected:
    // Copies the loop flag and the gain into a new buffer.
    SoundBuffer_ABC* Configure(SoundBuffer_ABC* buffer) const;

private:
    void NameAfterFile();

    std::string name_;
    std::string file_;
    std::string root_;
};

// A sound of one WAV or Ogg Vorbis file.
class BasicSoundProperties : public SoundBufferProperties
{
public:
    // By the file's extension, case included: ".wav" or ".ogg", streamed or
    // decoded whole. File names that are absolute or leave their root build nothing.
    SoundBuffer_ABC* CreateBuffer() override;
    // The first "file" child gives the file.
    void Read(const xercesc::DOMElement* element) override;
};
} // namespace SND
