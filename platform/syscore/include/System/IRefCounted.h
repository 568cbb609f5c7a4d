// An object shared by counted references. It starts with one reference, held by whoever made it; each
// holder adds one and releases it; the last release deletes the object.
#pragma once

namespace System
{

class IRefCounted
{
public:
    IRefCounted() = default;
    IRefCounted(const IRefCounted&) : m_RefCount(1) {}
    IRefCounted& operator=(const IRefCounted&) { return *this; } // a copy has its own count

    void AddRef() { ++m_RefCount; }
    // Drops one reference; deletes the object when none is left.
    void Release();
    unsigned GetRefCount() const { return m_RefCount; }

protected:
    virtual ~IRefCounted() = default;

private:
    unsigned m_RefCount = 1;
};

} // namespace System
