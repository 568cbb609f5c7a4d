// One mini-level of a level: an invisible static piece standing for the axis-aligned rectangle Width x
// Height whose lower-left corner is the piece's world position. The playing game files it under its
// MiniLevelID, switches it on and off and frames the camera with its camera bounds, which are fixed in size
// when the level starts and follow the piece's position from then on.
#pragma once

#include "Math/AABB.h"
#include "Math/AABB2.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/StaticBody.h"

#include <cstdint>

namespace Vorn
{

class MiniLevelZone : public StaticBody, public IMiniLevelZone
{
    CF_DECLARE_CLASS(MiniLevelZone, StaticBody, IMiniLevelZone::ClassId)
public:
    // Room round the framed area on every side, in level units.
    static constexpr float CameraMargin = 9.0f;

    std::int32_t GetZoneId() const override { return m_MiniLevelId; }
    std::int32_t GetNumToSave() const override { return m_NumToSave; }
    std::int32_t GetNumMaleToSave() const override { return m_NumMaleToSave; }
    std::int32_t GetNumFemaleToSave() const override { return m_NumFemaleToSave; }
    bool IsActive() const override { return m_Active; }
    bool IsDone() const { return m_Done; }
    void GetRect(Math::AABB2& out, bool local) override;
    void GetCameraBounds(Math::AABB2& out, bool local) override;
    // A done zone ignores every call; switching off an active zone makes it done.
    void SetActive(bool active) override;

    // The entity's own box, before the camera area widened it.
    const Math::AABB& GetPickBBox() override;
    void OnGameStart(IPhysicsWorld* world) override;
    void EvaluateDynamicBBox() const override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;

    const float& GetWidth() const { return m_Width; }
    void SetWidth(const float& width) { m_Width = width; }
    const float& GetHeight() const { return m_Height; }
    void SetHeight(const float& height) { m_Height = height; }
    // The property accessors; the game reads the values through the zone interface above.
    const std::int32_t& GetMiniLevelIdValue() const { return m_MiniLevelId; }
    void SetMiniLevelId(const std::int32_t& id) { m_MiniLevelId = id; }
    const std::int32_t& GetNumToSaveValue() const { return m_NumToSave; }
    void SetNumToSave(const std::int32_t& count) { m_NumToSave = count; }
    const std::int32_t& GetNumMaleToSaveValue() const { return m_NumMaleToSave; }
    void SetNumMaleToSave(const std::int32_t& count) { m_NumMaleToSave = count; }
    const std::int32_t& GetNumFemaleToSaveValue() const { return m_NumFemaleToSave; }
    void SetNumFemaleToSave(const std::int32_t& count) { m_NumFemaleToSave = count; }

protected:
    bool MarksOutARegionOnly() const override { return true; }

private:
    // The x and y of the world position.
    Math::Vec2 GetPlanePosition() const;
    // The camera bounds, cached from level start on, else recomputed.
    Math::AABB2 GetCameraBoundsAt(bool local) const;
    // The framed area from the current size, from the origin.
    Math::AABB2 ComputeCameraBounds(const Math::Vec2& origin) const;

    float m_Width = 75.0f;
    float m_Height = 40.0f;
    std::int32_t m_MiniLevelId = 0;
    std::int32_t m_NumToSave = 0;
    std::int32_t m_NumMaleToSave = 0;
    std::int32_t m_NumFemaleToSave = 0;

    bool m_BoundsNotCached = true;
    bool m_Active = false;
    bool m_Done = false;
    // From the lower-left corner.
    Math::AABB2 m_CachedCameraBounds;
    mutable Math::AABB m_PickBox;
};

} // namespace Vorn
