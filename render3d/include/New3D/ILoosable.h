// An object that holds device memory, which a device reset destroys. Each such object registers
// itself with the render manager (DX8RenderManager::Register) when it is made and unregisters when it
// goes; around every reset the render manager calls Remove on all of them, resets the device, then
// calls Restore on all of them.
#pragma once

namespace New3D
{

class ILoosable
{
public:
    virtual ~ILoosable() = default;
    // Releases every resource that lives in device memory.
    virtual void Remove() = 0;
    // Creates those resources again on the reset device and fills them as before.
    virtual void Restore() = 0;
};

} // namespace New3D
