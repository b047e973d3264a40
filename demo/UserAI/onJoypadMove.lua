-- The first stick of any joypad walks (up and down) and turns (left and right).
if nAxis == 0 then
    this.nJoyMove(nAxisY)
    this.nJoyTurn(nAxisX)
end
