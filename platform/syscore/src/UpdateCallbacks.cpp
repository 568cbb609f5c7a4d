/*
 * Holds one process-wide list of callbacks and runs them in the order added, provided updates are
 * enabled, not disabled and not already running.
 */
#include "System/UpdateCallbacks.h"

#include "System/TVector.h"

namespace
{

struct UpdateState
{
    System::TVector<SYS_UpdateCallback> Callbacks;
    bool Enabled = false;
    bool Disabled = false;
    bool Running = false;
};

// Built on first use, so callbacks can be added from static initialisers.
UpdateState& State()
{
    static UpdateState state;
    return state;
}

} // namespace

void SYS_AddUpdateCallback(SYS_UpdateCallback callback)
{
    if (callback)
        State().Callbacks.push_back(callback);
}

void SYS_EnableUpdate(bool enable)
{
    State().Enabled = enable;
}

void SYS_DisableUpdate(bool disable)
{
    State().Disabled = disable;
}

namespace System
{

void RunUpdateCallbacks()
{
    UpdateState& state = State();
    if (!state.Enabled || state.Disabled || state.Running || state.Callbacks.empty())
        return;
    // A callback reads files itself (it draws a frame): those reads must not call it again.
    state.Running = true;
    // The loop walks a copy, so a callback may add or clear callbacks meanwhile.
    const TVector<SYS_UpdateCallback> callbacks = state.Callbacks;
    for (SYS_UpdateCallback callback : callbacks)
        callback();
    state.Running = false;
}

void ClearUpdateCallbacks()
{
    State() = UpdateState{};
}

} // namespace System
