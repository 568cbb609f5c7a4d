// Spline ground: a static body whose look and collision come from one Vorn::Spline and the spline template
// its skin names. The piece holds its own spline (made when its level record is read) through a
// Vorn::SplineHandle; the editor attaches its own handle to a spline with RebuildCurve, and that spline is
// then the one worked on. The piece generates a fill (closed splines), a border and decorations from it,
// and at level start turns it into the static body's collision lines. It keeps its spline in play, so a
// skin or shape change there regenerates and a save writes the record.
//
// Border sub-meshes can outlive a level reload: StoreSubMeshes files them under the piece's id with a
// signature of its record, template and seed, and the reloaded piece adopts them only when its own
// signature matches; ClearStoredSubMeshes deletes what was never adopted (at shutdown, before the renderer
// closes).
#pragma once

#include "Vorn/LevelContext.h"
#include "Vorn/PieceSkin.h"
#include "Vorn/SplineHandle.h"
#include "Vorn/SplinePieceBorder.h"
#include "Vorn/SplinePieceDecorations.h"
#include "Vorn/StaticBody.h"

#include <cstdint>
#include <memory>

namespace Vorn
{

class Spline;
class SplinePieceTemplate;

class SplinePiece : public StaticBody
{
    CF_DECLARE_CLASS(SplinePiece, StaticBody, 0x54FCE21B)
public:
    using SubMeshData = SplineBorderSubMesh;
    using DecorationInstance = SplineDecorationMesh;

    ~SplinePiece() override;

    // The template display name of a skin: "jungle" for any skin without a template of its own.
    static const char* GetSkinName(PieceSkin skin);
    // Deletes every stored border sub-mesh that no piece adopted.
    static void ClearStoredSubMeshes();
    // How many pieces have border sub-meshes stored.
    static size_t GetStoredSubMeshCount();

    // Attaches the editor's spline (a second reference; an empty handle only drops the one held) and sets
    // its frame, thickness, depth and flags from the piece. With adopt, the spline takes the piece's own
    // nodes and decorations, and the piece lets its own spline go.
    void RebuildCurve(const SplineHandle& spline, bool adopt);
    // Clears the generated geometry; with build, builds the fill, border and decorations again.
    void GenerateMesh(bool build);
    void RebuildDecorations();
    // Moves the border sub-meshes into the stored table under the piece's id, replacing an entry there.
    void StoreSubMeshes();
    // Re-applies the closed flag and rebuilds the curve; regenerates a piece that has generated geometry.
    void OnShapeChanged();
    // Adds the outline of the spline to the static body's lines.
    void BuildCollisionLines(Spline* spline);

    // The editor's spline when one is attached, else the own one; null when neither is there.
    Spline* GetSpline() const;
    const SplinePieceTemplate* GetTemplate() const { return m_Template; }
    std::uint32_t GetSeed() const { return m_Seed; }
    bool IsEditing() const { return m_Editing; }
    const System::TVector<SubMeshData>& GetSubMeshes() const { return m_SubMeshes; }
    const LitDrawBatch* GetFillBatch() const { return m_FillBatch.get(); }
    const System::TVector<DecorationInstance>& GetDecorations() const { return m_Decorations; }
    System::EntityId GetFillMaterial() const { return m_FillMaterial; }

    void FinalizeDeserialization(System::IDataStream& stream, int size) override;
    void FinalizeSerialization(System::IDataStream& stream) override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    void TransformUpdated() override;
    int GetRenderingLayer() const override;
    void OnGameStart(IPhysicsWorld* world) override;
    float GetAngle() override { return 0.0f; }
    void ApplySkin(PieceSkin skin) override;

    // ---- properties

    const bool& GetReverseOrientation() const { return m_ReverseOrientation; }
    void SetReverseOrientation(const bool& reverse);
    void SetDefaultReverseOrientation(const bool& reverse) { m_ReverseOrientation = reverse; }
    const bool& GetSnapToBreakPoints() const { return m_SnapToBreakPoints; }
    void SetSnapToBreakPoints(const bool& snap);
    void SetDefaultSnapToBreakPoints(const bool& snap) { m_SnapToBreakPoints = snap; }
    const bool& GetCloseSpline() const { return m_CloseSpline; }
    void SetCloseSpline(const bool& close);
    void SetDefaultCloseSpline(const bool& close) { m_CloseSpline = close; }
    const float& GetFillMatRotation() const { return m_FillMatRotation; }
    void SetFillMatRotation(const float& degrees) { m_FillMatRotation = degrees; }
    const float& GetFillMatScaleX() const { return m_FillMatScaleX; }
    void SetFillMatScaleX(const float& scale) { m_FillMatScaleX = scale; }
    const float& GetFillMatScaleY() const { return m_FillMatScaleY; }
    void SetFillMatScaleY(const float& scale) { m_FillMatScaleY = scale; }
    const float& GetFillMatRandom() const { return m_FillMatRandom; }
    void SetFillMatRandom(const float& amount) { m_FillMatRandom = amount; }

private:
    // The seed from the clock, drawn without moving generator 0's sequence.
    static std::uint32_t DrawSeed();
    // The frame, thickness, depth and flags of the piece.
    void ConfigureSpline(Spline& spline) const;
    void BuildMesh(Spline& spline);
    void ClearMesh();
    void BuildDecorations();
    void ReleaseDecorations();
    // Of the record, the template's border values, the shape flags and the seed.
    std::uint64_t ComputeSignature(const Spline& spline) const;

    const SplinePieceTemplate* m_Template = nullptr;
    SplineHandle m_EditorSpline;
    SplineHandle m_OwnSpline;
    System::TVector<SubMeshData> m_SubMeshes;
    std::unique_ptr<LitDrawBatch> m_FillBatch;
    System::TVector<DecorationInstance> m_Decorations;
    System::EntityId m_FillMaterial = 0;
    std::uint32_t m_Seed = 0;
    bool m_Editing = true;
    bool m_ReverseOrientation = false;
    bool m_SnapToBreakPoints = false;
    bool m_CloseSpline = false;
    float m_FillMatRotation = 0.0f;
    float m_FillMatScaleX = 1.0f;
    float m_FillMatScaleY = 1.0f;
    float m_FillMatRandom = 0.0f;
};

} // namespace Vorn
