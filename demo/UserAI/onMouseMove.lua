-- The mouse turns the view: its moves are in screen units (the width spans 2).
this.nYaw(this.nYaw() - nDeltaX * 60)
this.nPitch(math.clamp(this.nPitch() + nDeltaY * 45, -60, 60))
