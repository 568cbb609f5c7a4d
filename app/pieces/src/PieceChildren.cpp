#include "Vorn/PieceChildren.h"

#include "CF/MetaData.h"
#include "Entities/Actor.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Math/Mat4.h"
#include "New3D/LodContainer.h"
#include "System/FourCC.h"
#include "Vorn/Piece.h"

namespace Vorn
{

namespace
{

// The array class carries its name from the program's start; the element class registers with Piece.
const CF::ArrayTemplateRegistry<PieceChildrenArray> s_ChildrenArrayRegistry("PieceChildrenArray");

} // namespace

CF_IMPLEMENT_CLASS(PieceChildren, "PieceChildren", 1)

void PieceChildren::Describe(CF::ClassBuilder<PieceChildren>& c)
{
    c.Property<CF::PRT_String>("TagName", &PieceChildren::GetTagName, &PieceChildren::SetTagName);
    c.Property<CF::PRT_PropContainerPtr>("Child", &PieceChildren::GetChild, &PieceChildren::SetChild)
        .AddMeta<CF::MetaInheritsFrom>(Entities::SceneEntity::StaticClassId);
}

PieceChildren::~PieceChildren()
{
    SetChild(nullptr);
}

void PieceChildren::SetChild(Entities::SceneEntity* const& child)
{
    if (child == m_Child)
        return;
    if (m_Child)
        m_Child->Destruct(true);
    m_Child = child;
}

void Piece::MakeChildren()
{
    New3D::MeshInstance* model = GetModel().Get();
    const New3D::LodContainer* lods = model ? model->GetLodContainer() : nullptr;
    if (!lods || m_Children.GetSize() == 0)
        return;
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Releases are deferred: the children go at the next flush, after the new ones are queued.
    for (Entities::SceneEntity* child = GetFirstChildPtr(); child; child = child->GetSiblingPtr())
        entities.Release(child->GetId(), true);
    for (const PieceChildren& element : m_Children.GetElements())
    {
        if (!element.GetChild())
            continue;
        auto* clone = dynamic_cast<Entities::SceneEntity*>(CF::CloneObject(*element.GetChild()));
        if (!clone)
            continue;
        const System::TString& tag = element.GetTagName();
        clone->SetId(entities.GenerateUniqueEntityId(1));
        clone->SetTransform(tag.empty() ? Math::Mat4::Identity
                                        : lods->GetTag(System::FourCC(tag.c_str())).Matrix);
        clone->SetParent(GetId());
        // The prototype's scene-root flag would put the child among the roots as well.
        clone->SetFlags(clone->GetFlags() & ~Entities::SceneEntity::FlagSceneRoot);
        if (auto* actor = dynamic_cast<Entities::Actor*>(clone))
            actor->SetBackground(GetBackground());
        entities.Register(clone, true, CF::LoadingSessionHolder(), true, 0);
    }
}

} // namespace Vorn
