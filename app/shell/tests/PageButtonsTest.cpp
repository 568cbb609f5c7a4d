// Every button of every page of the demo data answers a click: shown with its page (and the panel that
// holds it), the widget under the middle of the button is the button or a part of it, never a widget laid
// over it.
#include "Input/InputManager.h"
#include "UI/Button.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

void CollectButtons(UI::Widget& widget, std::vector<UI::Button*>& buttons)
{
    if (auto* button = dynamic_cast<UI::Button*>(&widget))
        buttons.push_back(button);
    for (UI::Widget* child : widget.GetChildren())
        CollectButtons(*child, buttons);
}

bool IsWithin(const UI::Widget* widget, const UI::Widget* ancestor)
{
    for (; widget; widget = widget->GetParent())
        if (widget == ancestor)
            return true;
    return false;
}

std::string PathOf(const UI::Widget& widget)
{
    return (widget.GetParent() ? PathOf(*widget.GetParent()) + "/" : std::string()) +
           widget.GetName().c_str();
}

TEST(PageButtons, EveryButtonOfEveryPageTakesTheClickOnIt)
{
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    ShellTest::StartUpRig rig(demo, 1024, 768);
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
    int layouts = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::string(demo) + "/data/uimenu"))
    {
        if (file.path().extension() != ".layout")
            continue;
        const std::string layout = "data/uimenu/" + file.path().filename().string();
        UI::Widget* root = nullptr;
        ASSERT_TRUE(widgets.LoadXml(layout.c_str(), &root)) << layout;
        ++layouts;
    }
    ASSERT_GT(layouts, 0);
    const System::TVector<UI::Widget*> pages = widgets.GetRoot()->GetChildren();
    for (UI::Widget* page : pages)
        page->SetVisible(false);
    int checked = 0;
    for (UI::Widget* page : pages)
    {
        std::vector<UI::Button*> buttons;
        CollectButtons(*page, buttons);
        for (UI::Button* button : buttons)
        {
            SCOPED_TRACE(PathOf(*button));
            // The button shown with everything that holds it, as its page shows it.
            std::vector<std::pair<UI::Widget*, bool>> shown;
            for (UI::Widget* widget = button; widget && widget != widgets.GetRoot();
                 widget = widget->GetParent())
            {
                shown.emplace_back(widget, widget->GetVisible());
                widget->SetVisible(true);
                widget->ScreenRectDirty();
            }
            // The mouse moved over its middle, as the widget manager reads it.
            const UI::Rect pixels = button->GetPixelRect();
            const Math::Vec2 middle = pixels.Min + pixels.Size * 0.5f;
            Input::InputFrame frame;
            frame.Events.push_back(Input::InputEvent::Move(int(middle.x), int(middle.y)));
            Input::InputManager::Inst().ApplyFrame(frame);
            widgets.Update(0.0f);
            const UI::Widget* under = widgets.GetWidgetUnderPointer(0);
            EXPECT_TRUE(IsWithin(under, button)) << "under it: " << (under ? PathOf(*under) : "nothing");
            for (const auto& [widget, visible] : shown)
                widget->SetVisible(visible);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
