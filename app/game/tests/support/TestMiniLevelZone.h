// A mini-level zone for the game's tests: a static body under the zone's class id whose id, targets and
// rectangles are plain values the tests set, and which keeps every switch of its active flag. Only the
// tests that play zones register it (RegClass); the real zone takes its id once it exists.
#pragma once

#include "Math/AABB2.h"
#include "Math/Vec2.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/StaticBody.h"

#include <cstdint>
#include <vector>

namespace GameTest
{

class TestMiniLevelZone : public Vorn::StaticBody, public Vorn::IMiniLevelZone
{
    CF_DECLARE_CLASS(TestMiniLevelZone, Vorn::StaticBody, Vorn::IMiniLevelZone::ClassId)
public:
    std::int32_t GetZoneId() const override { return ZoneId; }
    std::int32_t GetNumToSave() const override { return NumToSave; }
    std::int32_t GetNumMaleToSave() const override { return NumMaleToSave; }
    std::int32_t GetNumFemaleToSave() const override { return NumFemaleToSave; }
    bool IsActive() const override { return Active; }
    // Extent from the origin when local, else from the piece's world position.
    void GetRect(Math::AABB2& out, bool local) override;
    // CameraBounds, moved by the piece's world position when local.
    void GetCameraBounds(Math::AABB2& out, bool local) override;
    // Each change is kept in Switches; once off, the zone is done and stays off.
    void SetActive(bool active) override;

    std::int32_t ZoneId = 0;
    std::int32_t NumToSave = 0;
    std::int32_t NumMaleToSave = 0;
    std::int32_t NumFemaleToSave = 0;
    bool Active = false;
    bool Done = false;
    Math::Vec2 Extent = Math::Vec2(100.0f, 100.0f);
    // In world coordinates.
    Math::AABB2 CameraBounds = Math::AABB2(Math::Vec2(0.0f, 0.0f), Math::Vec2(100.0f, 100.0f));
    std::vector<bool> Switches;
};

} // namespace GameTest
