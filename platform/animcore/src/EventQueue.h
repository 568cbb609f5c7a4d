// The events raised while trees update. They wait until the outermost Update returns, then go out through
// the manager's post office, so a handler may change any tree.
#pragma once

#include "System/EntityId.h"

namespace Msg
{
class Message;
}

namespace Anim
{
namespace EventQueue
{

// Keeps a copy of `message` for `listener`, to go out `delay` ms after the posting.
void Push(System::EntityId listener, const Msg::Message& message, float delay);
// Brackets an Update; the outermost Leave posts what was pushed.
void Enter();
void Leave();

} // namespace EventQueue
} // namespace Anim
