s={} return setmetatable(s,{__index=function() error() end})
