// Holds one counted reference on an IRefCounted object: copying the holder adds a reference, destroying it
// releases one. An empty holder holds nothing.
#pragma once

#include <utility>

namespace System
{

template <typename T> class RefCountedHolder
{
public:
    RefCountedHolder() = default;
    // Takes over the reference the caller holds (a new object's first one); null makes an empty holder.
    explicit RefCountedHolder(T* object) : m_Object(object) {}
    RefCountedHolder(const RefCountedHolder& other) : m_Object(other.m_Object)
    {
        if (m_Object)
            m_Object->AddRef();
    }
    RefCountedHolder(RefCountedHolder&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~RefCountedHolder()
    {
        if (m_Object)
            m_Object->Release();
    }
    RefCountedHolder& operator=(RefCountedHolder other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    bool IsEmpty() const { return m_Object == nullptr; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};

} // namespace System
