print("Demo: resumed")
