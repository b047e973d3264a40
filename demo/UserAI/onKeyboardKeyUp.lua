-- A released key stops what it started.
if kKeyCode == input.kKeyUp or kKeyCode == input.kKeyW or kKeyCode == input.kKeyDown or kKeyCode == input.kKeyS then
    this.nMove(0)
elseif kKeyCode == input.kKeyLeft or kKeyCode == input.kKeyA or kKeyCode == input.kKeyRight or kKeyCode == input.kKeyD then
    this.nTurn(0)
end
