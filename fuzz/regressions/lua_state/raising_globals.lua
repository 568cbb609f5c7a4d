tolua = nil
setmetatable(_G, {__index = function(_, name) error('no global ' .. name) end})
return {}
