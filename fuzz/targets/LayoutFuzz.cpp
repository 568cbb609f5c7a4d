// Interface layouts: the input loaded as a ".layout" file by the widget manager's loader, into the tree of
// a widget manager over the recording device with the interface's classes registered, then stepped and
// drawn as a frame; the widgets loaded are destroyed afterwards.
#include "FuzzSupport.h"

#include "CF/ClassFactory.h"
#include "UI/LoadStatics.h"
#include "support/UIRig.h"

namespace
{

struct LayoutScene
{
    LayoutScene()
    {
        UI::LoadStatics();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        Fuzz::SilenceLog();
    }

    UITest::UIRig rig;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<LayoutScene>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LayoutScene& scene = Fuzz::Once<LayoutScene>();
    UITest::UIRig& rig = scene.rig;
    if (!rig.IsReady())
        return 0;
    rig.LoadLayout("fuzz.layout", Fuzz::Text(data, size));
    rig.Step();
    rig.DrawFrame();
    // A copy: each removal changes the root's list.
    const System::TVector<UI::Widget*> loaded = rig.UI().GetRoot()->GetChildren();
    for (UI::Widget* widget : loaded)
        rig.UI().RemoveWidget(widget, true);
    return 0;
}
