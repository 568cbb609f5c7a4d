-- Every loader a script reaches refuses a chunk that starts with the signature "\27Lua".
local dumped = string.dump(function() Ran = true end)
assert(loadstring(dumped) == nil)
assert(loadstring("\27LuaQ\0\1\4\8\4\8\0crafted") == nil)
local parts, i = { dumped:sub(1, 1), dumped:sub(2) }, 0
assert(load(function() i = i + 1 return parts[i] end) == nil)
assert(Ran == nil)
