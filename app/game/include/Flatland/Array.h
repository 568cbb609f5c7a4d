// A counted run of elements that either owns its storage (taken with Thenew) or views someone else's.
// Views handed out by the shape-world wrapper stay valid until the next query of the same kind.
#pragma once

#include "System/Memory.h"

#include <cstdint>
#include <new>
#include <utility>

namespace Flatland
{

template <typename T> class Array
{
public:
    Array() = default;
    ~Array() { Reset(); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    // Takes the other's elements and ownership; the other is left empty.
    Array(Array&& other) noexcept { TakeFrom(other); }
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }

    std::uint32_t GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    bool IsOwned() const { return m_Owned; }
    // Null when empty.
    T* GetElements() { return m_Elements; }
    const T* GetElements() const { return m_Elements; }
    T& operator[](std::uint32_t i) { return m_Elements[i]; }
    const T& operator[](std::uint32_t i) const { return m_Elements[i]; }
    // Whether the address lies inside the elements (any pointer may be asked).
    bool Contains(const void* address) const
    {
        const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(m_Elements);
        return m_Count > 0 && a >= first && a < first + sizeof(T) * m_Count;
    }

    // Frees owned storage; count 0, no elements.
    void Reset()
    {
        if (m_Owned)
            Free(m_Elements, m_Count);
        m_Elements = nullptr;
        m_Count = 0;
        m_Owned = false;
    }

    // Frees owned storage and views `count` elements the caller keeps alive.
    void SetView(T* elements, std::uint32_t count)
    {
        Reset();
        m_Elements = count > 0 ? elements : nullptr;
        m_Count = count;
    }

    // New owned storage of n elements: the first min(old count, n) copied, the rest default-made. False,
    // leaving the array as it was, when there is no memory.
    bool Resize(std::uint32_t n)
    {
        if (n == 0)
        {
            Reset();
            return true;
        }
        void* memory = Thenew(sizeof(T) * n, "Flatland::Array", __LINE__, alignof(T), 0);
        if (!memory)
            return false;
        T* elements = static_cast<T*>(memory);
        const std::uint32_t kept = m_Count < n ? m_Count : n;
        for (std::uint32_t i = 0; i < kept; ++i)
            new (elements + i) T(m_Elements[i]);
        for (std::uint32_t i = kept; i < n; ++i)
            new (elements + i) T();
        Reset();
        m_Elements = elements;
        m_Count = n;
        m_Owned = true;
        return true;
    }

private:
    static void Free(T* elements, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            elements[i].~T();
        Thedelete(elements, sizeof(T) * count);
    }

    void TakeFrom(Array& other)
    {
        m_Count = std::exchange(other.m_Count, 0);
        m_Elements = std::exchange(other.m_Elements, nullptr);
        m_Owned = std::exchange(other.m_Owned, false);
    }

    std::uint32_t m_Count = 0;
    T* m_Elements = nullptr;
    bool m_Owned = false;
};

} // namespace Flatland
