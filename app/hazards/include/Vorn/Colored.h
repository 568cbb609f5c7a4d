// An animated piece that carries one of the game's colours. The colour picks the trigger channel that
// drives every trigger-driven piece of that colour in its mini-level, and is shown on the model by
// swapping the materials of the sub-meshes tagged "COLO", "COL2" and "ANTC" for tinted copies that the
// piece makes and owns.
#pragma once

#include "Math/Color.h"
#include "System/TString.h"
#include "Vorn/Animated.h"
#include "Vorn/ColorMaterials.h"

#include <cstdint>

namespace Vorn
{

class Colored : public Animated
{
    CF_DECLARE_CLASS(Colored, Animated, 0x08612345)
public:
    // ---- operations added here, in slot order

    // Looks the colour up (an unknown name counts as "No color"), stores its index and tint, and shows
    // it on the model when there is one.
    virtual void ApplyColor();

    // -1 before the first ApplyColor, 0 for "No color".
    std::int32_t GetColorIndex() const { return m_ColorIndex; }
    // NeutralColor for index 0, else the game's colour; opaque black before the first ApplyColor.
    const Math::Color& GetAppliedColor() const { return m_AppliedColor; }

    // The trigger channel of the colour in the piece's own mini-level: 0 without a colour or outside a
    // concrete game.
    float GetChannelValue() const;
    bool IsChannelAbove(float threshold) const { return GetChannelValue() > threshold; }
    // Whether the piece's own mini-level is the one being played: the current one and, for a nonzero id,
    // with its zone active.
    bool IsInPlayedMiniLevel();

    // Builds the tinted copies from the model, then applies the colour; without a model, nothing.
    void OnInitialized() override;
    // Gives the copies back, then Animated's.
    void OnDestructed() override;

    // ---- properties

    const System::TString& GetColor() const { return m_Color; }
    // Applies at once.
    void SetColor(const System::TString& color);
    const Math::Color& GetNeutralColor() const { return m_NeutralColor; }
    void SetNeutralColor(const Math::Color& color) { m_NeutralColor = color; }
    const System::TString& GetImageAnt() const { return m_ImageAnt; }
    void SetImageAnt(const System::TString& image) { m_ImageAnt = image; }
    const System::TString& GetHoverImageAnt() const { return m_HoverImageAnt; }
    void SetHoverImageAnt(const System::TString& image) { m_HoverImageAnt = image; }
    const System::TString& GetPushedImageAnt() const { return m_PushedImageAnt; }
    void SetPushedImageAnt(const System::TString& image) { m_PushedImageAnt = image; }
    const System::TString& GetDisabledImageAnt() const { return m_DisabledImageAnt; }
    void SetDisabledImageAnt(const System::TString& image) { m_DisabledImageAnt = image; }
    const System::TString& GetImageColor() const { return m_ImageColor; }
    void SetImageColor(const System::TString& image) { m_ImageColor = image; }
    const System::TString& GetHoverImageColor() const { return m_HoverImageColor; }
    void SetHoverImageColor(const System::TString& image) { m_HoverImageColor = image; }
    const System::TString& GetPushedImageColor() const { return m_PushedImageColor; }
    void SetPushedImageColor(const System::TString& image) { m_PushedImageColor = image; }
    const System::TString& GetDisabledImageColor() const { return m_DisabledImageColor; }
    void SetDisabledImageColor(const System::TString& image) { m_DisabledImageColor = image; }

    // The tinted copies, one per colour index, or empty when the model has no sub-mesh of that tag.
    const ColorMaterialList& GetBodyMaterials() const { return m_BodyMaterials; }
    const ColorMaterialList& GetSecondBodyMaterials() const { return m_SecondBodyMaterials; }
    const ColorMaterialList& GetAntennaMaterials() const { return m_AntennaMaterials; }

private:
    System::TString m_Color{"No color"};
    ColorMaterialList m_BodyMaterials;
    ColorMaterialList m_SecondBodyMaterials;
    ColorMaterialList m_AntennaMaterials;
    System::TString m_ImageAnt;
    System::TString m_HoverImageAnt;
    System::TString m_PushedImageAnt;
    System::TString m_DisabledImageAnt;
    System::TString m_ImageColor;
    System::TString m_HoverImageColor;
    System::TString m_PushedImageColor;
    System::TString m_DisabledImageColor;
    Math::Color m_NeutralColor;
    Math::Color m_AppliedColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_ColorIndex = -1;
};

} // namespace Vorn
