-- Sent by the key and by the HUD's button: a box drops from above, 3 m in front of the camera
-- (50 at most). The AI watches the last one dropped until it lands (Playing.onLoop).
if this.nBoxes() >= 50 then return end
local hScene = application.getCurrentUserScene()
local hBox = scene.createRuntimeObject(hScene, "DemoDropBox")
if hBox == nil then return end
local x, y, z = object.getTranslation(application.getCurrentUserActiveCamera(), object.kGlobalSpace)
object.setTranslation(hBox, x - math.sin(this.nYaw()) * 3, y + 1.5, z - math.cos(this.nYaw()) * 3, object.kGlobalSpace)
-- A rigid body of the box's size that falls and collides; its sound comes from where it is
dynamics.createBoxBody(hBox, 0.5, 0.5, 0.5)
dynamics.setMass(hBox, 1)
dynamics.enableDynamics(hBox, true)
dynamics.enableCollisions(hBox, true)
sound.enableSpatialization(hBox, true)
this.nBoxes(this.nBoxes() + 1)
this.hFalling(hBox)
print("Demo: box " .. this.nBoxes() .. " dropped")
