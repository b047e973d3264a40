-- One frame of the game: walk and turn the camera, watch the falling box, show the status.
local dt = application.getLastFrameTime()
local hCamera = application.getCurrentUserActiveCamera()
local hScene = application.getCurrentUserScene()

-- Keys and joypad: turn at 90 degrees and walk at 3 metres a second
this.nYaw(this.nYaw() + (this.nTurn() - this.nJoyTurn()) * 90 * dt)
local nStep = (this.nMove() + this.nJoyMove()) * 3 * dt
local x, y, z = object.getTranslation(hCamera, object.kGlobalSpace)
x = math.clamp(x - math.sin(this.nYaw()) * nStep, -27, 35)         -- forward is -Z turned by the yaw
z = math.clamp(z - math.cos(this.nYaw()) * nStep, -48, 14)         -- stay over the terrain

-- Eyes 1.9 m above the ground: the plate at height 0, else the terrain below
local nGround = 0
if math.abs(x) > 6 or math.abs(z) > 6 then nGround = scene.getTerrainHeight(hScene, x, z) or 0 end
object.setTranslation(hCamera, x, nGround + 1.9, z, object.kGlobalSpace)
object.setRotation(hCamera, 0, this.nYaw(), 0, object.kGlobalSpace)
object.rotate(hCamera, this.nPitch(), 0, 0, object.kLocalSpace)   -- a negative pitch looks down

-- A falling box that touches something sends the event onBoxLanded
local hBox = this.hFalling()
if hBox and dynamics.getLastCollisionContactCount(hBox) > 0 then
    this.sendEvent("onBoxLanded", this.nBoxes())
end

-- The status line: the frame rate (once the game has run a quarter of a second) and the counters
local sRate = "--"
if application.getTotalFrameTime() > 0.25 then sRate = string.format("%.0f", 1 / application.getAverageFrameTime()) end
local sStatus = sRate .. " fps   boxes " .. this.nBoxes() .. "   landed " .. this.nLanded()
hud.setLabelText(hud.getComponent(application.getCurrentUser(), "HUD.status"), sStatus)
