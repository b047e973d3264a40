-- The user's first handler: greet, show the variables through their accessors, then send an event
-- now and post the first tick for the next frame.
print("Demo: started")
print("Demo: " .. this.sGreeting() .. " (verbose: " .. tostring(this.bVerbose()) .. ")")
this.sGreeting("Greeting read back")
print("Demo: " .. this.sGreeting())
this.sendEvent("onHello", "onInit", 42)
this.postEvent(0, "onTick", 1)
-- Enter the demo scene; the user's main camera joins it and draws it.
application.setCurrentUserScene("Demo")
-- Show the HUD: the template DemoHUD (made from demo/HUD/DemoHUD.txt), its tags prefixed "HUD."
hud.newTemplateInstance(application.getCurrentUser(), "DemoHUD", "HUD")
