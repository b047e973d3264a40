-- The falling box hit something: play its sound (sound 0 of its bank) where it is.
local hBox = this.hFalling()
this.hFalling(nil)
this.nLanded(this.nLanded() + 1)
sound.play(hBox, 0, 1, false, 0.5)
local x, y, z = object.getTranslation(hBox, object.kGlobalSpace)
print("Demo: box " .. nBox .. " landed at height " .. string.format("%.2f", y))
