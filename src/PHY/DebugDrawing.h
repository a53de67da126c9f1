#pragma once

#include "math/SPM/Mtx4.h"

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

// Lighting off for the scope and back as it was after: debug vertices carry colours, no normals.
class UnlitScope
{
public:
    UnlitScope();
    ~UnlitScope();
    UnlitScope(const UnlitScope&) = delete;
    UnlitScope& operator=(const UnlitScope&) = delete;

private:
    bool lighting_ = true;
};

// Unlit vertex colours alone, stage 0 without texture or colour operation; the scope then leaves
// the stages in their usual untextured set-up.
class VertexColourScope
{
public:
    VertexColourScope();
    ~VertexColourScope();
    VertexColourScope(const VertexColourScope&) = delete;
    VertexColourScope& operator=(const VertexColourScope&) = delete;

private:
    UnlitScope unlit_;
};
} // namespace PHY
