print("Demo: state Idle")
