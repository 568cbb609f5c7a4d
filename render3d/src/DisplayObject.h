// The queued entries of a display list: a display unit draws one sub-mesh with its material and
// matrix, a custom unit calls a callback with an element, a particle unit draws an emitter. Each
// carries the light set current when it was queued and applies it before drawing, unless that very
// light set was the last one applied in the process. They live in their list's pools, which
// reinitialise them frame after frame (Init); they own nothing they point to.
#pragma once

#include "Math/Vec3.h"
#include "New3D/ShadowID.h"

#include <cstdint>

namespace Math
{
struct Mat4;
}

namespace New3D
{

class DX8Material;
class DX8SubMesh;
class DXParticleEmitter;
class IDisplayListElement;
struct LightSlot;

using DisplayCallback = void (*)(IDisplayListElement* element, void* userData);

class DisplayObject
{
public:
    DisplayObject(const LightSlot* lights, std::uint32_t key, ShadowID shadowId);
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // Applies the light set.
    virtual void Draw();
    // Called when the list is cleared.
    virtual void Release() {}
    virtual void Set(const LightSlot* lights, std::uint32_t key, ShadowID shadowId);

    std::uint32_t GetKey() const { return m_Key; }
    ShadowID GetShadowID() const { return m_ShadowID; }
    const LightSlot* GetLights() const { return m_Lights; }

    // Forgets the last applied light set: the lights count as off, so the next object drawn with a
    // light set applies it.
    static void ForgetAppliedLights();

protected:
    const LightSlot* m_Lights;
    std::uint32_t m_Key;
    ShadowID m_ShadowID;
};

class DisplayUnit : public DisplayObject
{
public:
    DisplayUnit(const DX8SubMesh* subMesh, const Math::Mat4* matrix, DX8Material* material,
                const LightSlot* lights, float alpha, const Math::Vec3& scale, unsigned flags,
                std::uint32_t key, ShadowID shadowId);
    void Init(const DX8SubMesh* subMesh, const Math::Mat4* matrix, DX8Material* material,
              const LightSlot* lights, float alpha, const Math::Vec3& scale, unsigned flags,
              std::uint32_t key, ShadowID shadowId);

    // Draws the sub-mesh with the material and alpha, its receive state, the lights, lighting off under
    // flag 2 and the scale; lighting and scale are put back afterwards.
    void Draw() override;

    const DX8SubMesh* GetSubMesh() const { return m_SubMesh; }
    const Math::Mat4* GetMatrix() const { return m_Matrix; }
    const DX8Material* GetMaterial() const { return m_Material; }
    float GetAlpha() const { return m_Alpha; }
    unsigned GetFlags() const { return m_Flags; }
    const Math::Vec3& GetScale() const { return m_Scale; }

private:
    const DX8SubMesh* m_SubMesh;
    // The sub-mesh's matrix; for a skinned sub-mesh the first of its bone matrices.
    const Math::Mat4* m_Matrix;
    Math::Vec3 m_Scale;
    DX8Material* m_Material;
    unsigned m_Flags;
    float m_Alpha;
};

class CustomDisplayUnit : public DisplayObject
{
public:
    CustomDisplayUnit(IDisplayListElement* element, DisplayCallback callback, void* userData,
                      const LightSlot* lights, std::uint32_t key, ShadowID shadowId, bool resetAfterFrame);
    void Init(IDisplayListElement* element, DisplayCallback callback, void* userData, const LightSlot* lights,
              std::uint32_t key, ShadowID shadowId, bool resetAfterFrame);

    // Applies the light set, then calls the callback with the element and the user data.
    void Draw() override;
    // Resets the element when it was queued to be reset after the frame.
    void Release() override;

private:
    IDisplayListElement* m_Element;
    DisplayCallback m_Callback;
    void* m_UserData;
    bool m_ResetAfterFrame;
};

class ParticleDisplayUnit : public DisplayObject
{
public:
    ParticleDisplayUnit(DXParticleEmitter* emitter, const LightSlot* lights, std::uint32_t key,
                        ShadowID shadowId);
    void Init(DXParticleEmitter* emitter, const LightSlot* lights, std::uint32_t key, ShadowID shadowId);

    // Adds the emitter's quads to the render manager's particle batch; the lights stay as they are.
    void Draw() override;

private:
    DXParticleEmitter* m_Emitter;
};

} // namespace New3D
