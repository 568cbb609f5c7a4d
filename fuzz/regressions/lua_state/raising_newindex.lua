return setmetatable({}, {__newindex = function() error('no fields') end})
