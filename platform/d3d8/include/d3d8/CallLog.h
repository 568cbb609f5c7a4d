// The recording back-end's log: each call that reaches the frame (draws with
// the states in force, clears, scenes, presents, resets), in order. A device's
// log is read through IRecordingDevice (RecordingControls.h).
#pragma once

#include "d3d8/DeviceState.h"
#include "d3d8/d3d8.h"

#include <memory>
#include <vector>

namespace D3D8
{

enum class LoggedCall
{
    BeginScene,
    EndScene,
    Clear,
    Present,
    Reset,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
};

// One call that succeeded; the draw fields are set for draws, the clear fields for Clear.
struct LoggedEntry
{
    LoggedCall call = LoggedCall::BeginScene;

    D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT startVertex = 0; // DrawPrimitive
    UINT minIndex = 0;    // indexed draws
    UINT vertexCount = 0; // vertices read (indexed draws: the range given)
    UINT startIndex = 0;  // DrawIndexedPrimitive
    UINT stride = 0;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
    bool inScene = false;
    std::vector<BYTE> vertices;               // the vertex range drawn, from minIndex (or startVertex)
    std::vector<BYTE> indices;                // the indices drawn
    std::shared_ptr<const DeviceState> state; // the states in force

    DWORD clearFlags = 0;
    D3DCOLOR clearColor = 0;
    float clearZ = 0.0f;
    DWORD clearStencil = 0;
};

} // namespace D3D8
