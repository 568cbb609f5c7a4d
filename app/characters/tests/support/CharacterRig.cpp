/*
 * Builds characters and animated pieces for the tests and keeps the messages a listener hears. The
 * rig's constructor registers the classes and creates the point-of-interest manager before a piece
 * can be made, and its destructor takes that manager down again. A piece gets its states before it
 * is initialised. A played creature then joins the rig's game, which its deleter takes it out of
 * at the end.
 */
#include "support/CharacterRig.h"

#include "CF/ArrayProperty.h"
#include "Entities/FSM.h"
#include "Vorn/MoveState.h"
#include "Vorn/PointOfInterestManager.h"

namespace CharacterTest
{

namespace
{

// The list alternates state name and class name, so {"idle", "MoveIdle"} describes one state with
// two entries.
CF::ArrayOfStrings ToStates(std::initializer_list<const char*> states)
{
    CF::ArrayOfStrings array;
    for (const char* entry : states)
        array.Append(entry);
    return array;
}

} // namespace

void CharacterDeleter::operator()(Vorn::Character* creature) const
{
    // The game is null for a creature from NewCharacter, which was never added to one. A played
    // creature leaves the game first, so that the game doesn't keep a pointer to an ended piece.
    if (Game)
        Game->RemovePiece(creature);
    creature->Destruct(true);
}

void EventRecorder::ProcessMessage(System::EntityId /*sender*/, const Msg::Message& message)
{
    Messages.push_back(message);
}

std::vector<Msg::Message> EventRecorder::OfType(unsigned type) const
{
    std::vector<Msg::Message> found;
    for (const Msg::Message& message : Messages)
        if (message.GetType() == type)
            found.push_back(message);
    return found;
}

CharacterRig::CharacterRig()
{
    Entities::FSM::RegClass();
    Vorn::MoveState::RegClass();
    Vorn::Character::RegClass();
    Vorn::PointOfInterestManager::CreateInst();
}

CharacterRig::~CharacterRig()
{
    Vorn::PointOfInterestManager::DestroyInst();
}

CharacterPtr CharacterRig::NewCharacter(std::initializer_list<const char*> states)
{
    CharacterPtr creature(static_cast<Vorn::Character*>(Vorn::Character::Inst()));
    creature->SetStates(ToStates(states));
    creature->OnInitialized();
    return creature;
}

CharacterPtr CharacterRig::PlayCharacter(const Math::Vec2& position,
                                         std::initializer_list<const char*> states)
{
    // The deleter holds the address of the rig's own game, so the returned pointer must be
    // released before the rig is destroyed.
    CharacterPtr creature(static_cast<Vorn::Character*>(Vorn::Character::Inst()), CharacterDeleter{&m_Game});
    creature->SetStates(ToStates(states));
    creature->SetShapeType(Vorn::ST_Circle);
    creature->SetSize(Math::Vec2(2.0f, 2.0f));
    creature->SetDensity(1.0f);
    creature->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    creature->SetInView(true);
    creature->OnInitialized();
    m_Game.AddPiece(creature.get());
    creature->OnLevelLoaded();
    return creature;
}

void CharacterRig::WriteGameFile(const std::string& path, const std::string& text) const
{
    m_Animations.WriteFile(path, System::TVector<std::uint8_t>(text.begin(), text.end()));
}

AnimatedPtr CharacterRig::NewAnimated(std::initializer_list<const char*> states)
{
    AnimatedPtr piece(static_cast<Vorn::Animated*>(Vorn::Animated::Inst()));
    piece->SetStates(ToStates(states));
    piece->OnInitialized();
    return piece;
}

} // namespace CharacterTest
