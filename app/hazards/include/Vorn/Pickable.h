// A collectible coin or larger prize. Its bodies are pinned in place and never make contact with
// anything; a creature to save that touches it marks it, and its own update then collects it: the value
// joins the game manager's total and the page hears "OnPickup". At each start of play it is numbered among
// the level's collectibles of its value, which gives it a pick id the same in every play of the level; one
// whose id the profile holds shows the picked-up material but can still be collected.
#pragma once

#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "Vorn/DynamicBody.h"

#include <cstdint>

namespace Vorn
{

class Pickable : public DynamicBody
{
    CF_DECLARE_CLASS(Pickable, DynamicBody, 0x19BA39ED)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    // Values above this mark a large collectible, numbered before the ordinary ones.
    static constexpr std::int32_t LargeValue = 100;

    // Pins the bodies, installs the piece contact filter, clears the flags, numbers the collectible and
    // shows the picked-up look when the profile holds its pick id.
    void OnGameStart(IPhysicsWorld* world) override;
    // Never: a creature to save (or a piece that triggers by its class) marks the collectible touched.
    bool AcceptsContactWith(RigidBody* other) override;
    // Collects a touched collectible, outside the physics step, so that the page's script may stop or
    // retry the level from its "OnPickup".
    void Update(float dt) override;

    // Once per play: log, total, "OnPickup", hidden, "collected".
    void Collect();

    // The position among the collectibles of the same value, the large ones counted before the ordinary.
    std::int32_t FindPosition() const;

    bool IsCollected() const { return m_Collected; }
    bool IsPickedUpLookApplied() const { return m_PickedUpLookApplied; }
    std::int32_t GetPosition() const { return m_Position; }
    std::uint32_t GetPickId() const { return m_PickId; }

    // ---- properties

    const std::int32_t& GetValue() const { return m_Value; }
    void SetValue(const std::int32_t& value) { m_Value = value; }
    const System::TString& GetMatToFlipFourCC() const { return m_MatToFlipFourCC; }
    void SetMatToFlipFourCC(const System::TString& tag) { m_MatToFlipFourCC = tag; }
    const MaterialHandle& GetPickedupMaterial() const { return m_PickedupMaterial; }
    void SetPickedupMaterial(const MaterialHandle& material) { m_PickedupMaterial = material; }

private:
    void ApplyPickedUpLook();

    bool m_Collected = false;
    bool m_Touched = false;
    bool m_PickedUpLookApplied = false;
    System::TString m_MatToFlipFourCC{"LAMB"};
    MaterialHandle m_PickedupMaterial;
    std::int32_t m_Value = 1;
    std::int32_t m_Position = -1;
    std::uint32_t m_PickId = 0;
};

} // namespace Vorn
