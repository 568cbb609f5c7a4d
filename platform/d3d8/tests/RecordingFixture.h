// A recording device with a 640 x 480 windowed back buffer and a D24S8 depth
// buffer, made fresh (with default adapter answers) for each test.
#pragma once

#include "d3d8/Backend.h"
#include "d3d8/CallLog.h"
#include "d3d8/RecordingControls.h"
#include "d3d8/d3d8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace D3D8Test
{

inline D3DPRESENT_PARAMETERS WindowedParameters(UINT width = 640, UINT height = 480)
{
    // The braces zero whatever is not set below, so the flags stay 0 and multisampling stays off.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = D3D8::MainWindowToken();
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return p;
}

// A uniform scale with the translation in the fourth row, as Direct3D multiplies row vectors from
// the left: with diagonal 2 and tx 5, a point at x = 1 goes to 1 * 2 + 5 = 7.
inline D3DMATRIX Matrix(float diagonal, float tx = 0, float ty = 0, float tz = 0)
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = diagonal;
    m._44 = 1.0f;
    m._41 = tx;
    m._42 = ty;
    m._43 = tz;
    return m;
}

class RecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen and the setup reset before Direct3DCreate8, so the object and its
        // device start from known answers.
        D3D8::SelectBackend(D3D8::Backend::Recording);
        D3D8::RecordingSetup::Inst().Defaults();
        m_D3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_D3D, nullptr);
        D3DPRESENT_PARAMETERS p = WindowedParameters();
        ASSERT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, D3D8::MainWindowToken(),
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_Device),
                  D3D_OK);
        m_Recorder = D3D8::IRecordingDevice::From(m_Device);
        ASSERT_NE(m_Recorder, nullptr);
    }

    // GoogleTest runs this even after a fatal failure in SetUp, so either pointer may still be
    // null here.
    void TearDown() override
    {
        if (m_Device)
        {
            EXPECT_EQ(m_Device->Release(), 0u) << "a test left references to the device";
        }
        if (m_D3D)
            m_D3D->Release();
        // The setup is one shared instance, so what a test changed in it must not reach the next
        // one.
        D3D8::RecordingSetup::Inst().Defaults();
    }

    // The draws of the log, in order.
    std::vector<const D3D8::LoggedEntry*> Draws() const
    {
        std::vector<const D3D8::LoggedEntry*> draws;
        // An entry counts as a draw when it carries a state. The pointers lead into the recorder's
        // log and are not owned by the caller.
        for (const D3D8::LoggedEntry& entry : m_Recorder->Log())
            if (entry.state)
                draws.push_back(&entry);
        return draws;
    }

    // The caller owns the returned buffer and must release it before TearDown checks the device's
    // reference count. The checks are EXPECT because ASSERT only works in functions returning
    // void.
    IDirect3DVertexBuffer8* MakeVertexBuffer(const void* data, UINT bytes, DWORD fvf,
                                             D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DVertexBuffer8* buffer = nullptr;
        EXPECT_EQ(m_Device->CreateVertexBuffer(bytes, 0, fvf, pool, &buffer), D3D_OK);
        BYTE* out = nullptr;
        // Offset 0 with size 0 locks the whole buffer.
        EXPECT_EQ(buffer->Lock(0, 0, &out, 0), D3D_OK);
        std::memcpy(out, data, bytes);
        buffer->Unlock();
        return buffer;
    }

    IDirect3D8* m_D3D = nullptr;
    IDirect3DDevice8* m_Device = nullptr;
    D3D8::IRecordingDevice* m_Recorder = nullptr;
};

} // namespace D3D8Test
