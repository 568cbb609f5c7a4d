// The settings piece of a level, one per level and kept first among its pieces: the background (which is
// also the level's world) and its placement behind the level, the level's gravity, and the mesh-name table
// through which spline decorations name meshes by number. The table follows the piece's properties in a
// binary object stream. The piece made from a template or cloned last is the current one (s_Current).
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "Vorn/Piece.h"

#include <cstdint>

namespace CF
{
class Meta;
}

namespace Vorn
{

class IGame;

class LevelProperties : public Piece
{
    CF_DECLARE_CLASS(LevelProperties, Piece, 0x06871B41)
public:
    using MeshNameTable = System::TMap<std::int32_t, System::TString>;

    static constexpr std::uint32_t TableBeginTag = 0x53BC0001;
    static constexpr std::uint32_t TableEndTag = 0x53BC04D8;

    ~LevelProperties() override;

    static LevelProperties* GetCurrent() { return s_Current; }
    // The editor's global-settings mode, shared with the other classes shown there.
    static void AddGlobalsEditMeta(CF::Meta& meta);

    // GravityForce along GravityAngle.
    Math::Vec2 GetGravity() const;
    void ApplyGravity(IGame* game);
    // Takes the background named by Background ("NULL": the catalogue's entry 0) with its lights, skins and
    // music when it is not the current one; with flush the placement follows at once.
    void ApplyBackground(bool flush);
    // Places the loaded background entities relative to the level, when the placement changed.
    void ApplyBackgroundPlacement();

    // The id of the first entry of that name; a new id with add, 0 without. Ids start at 1.
    std::uint32_t GetMeshId(const System::TString& name, bool add);
    // An empty name, with an ERROR line, for an unknown id.
    const System::TString& GetMeshName(std::uint32_t id) const;
    const MeshNameTable& GetMeshNames() const { return m_MeshNames; }

    // The keypad moves and turns the background (the editor sets it while the piece is selected).
    void SetAdjustMode(bool on) { m_AdjustMode = on; }
    bool IsPlacementDirty() const { return m_PlacementDirty; }

    void FinalizeSerialization(System::IDataStream& stream) override;
    void FinalizeDeserialization(System::IDataStream& stream, int size) override;
    // dt in milliseconds.
    void Update(float dt) override;

    // ---- properties

    const float& GetGravityAngle() const { return m_GravityAngle; }
    void SetGravityAngle(const float& angle) { m_GravityAngle = angle; }
    const float& GetGravityForce() const { return m_GravityForce; }
    void SetGravityForce(const float& force) { m_GravityForce = force; }
    const System::TString& GetBackground() const { return m_Background; }
    void SetBackground(const System::TString& name) { m_Background = name; }
    const Math::Vec3& GetBackgroundPos() const { return m_BackgroundPos; }
    void SetBackgroundPos(const Math::Vec3& position);
    const float& GetBackgroundAngle() const { return m_BackgroundAngle; }
    void SetBackgroundAngle(const float& angle);
    const float& GetArrowEndSize() const { return m_ArrowEndSize; }
    void SetArrowEndSize(const float& size) { m_ArrowEndSize = size; }
    const float& GetArrowGurth() const { return m_ArrowGurth; }
    void SetArrowGurth(const float& gurth) { m_ArrowGurth = gurth; }
    const float& GetArrowVInc() const { return m_ArrowVInc; }
    void SetArrowVInc(const float& increment) { m_ArrowVInc = increment; }
    const float& GetArrowChronometerScale() const { return m_ArrowChronometerScale; }
    void SetArrowChronometerScale(const float& scale) { m_ArrowChronometerScale = scale; }
    const Math::Color& GetArrowColor() const { return m_ArrowColor; }
    void SetArrowColor(const Math::Color& color) { m_ArrowColor = color; }
    const MaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const MaterialHandle& material) { m_ArrowMaterial = material; }

private:
    void ReadMeshNames(System::IDataStream& stream);
    void AdjustPlacement(float dt);

    static LevelProperties* s_Current;

    MeshNameTable m_MeshNames;
    std::uint32_t m_NextMeshId = 1;
    System::TString m_Background;
    Math::Vec3 m_BackgroundPos;
    float m_BackgroundAngle = 0.0f;
    bool m_PlacementDirty = false;
    bool m_AdjustMode = false;
    MaterialHandle m_ArrowMaterial;
    float m_ArrowEndSize = 2.0f;
    float m_ArrowGurth = 1.25f;
    float m_ArrowVInc = 0.1f;
    float m_ArrowChronometerScale = 0.001f;
    Math::Color m_ArrowColor{0.8f, 0.0f, 0.0f, 1.0f};
    float m_GravityAngle = -1.5707964f;
    float m_GravityForce = 40.0f;
};

} // namespace Vorn
