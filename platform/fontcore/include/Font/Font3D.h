// A text drawn in the 3D scene: its text, the name of its font, its size and its colour, as a reflected
// object so levels and templates hold it. Drawn at a world matrix by whoever places it.
#pragma once

#include "CF/ReflectedClass.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "System/TString.h"

namespace Font
{

class Font3D : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Font3D, CF::IPropContainer, 0x5C7A1E10)
public:
    const System::TString& GetText() const { return m_Text; }
    void SetText(const System::TString& text) { m_Text = text; }
    // A font name of the font manager; empty for its default font.
    const System::TString& GetFont() const { return m_Font; }
    void SetFont(const System::TString& font) { m_Font = font; }
    // World units to the font's atlas pixel.
    const float& GetScale() const { return m_Scale; }
    void SetScale(const float& scale) { m_Scale = scale; }
    const Math::Color& GetColor() const { return m_Color; }
    void SetColor(const Math::Color& color) { m_Color = color; }

    // Draws the text centred on the matrix's origin; nothing when its font is not loaded.
    void Draw(const Math::Mat4& world) const;

private:
    System::TString m_Text;
    System::TString m_Font;
    float m_Scale = 0.1f;
    Math::Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Font
