-- Arrows or WASD walk and turn, Space or B drops a box, Escape quits.
if kKeyCode == input.kKeyUp or kKeyCode == input.kKeyW then this.nMove(1)
elseif kKeyCode == input.kKeyDown or kKeyCode == input.kKeyS then this.nMove(-1)
elseif kKeyCode == input.kKeyLeft or kKeyCode == input.kKeyA then this.nTurn(1)
elseif kKeyCode == input.kKeyRight or kKeyCode == input.kKeyD then this.nTurn(-1)
elseif kKeyCode == input.kKeySpace or kKeyCode == input.kKeyB then this.sendEvent("onDropBox")
elseif kKeyCode == input.kKeyEscape then application.quit()
end
