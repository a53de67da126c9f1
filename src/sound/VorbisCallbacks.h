#pragma once

#include <vorbis/vorbisfile.h>

namespace SND
{
// libvorbisfile reading through a SYS_File given as its data source; closing
// the file is left to its owner.
ov_callbacks GetFileCallbacks();
} // namespace SND
