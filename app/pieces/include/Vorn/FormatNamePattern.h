// Names made from a pattern in data ("ModelNameTemplate", "MeshTemplateName") and an index. The pattern
// is data, never a printf format: it is checked and formatted here, by our own rules.
#pragma once

#include "System/TString.h"

namespace Vorn
{

// A pattern holds no conversion (the name as written) or one integer conversion, %d, %i or %u, with
// any of the flags '-', '+', ' ', '0' and a width of at most two digits; "%%" stands for one '%'. On
// success outName is the pattern with the conversion replaced by index, as printf would write it. Any
// other pattern is refused: false, outName unchanged.
bool FormatNamePattern(const System::TString& pattern, int index, System::TString& outName);

} // namespace Vorn
