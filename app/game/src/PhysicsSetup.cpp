/*
 * Connects the physics engine to the program's memory and random seed, then starts and stops it.
 * InitPhysics belongs before StartPhysicsEngine, so that memory the engine takes at its start is
 * returned through the same handlers.
 */
#include "Vorn/PhysicsSetup.h"

#include "System/Deterministic.h"
#include "System/Memory.h"

#include <ode/ode.h>

#include <algorithm>

namespace Vorn
{

namespace
{

constexpr std::size_t EngineAlignment = 16;

void* EngineAlloc(dsizeint size)
{
    return SYS_Malloc(size, EngineAlignment, 0);
}

void* EngineRealloc(void* memory, dsizeint oldSize, dsizeint newSize)
{
    void* block = SYS_Malloc(newSize, EngineAlignment, 0);
    // Without memory the old block stays the caller's, as realloc leaves it.
    if (!block)
        return nullptr;
    if (memory)
    {
        // Copies the smaller size: shrinking 64 bytes to 32 must not write past the new block.
        SYS_Memcpy(block, memory, std::min(oldSize, newSize));
        SYS_Free(memory, 0);
    }
    return block;
}

void EngineFree(void* memory, dsizeint)
{
    SYS_Free(memory, 0);
}

void SeedEngine(std::uint32_t seed)
{
    dRandSetSeed(seed);
}

} // namespace

void InitPhysics()
{
    dSetAllocHandler(EngineAlloc);
    dSetReallocHandler(EngineRealloc);
    dSetFreeHandler(EngineFree);
    System::Deterministic::AddRandSeedCallback(SeedEngine);
}

void StartPhysicsEngine()
{
    dInitODE2(0);
}

void StopPhysicsEngine()
{
    dCloseODE();
}

} // namespace Vorn
