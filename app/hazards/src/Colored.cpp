/*
 * Gives a piece one of the game's colours and lets it read the value of that colour's channel. The
 * colour's name is turned into an index, where 0 is the neutral colour, and the index selects
 * among materials built beforehand for the tagged parts of the model. Initialization builds those
 * materials and then applies the colour, a later change of name applies it again, and destruction
 * releases them. The index also serves as the channel number when the game is asked for a value.
 */
#include "Vorn/Colored.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "Vorn/Game.h"
#include "Vorn/IGame.h"
#include "Vorn/IMiniLevelZone.h"

namespace Vorn
{

namespace
{

const System::FourCC BodyTag("COLO");
const System::FourCC SecondBodyTag("COL2");
const System::FourCC AntennaTag("ANTC");
const System::FourCC AntennaEndTag("ANTE");

Math::Color DefaultNeutralColor()
{
    Math::Color color;
    color.Parse("#754977");
    return color;
}

Math::Vec4 ToVec4(const Math::Color& color)
{
    return Math::Vec4(color.r, color.g, color.b, color.a);
}

Math::Color ToColor(const Math::Vec4& color)
{
    return Math::Color(color.x, color.y, color.z, color.w);
}

} // namespace

CF_IMPLEMENT_CLASS(Colored, "Colored", 1)

void Colored::Describe(CF::ClassBuilder<Colored>& c)
{
    using C = Colored;
    c.Property<CF::PRT_String>("Color", &C::GetColor, &C::SetColor, System::TString("No color"))
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:COLORNAME"))
        .AddMeta<CF::MetaEnumId>(GameColorsEnumId)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Color>("NeutralColor", &C::GetNeutralColor, &C::SetNeutralColor,
                              DefaultNeutralColor());
    c.Property<CF::PRT_String>("Image_Ant", &C::GetImageAnt, &C::SetImageAnt);
    c.Property<CF::PRT_String>("HoverImage_Ant", &C::GetHoverImageAnt, &C::SetHoverImageAnt);
    c.Property<CF::PRT_String>("PushedImage_Ant", &C::GetPushedImageAnt, &C::SetPushedImageAnt);
    c.Property<CF::PRT_String>("DisabledImage_Ant", &C::GetDisabledImageAnt, &C::SetDisabledImageAnt);
    c.Property<CF::PRT_String>("Image_Color", &C::GetImageColor, &C::SetImageColor);
    c.Property<CF::PRT_String>("HoverImage_Color", &C::GetHoverImageColor, &C::SetHoverImageColor);
    c.Property<CF::PRT_String>("PushedImage_Color", &C::GetPushedImageColor, &C::SetPushedImageColor);
    c.Property<CF::PRT_String>("DisabledImage_Color", &C::GetDisabledImageColor, &C::SetDisabledImageColor);
}

void Colored::SetColor(const System::TString& color)
{
    // A piece may be handed its own string. The copy is skipped then, but the colour is still
    // applied.
    if (&color != &m_Color)
        m_Color = color;
    ApplyColor();
}

void Colored::ApplyColor()
{
    int index = GetGameColorIndex(m_Color);
    // An unknown name is reported and treated as neutral, so the index used with the table below
    // is never negative.
    if (index < 0)
    {
        Tprintf("WARNING> Unknown colour '%s' of a coloured piece of class \"%s\": it gets no colour\n",
                m_Color.c_str(), CF::ClassFactory::Inst().GetClassNameFromId(GetClassId()));
        index = 0;
    }
    m_ColorIndex = index;
    // Neutral comes from the piece's own property, not from entry 0 of the table.
    m_AppliedColor = index == 0 ? m_NeutralColor : ToColor(GameColorTable[index]);
    // Without a model only the index and the colour are kept. OnInitialized calls this method
    // again once the materials exist.
    if (New3D::MeshInstance* model = GetModel().Get())
        ApplyColorMaterials(index, &m_BodyMaterials, &m_SecondBodyMaterials, &m_AntennaMaterials, BodyTag,
                            SecondBodyTag, AntennaTag, AntennaEndTag, model);
}

// A neutral piece, or one without a game, reads 0, the same as an idle channel.
float Colored::GetChannelValue() const
{
    if (m_ColorIndex <= 0)
        return 0.0f;
    IGame* game = GetGame();
    Game* concrete = game ? game->GetGame() : nullptr;
    if (!concrete)
        return 0.0f;
    // The mini-level id is read through the piece slot, which is not const.
    return concrete->GetPlayerValue(m_ColorIndex, const_cast<Colored*>(this)->GetMiniLevelId());
}

bool Colored::IsInPlayedMiniLevel()
{
    IGame* game = GetGame();
    if (!game)
        return false;
    const int id = GetMiniLevelId();
    // The piece must belong to the current mini-level. Id 0 needs no zone, a positive id needs an
    // active one, and a negative id finds no zone and gives false.
    if (id != game->GetCurrentMiniLevelId())
        return false;
    if (id == 0)
        return true;
    const IMiniLevelZone* zone = id > 0 ? game->GetMiniLevelZone(static_cast<unsigned>(id)) : nullptr;
    return zone && zone->IsActive();
}

void Colored::OnInitialized()
{
    Animated::OnInitialized();
    New3D::MeshInstance* model = GetModel().Get();
    if (!model)
        return;
    const Math::Vec4 neutral = ToVec4(m_NeutralColor);
    CreateColorMaterials(GameColorTable, GameColorCount, model, BodyTag, m_BodyMaterials, neutral);
    CreateColorMaterials(GameColorTable, GameColorCount, model, SecondBodyTag, m_SecondBodyMaterials,
                         neutral);
    CreateColorMaterials(GameColorTable, GameColorCount, model, AntennaTag, m_AntennaMaterials, neutral);
    // This must follow the three creations, since it hands their material sets to the model.
    ApplyColor();
}

void Colored::OnDestructed()
{
    ReleaseColorMaterials(m_BodyMaterials);
    ReleaseColorMaterials(m_SecondBodyMaterials);
    ReleaseColorMaterials(m_AntennaMaterials);
    Animated::OnDestructed();
}

} // namespace Vorn
