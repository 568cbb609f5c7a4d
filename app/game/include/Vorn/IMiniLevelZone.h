// What the playing game asks of a mini-level zone: its id and targets, its active flag and its two
// rectangles. The zone piece takes this as a second base; the game reaches it through AsMiniLevelZone
// (PieceRoles.h), never by a cast of its own.
#pragma once

#include "Math/AABB2.h"
#include "System/ClassId.h"

#include <cstdint>

namespace Vorn
{

class IMiniLevelZone
{
public:
    // The class id of the zone piece.
    static constexpr System::ClassId ClassId = 0x00F0A5E3;

    // The zone's "MiniLevelID".
    virtual std::int32_t GetZoneId() const = 0;
    // "NumToSave", "NumMaleToSave", "NumFemaleToSave": what must be saved in the zone, in all and by kind.
    virtual std::int32_t GetNumToSave() const = 0;
    virtual std::int32_t GetNumMaleToSave() const = 0;
    virtual std::int32_t GetNumFemaleToSave() const = 0;
    // False at level start.
    virtual bool IsActive() const = 0;
    // The zone's rectangle, from its origin when local, else from its world position.
    virtual void GetRect(Math::AABB2& out, bool local) = 0;
    // The rectangle the camera may show for the mini-level, in world coordinates unless local.
    virtual void GetCameraBounds(Math::AABB2& out, bool local) = 0;
    // Once switched off the zone is done and stays off.
    virtual void SetActive(bool active) = 0;

protected:
    // The piece owns and deletes the zone, never this interface.
    ~IMiniLevelZone() = default;
};

} // namespace Vorn
