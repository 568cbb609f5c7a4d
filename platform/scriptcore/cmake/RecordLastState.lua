-- tolua++ hook (run with -L): every generated wrapper records its Lua state just before the native call,
-- which is what tolua_getLastLuaState returns.
function pre_call_hook(f)
  output('  tolua_setLastLuaState(tolua_S);\n')
end
