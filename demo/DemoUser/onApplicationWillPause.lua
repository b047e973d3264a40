print("Demo: paused")
