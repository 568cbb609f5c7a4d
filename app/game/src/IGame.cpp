/*
 * Keeps the outcome of a game and tells the registered callbacks about it. A request ends the game
 * at once, while a pending end state that differs from the current one is taken over by Update
 * when the delay runs out.
 */
#include "Vorn/IGame.h"

namespace Vorn
{

IGame::~IGame()
{
    for (auto& [callback, owned] : m_Callbacks)
        if (owned)
            delete callback;
}

void IGame::Update(float dt, bool /*skipping*/)
{
    m_RemainingEndDelay -= dt;
    if (m_RemainingEndDelay > 0.0f || m_PendingEndState == m_EndState)
        return;
    m_EndState = m_PendingEndState;
    if (m_EndState == Victory)
        OnVictory();
    else if (m_EndState == Defeat)
        OnDefeat();
}

void IGame::RegisterCallback(Callback* callback, bool owned)
{
    m_Callbacks.emplace(callback, owned);
}

void IGame::RequestDefeat()
{
    if (m_EndState != Playing || m_PendingEndState != Playing)
        return;
    // Both states change together, so Update sees no difference and does not announce the defeat
    // again.
    m_EndState = m_PendingEndState = Defeat;
    OnDefeat();
}

void IGame::RequestVictory()
{
    if (m_EndState != Playing || m_PendingEndState != Playing)
        return;
    m_EndState = m_PendingEndState = Victory;
    OnVictory();
}

void IGame::OnDefeat()
{
    for (auto& entry : m_Callbacks)
        entry.first->OnLoose();
}

void IGame::OnVictory()
{
    for (auto& entry : m_Callbacks)
        entry.first->OnWin();
}

} // namespace Vorn
