#pragma once
// The movie device: opens movies by name or from a file and hands them to its thread. There is no
// native overlay player on this platform.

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
    bool        Init            ( )                                 { oCaps.bNativeOverlayPlayback = false; bInitialized = true; return true; }
    bool        IsInitialized   ( ) const                           { return bInitialized; }
    const Caps &GetCaps         ( ) const                           { return oCaps; }

    // Movies
    MOVMovie   *OpenMovie       ( const String &sName );            // null until movies load
    MOVMovie   *OpenExternalMovie( const String &sPath );           // null until movies load
    GFXTexture *GetNativeOverlayPlayerTexture( ) const              { return pOverlayPlayerTexture; }
    MOVPlayerThread &GetThread  ( )                                 { return oThread; }

private:
    Caps        oCaps;
    bool        bInitialized            = true;
    MOVPlayerThread oThread;
    GFXTexture *pOverlayPlayerTexture   = nullptr;
};

}} // namespace Corvane::EngineCore
