print("Demo: leaving Counting after " .. this.nFrames() .. " frames")
