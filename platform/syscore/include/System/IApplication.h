// The application object of the framework: the window and frame loop come with the program's shell,
// which derives from it. At most one exists; the libraries reach it through the static calls.
#pragma once

namespace System
{

class IFrameInput;

class IApplication
{
public:
    IApplication(const IApplication&) = delete;
    IApplication& operator=(const IApplication&) = delete;
    virtual ~IApplication();

    // The running application, or null.
    static IApplication* Inst();
    // How far the display is turned, in radians; 0 when there is no application.
    static float GetDeviceRotation();
    // The input layer the pump feeds each frame (not owned), or null; it may be installed before the
    // application exists.
    static void SetFrameInput(IFrameInput* input);
    static IFrameInput* GetFrameInput();

protected:
    // Becomes the running application until destroyed.
    IApplication();
    virtual float GetDisplayRotation() const = 0;
};

} // namespace System
