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

} // namespace System
