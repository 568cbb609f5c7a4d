// One playing copy of an effect: an emitter per emitter of the effect, each placed at its offset times
// the instance's transform. The effects manager hands instances out under their own ids.
#pragma once

#include "Effects/EffectDescription.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DXParticleEmitter.h"
#include "System/ClassId.h"

#include <memory>

namespace Entities
{
class Camera;
}

namespace Effects
{

class EffectInstance
{
public:
    static constexpr System::ClassId ResourceClassId = 0x4D51DA95;

    explicit EffectInstance(const EffectDescription& description);
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Drops every particle and plays from the start.
    void Restart();
    // Emits again, keeping the live particles.
    void Start();
    // No more bursts; the live particles age out.
    void Stop();
    // Between Restart or Start and Stop, or the end of the effect when auto-stop is on.
    bool IsRunning() const { return m_Running; }
    // Stopped and without a live particle.
    bool IsFinished() const;

    // Set: once the effect has run out it stays stopped; clear: it starts again.
    bool GetAutoStop() const { return m_AutoStop; }
    void SetAutoStop(bool autoStop) { m_AutoStop = autoStop; }
    // The owner moves the effect with itself each update.
    bool GetFollowsOwner() const { return m_FollowsOwner; }
    void SetFollowsOwner(bool follows) { m_FollowsOwner = follows; }

    const Math::Mat4& GetTransform() const { return m_Transform; }
    void SetTransform(const Math::Mat4& transform);

    void Update(float dtMs);
    // Queues the emitters into the camera's display list.
    void Draw(Entities::Camera& camera, unsigned flags,
              New3D::DX8DisplayList::e_Layer layer = New3D::DX8DisplayList::Layer2);

    const System::TVector<std::unique_ptr<New3D::DXParticleEmitter>>& GetEmitters() const
    {
        return m_Emitters;
    }

private:
    void SetEmitting(bool emitting);
    bool HasRunOut() const;

    System::TVector<Math::Mat4> m_Offsets;
    System::TVector<float> m_StartTimes;
    // The emitters' world matrices, which they point at; sized once.
    System::TVector<Math::Mat4> m_Matrices;
    System::TVector<std::unique_ptr<New3D::DXParticleEmitter>> m_Emitters;
    Math::Mat4 m_Transform;
    // Milliseconds since the last Restart.
    float m_Elapsed = 0.0f;
    bool m_Running = true;
    bool m_AutoStop = true;
    bool m_FollowsOwner = true;
};

} // namespace Effects
