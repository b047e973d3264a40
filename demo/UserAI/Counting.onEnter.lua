print("Demo: state Counting")
-- Its terrain refines chunks sooner than by default, so that this view streams the chunks' own maps.
scene.setTerrainLODSwitchThreshold(application.getCurrentUserScene(), 0.15)
