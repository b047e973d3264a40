-- A posted event that posts itself again until the third tick, then starts the game.
this.nTicks(nTick)
print("Demo: tick " .. nTick .. " after " .. this.nFrames() .. " counted frames")
if nTick < 3 then
    this.postEvent(0, "onTick", nTick + 1)
else
    this.Playing()
end
