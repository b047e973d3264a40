#pragma once
// The movie device: opens movies by name from the packs or from a file path and keeps the list of
// open movies that its thread advances in the background. There is no native overlay player on
// this platform: its operations do nothing.

#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class GFXTexture;
class MOVMovie;

class MOVPlayer
{
public:
    struct Caps
    {
        bool    bNativeOverlayPlayback  = false;                    // never set on this platform
    };

                MOVPlayer       ( )                                 { }
               ~MOVPlayer       ( )                                 { }     // the thread ends with its object

    // Lifetime
    bool        Init            ( )                                 { Internal_UpdateCaps(); bInitialized = true; return true; }
    bool        Shutdown        ( )                                 { return true; }
    bool        Reset           ( )                                 { return false; }
    void        Update          ( )                                 { }
    bool        IsInitialized   ( ) const                           { return bInitialized; }
    const Caps &GetCaps         ( ) const                           { return oCaps; }

    // Movies
    void        RegisterMovie   ( MOVMovie *p );                    // into the thread's list, then the thread runs
    void        UnregisterMovie ( MOVMovie *p );
    MOVMovie   *OpenMovie       ( const String &sName );            // pack name in front; one reference, null when missing
    MOVMovie   *OpenExternalMovie( const String &sPath );           // a temporary movie of that file; null when it cannot open
    MOVPlayerThread &GetThread  ( )                                 { return oThread; }

    // Native overlay player: none here
    bool        StartNativeOverlayPlayer    ( const String & )      { return false; }
    void        PauseNativeOverlayPlayer    ( bool )                { }
    void        StopNativeOverlayPlayer     ( )                     { }
    bool        IsNativeOverlayPlayerRunning( ) const               { return false; }
    GFXTexture *GetNativeOverlayPlayerTexture( ) const              { return pOverlayPlayerTexture; }
    bool        Internal_StartNativeOverlayPlayer    ( const String & ) { return false; }
    void        Internal_PauseNativeOverlayPlayer    ( bool )       { }
    void        Internal_StopNativeOverlayPlayer     ( )            { }
    bool        Internal_IsNativeOverlayPlayerRunning( ) const      { return false; }
    void        Internal_Update ( )                                 { }
    void        Internal_UpdateCaps( )                              { oCaps.bNativeOverlayPlayback = false; }

private:
    Caps        oCaps;
    bool        bInitialized            = true;
    MOVPlayerThread oThread;
    GFXTexture *pOverlayPlayerTexture   = nullptr;
};

}} // namespace Corvane::EngineCore
