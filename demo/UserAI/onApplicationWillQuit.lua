-- The application quits: the last line the demo prints.
print("Demo: quit after " .. this.nTicks() .. " ticks")
