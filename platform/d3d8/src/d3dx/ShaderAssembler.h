// The vs.1.0 / vs.1.1 assembler: shader text to the token stream that
// CreateVertexShader takes (version token, instructions, end token).
#pragma once

#include "d3d8/d3d8.h"

#include <string>
#include <vector>

namespace D3D8
{

// True with the tokens; false with an error text naming the line.
bool AssembleVertexShader(const std::string& source, std::vector<DWORD>& tokens, std::string& error);

} // namespace D3D8
