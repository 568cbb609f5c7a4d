// What every piece of spline ground geometry (collision lines, border, fill) is built from: a spline with
// at least one segment and a length. Building along anything less divided by zero.
#pragma once

namespace Vorn
{

class Spline;

// True when the spline (its curve rebuilt) has a segment and a length. Otherwise one "LEVEL DESIGN
// ERROR> " line names the piece and what is not built (`what`), and false.
bool CanBuildAlongSpline(const Spline* spline, unsigned pieceId, const char* what);

} // namespace Vorn
