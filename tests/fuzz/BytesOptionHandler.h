#pragma once

#include "core/SYS/OptionHandle.h"

#include <cstddef>
#include <memory>
#include <string>

// Opens every path as a store parsed from the fuzzer's bytes.
class BytesOptionHandler : public SYS_OptionHandler
{
public:
    SYS_OptionHandle* Open(const std::string& path, uint32_t) override
    {
        auto handle = std::make_unique<SYS_FileOptionHandle>(path);
        std::string lastValue;
        return handle->Parse(text, text + size, lastValue) ? handle.release() : nullptr;
    }

    const char* text = nullptr;
    size_t size = 0;
};
