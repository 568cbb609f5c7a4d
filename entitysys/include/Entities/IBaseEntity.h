// The base of everything the entities library drives frame by frame: scene entities and controllers.
// A reflected class with no properties of its own; it adds the hooks that the entities manager and the
// scene walks call. Every hook does nothing here, so a class overrides only those it needs.
#pragma once

#include "CF/ReflectedClass.h"

namespace Entities
{

class Camera;

class IBaseEntity : public CF::IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(IBaseEntity, CF::IPropContainer, 0x4B35BDB9)
public:
    // Calls OnCopied: code that copies an entity by hand calls it afterwards.
    void Copied(const CF::IPropContainer& source) { OnCopied(source); }

    // Resolves the ids the object stores into pointers.
    virtual void UpdatePointers() {}
    // Hands the object's transform on to whatever mirrors it; once a frame, after the update pass.
    virtual void FeedTransform() {}
    // The per-camera draw work of the object, and its closing step. `drawingFlags` are the entities
    // manager's (bit 0 axes, bit 1 class name and id) with the walk's culling bits.
    virtual void CameraUpdate(Camera& /*camera*/, unsigned /*drawingFlags*/) {}
    virtual void EndCameraUpdate(Camera& /*camera*/, unsigned /*drawingFlags*/) {}
    // "Active" changed to true, or to false.
    virtual void OnActivated() {}
    virtual void OnDesactivated() {}
    // "Visible" changed to true, or to false.
    virtual void OnShown() {}
    virtual void OnHidden() {}

    // Abstract: there is nothing to copy.
    System::IClonable* Clone() const override { return nullptr; }
};

} // namespace Entities
