/*
 * Draws a material stretched over the widget's pixel rectangle and tinted with its colour, then
 * the widget's text on top.
 */
#include "UI/ImageWidget.h"

namespace UI
{

CF_IMPLEMENT_CLASS(ImageWidget, "ImageWidget", 1)

void ImageWidget::Describe(CF::ClassBuilder<ImageWidget>& c)
{
    c.Property<CF::PRT_ManagedPtr>("Image", &ImageWidget::GetImageMaterial, &ImageWidget::SetImageMaterial);
}

void ImageWidget::DrawSelf(DrawerUI& drawer)
{
    DrawImage(drawer, GetPixelRect(), m_Image.GetId(), GetColor());
    Widget::DrawSelf(drawer);
}

} // namespace UI
