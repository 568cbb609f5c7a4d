// The one place a piece is taken for a creature or a mini-level zone: its class must be (or derive from)
// the role's class id, and the piece must then really carry the role's interface. Anything else, null
// included, answers none.
#pragma once

namespace Vorn
{

class ICreature;
class IMiniLevelZone;
class Piece;

ICreature* AsCreature(Piece* piece);
IMiniLevelZone* AsMiniLevelZone(Piece* piece);

} // namespace Vorn
