print("Demo: state Playing")
-- The music loops quietly under the game (silent when there is no sound device).
local hScene = application.getCurrentUserScene()
music.playAdditional(hScene, "DemoMusic", 0)
music.setVolume(hScene, 0.3, 0)
