// The screen fader: a coloured overlay whose level rises to covered or falls to clear, with a completion
// callback called once when the fade has run out.
#include "New3D/DX8RenderManager.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/MaterialManager.h"
#include "Vorn/MyApp.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Runs one fade at a time on the application object's Fader. FadeOut and FadeIn set a signed rate,
// UpdateFade moves the level, which is the alpha of the fader's colour, and FinishFade stops the
// rate and makes the callback. DrawFadeOverlay paints that level after the gizmos and the
// interface, so it covers both. Durations are in seconds, while UpdateFade takes milliseconds.
constexpr float ShortestFade = 0.01f;
// A fade never starts at its end, so it runs at least one update.
constexpr float HighestStartLevel = 0.9999f;
constexpr float LowestStartLevel = 0.0001f;
// At or below this level nothing is drawn.
constexpr float InvisibleLevel = 0.0001f;
// Equals the depth bound that Begin2D gives its orthographic projection, so the two must change
// together.
constexpr float OverlayDepth = 1.1f;
const char* const FadeMaterialName = "data/textures/fade";

// The channel times 255 with the fraction cut off.
std::uint32_t ToByte(float channel)
{
    // 0.5 gives 127. The clamp keeps a channel within its 8 bits, or it would spill into its
    // neighbour in the packed colour.
    return static_cast<std::uint32_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

} // namespace

// With visible false the level and the callback run as usual, but nothing is drawn. FadeIn leaves
// that setting as it is.
void MyApp::FadeOut(const Math::Color& color, float duration, FadeCallback callback, void* argument,
                    bool visible)
{
    MyApp* app = Inst();
    if (!app)
        return;
    Fader& fader = app->m_Fader;
    fader.Visible = visible;
    if (duration < ShortestFade)
        duration = ShortestFade;
    // A fade that is replaced still reports its end.
    FinishFade();
    fader.Rate = 1.0f / duration;
    fader.Callback = callback;
    fader.Argument = argument;
    // The fade goes on from the level already reached, and the alpha of the caller's colour is
    // ignored. From level 0.5 with a duration of 2 s, the screen is covered after 1 s.
    const float level = fader.Color.a >= HighestStartLevel ? HighestStartLevel : fader.Color.a;
    fader.Color = color;
    fader.Color.a = level;
}

void MyApp::FadeIn(float duration, FadeCallback callback, void* argument)
{
    MyApp* app = Inst();
    if (!app)
        return;
    Fader& fader = app->m_Fader;
    if (duration < ShortestFade)
        duration = ShortestFade;
    // Must come before the new values are stored, because it clears the rate, the callback and the
    // argument.
    FinishFade();
    fader.Rate = -1.0f / duration;
    fader.Callback = callback;
    fader.Argument = argument;
    if (fader.Color.a <= LowestStartLevel)
        fader.Color.a = LowestStartLevel;
}

void MyApp::UpdateFade(float elapsedMs)
{
    MyApp* app = Inst();
    if (!app)
        return;
    Fader& fader = app->m_Fader;
    float& level = fader.Color.a;
    if (fader.Rate > 0.0f)
    {
        // The end is noticed one update after the level reached 1, so the callback never runs in
        // the update that completes the cover.
        if (level >= 1.0f)
        {
            FinishFade();
            return;
        }
        // A duration of 0.5 s gives a rate of 2, so 20 ms add 0.04.
        level += fader.Rate * elapsedMs / 1000.0f;
        if (level >= 1.0f)
            level = 1.0f;
    }
    else if (fader.Rate < 0.0f)
    {
        if (level <= 0.0f)
        {
            FinishFade();
            return;
        }
        level += fader.Rate * elapsedMs / 1000.0f;
        if (level <= 0.0f)
            level = 0.0f;
    }
}

void MyApp::FinishFade()
{
    MyApp* app = Inst();
    if (!app)
        return;
    Fader& fader = app->m_Fader;
    // The level is left alone: after a finished FadeOut the screen stays covered until another
    // fade moves it.
    fader.Rate = 0.0f;
    if (!fader.Callback)
        return;
    // Both are taken before the call, so that a fade started by the callback keeps its own argument.
    const FadeCallback callback = fader.Callback;
    void* argument = fader.Argument;
    fader.Callback = nullptr;
    fader.Argument = nullptr;
    callback(argument);
}

Math::Color MyApp::GetFadeColor()
{
    return Inst() ? Inst()->m_Fader.Color : Math::Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void MyApp::DrawFadeOverlay(const Math::Mat4& projection, const Math::Mat4& view)
{
    MyApp* app = Inst();
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!app || !renderer)
        return;
    Fader& fader = app->m_Fader;
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    if (fader.Color.a > InvisibleLevel && fader.Visible && materials)
    {
        unsigned width = 0;
        unsigned height = 0;
        renderer->GetDisplayDim(&width, &height);
        const float right = 2.0f * static_cast<float>(width);
        const float bottom = static_cast<float>(height);
        const std::uint32_t color = ToByte(fader.Color.a) << 24 | ToByte(fader.Color.r) << 16 |
                                    ToByte(fader.Color.g) << 8 | ToByte(fader.Color.b);
        const New3D::DXDefaultVertices::Colored quad[6] = {
            {0.0f, 0.0f, OverlayDepth, color, 0.0f, 0.0f},   {right, 0.0f, OverlayDepth, color, 0.0f, 0.0f},
            {0.0f, bottom, OverlayDepth, color, 0.0f, 0.0f}, {0.0f, bottom, OverlayDepth, color, 0.0f, 0.0f},
            {right, 0.0f, OverlayDepth, color, 0.0f, 0.0f},  {right, bottom, OverlayDepth, color, 0.0f, 0.0f},
        };
        if (!fader.MaterialLoaded)
        {
            // Set before the load, so that a failed load is not repeated in each frame.
            fader.MaterialLoaded = true;
            fader.Material = materials->LoadAndInstanciateBlocking(FadeMaterialName, 0, 0);
        }
        if (New3D::DX8Material* material = materials->QueryInlined(fader.Material))
        {
            renderer->SetCurrentMaterial(material, 1.0f);
            renderer->DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, quad, &Math::Mat4::Identity,
                                    false);
        }
    }
    // Undoes the state set by Begin2D, so it must run even when no overlay was drawn.
    renderer->ForceZBufferDisable(false);
    renderer->SetViewTransform(view);
    renderer->SetProjectionTransform(projection);
    renderer->SetDisableCulling(false);
}
