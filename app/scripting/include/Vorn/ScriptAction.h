// The script piece that does something when it is fired. Trigger runs it for a source: its activators
// (guards) must all pass, it takes over the source's originators, then Execute runs. While IsRunning
// answers true the action is busy; at the first update at which it answers false the action fires its own
// targets with itself as the source. A plain action runs for no time, so it passes a firing on one update
// later. Nothing advances without a game (in the editor). Nesting is limited: the 21st Trigger inside one
// another is refused.
#pragma once

#include "Vorn/ScriptPiece.h"

namespace Entities
{
class IController;
class SceneEntity;
} // namespace Entities

namespace Vorn
{

class AIController;
class SAActivator;

class ScriptAction : public ScriptPiece
{
    CF_DECLARE_CLASS(ScriptAction, ScriptPiece, 0xD52E0BC3)
public:
    static constexpr std::uint32_t BlockOpenTag = 0x51E00001;
    static constexpr std::uint32_t BlockCloseTag = 0x51E0BF32;
    // The deepest Trigger nesting that still runs.
    static constexpr int MaxNesting = 20;

    // ---- virtual operations added here, in slot order

    virtual bool IsRunning() { return false; }
    // Sets the running flag; the source is not used.
    virtual void Execute(ScriptPiece* source);

    // ---- triggering

    // Runs the action for the source (Trigger's steps: nesting limit, guards, originators, Execute).
    void Trigger(ScriptPiece* source);
    // Clears `out`; the live activators.
    void GetActivators(PieceList& out);
    // Adds the activator as a guard; a second time warns and changes nothing.
    void AddActivator(SAActivator* activator);
    const IdList& GetActivatorIds() const { return m_ActivatorIds; }
    const IdList& GetOriginatorIds() const { return m_OriginatorIds; }
    // Set only while Trigger runs.
    ScriptPiece* GetSource() const { return m_Source; }
    bool GetRunning() const { return m_Running; }

    // ---- overrides

    // A guard is removed silently; anything else goes to the script piece's Unlink.
    void Unlink(Piece* other) override;
    // With RunOnOriginators, while Trigger runs, the source's originators follow the relationships.
    void GetRelationships(PieceList& out) override;
    // Targets, relationships, then the live activators.
    void GetAllLinks(PieceList& out) override;
    // The live originators of the current run; `out` is not cleared.
    void GetOriginators(PieceList& out) override;
    void FinalizeDeserialization(System::IDataStream& stream, int size) override;
    void FinalizeSerialization(System::IDataStream& stream) override;
    // The script piece's arrows, then an orange arrow from each live activator.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // Nothing without a game; once the run is over, the targets fire.
    void Update(float dt) override;
    // Activators, then the script piece's lists; originators are not remapped.
    void RemapIds(const IdMap& ids) override;

    // ---- properties

    const bool& GetRunOnOriginators() const { return m_RunOnOriginators; }
    void SetRunOnOriginators(const bool& run) { m_RunOnOriginators = run; }

protected:
    bool m_Running = false;

private:
    static int s_TriggerCounter;

    bool m_RunOnOriginators = false;
    IdList m_ActivatorIds;
    ScriptPiece* m_Source = nullptr;
    IdList m_OriginatorIds;
};

// The last controller of the entity whose class inherits from the AI controller; null when none.
AIController* FindAIController(Entities::SceneEntity* entity);

} // namespace Vorn
