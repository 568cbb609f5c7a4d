#include "UI/Window3D.h"

namespace UI
{

CF_IMPLEMENT_CLASS(Window3D, "Window3D", 1)

void Window3D::Describe(CF::ClassBuilder<Window3D>& c)
{
    c.Property<CF::PRT_PropContainer>("ViewEntity", &Window3D::GetViewEntity, &Window3D::SetViewEntity);
}

} // namespace UI
