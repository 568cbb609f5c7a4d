// A ring of fixed capacity: elements are added at the young end and dropped from the old end, and a
// full ring makes room for a new element by giving up its oldest. Storage is allocated when the
// capacity is set and reused; adding and dropping never allocate.
#pragma once

#include "System/Failure.h"
#include "System/TVector.h"

namespace System
{

template <typename T> class CircularBuffer
{
public:
    explicit CircularBuffer(unsigned capacity = 0) { SetCapacity(capacity); }

    // Drops every element and makes room for `capacity` of them; capacity 0 holds nothing.
    void SetCapacity(unsigned capacity)
    {
        m_Storage.assign(capacity, T{});
        m_Oldest = 0;
        m_Size = 0;
    }
    unsigned GetCapacity() const { return static_cast<unsigned>(m_Storage.size()); }
    unsigned GetSize() const { return m_Size; }
    bool IsEmpty() const { return m_Size == 0; }
    bool IsFull() const { return m_Size == GetCapacity(); }
    // Drops every element; the capacity stays.
    void Clear()
    {
        m_Oldest = 0;
        m_Size = 0;
    }

    // The slot of a new youngest element, holding whatever it held before; when the ring is full it
    // is the slot of the oldest, which is dropped. Null, adding nothing, at capacity 0.
    T* PushBack()
    {
        const unsigned capacity = GetCapacity();
        if (capacity == 0)
            return nullptr;
        if (m_Size == capacity)
        {
            T* slot = &m_Storage[m_Oldest];
            m_Oldest = (m_Oldest + 1) % capacity;
            return slot;
        }
        ++m_Size;
        return &m_Storage[(m_Oldest + m_Size - 1) % capacity];
    }
    void PushBack(const T& value)
    {
        if (T* slot = PushBack())
            *slot = value;
    }
    // Drops the oldest element; nothing when the ring is empty.
    void PopFront()
    {
        if (m_Size == 0)
            return;
        m_Oldest = (m_Oldest + 1) % GetCapacity();
        --m_Size;
    }

    // Element k counted from the oldest (0); k must be below GetSize.
    T& operator[](unsigned k)
    {
        VORN_ASSERT(k < m_Size);
        return m_Storage[(m_Oldest + k) % GetCapacity()];
    }
    const T& operator[](unsigned k) const
    {
        VORN_ASSERT(k < m_Size);
        return m_Storage[(m_Oldest + k) % GetCapacity()];
    }
    // The oldest element; the ring must not be empty.
    T& Front() { return (*this)[0]; }
    const T& Front() const { return (*this)[0]; }

private:
    TVector<T> m_Storage;
    unsigned m_Oldest = 0;
    unsigned m_Size = 0;
};

} // namespace System
