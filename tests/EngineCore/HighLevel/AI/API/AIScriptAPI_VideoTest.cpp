// Package "video" through the Lua harness on the Kernel's video device, with the scripted camera
// (cameras "Front" and "Back", images of 640 x 480) and a 4 x 4 pixel map named "Cam". __want()
// reads the wanted settings back as "device width height rate"; __starts() the camera's starts.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"
#include "support/FakeCaptureSource.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/ScriptHarness.h"

#include <lua.hpp>

#include <memory>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Prepare sets this to the fixture's camera and Finish clears it. Starts is a plain function
// registered with Lua and gets no fixture, so it reaches the camera through this pointer, which
// owns nothing.
FakeCaptureSource *pCamera = nullptr;
VIDDevice &Device( ) { return *Kernel::GetInstance()->GetVideoDevice(); }

int Want( lua_State *L )
{
    const VIDDevice &d = Device();
    const std::string s = std::to_string(d.GetDesiredDevice()) + " " + std::to_string(d.GetDesiredWidth()) + " "
                        + std::to_string(d.GetDesiredHeight()) + " " + std::to_string(d.GetDesiredRate());
    lua_pushstring(L, s.c_str());
    return 1;
}

// Prints the starts the camera recorded, joined by "; ". With no start the result is an empty
// string, which is how the case for missing pixel maps shows that nothing began.
int Starts( lua_State *L )
{
    std::string s;
    for (const FakeCaptureSource::StartCall &c : pCamera->aStarts)
        s += (s.empty() ? "" : "; ") + std::to_string(c.iDevice) + " " + std::to_string(c.iWidth) + " "
           + std::to_string(c.iHeight) + " " + std::to_string(c.iRate);
    lua_pushstring(L, s.c_str());
    return 1;
}

class VideoTest : public VelmoTest::ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        oCamera = std::make_unique<FakeCaptureSource>();
        pCamera = oCamera.get();
        oCamera->aDevices = { "Front", "Back" };
        // The size the camera delivers differs from the 160 x 120 a script asks for, so
        // getCaptureWidth giving 640 shows that it reports the delivered size and not the wanted
        // one.
        oCamera->iGivenWidth = 640;
        oCamera->iGivenHeight = 480;
        // The camera's device list and image size are filled in before this call, so they are in
        // place for whatever Init reads.
        Device().Init();
        // Just the address of a member int, used as a window pointer that is not null. Finish
        // takes it back before the fixture and its int are gone.
        Window() = &iWindowToken;
        GFXPixelMap *p = static_cast<GFXPixelMap *>(
            Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypePixelMap, String("Cam")));
        if (p) p->Resize(4, 4);
        pMap = p;
        lua_register(w.L(), "__want", Want);
        lua_register(w.L(), "__starts", Starts);
    }
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        // The device belongs to the Kernel and not to the fixture, so its state is put back here:
        // DefaultsBeforeAnyCall expects a flip of true and the settings "0 320 240 15". Capture
        // stops while the camera and the map still exist.
        Device().CaptureStop();
        Device().Reset();
        Device().CaptureSetHorizontalFlip(true);
        // One reference remains from the creation in Prepare. A script lookup that kept its own
        // would make the count 2.
        if (pMap) { EXPECT_EQ(pMap->GetRefCount(), 1u) << "the lookup's reference is given back"; pMap->Release(); }
        Window() = nullptr;
        pCamera = nullptr;
        oCamera.reset();
        Device().Init();
    }
    static void *&Window( ) { return GFXRenderTargetTestAccess::Window(*Kernel::GetInstance()->pGFXDevice->GetDefaultRenderTarget()); }

    std::unique_ptr<FakeCaptureSource> oCamera;
    GFXPixelMap *pMap = nullptr;
    int iWindowToken = 0;
};

// Indices wrap at 256: 257 and -255 both become 1, "Back", while 2 is past the end and gives an
// empty name. NaN becomes 0, which a rate then raises to 1. A width of 2000 is cut to 1024, and
// 640.7 loses its fraction. Choosing device 0 during a capture leaves the wanted device at 1. The
// flip follows Lua truth, where the number 0 counts as true.
const ScriptCase aCases[] = {
    { "DeviceNamesByByteIndex", "", 0,
      "return video.getCaptureDeviceCount(), video.getCaptureDeviceNameAt(0), video.getCaptureDeviceNameAt(1), "
      "video.getCaptureDeviceNameAt(2), video.getCaptureDeviceNameAt(257), video.getCaptureDeviceNameAt(-255), video.getCaptureDeviceNameAt()",
      "2, \"Front\", \"Back\", \"\", \"Back\", \"Back\", \"Front\"", "" },
    { "DefaultsBeforeAnyCall", "", 0,
      "return video.getCaptureHorizontalFlip(), video.getCaptureWidth(), video.getCaptureHeight(), __want()",
      "true, 0, 0, \"0 320 240 15\"", "" },
    { "SizesAreClampedThenTruncated", "", 0,
      "video.setCaptureWidth(2000) video.setCaptureHeight(-5) local a = __want() "
      "video.setCaptureWidth(640.7) video.setCaptureHeight('479.9') local b = __want() "
      "video.setCaptureWidth(0/0) video.setCaptureHeight() return a, b, __want()",
      "\"0 1024 0 15\", \"0 640 479 15\", \"0 0 0 15\"", "" },
    { "RatesAreClampedAndZeroBecomesOne", "", 0,
      "video.setCaptureRate(0) local a = __want() video.setCaptureRate(-3) local b = __want() "
      "video.setCaptureRate(100) local c = __want() video.setCaptureRate(29.9) local d = __want() "
      "video.setCaptureRate(0/0) return a, b, c, d, __want()",
      "\"0 320 240 1\", \"0 320 240 1\", \"0 320 240 60\", \"0 320 240 29\", \"0 320 240 1\"", "" },
    { "CaptureIntoAPixelMapWithTheWantedSettings", "", 0,
      "video.setActiveCaptureDevice(257) video.setCaptureWidth(160) video.setCaptureHeight(120) video.setCaptureRate(30) "
      "local ok = video.startCaptureToPixelMap('Cam') local w, h = video.getCaptureWidth(), video.getCaptureHeight() "
      "video.setActiveCaptureDevice(0) local d = __want() video.stopCapture() "
      "return ok, w, h, d, __starts(), video.getCaptureWidth()",
      "true, 640, 480, \"1 160 120 30\", \"1 160 120 30\", 0", "message 1 Digital video capture device infos : 640x480, 24bpp" },
    { "MissingPixelMapsStartNothing", "", 0,
      "return video.startCaptureToPixelMap('NoSuchMap'), video.startCaptureToPixelMap(), video.startCaptureToPixelMap({ }), __starts()",
      "false, false, false, \"\"", nullptr },
    { "FlipReachesTheDevice", "", 0,
      "video.setCaptureHorizontalFlip(false) local a = video.getCaptureHorizontalFlip() "
      "video.setCaptureHorizontalFlip(0) return a, video.getCaptureHorizontalFlip()",
      "false, true", "" },
};

} // namespace

VELMO_SCRIPT_CASES(VideoTest, Video, aCases)
