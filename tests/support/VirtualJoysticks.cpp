#include "support/VirtualJoysticks.h"

#include <SDL.h>

#include <string>

namespace {

int IndexOf( int32_t iID )
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i) if (SDL_JoystickGetDeviceInstanceID(i) == iID) return i;
    return -1;
}

int SDLCALL Rumble( void *pUser, Uint16 iLow, Uint16 iHigh )
{
    VirtualJoysticks::Device *d = static_cast<VirtualJoysticks::Device *>(pUser);
    d->aRumbles.emplace_back(iLow, iHigh);
    return d->iRumbleResult;
}

} // namespace

VirtualJoysticks::~VirtualJoysticks( )
{
    for (Device &d : aDevices) Detach(d);
}

VirtualJoysticks::Device &VirtualJoysticks::AttachStick( const char *pName, int iAxes, int iButtons, int iHats, bool bRumble )
{
    return Attach(pName, false, iAxes, iButtons, iHats, bRumble);
}

VirtualJoysticks::Device &VirtualJoysticks::AttachPad( const char *pName, bool bRumble )
{
    return Attach(pName, true, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0, bRumble);
}

VirtualJoysticks::Device &VirtualJoysticks::Attach( const char *pName, bool bPad, int iAxes, int iButtons, int iHats, bool bRumble )
{
    aDevices.emplace_back();
    Device &d = aDevices.back();
    SDL_VirtualJoystickDesc o;
    SDL_zero(o);
    o.version   = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    o.type      = SDL_JOYSTICK_TYPE_UNKNOWN;
    o.naxes     = Uint16(iAxes);
    o.nbuttons  = Uint16(iButtons);
    o.nhats     = Uint16(iHats);
    o.name      = pName;
    o.userdata  = &d;
    if (bRumble) o.Rumble = Rumble;
    const int i = SDL_JoystickAttachVirtualEx(&o);
    if (i < 0) return d;
    d.iID = SDL_JoystickGetDeviceInstanceID(i);
    if (bPad)
    {
        // The test's mapping makes it a game controller: virtual axis and button i are SDL's
        // controller axis and button i, and the triggers read the positive half of their axes (a
        // virtual value v from 0 to 32767 is the trigger value v). Mappings are found without the
        // GUID's checksum (bytes 2 and 3).
        SDL_JoystickGUID oGUID = SDL_JoystickGetDeviceGUID(i);
        oGUID.data[2] = oGUID.data[3] = 0;
        char aGUID[33];
        SDL_JoystickGetGUIDString(oGUID, aGUID, sizeof(aGUID));
        const std::string sMapping = std::string(aGUID) + "," + pName + ",a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,"
            "leftstick:b7,rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
            "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:+a4,righttrigger:+a5,";
        SDL_GameControllerAddMapping(sMapping.c_str());
    }
    return d;
}

void VirtualJoysticks::Detach( Device &d )
{
    const int i = d.iID >= 0 ? IndexOf(d.iID) : -1;
    if (i >= 0) SDL_JoystickDetachVirtual(i);
}

bool VirtualJoysticks::SetAxis( const Device &d, int iAxis, int16_t iValue )
{
    SDL_Joystick *p = SDL_JoystickFromInstanceID(d.iID);
    return p != nullptr && SDL_JoystickSetVirtualAxis(p, iAxis, iValue) == 0;
}

bool VirtualJoysticks::SetButton( const Device &d, int iButton, bool bDown )
{
    SDL_Joystick *p = SDL_JoystickFromInstanceID(d.iID);
    return p != nullptr && SDL_JoystickSetVirtualButton(p, iButton, bDown ? 1 : 0) == 0;
}

bool VirtualJoysticks::SetHat( const Device &d, int iHat, uint8_t iValue )
{
    SDL_Joystick *p = SDL_JoystickFromInstanceID(d.iID);
    return p != nullptr && SDL_JoystickSetVirtualHat(p, iHat, iValue) == 0;
}
