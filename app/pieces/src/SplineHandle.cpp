/*
 * Shares one heap-allocated spline among holders through a plain count: a new block starts at 1,
 * copying a handle adds one, moving passes the reference on, and Release gives one up, deleting
 * the block at zero.
 */
#include "Vorn/SplineHandle.h"

#include "Vorn/Spline.h"

namespace Vorn
{

// The spline and its count in one heap block, the count after the spline record.
struct SplineHandle::Block
{
    Spline spline;
    std::int32_t references = 1;
};

SplineHandle::SplineHandle(const SplineHandle& other) : m_Block(other.m_Block)
{
    if (m_Block)
        ++m_Block->references;
}

SplineHandle& SplineHandle::operator=(const SplineHandle& other)
{
    if (other.m_Block)
        ++other.m_Block->references;
    m_Block = other.m_Block;
    return *this;
}

SplineHandle::SplineHandle(SplineHandle&& other) noexcept : m_Block(other.m_Block)
{
    other.m_Block = nullptr;
}

SplineHandle& SplineHandle::operator=(SplineHandle&& other) noexcept
{
    // Taking the pointer before clearing other lets a handle moved onto itself keep its block.
    Block* const taken = other.m_Block;
    other.m_Block = nullptr;
    m_Block = taken;
    return *this;
}

SplineHandle SplineHandle::Create()
{
    return SplineHandle(new Block);
}

void SplineHandle::Release()
{
    if (!m_Block || --m_Block->references > 0)
        return;
    delete m_Block;
    m_Block = nullptr;
}

// The pointer is good only while some handle still counts the block.
Spline* SplineHandle::Get() const
{
    return m_Block ? &m_Block->spline : nullptr;
}

std::int32_t SplineHandle::GetReferenceCount() const
{
    return m_Block ? m_Block->references : 0;
}

} // namespace Vorn
