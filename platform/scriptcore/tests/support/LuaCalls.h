// Calling bound functions from the tests as a script does: a chunk run on the scripting host's state,
// with what it returns or the error it raises as text, and the two error texts of the binding wrappers.
#pragma once

#include <string>

namespace ScriptingTest
{

// Runs the chunk on Scripting::ScriptingManager's state: tostring of what it returns ("" for nil), or the
// text of the error it raises without the chunk's position (Lua adds one where an error passes through a
// line of the chunk).
std::string RunLuaChunk(const std::string& chunk);

// The text of a failed argument test: the function's Lua name, the argument's index (the object is 1),
// the type given ("[no object]" for none) and the type expected.
std::string LuaArgumentError(const std::string& function, int argument, const std::string& given,
                             const std::string& expected);
// The text of a nil object: the name of the operation called.
std::string LuaSelfError(const std::string& operation);

} // namespace ScriptingTest
