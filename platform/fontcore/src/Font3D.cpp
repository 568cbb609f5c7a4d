/*
 * Registers the text's reflected properties and draws it with a font looked up anew on each draw,
 * so no font pointer is kept.
 */
#include "Font/Font3D.h"

#include "Font/FontManager.h"

namespace Font
{

CF_IMPLEMENT_CLASS(Font3D, "Font3D", 1)

void Font3D::Describe(CF::ClassBuilder<Font3D>& c)
{
    c.Property<CF::PRT_String>("Text", &Font3D::GetText, &Font3D::SetText);
    c.Property<CF::PRT_String>("Font", &Font3D::GetFont, &Font3D::SetFont);
    // This default and the colour's match the member initialisers in the class; keep them in step.
    c.Property<CF::PRT_Float>("Scale", &Font3D::GetScale, &Font3D::SetScale, 0.1f);
    c.Property<CF::PRT_Color>("Color", &Font3D::GetColor, &Font3D::SetColor,
                              Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void Font3D::Draw(const Math::Mat4& world) const
{
    FontManager* fonts = FontManager::Inst();
    const Font* font = !fonts ? nullptr : m_Font.empty() ? fonts->GetDefaultFont() : fonts->GetFont(m_Font);
    if (font)
        font->Draw3D(m_Text, world, m_Scale, m_Color);
}

} // namespace Font
