// The event of a death: it watches the pieces linked to it as relationships (their ids, taken when play
// starts and as pieces are linked during play) and fires once for each watched creature that dies, and,
// with OnlyCharDeath off, once for each watched piece that has left its relationships (released or
// unlinked). The live level pieces are kept in a process-wide list that the creatures notify through
// OnCharacterDied: a copy (every piece of a level) joins it, a prototype does not.
#pragma once

#include "Vorn/ScriptEvent.h"
#include "Vorn/ScriptInstanceList.h"

namespace Vorn
{

class Character;

class SEDeath : public ScriptEvent
{
    CF_DECLARE_CLASS(SEDeath, ScriptEvent, 0x13E0CA94)
public:
    ~SEDeath() override;

    // Each event that watches the creature forgets it and fires once.
    static void OnCharacterDied(Character* creature);
    // The live events, in creation order.
    static const System::TVector<SEDeath*>& GetInstances() { return s_Instances.Get(); }

    // With OnlyCharDeath off, fires once for each watched piece missing from the relationships.
    void Update(float dt) override;
    // The base's, then every relationship is watched.
    void OnLevelLoaded() override;
    // During play a rigid body linked is watched (once); the base decides the link.
    void Link(Piece* other) override;
    // An event made by class (a record without a template) joins the list here.
    void OnGameStart(IPhysicsWorld* world) override;

    const IdList& GetWatched() const { return m_Watched; }

    const bool& GetOnlyCharDeath() const { return m_OnlyCharDeath; }
    void SetOnlyCharDeath(const bool& only) { m_OnlyCharDeath = only; }

private:
    static ScriptInstanceList<SEDeath> s_Instances;

    IdList m_Watched;
    bool m_OnlyCharDeath = true;
};

} // namespace Vorn
