print("Demo: state Counting")
