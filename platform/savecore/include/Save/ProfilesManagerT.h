// The profiles manager over one record type.
//
// Record is trivially copyable (it is stored as its bytes) and offers Reset() (a new profile's state),
// IsModified() and SetModified(bool). Records are value-initialised in 32-byte aligned blocks of the
// large-block allocator (System::MemoryAllocator 1).
#pragma once

#include "Save/ProfilesManager.h"
#include "System/MemoryAllocator.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace Save
{

template <class Record> class ProfilesManagerT : public ProfilesManager
{
    static_assert(std::is_trivially_copyable_v<Record>, "a profile record is stored as its bytes");

public:
    // The format version written into every profile file.
    static constexpr std::uint32_t FormatVersion = 10;

    ProfilesManagerT() = default;
    ~ProfilesManagerT() override { ReleaseProfiles(); }

private:
    static System::MemoryAllocator& Allocator()
    {
        return System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    }

    void* AllocateProfile() override
    {
        void* memory = Allocator().Allocate(sizeof(Record), 32);
        return memory ? new (memory) Record() : nullptr;
    }
    void FreeProfile(void* record) override
    {
        static_cast<Record*>(record)->~Record();
        Allocator().Free(record);
    }
    std::uint32_t GetProfileSize() const override { return sizeof(Record); }
    std::uint32_t GetFormatVersion() const override { return FormatVersion; }
    void ResetProfile(void* record) override { static_cast<Record*>(record)->Reset(); }
    bool IsProfileModified(const void* record) const override
    {
        return static_cast<const Record*>(record)->IsModified();
    }
    void SetProfileModified(void* record, bool modified) override
    {
        static_cast<Record*>(record)->SetModified(modified);
    }
};

} // namespace Save
