// The results of the profile operations, in the numbering the scripts compare with (the "Save" module).
#pragma once

namespace Save
{

enum ErrorCode
{
    EC_OK = 0,
    // The disk has not the room the save needs (GetMissingSpace tells how much), or memory ran out.
    EC_NotEnoughMemory = 1,
    EC_Empty = 2,
    // A profile file was damaged; its profile was reset.
    EC_Corrupted = 3,
    // The operating system refused the write for another reason.
    EC_SystemFailure = 4,
    // The profiles were used out of order (not loaded, no player).
    EC_InternalError = 5,
    // The disk has no free file entry (inode) left.
    EC_NotEnoughInode = 6,
    EC_Unknow = 7,
    EC_SystemDamaged = 8,
    EC_Last = 9,
};

} // namespace Save
