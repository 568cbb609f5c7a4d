/*
 * Keeps a log of what is done to a device, for later inspection. The overridden calls go to
 * DeviceCore first and are logged through Note only when they succeed; draws arrive in
 * BackendDraw, which copies their data and state into the entry. m_FrameEnds marks where each
 * presented frame ends in m_Log, so DropOldFrames must trim both together. RecordingDirect3D
 * answers format queries from the shared RecordingSetup and creates the devices.
 */
#include "RecordingDevice.h"

#include <cstddef>

namespace D3D8
{

// ---------------------------------------------------------------- Direct3D object

bool RecordingDirect3D::FormatSupported(DWORD usage, D3DFORMAT format)
{
    return RecordingSetup::Inst().IsFormatSupported(usage, format);
}

bool RecordingDirect3D::DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil)
{
    return RecordingSetup::Inst().DepthStencilMatches(renderTarget, depthStencil);
}

bool RecordingDirect3D::MultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type)
{
    return RecordingSetup::Inst().IsMultiSampleSupported(format, type);
}

HRESULT RecordingDirect3D::MakeDevice(D3DDEVTYPE type, DWORD behaviorFlags,
                                      const D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice8** device)
{
    auto* made = new RecordingDevice(*this, type, behaviorFlags, parameters, Caps(type));
    // Initialize reports what the constructor can't. A failed device is given up through Release,
    // and *device is left unwritten.
    const HRESULT result = made->Initialize();
    if (FAILED(result))
    {
        made->Release();
        return result;
    }
    *device = made;
    return D3D_OK;
}

// Gives null for a device of another class or a null pointer, and adds no reference.
IRecordingDevice* IRecordingDevice::From(IDirect3DDevice8* device)
{
    return dynamic_cast<RecordingDevice*>(device);
}

// ---------------------------------------------------------------- device

void RecordingDevice::Note(LoggedCall call)
{
    LoggedEntry entry;
    entry.call = call;
    entry.inScene = InScene();
    m_Log.push_back(std::move(entry));
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    const HRESULT result = DeviceCore::Reset(parameters);
    if (SUCCEEDED(result))
        Note(LoggedCall::Reset);
    return result;
}

HRESULT RecordingDevice::Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty)
{
    const HRESULT result = DeviceCore::Present(source, dest, window, dirty);
    if (SUCCEEDED(result))
    {
        // Logged before the size is taken, so the Present entry belongs to the frame it ends.
        Note(LoggedCall::Present);
        m_FrameEnds.push_back(m_Log.size());
        DropOldFrames();
    }
    return result;
}

// With 2 frames kept and ends at 5, 9 and 14, the first 5 entries go and the remaining ends become
// 4 and 9. The size test also keeps the unsigned index from wrapping.
void RecordingDevice::DropOldFrames()
{
    const unsigned kept = RecordingSetup::Inst().KeptFrames();
    if (kept == kAlways || m_FrameEnds.size() <= kept)
        return;
    const size_t dropped = m_FrameEnds[m_FrameEnds.size() - kept - 1];
    m_Log.erase(m_Log.begin(), m_Log.begin() + static_cast<std::ptrdiff_t>(dropped));
    m_FrameEnds.erase(m_FrameEnds.begin(), m_FrameEnds.end() - kept);
    for (size_t& end : m_FrameEnds)
        end -= dropped;
}

HRESULT RecordingDevice::BeginScene()
{
    const HRESULT result = DeviceCore::BeginScene();
    if (SUCCEEDED(result))
        Note(LoggedCall::BeginScene);
    return result;
}

HRESULT RecordingDevice::EndScene()
{
    const HRESULT result = DeviceCore::EndScene();
    if (SUCCEEDED(result))
        Note(LoggedCall::EndScene);
    return result;
}

HRESULT RecordingDevice::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil)
{
    const HRESULT result = DeviceCore::Clear(rectCount, rects, flags, color, z, stencil);
    if (SUCCEEDED(result))
    {
        Note(LoggedCall::Clear);
        // This is the entry Note has just pushed; the rectangles are not recorded.
        LoggedEntry& entry = m_Log.back();
        entry.clearFlags = flags;
        entry.clearColor = color;
        entry.clearZ = z;
        entry.clearStencil = stencil;
    }
    return result;
}

void RecordingDevice::BackendDraw(const DrawCall& draw)
{
    Note(draw.kind);
    LoggedEntry& entry = m_Log.back();
    entry.primitiveType = draw.type;
    entry.primitiveCount = draw.primitiveCount;
    // firstVertex is logged as the lowest index for an indexed draw and as the start vertex
    // otherwise; the other field is 0.
    entry.startVertex = draw.indices ? 0 : draw.firstVertex;
    entry.minIndex = draw.indices ? draw.firstVertex : 0;
    entry.vertexCount = draw.vertexCount;
    entry.startIndex = draw.startIndex;
    entry.stride = draw.stride;
    entry.indexFormat = draw.indexFormat;
    // Copies just the vertices in range, so entry.vertices begins at firstVertex: 4 vertices from
    // number 10 at stride 32 are the 128 bytes from offset 320.
    const BYTE* first = draw.vertices + size_t(draw.firstVertex) * draw.stride;
    entry.vertices.assign(first, first + size_t(draw.vertexCount) * draw.stride);
    if (draw.indices)
    {
        const size_t bytes = size_t(draw.indexCount) * (draw.indexFormat == D3DFMT_INDEX16 ? 2 : 4);
        entry.indices.assign(draw.indices, draw.indices + bytes);
    }
    // Each draw gets its own copy of the state, so later state changes don't alter the entry.
    entry.state = std::make_shared<const DeviceState>(State());
}

// An unknown handle gives an empty vector, not an error.
std::vector<DWORD> RecordingDevice::ShaderFunction(DWORD handle) const
{
    const VertexShader* shader = Shaders().Find(handle);
    return shader ? shader->function : std::vector<DWORD>();
}

std::vector<DWORD> RecordingDevice::ShaderDeclaration(DWORD handle) const
{
    const VertexShader* shader = Shaders().Find(handle);
    return shader ? shader->declaration : std::vector<DWORD>();
}

} // namespace D3D8
