/*
 * Fills the window's pixel rectangle with its colour, then lets Widget draw over it.
 */
#include "UI/Window.h"

namespace UI
{

CF_IMPLEMENT_CLASS(Window, "Window", 1)

void Window::Describe(CF::ClassBuilder<Window>&) {}

void Window::DrawSelf(DrawerUI& drawer)
{
    DrawFill(drawer, GetPixelRect(), GetColor());
    Widget::DrawSelf(drawer);
}

} // namespace UI
