/*
 * Creates a null-backend object on a standard machine and a 16 by 16 device in the constructor,
 * then releases both in the destructor, device first. The device is released only if it was
 * created, since a failed EXPECT does not stop the constructor.
 */
#pragma once

#include "platform/gpu/Object.h"

#include <gtest/gtest.h>

// A null device on a standard machine for the length of a scope.
struct NullDeviceHolder
{
    NullDeviceHolder()
    {
        object = new GPU::Object(std::make_shared<GPU::Machine>(GPU::Machine::Standard()), GPU::Backend::Null);
        GPU::PresentParameters parameters;
        parameters.BackBufferWidth = parameters.BackBufferHeight = 16;
        EXPECT_EQ(object->CreateDevice(0, GPU::DEVTYPE_HAL, nullptr, GPU::CREATE_HARDWARE_VERTEXPROCESSING,
                                       &parameters, &device),
                  GPU::S_OK);
    }
    ~NullDeviceHolder()
    {
        if (device)
            device->Release();
        object->Release();
    }
    // Copying is deleted so that two holders can never release the same object and device.
    NullDeviceHolder(const NullDeviceHolder&) = delete;
    NullDeviceHolder& operator=(const NullDeviceHolder&) = delete;

    GPU::Object* object = nullptr;
    GPU::Device* device = nullptr;
};
