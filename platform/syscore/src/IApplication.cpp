/*
 * Keeps track of the one running application and drives its frame loop. Constructing an
 * application registers it, and the static accessors reach it through that registration until it
 * is destroyed. Run alternates PumpFrame and OnUpdate until one of them returns false or the frame
 * limit is reached.
 */
#include "System/IApplication.h"

#include "System/Chronometer.h"
#include "System/Failure.h"

namespace System
{

namespace
{

IApplication*& Running()
{
    static IApplication* application = nullptr;
    return application;
}

IFrameInput* s_FrameInput = nullptr;

} // namespace

IApplication::IApplication(const TString& title, int width, int height, unsigned flags)
    : m_Title(title), m_Width(width), m_Height(height), m_Flags(flags)
{
    VORN_ASSERT(!Running() && "only one application at a time");
    Running() = this;
}

IApplication::IApplication() : IApplication(TString(), 0, 0, 0) {}

IApplication::~IApplication()
{
    // Clears the slot only if this object holds it, so destroying another one leaves the current
    // application registered.
    if (Running() == this)
        Running() = nullptr;
}

IApplication* IApplication::Inst()
{
    return Running();
}

float IApplication::GetDeviceRotation()
{
    return Running() ? Running()->GetDisplayRotation() : 0.0f;
}

// The pointer is only stored: the previous input is not deleted, and the new one must outlive its
// use here.
void IApplication::SetFrameInput(IFrameInput* input)
{
    s_FrameInput = input;
}

IFrameInput* IApplication::GetFrameInput()
{
    return s_FrameInput;
}

void IApplication::SetIcons(HICON__* largeIcon, HICON__* smallIcon, HINSTANCE__* instance)
{
    m_LargeIcon = largeIcon;
    m_SmallIcon = smallIcon;
    m_Instance = instance;
}

void IApplication::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

bool IApplication::OnResize(int width, int height)
{
    SetSize(width, height);
    return true;
}

void IApplication::Run()
{
    if (!m_Initialised)
        return;
    m_LastFrameTime = TChronometer();
    // A limit of 0 means no limit. The frame number is not reset here, so a later Run goes on
    // counting: once a limit of 3 is reached, it returns without pumping a frame.
    while (m_FrameLimit == 0 || m_FrameNumber < m_FrameLimit)
    {
        float elapsedMs = 0.0f;
        if (!PumpFrame(elapsedMs))
            break;
        // Counted before OnUpdate, which therefore sees the current frame included; a frame that
        // PumpFrame declines is not counted.
        ++m_FrameNumber;
        if (!OnUpdate(elapsedMs))
            break;
    }
}

} // namespace System
