/*
 * Chooses which material skin a piece's model shows. The piece's own setting wins; at its default,
 * the name of the level's background decides. The choice is turned into a skin name and looked up
 * among those the mesh carries, with a fallback when it is absent. The skin enumeration is also
 * registered by name before main runs.
 */
#include "System/EnumsManager.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceSkin.h"

namespace Vorn
{

// The two arrays are matched by position, and the count of 11 is passed by hand: a new skin needs
// an entry at the same place in both and a higher count.
void RegisterPieceSkinEnum()
{
    static const char* const names[] = {"PS_Default",   "PS_Mountain", "PS_Ice",       "PS_Volcano",
                                        "PS_Space",     "PS_Candy",    "PS_FO_pilier", "PS_IC_pilier",
                                        "PS_SP_pilier", "PS_Spikes",   "PS_Last"};
    static const int values[] = {PS_Default,   PS_Mountain,  PS_Ice,       PS_Volcano, PS_Space, PS_Candy,
                                 PS_FO_pilier, PS_IC_pilier, PS_SP_pilier, PS_Spikes,  PS_Last};
    System::EnumsManager::Inst().RegisterEnumArrays("PieceSkin", PieceSkinEnumId, 11, names, values);
}

namespace
{

// Before main; where it falls among the shell's enumerations follows the link order.
const bool s_PieceSkinRegistered = (RegisterPieceSkinEnum(), true);

} // namespace

// Gives the name under which a mesh stores the skin. Values without a case, such as PS_Candy or
// PS_Spikes, share "default".
const char* Piece::GetSkinName(PieceSkin skin)
{
    switch (skin)
    {
    case PS_Mountain:
        return "mountain";
    case PS_Ice:
        return "ice";
    case PS_Volcano:
        return "volcano";
    case PS_Space:
        return "space";
    default:
        return "default";
    }
}

PieceSkin Piece::GetSkinFromWorldName(const System::TString& world)
{
    // The worlds are plural where the skins are not: "mountains" against "mountain".
    if (world == "mountains")
        return PS_Mountain;
    if (world == "ice")
        return PS_Ice;
    if (world == "volcano")
        return PS_Volcano;
    if (world == "space")
        return PS_Space;
    // Any other world, including the unset "NULL", ends up as the default skin.
    return PS_Default;
}

// Returns the position of the first skin with exactly this name, or -1 when there is none or the
// list is empty.
int Piece::FindSkinIndex(const System::TVector<New3D::LodContainer::MaterialSkin>& skins,
                         const System::TString& name)
{
    for (unsigned index = 0; index < skins.size(); ++index)
    {
        if (skins[index].GetName() == name)
            return static_cast<int>(index);
    }
    return -1;
}

void Piece::ApplyWorldSkin()
{
    if (!m_Context)
        return;
    // Works on a local copy: m_Skin stays PS_Default, so the piece follows the next background
    // change as well.
    PieceSkin skin = m_Skin;
    if (skin == PS_Default && m_Context->CurrentLevel)
        skin = GetSkinFromWorldName(m_Context->CurrentLevel->GetBackground());
    ApplySkin(skin);
}

// Leaves the model alone when it is missing, has no LOD container or carries no skins.
void Piece::ApplySkin(PieceSkin skin)
{
    New3D::MeshInstance* model = GetModel().Get();
    if (!model || !model->GetLodContainer())
        return;
    const auto& skins = model->GetLodContainer()->GetMaterialSkins();
    if (skins.empty())
        return;
    if (skin == PS_Default)
    {
        model->ClearSkin();
        return;
    }
    // If PS_Ice is wanted but the mesh has only "mountain" and "volcano", this gives -1 and the
    // loop below settles on "mountain".
    int index = FindSkinIndex(skins, GetSkinName(skin));
    if (index >= 0)
    {
        model->SetSkinIdx(index);
        return;
    }
    // The first other skin the mesh has, in the order of the values.
    for (int value = PS_Mountain; value <= PS_Spikes; ++value)
    {
        // This value was already looked up above.
        if (value == skin)
            continue;
        index = FindSkinIndex(skins, GetSkinName(static_cast<PieceSkin>(value)));
        if (index >= 0)
        {
            model->SetSkinIdx(index);
            return;
        }
        // Reached while no match has been found, so a mesh with none of the names ends up with its
        // skin cleared.
        model->ClearSkin();
    }
}

} // namespace Vorn
