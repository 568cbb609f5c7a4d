// The application's calls into SDL: its start and stop, and the event pump of each frame.
#include "System/Chronometer.h"
#include "System/IApplication.h"
#include "System/IFrameInput.h"
#include "System/Log.h"
#include "System/TVector.h"

#include <SDL.h>

namespace System
{

bool IApplication::Init()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
    {
        Tprintf("ERROR> Can't start SDL video: %s\n", SDL_GetError());
        m_ExitStatus = 1;
        return false;
    }
    m_SDLStarted = true;
    SDL_EnableUNICODE(1);
    // The title is set before the device opens the window. The icon resources carry no pixels on this
    // platform, so the window keeps the desktop's own icon.
    SDL_WM_SetCaption(m_Title.c_str(), m_Title.c_str());
    m_Initialised = OnInit();
    if (!m_Initialised)
        m_ExitStatus = 1;
    return m_Initialised;
}

void IApplication::Quit()
{
    if (m_Quit)
        return;
    m_Quit = true;
    OnQuit();
    if (m_SDLStarted)
        SDL_Quit();
    m_SDLStarted = false;
}

bool IApplication::PumpFrame(float& elapsedMs)
{
    const std::uint32_t now = TChronometer();
    elapsedMs = m_FixedFrameTime > 0.0f ? m_FixedFrameTime : static_cast<float>(now - m_LastFrameTime);
    m_LastFrameTime = now;

    IFrameInput* input = GetFrameInput();
    TVector<unsigned> characters;
    // A playing recording gives the frame's time and input; SDL's input events are then dropped.
    const bool replaying = input && input->ApplyRecordedFrame(elapsedMs, characters);
    TVector<SDL_Event> events;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT:
            running = false;
            break;
        case SDL_VIDEORESIZE:
            OnResize(event.resize.w, event.resize.h);
            break;
        case SDL_ACTIVEEVENT:
            if (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))
                OnActivate(event.active.gain != 0);
            break;
        default:
            if (replaying)
                break;
            if (event.type == SDL_KEYDOWN && event.key.keysym.unicode != 0)
                characters.push_back(event.key.keysym.unicode);
            events.push_back(event);
            break;
        }
    }
    if (!replaying && input)
        input->ApplyFrame(events.data(), events.size(), elapsedMs);
    for (unsigned character : characters)
        OnCharacter(character, CharacterKeyDown);
    return running;
}

} // namespace System
