// The decoration brush: a piece the editor takes from its inventory to scatter small meshes along spline
// ground. Its properties choose the meshes (a name pattern and an index range), how dense they lie, the
// brush's width and how much scale, depth and rotation vary. Painting and erasing write the instance
// records of a Vorn::Spline; the brush itself does nothing at run time. Placement draws from Trand (0).
#pragma once

#include "Math/Vec3.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Piece.h"

#include <cstdint>

namespace Vorn
{

class LevelProperties;
class Spline;
struct SplineDecorationInstance;

class SplineDecoration : public Piece
{
    CF_DECLARE_CLASS(SplineDecoration, Piece, 0x52F1C2E0)
public:
    // One paint attempt at the world point: maybe one new instance, then at most one thinned out. Nothing
    // on a spline without length or with a bad mesh name pattern (logged).
    static void PaintDecoration(Spline& spline, const SplineDecoration& decoration,
                                const Math::Vec3& worldPoint, LevelProperties& level);
    // Erases every instance, of whatever mesh, within radius (world units along the curve) of the point.
    static void EraseDecorations(Spline& spline, const Math::Vec3& worldPoint, float radius);
    // The weighted count of the brush's instances (mesh indices 0 to NumMeshes - 1) within r of arc
    // position s, divided by r; both are fractions of the length. 0 for r <= 0 or a bad pattern (logged).
    static float DecorationDensity(const Spline& spline, const SplineDecoration& decoration, float s, float r,
                                   LevelProperties& level);
    // A new record at the end of the spline's decorations; the caller fills every field.
    static SplineDecorationInstance& AddDecoration(Spline& spline);

    // ---- properties

    const System::TString& GetMeshTemplateName() const { return m_MeshTemplateName; }
    void SetMeshTemplateName(const System::TString& pattern) { m_MeshTemplateName = pattern; }
    const int& GetNumMeshes() const { return m_NumMeshes; }
    void SetNumMeshes(const int& count) { m_NumMeshes = count; }
    const float& GetBrushSize() const { return m_BrushSize; }
    void SetBrushSize(const float& size) { m_BrushSize = size; }
    const float& GetDensity() const { return m_Density; }
    void SetDensity(const float& density) { m_Density = density; }
    const float& GetSpawnVel() const { return m_SpawnVel; }
    void SetSpawnVel(const float& rate) { m_SpawnVel = rate; }
    const bool& GetKeepOrientation() const { return m_KeepOrientation; }
    void SetKeepOrientation(const bool& keep) { m_KeepOrientation = keep; }
    const float& GetScaleX() const { return m_ScaleX; }
    void SetScaleX(const float& scale) { m_ScaleX = scale; }
    const float& GetScaleY() const { return m_ScaleY; }
    void SetScaleY(const float& scale) { m_ScaleY = scale; }
    const float& GetScaleZ() const { return m_ScaleZ; }
    void SetScaleZ(const float& scale) { m_ScaleZ = scale; }
    const float& GetScaleRand() const { return m_ScaleRand; }
    void SetScaleRand(const float& amount) { m_ScaleRand = amount; }
    const int& GetLowMeshIdx() const { return m_LowMeshIdx; }
    void SetLowMeshIdx(const int& index) { m_LowMeshIdx = index; }
    const int& GetHighMeshIdx() const { return m_HighMeshIdx; }
    void SetHighMeshIdx(const int& index) { m_HighMeshIdx = index; }
    const float& GetZRand() const { return m_ZRand; }
    void SetZRand(const float& amount) { m_ZRand = amount; }
    const bool& GetRandomRotation() const { return m_RandomRotation; }
    void SetRandomRotation(const bool& random) { m_RandomRotation = random; }

private:
    // The level's ids of the mesh names for indices first to last, in order (with add, missing names get
    // one); false, with the ERROR line, when the pattern is refused.
    bool CollectMeshIds(int first, int last, LevelProperties& level, bool add,
                        System::TVector<std::uint32_t>& outIds) const;
    // The stored counts and indices held to their ranges.
    int MeshCount() const;

    System::TString m_MeshTemplateName;
    int m_NumMeshes = 1;
    float m_BrushSize = 3.0f;
    float m_Density = 0.1f;
    float m_SpawnVel = 0.0f;
    bool m_KeepOrientation = true;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_ScaleZ = 1.0f;
    float m_ScaleRand = 0.0f;
    int m_LowMeshIdx = 0;
    int m_HighMeshIdx = 10;
    float m_ZRand = 0.0f;
    bool m_RandomRotation = false;
};

} // namespace Vorn
