#include "System/IApplication.h"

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

IApplication::IApplication()
{
    VORN_ASSERT(!Running() && "only one application at a time");
    Running() = this;
}

IApplication::~IApplication()
{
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

void IApplication::SetFrameInput(IFrameInput* input)
{
    s_FrameInput = input;
}

IFrameInput* IApplication::GetFrameInput()
{
    return s_FrameInput;
}

} // namespace System
