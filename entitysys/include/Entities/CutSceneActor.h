// The entity through which a cut-scene plays inside a scene: setting "CSFilename" loads the file into a
// cut-scene of the actor's own, places it at the actor's world matrix and starts it. The actor then hands
// the cut-scene its frame updates, its camera passes and every move of its transform.
//
// Ownership: the actor owns the cut-scene; OnDestructed deletes it. A copy loads and starts its own
// cut-scene from the same file (copying the property runs its setter).
//
// Rule of use: the actor never attaches a camera to the cut-scene, so its camera actors move nothing.
#pragma once

#include "Entities/Actor.h"
#include "Entities/CutScene.h"
#include "System/TString.h"

#include <memory>

namespace Entities
{

class CutSceneActor : public Actor
{
    CF_DECLARE_CLASS(CutSceneActor, Actor, 0x47501115)
public:
    const System::TString& GetCSFilename() const { return m_CSFilename; }
    // Stores the path, then OnCSChanged; also through a reset and a copy of the property.
    void SetCSFilename(const System::TString& path);

    // Null until the first non-empty "CSFilename".
    CutScene* GetCutScene() const { return m_CutScene.get(); }

    // The base's, then deletes the cut-scene.
    void OnDestructed() override;
    // The actor's camera update, then the cut-scene's.
    void CameraUpdate(Camera& camera, unsigned flags) override;
    // The actor's update, then the cut-scene's with the same step.
    void Update(float dt) override;
    // The scene entity's, then the cut-scene moves to the new world matrix.
    void TransformUpdated() override;

protected:
    // An empty path changes nothing; any other (re)loads the file, places and restarts the cut-scene.
    void OnCSChanged();

private:
    System::TString m_CSFilename;
    std::unique_ptr<CutScene> m_CutScene;
};

} // namespace Entities
