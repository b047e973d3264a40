this.nFrames(this.nFrames() + 1)
