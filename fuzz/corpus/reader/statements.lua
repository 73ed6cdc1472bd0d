-- every statement form
local t = { 1, 2.5, -3, 0x1F, "two", 'three', [[long]], [==[level]==], x = true, [4] = false, { nested = nil } }
Settings = { url = "http://h/\x41\u{48}\65\z
   tail", list = t }
Settings.port = 9000
Settings["list"][2] = Settings.url
GameConfig = {}
GameConfig.Icon_Items = { paths = { [1] = "a.png" }, i10251 = { 354, 1967, 62, 64, 6, -4, 0, 2 } };
t.self = t
return t
