// The profiles manager over one record type.
//
// Record is trivially copyable (it is stored as its bytes) and offers Reset() (a new profile's state),
// IsModified() and SetModified(bool). Records are value-initialised in 32-byte aligned memory of the
// system allocator.
#pragma once

#include "Save/ProfilesManager.h"
#include "System/Memory.h"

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
    void* AllocateProfile() override
    {
        void* memory = Thenew(sizeof(Record), "Save::ProfilesManagerT", __LINE__, 32, 0);
        return memory ? new (memory) Record() : nullptr;
    }
    void FreeProfile(void* record) override
    {
        static_cast<Record*>(record)->~Record();
        Thedelete(record, sizeof(Record));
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
