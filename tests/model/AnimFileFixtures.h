#pragma once

#include <string>

// Animation files written byte by byte from the file layout, independently of the test writer:
// a "VERS" chunk with the version, an "ANIM" chunk with the clip. Floats: 1.0 = 00 00 80 3f,
// 2.0 = 00 00 00 40, 0.5 = 00 00 00 3f.
namespace ZephTest::AnimFixtures
{
#define ZEPH_ANIM_HEADER(timeToSwitch, flags)                                                                          \
    timeToSwitch "\x00\x00\x00\x00" /* unread */ flags "\xff\xff\xff\xff\xff\xff\xff\xff" /* 8 empty effect slots */   \
                 "\x00\x00\x00\x00\x00\x00\x00\x00"                                       /* 8 hooks */                \
                 "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"       /* 8 delays */               \
                 "\x00\x00"                                                               /* unread */

#define ZEPH_ANIM_IDENTITY_ROTATION "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f"
#define ZEPH_ANIM_ZERO_POSITION "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"

// Version 3.7: no track count; one displacement key at (1, 0, 0), time 0.5; nothing else.
inline std::string Version3_7()
{
    static const char bytes[] =
        "VERS"
        "\x0a\x00\x00\x00"
        "\x03\x00"
        "\x07\x00"
        "\x02\x00\x00\x00"
        "a\x00"
        "\x00\x00"
        "ANIM"
        "\x5a\x00\x00\x00" ZEPH_ANIM_HEADER("\x64\x00\x00\x00", "\x04\x00\x00\x00") // 100 ms, loops
        "\x01\x00\x00\x00"                                                          // one displacement key
        "\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x00\x00" ZEPH_ANIM_IDENTITY_ROTATION "\x00\x00\x00\x3f"
        "\x00\x00\x00\x00" // its unread int32
        "\x00\x00\x00\x00" // second block: no displacement key
        "\x00\x00";        // padding to 4
    return std::string(bytes, sizeof bytes - 1);
}

// Version 3.9: a track count but no interpolation types; one track of two keys, (0, 0, 0) at 0
// and (2, 0, 0) at 1; CanSync set.
inline std::string Version3_9()
{
    static const char bytes[] =
        "VERS"
        "\x0a\x00\x00\x00"
        "\x03\x00"
        "\x09\x00"
        "\x02\x00\x00\x00"
        "b\x00"
        "\x00\x00"
        "ANIM"
        "\x82\x00\x00\x00" ZEPH_ANIM_HEADER("\xfa\x00\x00\x00", "\x01\x00\x00\x00") // 250 ms, can sync
        "\x00\x00\x00\x00"                                                          // no displacement key
        "\x01\x00\x00\x00"                                                          // one track
        "\x02\x00\x00\x00"                                                          // of two keys
        ZEPH_ANIM_ZERO_POSITION ZEPH_ANIM_IDENTITY_ROTATION "\x00\x00\x00\x00"
        "\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00\x00" ZEPH_ANIM_IDENTITY_ROTATION "\x00\x00\x80\x3f"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" // second block: nothing
        "\x00\x00";        // padding
    return std::string(bytes, sizeof bytes - 1);
}

// Version 3.10: the same track with interpolation type 0 (step); loop flag clear.
inline std::string Version3_10()
{
    static const char bytes[] =
        "VERS"
        "\x0a\x00\x00\x00"
        "\x03\x00"
        "\x0a\x00"
        "\x02\x00\x00\x00"
        "c\x00"
        "\x00\x00"
        "ANIM"
        "\x86\x00\x00\x00" ZEPH_ANIM_HEADER("\xfa\x00\x00\x00", "\x00\x00\x00\x00") // 250 ms, no flag
        "\x00\x00\x00\x00"                                                          // no displacement key
        "\x01\x00\x00\x00"                                                          // one track
        "\x02\x00\x00\x00"                                                          // of two keys
        "\x00\x00\x00\x00"                                                          // step interpolation
        ZEPH_ANIM_ZERO_POSITION ZEPH_ANIM_IDENTITY_ROTATION "\x00\x00\x00\x00"
        "\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00\x00" ZEPH_ANIM_IDENTITY_ROTATION "\x00\x00\x80\x3f"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" // second block: nothing
        "\x00\x00";        // padding
    return std::string(bytes, sizeof bytes - 1);
}

#undef ZEPH_ANIM_HEADER
#undef ZEPH_ANIM_IDENTITY_ROTATION
#undef ZEPH_ANIM_ZERO_POSITION
} // namespace ZephTest::AnimFixtures
