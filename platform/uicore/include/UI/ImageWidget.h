// A widget that shows one image, tinted by its colour, with its text centred over it.
#pragma once

#include "UI/Image.h"
#include "UI/Widget.h"

namespace UI
{

class ImageWidget : public Widget
{
    CF_DECLARE_CLASS(ImageWidget, Widget, 0x5C7A1E01)
public:
    // A material name through SetProperty("Image", ...).
    const Image::Material& GetImageMaterial() const { return m_Image; }
    void SetImageMaterial(const Image::Material& material) { m_Image = material; }

protected:
    void DrawSelf(DrawerUI& drawer) override;

private:
    Image::Material m_Image;
};

} // namespace UI
