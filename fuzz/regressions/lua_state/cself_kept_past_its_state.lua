local s = {}
function s:BeginState()
  local kept = self.cself
  Keeper = newproxy(true)
  getmetatable(Keeper).__gc = function() kept:SetNeedsPauseForCheatCode(true) end
end
return s
