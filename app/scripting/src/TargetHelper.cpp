/*
 * Marks a point that launchers can snap their shots to. When the level has loaded, each helper
 * adds itself to the related pieces that are launchers. FindBestTarget then works on a list of
 * helpers and picks the one reached with the smallest change to the given velocity, as measured by
 * the ballistic factor.
 */
#include "Vorn/TargetHelper.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/Ballistic.h"
#include "Vorn/ITargetLauncher.h"
#include "Vorn/PieceRoles.h"

namespace Vorn
{

namespace
{

// Above every tolerance of the editor's range.
constexpr float FirstBound = 2.0f;

} // namespace

CF_IMPLEMENT_CLASS(TargetHelper, "TargetHelper", 1)

void TargetHelper::Describe(CF::ClassBuilder<TargetHelper>& c)
{
    using T = TargetHelper;
    c.Property<CF::PRT_Float>("SnapTolerance", &T::GetSnapTolerance, &T::SetSnapTolerance, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:TargetHelperSnapTolerance"));
    RegisterContainerChangedMessage(*m_EventTable);
}

bool TargetHelper::AcceptsRelationship(System::ClassId classId)
{
    const CF::ClassFactory& classes = CF::ClassFactory::Inst();
    return classes.InheritsFrom(classId, ITargetLauncher::RopeClassId) ||
           classes.InheritsFrom(classId, ITargetLauncher::BouncerClassId) ||
           classes.InheritsFrom(classId, ITargetLauncher::ExplosiveClassId);
}

void TargetHelper::OnLevelLoaded()
{
    ScriptPiece::OnLevelLoaded();
    PieceList relationships;
    GetRelationships(relationships);
    for (Piece* piece : relationships)
    {
        // A piece that yields no launcher is skipped, even though AcceptsRelationship already
        // filters links by class.
        if (ITargetLauncher* launcher = AsTargetLauncher(piece))
            launcher->AddTarget(this);
    }
}

int TargetHelper::GetRenderingLayer() const
{
    static const int layer = Entities::GetRenderingLayerId("Gameplay");
    return layer;
}

// Solves in the xy plane, relative to origin. Each helper offers two directions and competes with
// the one of smaller factor. Returns null and leaves result untouched when no helper qualifies.
TargetHelper* TargetHelper::FindBestTarget(const Math::Vec2& origin, const Math::Vec2& velocity,
                                           float gravity, const HelperList& helpers, Math::Vec2* result)
{
    float best = FirstBound;
    TargetHelper* chosen = nullptr;
    for (TargetHelper* helper : helpers)
    {
        const Math::Vec3 position = helper->GetPosition();
        const Math::Vec2 offset = Math::Vec2(position.x, position.y) - origin;
        Math::Vec2 first;
        Math::Vec2 second;
        if (!Math::Ballistic::AdjustDirection(velocity, gravity, offset, first, second))
            continue;
        const float firstFactor = Math::Ballistic::GetVelocityDistFactor(velocity, first);
        const float secondFactor = Math::Ballistic::GetVelocityDistFactor(velocity, second);
        const bool takeFirst = firstFactor <= secondFactor;
        const float factor = takeFirst ? firstFactor : secondFactor;
        // The helper's own tolerance is inclusive, the best so far exclusive. With factors 0.3 and
        // 0.4 and a tolerance of 0.5, the first direction wins at 0.3, and a later helper also at
        // 0.3 does not replace it.
        if (factor > helper->GetSnapTolerance() || factor >= best)
            continue;
        chosen = helper;
        best = factor;
        if (result)
            *result = takeFirst ? first : second;
    }
    return chosen;
}

} // namespace Vorn
