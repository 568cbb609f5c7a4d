// The display configuration the application fills from the "3d" section of its configuration and
// hands to DX8RenderManager::InitDisplay, which writes the chosen resolution back and keeps a copy.
#pragma once

#include <cstdint>

namespace New3D
{

struct DisplayInfo
{
    std::uint32_t Width = 640; // back-buffer size in pixels; replaced by the chosen size
    std::uint32_t Height = 480;
    bool FullScreen = false;
    std::int32_t MaxFPS = 60;      // upper bound of the frame rate
    std::uint32_t ColorDepth = 16; // full screen: 16 gives R5G6B5, anything else X8R8G8B8
    std::uint32_t ZDepth = 24;     // with StencilDepth, selects the depth-stencil format
    bool ZLockable = false;        // forces D16_LOCKABLE
    std::uint32_t StencilDepth = 8;
    float GlobalLOD = 0.0f;                    // carried for the application
    std::uint32_t FullScreenAA = 0;            // multisample count used at device resets; 0 and 1 mean none
    bool UseTriLinear = true;                  // carried for the application
    bool UseShadows = true;                    // carried for the application
    bool OnlyFirstPass = false;                // carried for the application
    bool FullScreenFX = true;                  // carried for the application
    bool Debug = false;                        // skips the hardware and pure device attempts
    bool ThreadSafe = false;                   // asks for a multithreaded device
    bool WaitVSync = false;                    // full screen: present on the vertical blank
    bool ForceRefDevice = false;               // only the reference rasteriser is tried
    bool UsePureDevice = false;                // the pure device attempts are made
    std::uint32_t MaxNumParticlesTris = 8192;  // particle triangles per frame
    std::uint32_t MaxNumParticlesStates = 512; // material runs of the particle batch per frame
    std::uint32_t MaxAnimatedMaterials = 256;  // reserved size of the material update queue
};

} // namespace New3D
