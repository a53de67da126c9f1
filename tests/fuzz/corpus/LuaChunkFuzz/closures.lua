local t = {a = 1, [2] = "b"}
for k, v in pairs(t) do t[k] = tostring(v) .. "!" end
return function(...) return select("#", ...) end
