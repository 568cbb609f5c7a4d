// An interface of 300 widgets, 100 of them with a text, on the recording device: the widget manager's
// update, its Draw (the queue filled) and the drawer's Draw (the queue sent through the renderer), each
// and together, in microseconds per frame. The pointer moves every frame, so hovering changes.
//
// While timing, the recording device is set lost: it still validates every call but logs no draws, so
// its log does not weigh on the interface's time.
#include "UI/Button.h"
#include "UI/Slider.h"
#include "UI/Window.h"
#include "support/UIRig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kWindows = 20;
constexpr int kPerWindow = 14; // with its window, 15 widgets

class Interface
{
public:
    Interface()
    {
        m_Rig.Fonts().Recorder()->SetCooperativeLevel(D3D8::CooperativeLevel::Lost);
        int texts = 0;
        for (int w = 0; w < kWindows; ++w)
        {
            auto* window = static_cast<UI::Window*>(UI::Window::Inst());
            window->SetName(System::TString::Format("W%d", w));
            window->SetPosition(Math::Vec2(0.2f * float(w % 5), 0.25f * float(w / 5)));
            window->SetSize(Math::Vec2(0.19f, 0.24f));
            window->SetColor(Math::Color(0.2f, 0.2f, 0.3f, 1.0f));
            m_Rig.UI().AddWidget(window);
            m_Widgets.push_back(window);
            for (int i = 0; i < kPerWindow; ++i)
            {
                UI::Widget* widget = i % 3 == 2 ? static_cast<UI::Widget*>(UI::Slider::Inst())
                                                : static_cast<UI::Widget*>(UI::Button::Inst());
                widget->SetParentPath(window->GetPath());
                widget->SetName(System::TString::Format("C%d", i));
                widget->SetPosition(Math::Vec2(0.05f + 0.5f * float(i % 2), 0.02f + 0.14f * float(i / 2)));
                widget->SetSize(Math::Vec2(0.4f, 0.12f));
                widget->SetColor(Math::Color(0.8f, 0.1f, 0.1f, 1.0f));
                widget->SetTextScale(Math::Vec2(0.5f, 0.5f));
                if (i % 3 != 2 && texts < 100)
                {
                    widget->SetText(System::TString::Format("Item %d", texts++));
                    widget->SetTranslateText(false);
                }
                m_Rig.UI().AddWidget(widget);
                m_Widgets.push_back(widget);
            }
        }
        m_Texts = texts;
    }
    ~Interface()
    {
        for (auto widget = m_Widgets.rbegin(); widget != m_Widgets.rend(); ++widget)
            m_Rig.UI().RemoveWidget(*widget, true);
    }

    void Update()
    {
        ++m_Frame;
        m_Rig.Step({Input::InputEvent::Move((m_Frame * 37) % 1024, (m_Frame * 23) % 768)}, 16.0f);
    }
    void Queue() { m_Rig.UI().Draw(); }
    void Send() { m_Rig.Drawer().Draw(); }
    void Reset() { m_Rig.Drawer().Reset(); }

    size_t WidgetCount() const { return m_Widgets.size(); }
    int TextCount() const { return m_Texts; }
    unsigned Quads() const { return m_Rig.Drawer().GetQuadCount(); }

private:
    UITest::UIRig m_Rig;
    std::vector<UI::Widget*> m_Widgets;
    int m_Texts = 0;
    int m_Frame = 0;
};

Interface& Shared()
{
    static std::unique_ptr<Interface> interface(new Interface);
    return *interface;
}

void Report(benchmark::State& state, Interface& ui)
{
    state.counters["widgets"] = double(ui.WidgetCount());
    state.counters["texts"] = ui.TextCount();
}

void BM_Update(benchmark::State& state)
{
    Interface& ui = Shared();
    for (auto _ : state)
        ui.Update();
    Report(state, ui);
}

void BM_Queue(benchmark::State& state)
{
    Interface& ui = Shared();
    for (auto _ : state)
    {
        ui.Queue();
        state.PauseTiming();
        state.counters["quads"] = ui.Quads();
        ui.Reset();
        state.ResumeTiming();
    }
    Report(state, ui);
}

void BM_Drawer(benchmark::State& state)
{
    Interface& ui = Shared();
    ui.Queue();
    for (auto _ : state)
        ui.Send();
    state.counters["quads"] = ui.Quads();
    ui.Reset();
    Report(state, ui);
}

void BM_Frame(benchmark::State& state)
{
    Interface& ui = Shared();
    for (auto _ : state)
    {
        ui.Update();
        ui.Queue();
        ui.Send();
        ui.Reset();
    }
    Report(state, ui);
}

BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Queue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drawer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

} // namespace
