/*
 * Builds a static piece along a spline: collision lines, a bent border, a fill when the spline is
 * closed, and decorations. GetSpline decides which spline drives it, the editor's or the piece's
 * own, and the template chosen by ApplySkin supplies thickness and look. Shape changes go through
 * OnShapeChanged to GenerateMesh, which clears and rebuilds what CameraUpdate adds to the display
 * lists. Border meshes can outlast a piece in a table keyed by entity id, from which BuildMesh
 * takes them back if their signature still matches.
 */
#include "Vorn/SplinePiece.h"

#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "System/Chronometer.h"
#include "System/Log.h"
#include "System/MemoryStream.h"
#include "System/Random.h"
#include "System/TMap.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePieceCollision.h"
#include "Vorn/SplinePieceFill.h"
#include "Vorn/SplinePieceGeometry.h"
#include "Vorn/SplinePieceTemplate.h"
#include "Vorn/SplineRecord.h"

#include <vector>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(SplinePiece, "SplinePiece", 1)
CF_GENERATE_SERIALIZE(SplinePiece)
CF_GENERATE_COPY_FROM(SplinePiece)

namespace
{

// Border sub-meshes between a piece's removal and its reloaded twin's generation.
struct StoredEntry
{
    // ComputeSignature's value at the time of storing; BuildMesh reuses the meshes only if it
    // computes the same one.
    std::uint64_t Signature = 0;
    SplineBorderSubMeshes SubMeshes;
};
using StoredTable = System::TMap<System::EntityId, StoredEntry>;

// A function-local static, so the table is built on first use and is shared by all pieces.
StoredTable& StoredSubMeshes()
{
    static StoredTable table;
    return table;
}

// Flag 0x4000 of a camera pass: nothing for the camera's own list (the shadow list still gets its share).
constexpr unsigned NoCameraListFlag = 0x4000;

// FNV-1a over bytes.
void Hash(std::uint64_t& hash, const void* bytes, size_t size)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
}

// Hashes the raw bytes of the value, so T must be a plain type without padding or pointers;
// otherwise equal values could hash differently.
template <typename T> void HashValue(std::uint64_t& hash, const T& value)
{
    Hash(hash, &value, sizeof value);
}

// The terminator is hashed as well, so that neighbouring texts stay apart: "ab" then "c" differs
// from "a" then "bc".
void HashText(std::uint64_t& hash, const System::TString& text)
{
    Hash(hash, text.data(), text.size() + 1);
}

// The cast is unchecked, so this callback may only be queued with a LitDrawBatch, as CameraUpdate
// does with m_FillBatch.
void RenderFillBatch(New3D::IDisplayListElement* element, void*)
{
    static_cast<LitDrawBatch*>(element)->Render();
}

} // namespace

