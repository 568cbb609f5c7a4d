/*
 * Copies are memberwise: the veto flag is included, and the carried pointer stays shared.
 */
#include "Msg/Message.h"

namespace Msg
{

Message::Message() = default;

Message::Message(unsigned type) : m_Type(type) {}

Message::Message(const Message& other) = default;

Message& Message::operator=(const Message& other) = default;

Message::~Message() = default;

} // namespace Msg
