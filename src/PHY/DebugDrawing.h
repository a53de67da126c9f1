#pragma once

#include "math/SPM/Mtx4.h"

#include <cstdint>

namespace PHY
{
class LineBatch;
class TriangleBatch;

// The two debug-drawing switches, both off at start and flipped together.
bool IsLineRenderOn();
bool IsTriangleRenderOn();
void SwitchRender();

// The batches shared by every debug drawing, made once the display's device exists;
// without it they stay absent and debug drawing does nothing. Main thread only.
void CreateDebugBatches();
void ReleaseDebugBatches();
LineBatch* GetLineBatch();
TriangleBatch* GetTriangleBatch();

// The device's world transform for the lines that follow.
void SetDebugWorldTransform(const SPM::Mtx4& world);

// Stage 0 without texture or colour operation and lighting off, so that what is drawn shows
// its vertex colours; the scope puts the stage's colour operation and the lighting back,
// the stage staying without texture.
class VertexColourScope
{
public:
    VertexColourScope();
    ~VertexColourScope();
    VertexColourScope(const VertexColourScope&) = delete;
    VertexColourScope& operator=(const VertexColourScope&) = delete;

private:
    uint32_t colourOp_ = 0;
    bool lighting_ = true;
};
} // namespace PHY
