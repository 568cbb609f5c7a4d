// The one place a piece is taken for a creature, a mini-level zone, a piece creator or a target launcher: its
// class must be (or derive from) the role's class id (for a creator, the spawner's or the item factory's; for
// a launcher, the rope's, the bouncer's or the bomb's), and the piece must then really carry the role's
// interface. Anything else, null included, answers none.
#pragma once

namespace Vorn
{

class ICreature;
class IMiniLevelZone;
class IPieceCreator;
class ITargetLauncher;
class Piece;

ICreature* AsCreature(Piece* piece);
IMiniLevelZone* AsMiniLevelZone(Piece* piece);
IPieceCreator* AsPieceCreator(Piece* piece);
ITargetLauncher* AsTargetLauncher(Piece* piece);

} // namespace Vorn