void SplinePiece::Describe(CF::ClassBuilder<SplinePiece>& c)
{
    using S = SplinePiece;
    const System::TString editable("editable");
    c.Property<CF::PRT_Bool>("ReverseOrientation", &S::GetReverseOrientation, &S::SetReverseOrientation,
                             &S::SetDefaultReverseOrientation, false)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplineReverseOrientation"));
    c.Property<CF::PRT_Bool>("SnapToBreakPoints", &S::GetSnapToBreakPoints, &S::SetSnapToBreakPoints,
                             &S::SetDefaultSnapToBreakPoints, false)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplineSnapToBreakPoints"));
    c.Property<CF::PRT_Bool>("CloseSpline", &S::GetCloseSpline, &S::SetCloseSpline, &S::SetDefaultCloseSpline,
                             false)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplineClose"));
    c.Property<CF::PRT_Float>("FillMatRotation", &S::GetFillMatRotation, &S::SetFillMatRotation, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-180.0f, 180.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplinePieceFillRot"));
    c.Property<CF::PRT_Float>("FillMatScaleX", &S::GetFillMatScaleX, &S::SetFillMatScaleX, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.01f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplinePieceFillScaleX"));
    c.Property<CF::PRT_Float>("FillMatScaleY", &S::GetFillMatScaleY, &S::SetFillMatScaleY, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.01f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplinePieceFillScaleY"));
    c.Property<CF::PRT_Float>("FillMatRandom", &S::GetFillMatRandom, &S::SetFillMatRandom, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SplinePieceFillRand"));
    RegisterContainerChangedMessage(*m_EventTable);
}

// Property defaults come first; ApplySkin then sets m_Template, which the spline, mesh and
// collision code uses without a null test.
SplinePiece::SplinePiece() : StaticBody()
{
    CF::ClassLevel<SplinePiece>::ConstructDefaults(*this);
    ApplySkin(PS_Default);
}

// The copy has no spline until its record is read or the editor attaches one, and a seed of its own.
SplinePiece::SplinePiece(const SplinePiece& source) : StaticBody(source)
{
    CF::ClassLevel<SplinePiece>::ConstructCopy(*this, source);
    ApplySkin(PS_Default);
    m_Seed = DrawSeed();
}

SplinePiece::~SplinePiece()
{
    m_OwnSpline.Release();
    m_EditorSpline.Release();
    ClearMesh();
    // The material instance is counted by the manager and must be given back, unless the manager
    // is already gone.
    if (m_FillMaterial != 0)
    {
        if (New3D::MaterialManager* materials = New3D::MaterialManager::Inst())
            materials->RemoveInstance(m_FillMaterial);
    }
}

// Draws a seed from the clock without disturbing the shared generator: its state is saved,
// replaced for one draw and then restored, so other users of generator 0 see their sequence go on
// as before.
std::uint32_t SplinePiece::DrawSeed()
{
    const std::uint32_t saved = TrandSeed(0);
    Tsrand(TChronometer(), 0);
    const std::uint32_t seed = Trand(0);
    Tsrand(saved, 0);
    return seed;
}

// Gives the name under which ApplySkin finds the template; a skin without a case of its own falls
// back to "jungle".
const char* SplinePiece::GetSkinName(PieceSkin skin)
{
    switch (skin)
    {
    case PS_Ice:
        return "ice";
    case PS_Volcano:
        return "volcano";
    case PS_Space:
        return "space";
    case PS_Candy:
        return "candy";
    case PS_FO_pilier:
        return "fo_pilier";
    case PS_IC_pilier:
        return "ic_pilier";
    case PS_SP_pilier:
        return "sp_pilier";
    case PS_Spikes:
        return "spikes";
    default:
        return "jungle";
    }
}

// The editor's spline wins over the piece's own; the result is null when neither is attached.
Spline* SplinePiece::GetSpline() const
{
    return m_EditorSpline ? m_EditorSpline.Get() : m_OwnSpline.Get();
}

// Copies the piece's settings onto a spline. It does not rebuild the curve, which is left to the
// caller.
void SplinePiece::ConfigureSpline(Spline& spline) const
{
    spline.SetTransform(GetConcatTransform());
    spline.Thickness = m_Template->GetThickness();
    spline.Depth = GetDepth();
    spline.Reversed = m_ReverseOrientation;
    spline.Closed = m_CloseSpline;
}

// ---- properties

void SplinePiece::SetReverseOrientation(const bool& reverse)
{
    m_ReverseOrientation = reverse;
    // Both splines are updated, so the flag stays right whichever one GetSpline returns.
    for (Spline* spline : {m_EditorSpline.Get(), m_OwnSpline.Get()})
    {
        if (spline)
            spline->Reversed = reverse;
    }
    OnShapeChanged();
}

void SplinePiece::SetSnapToBreakPoints(const bool& snap)
{
    m_SnapToBreakPoints = snap;
    OnShapeChanged();
}

void SplinePiece::SetCloseSpline(const bool& close)
{
    m_CloseSpline = close;
    OnShapeChanged();
}

// ---- skin and shape

void SplinePiece::ApplySkin(PieceSkin skin)
{
    // The template is used straight away, so every name GetSkinName can return must lead to one.
    m_Template = SplinePieceTemplate::FindByEnumName(GetSkinName(skin));
    SetDepth(m_Template->GetDepth());
    SetFriction(m_Template->GetFriction());
    SetKills(m_Template->GetKills());
    if (Spline* own = m_OwnSpline.Get())
        own->Thickness = m_Template->GetThickness();
    if (New3D::MaterialManager* materials = New3D::MaterialManager::Inst())
    {
        const System::EntityId previous = m_FillMaterial;
        // A template that names no fill material has none: nothing is looked for.
        const System::TString& fill = m_Template->GetClosedSplineFillMaterial();
        m_FillMaterial = fill.empty() ? 0 : materials->LoadAndInstanciateBlocking(fill, 0, 0);
        // The old instance is given back only after the new one has been obtained.
        if (previous != 0)
            materials->RemoveInstance(previous);
    }
    OnShapeChanged();
}

// Brings the curve up to date after a property change and regenerates the mesh only if one exists,
// so a piece not yet built stays unbuilt.
void SplinePiece::OnShapeChanged()
{
    if (Spline* spline = GetSpline())
    {
        spline->Closed = m_CloseSpline;
        if (spline->GetNodeCount() > 0)
        {
            // Opening or closing the spline changes the neighbours of the first and last nodes
            // only, so theirs are the handles to recompute.
            spline->ComputeNodeTangents(0);
            spline->ComputeNodeTangents(spline->GetNodeCount() - 1);
        }
        spline->RebuildCurve();
    }
    if (!m_SubMeshes.empty() || m_FillBatch)
        GenerateMesh(true);
}

// Attaches the editor's spline and loads it with the piece's settings. With adopt set, the nodes
// and decorations of the piece's own spline move into it and the own spline is dropped, leaving
// the editor's as the only one.
void SplinePiece::RebuildCurve(const SplineHandle& spline, bool adopt)
{
    if (m_EditorSpline.Get() != spline.Get())
    {
        // The reference held so far is given up first, because assigning a handle only overwrites
        // its pointer.
        m_EditorSpline.Release();
        m_EditorSpline = spline;
    }
    Spline* editor = m_EditorSpline.Get();
    if (!editor)
        return;
    ConfigureSpline(*editor);
    Spline* own = m_OwnSpline.Get();
    if (!adopt || !own)
        return;
    // The editor's fresh settings go onto the own spline first, since the assignment below copies
    // the transform, thickness, depth and orientation back along with the nodes and would
    // otherwise bring in older values.
    own->SetTransform(editor->Transform);
    own->Thickness = editor->Thickness;
    own->Depth = editor->Depth;
    own->Reversed = editor->Reversed;
    own->Closed = editor->Closed;
    *editor = *own;
    m_OwnSpline.Release();
    // Release keeps the pointer while other holders remain, so an empty handle is assigned to make
    // the piece forget the block.
    m_OwnSpline = SplineHandle();
    // The assignment emptied the editor's curve, so it is built again from the adopted nodes.
    editor->RebuildCurve();
}

void SplinePiece::TransformUpdated()
{
    StaticBody::TransformUpdated();
    for (Spline* spline : {m_EditorSpline.Get(), m_OwnSpline.Get()})
    {
        if (spline)
            spline->SetTransform(GetConcatTransform());
    }
}

int SplinePiece::GetRenderingLayer() const
{
    // The layer is looked up by name once and the id kept for all later calls.
    static const int layer = Entities::GetRenderingLayerId("Splines");
    return layer;
}

// ---- generation

void SplinePiece::GenerateMesh(bool build)
{
    ClearMesh();
    if (!build)
        return;
    Spline* spline = GetSpline();
    if (spline)
    {
        spline->RebuildCurve();
        spline->Curve.ComputeSegmentLength();
    }
    if (!CanBuildAlongSpline(spline, static_cast<unsigned>(GetId()), "border, fill or decorations"))
        return;
    Math::AABB box = spline->Curve.GetBoundingBox();
    // The margin leaves room for what sticks out from the curve. A curve from (0, 0, 0) to (10, 2,
    // 0) gives a box from (-4, -4, -10) to (14, 6, 10), and a model offset of (-5, -1, 0).
    box.min -= Math::Vec3(4.0f, 4.0f, 10.0f);
    box.max += Math::Vec3(4.0f, 4.0f, 10.0f);
    SetStaticBBox(box);
    SetModelOffset(-box.GetCenter());
    Tprintf("SplinePiece> Generating mesh...\n");
    BuildMesh(*spline);
    Tprintf("SplinePiece> Done\n");
}

// Runs the fill and border builders with the shared generator set to the piece's own seed, so
// random draws there repeat on every rebuild. The previous seed is put back before the decorations
// are built.
void SplinePiece::BuildMesh(Spline& spline)
{
    const std::uint32_t savedSeed = TrandSeed(0);
    Tsrand(m_Seed, 0);
    if (spline.Closed)
    {
        SplineFillOptions fill;
        fill.Material = m_FillMaterial;
        fill.Depth = spline.Depth;
        fill.RotationDegrees = m_FillMatRotation;
        fill.ScaleX = m_FillMatScaleX;
        fill.ScaleY = m_FillMatScaleY;
        fill.Random = m_FillMatRandom;
        m_FillBatch = BuildSplineFill(spline.Curve, fill);
    }

    bool adopted = false;
    StoredTable& stored = StoredSubMeshes();
    auto entry = stored.find(GetId());
    if (entry != stored.end())
    {
        // Sub-meshes bent for another record, template or seed would show the wrong border.
        adopted = entry->second.Signature == ComputeSignature(spline);
        if (adopted)
            m_SubMeshes = std::move(entry->second.SubMeshes);
        // The entry goes whether it matched or not, so a stale one is never tested again.
        stored.erase(entry);
    }
    if (!adopted)
    {
        SplineBorderOptions options;
        options.SnapToBreakPoints = m_SnapToBreakPoints;
        options.ReverseOrientation = m_ReverseOrientation;
        options.World = GetConcatTransform();
        options.PieceId = static_cast<unsigned>(GetId());
        BuildSplineBorder(spline, *m_Template, options, m_SubMeshes);
    }
    Tsrand(savedSeed, 0);
    BuildDecorations();
}

// Drops everything GenerateMesh makes; decorations go through their own release function.
void SplinePiece::ClearMesh()
{
    m_SubMeshes.clear();
    m_FillBatch.reset();
    ReleaseDecorations();
}

void SplinePiece::BuildDecorations()
{
    Spline* spline = GetSpline();
    // Written as a negated comparison so that a length that is not a number is turned away along
    // with zero.
    if (!spline || spline->IsEmpty() || !(spline->Curve.GetLength() > 0.0f))
        return;
    const LevelContext* context = GetContext();
    // Without a level context the decorations are built with a null level.
    BuildSplineDecorations(*spline, context ? context->CurrentLevel : nullptr, m_Decorations);
}

void SplinePiece::ReleaseDecorations()
{
    ReleaseSplineDecorations(m_Decorations);
}

// Release must come first, as m_Decorations still holds the previous instances.
void SplinePiece::RebuildDecorations()
{
    ReleaseDecorations();
    BuildDecorations();
}

// ---- stored sub-meshes

std::uint64_t SplinePiece::ComputeSignature(const Spline& spline) const
{
    // Scratch space for the serialized spline, sized by node and decoration count. If the record
    // format grows, these sizes must grow with it.
    std::vector<unsigned char> record(96 + 64 * spline.Nodes.size() + 32 * spline.Decorations.size());
    System::MemoryStream stream(record.data(), record.size(), false);
    WriteSplineRecord(stream, spline, m_Seed);
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // Only the bytes actually written are hashed, not the unused rest of the buffer.
    Hash(hash, record.data(), static_cast<size_t>(stream.Tell()));
    HashValue(hash, m_Seed);
    // From here on come the settings and template values that shape the border. A new one that
    // affects it has to be added here, or BuildMesh could reuse meshes bent for the old value.
    HashValue(hash, spline.Closed);
    HashValue(hash, spline.Thickness);
    HashValue(hash, m_ReverseOrientation);
    HashValue(hash, m_SnapToBreakPoints);
    HashText(hash, m_Template->GetDisplayName());
    HashText(hash, m_Template->GetModelNameTemplate(spline.Closed));
    HashValue(hash, m_Template->GetModelCount(spline.Closed));
    HashValue(hash, m_Template->GetSegmentLength());
    HashValue(hash, m_Template->GetMirrorAllowed());
    return hash;
}

// Moves the border meshes into the table under this piece's id, replacing an earlier entry. The
// fill and decorations are not kept and are built anew. Without a spline the signature is 0.
void SplinePiece::StoreSubMeshes()
{
    Spline* spline = GetSpline();
    StoredEntry entry;
    entry.Signature = spline ? ComputeSignature(*spline) : 0;
    entry.SubMeshes = std::move(m_SubMeshes);
    // A moved-from container may hold anything, so it is cleared to leave the piece plainly
    // without a border.
    m_SubMeshes.clear();
    StoredSubMeshes()[GetId()] = std::move(entry);
}

// Entries leave the table only when a piece with the same id builds its mesh, so those never
// claimed stay until this call.
void SplinePiece::ClearStoredSubMeshes()
{
    StoredSubMeshes().clear();
}

size_t SplinePiece::GetStoredSubMeshCount()
{
    return StoredSubMeshes().size();
}

// ---- record

void SplinePiece::FinalizeDeserialization(System::IDataStream& stream, int size)
{
    // The base class reads first and the spline record follows, the same order
    // FinalizeSerialization writes in.
    StaticBody::FinalizeDeserialization(stream, size);
    m_OwnSpline.Release();
    m_OwnSpline = SplineHandle::Create();
    Spline& own = *m_OwnSpline.Get();
    // The new spline gets the piece's transform, template thickness and flags here, before its
    // record is read into it.
    ConfigureSpline(own);
    ReadSplineRecord(stream, own, m_Seed);
}

void SplinePiece::FinalizeSerialization(System::IDataStream& stream)
{
    StaticBody::FinalizeSerialization(stream);
    // A piece spawned in play has no spline: its record is that of an empty one, so the stream reads on.
    static const Spline empty;
    const Spline* spline = GetSpline();
    WriteSplineRecord(stream, spline ? *spline : empty, m_Seed);
}

// ---- play and drawing

void SplinePiece::OnGameStart(IPhysicsWorld* world)
{
    // Ends editing, after which CameraUpdate passes each border mesh's box to the display list.
    m_Editing = false;
    Spline* spline = GetSpline();
    if (spline)
        spline->RebuildCurve();
    Tprintf("\nSplinePiece> Generating collision...\n");
    // The lines are added before the base class starts the game with the physics world, and they
    // need the curve rebuilt just above.
    BuildCollisionLines(spline);
    StaticBody::OnGameStart(world);
    GenerateMesh(true);
}

// Turns the spline into line segments with normals, adds them to the static body, then optimizes
// the whole set once. A spline that cannot be built along leaves the piece without new lines.
void SplinePiece::BuildCollisionLines(Spline* spline)
{
    if (!CanBuildAlongSpline(spline, static_cast<unsigned>(GetId()), "collision lines"))
        return;
    System::TVector<SplineCollisionSegment> segments;
    BuildSplineCollisionSegments(*spline, m_Template->GetSymmetricalCollision(), m_ReverseOrientation,
                                 segments);
    for (const SplineCollisionSegment& segment : segments)
        AddSegment(segment.First, segment.Second, segment.Normal);
    OptimizeLines();
}

void SplinePiece::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    StaticBody::CameraUpdate(camera, flags);
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    if (!displays)
        return;
    const New3D::ShadowID shadowId = New3D::DX8DisplayManager::GenerateShadowID(true, true);
    // Slot 0 is the camera's list and slot 1 the shadow list. Either may stay null, and the loops
    // below skip it.
    New3D::DX8DisplayList* lists[2] = {nullptr, nullptr};
    if (!(flags & NoCameraListFlag))
        lists[0] = displays->GetDisplayList(camera.GetDisplayList());
    if (shadowId > 0)
        lists[1] = displays->GetShadowDisplayList();
    const Math::Mat4& world = GetConcatTransform();
    constexpr New3D::DX8DisplayList::e_Layer layer = New3D::DX8DisplayList::Layer2;

    if (m_FillBatch)
        m_FillBatch->SetTransform(world);
    for (New3D::DX8DisplayList* list : lists)
    {
        if (!list)
            continue;
        // While editing, no box is passed with the mesh; in play the list gets the one stored
        // beside it.
        for (const SubMeshData& bent : m_SubMeshes)
            list->AddToLayer(layer, bent.SubMesh.get(), &world, m_Editing ? nullptr : &bent.Box, 0, 0.0f,
                             true, nullptr, 0, shadowId, Math::Vec3::One);
        if (m_FillBatch)
            list->AddToLayer(layer, m_FillBatch.get(), &RenderFillBatch, nullptr, shadowId, false, false);
    }
    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    for (const DecorationInstance& decoration : m_Decorations)
    {
        // Instances are looked up by id on every pass, so one that no longer exists is skipped
        // instead of being reached through an old pointer.
        New3D::MeshInstance* instance = meshes ? meshes->QueryInlined(decoration.Instance) : nullptr;
        if (!instance)
            continue;
        const Math::Mat4 placed = GetSplineDecorationWorld(decoration, world);
        instance->SetTransform(placed, 0);
        for (New3D::DX8DisplayList* list : lists)
        {
            if (list)
                list->AddToLayer(layer, *instance, 0.0f, nullptr, placed, 0, shadowId, nullptr,
                                 Math::Vec3::One);
        }
    }
}

} // namespace Vorn
