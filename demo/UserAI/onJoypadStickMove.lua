-- The first stick of a joypad walks (pushed up: forward) and turns (pushed right: to the right).
if nStick == 0 then
    this.nJoyMove(nAxisY)
    this.nJoyTurn(nAxisX)
end
