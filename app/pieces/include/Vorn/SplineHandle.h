// A counted reference to a Vorn::Spline. Create makes a spline with one reference; copying a handle
// adds one; Release drops the holder's one and destroys the spline with the last. Each holder releases
// exactly once; a handle left without Release keeps its reference (the handle's end does not release).
// Moving a handle hands its reference over, so a handle made from a temporary holds exactly one.
#pragma once

#include <cstdint>

namespace Vorn
{

class Spline;

class SplineHandle
{
public:
    SplineHandle() = default;
    SplineHandle(const SplineHandle& other);
    // Shares other's spline, adding a reference. The spline held before is not released: its holder
    // releases it first, exactly once.
    SplineHandle& operator=(const SplineHandle& other);
    // Takes other's reference over and leaves other empty; the spline held before is not released either.
    SplineHandle(SplineHandle&& other) noexcept;
    SplineHandle& operator=(SplineHandle&& other) noexcept;

    // A new spline with one reference.
    static SplineHandle Create();
    // Drops this holder's reference. The last one destroys the spline (decorations, nodes, curve) and
    // leaves the handle empty; otherwise the handle still points at the spline.
    void Release();

    // Null for an empty or finally released handle.
    Spline* Get() const;
    Spline* operator->() const { return Get(); }
    explicit operator bool() const { return m_Block != nullptr; }
    // References to the spline held (0 for an empty handle).
    std::int32_t GetReferenceCount() const;

private:
    struct Block;
    explicit SplineHandle(Block* block) : m_Block(block) {}

    Block* m_Block = nullptr;
};

} // namespace Vorn
