/*
 * Keeps the latest sensor values and switches in plain members: the External functions write them
 * and the getters read them back, so no getter asks the host for a reading. Support and a callback
 * must both be set before an enable request reaches the host. The members are neither atomic nor
 * locked, so a host pushing values from another thread needs its own synchronisation with the
 * readers.
 */
#pragma once
// Geographic location and compass heading for scripts. The engine has no sensor of its own: a host
// reports support, switches the sensors through callbacks and pushes new values.

#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class LocationManager
{
public:
    // The returned value is stored as the enabled flag, so it should be the resulting state of the
    // sensor, not whether the call succeeded.
    typedef bool (*EnableCallback)  ( bool bEnable, void *pUserData );

                LocationManager ( )                                 { }
               ~LocationManager ( )                                 { bInitialized = false; }

    // Lifetime
    void        Init            ( )                                 { bInitialized = true; }
    // Clears only this flag; callbacks, support and last values remain.
    void        Shutdown        ( )                                 { bInitialized = false; }
    void        Update          ( )                                 { }
    bool        IsInitialized   ( ) const                           { return bInitialized; }

    // Sensors
    bool        IsLocationSupported( )                              { bInitialized = true; return bLocationSupported; }
    // Both support queries also mark the manager initialised, which is why they are not const.
    bool        IsHeadingSupported ( )                              { bInitialized = true; return bHeadingSupported; }
    bool        EnableLocation  ( bool b );                         // the host's answer; the flag unchanged without one
    bool        EnableHeading   ( bool b );
    bool        IsLocationEnabled( ) const                          { return bLocationEnabled; }
    bool        IsHeadingEnabled( ) const                           { return bHeadingEnabled; }
    Vector3     GetLastKnownLocation( ) const                       { return vLastKnownLocation; }
    float       GetLastKnownHeading( ) const                        { return fLastKnownHeading; }
    float       GetLastKnownTrueHeading( ) const                    { return fLastKnownTrueHeading; }

    // Host side
    void        ExternalSetEnableLocationCallback( EnableCallback p, void *pData ) { pEnableLocation = p; pEnableLocationUserData = pData; }
    // pData is passed back unchanged and never freed here, so it must outlive its use by the
    // callback.
    void        ExternalSetEnableHeadingCallback ( EnableCallback p, void *pData ) { pEnableHeading = p; pEnableHeadingUserData = pData; }
    void        ExternalUpdateLocation( float a, float b, float c )  { vLastKnownLocation = Vector3(a, b, c); }
    void        ExternalUpdateHeading( float fHeading, float fTrue ) { fLastKnownHeading = fHeading; fLastKnownTrueHeading = fTrue; }
    // Changes support alone: an enabled flag already set stays set.
    void        ExternalSetLocationSupported( bool b )              { bLocationSupported = b; }
    void        ExternalSetHeadingSupported ( bool b )              { bHeadingSupported = b; }

private:
    Vector3     vLastKnownLocation      = Vector3(0.0f, 0.0f, 0.0f);
    // Both headings read -1 until the host pushes the first pair.
    float       fLastKnownHeading       = -1.0f;
    float       fLastKnownTrueHeading   = -1.0f;
    bool        bInitialized            = false;
    bool        bLocationSupported      = false;
    bool        bHeadingSupported       = false;
    bool        bLocationEnabled        = false;
    bool        bHeadingEnabled         = false;
    EnableCallback pEnableLocation      = nullptr;
    void       *pEnableLocationUserData = nullptr;
    EnableCallback pEnableHeading       = nullptr;
    void       *pEnableHeadingUserData  = nullptr;
};

}} // namespace Corvane::EngineCore
