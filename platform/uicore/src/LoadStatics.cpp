/*
 * Registers the widget classes in one place; the WidgetManager constructor calls this first,
 * before it makes its root widget and its pointers from those classes.
 */
#include "UI/LoadStatics.h"

#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/EditBox.h"
#include "UI/ImageWidget.h"
#include "UI/Pointer.h"
#include "UI/ScrollText.h"
#include "UI/Slider.h"
#include "UI/Widget.h"
#include "UI/Window.h"
#include "UI/Window3D.h"

namespace UI
{

void LoadStatics()
{
    Widget::RegClass();
    Button::RegClass();
    Window::RegClass();
    ImageWidget::RegClass();
    Slider::RegClass();
    EditBox::RegClass();
    ComboBox::RegClass();
    ScrollText::RegClass();
    Window3D::RegClass();
    Pointer::RegClass();
}

} // namespace UI
