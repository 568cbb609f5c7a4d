/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "Msg/IMessageManager.h"

namespace Msg
{

IMessageManager::~IMessageManager() = default;

} // namespace Msg
