// The framework's time-based update callbacks. While a long operation (a load) keeps the frame loop from
// running, syscore's file reads call them, so that the scripts and the interface stay alive. They run only
// while enabled (SYS_EnableUpdate) and not disabled (SYS_DisableUpdate: a frame is being drawn, mounts are
// being read), never inside one another, and only on the main thread. Each callback keeps its own pace.
#pragma once

using SYS_UpdateCallback = void (*)();

// Adds the callback; callbacks run in the order added. CloseStandardLib drops them all.
void SYS_AddUpdateCallback(SYS_UpdateCallback callback);
// Off at start.
void SYS_EnableUpdate(bool enable);
// True holds the callbacks off until the next call with false (the calls pair; they do not nest).
void SYS_DisableUpdate(bool disable);

namespace System
{

// Calls every callback when they are enabled, not disabled and not already running. The streams' reads
// call it.
void RunUpdateCallbacks();
// Drops every callback and puts both switches back to their start (CloseStandardLib).
void ClearUpdateCallbacks();

} // namespace System
