#pragma once
// The state cache of one window render target. Exactly one context is current at a time (a
// process-wide pointer, null when none); all device code writes the current one. Each operation
// dispatches on the process-wide active back-end (GFXDevice::GetActiveDriver); the null back-end
// sends nothing to any graphics interface.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;

class GFXDeviceContext
{
public:
    struct DirLight { GFXColor oColor; Vector3 oDirection; };
    struct PntLight { GFXColor oColor; Vector3 oPosition; float fAttenuation = 0.0f; };

    static constexpr uint32_t kFlagInsideScene = 0x1;

    // Lifetime: zero state, then reset
                GFXDeviceContext    ( );

    // The current context
    static bool                 SetCurrent  ( GFXDeviceContext *p );    // null: no context current
    static GFXDeviceContext    *GetCurrent  ( )                         { return pCurrent; }
    static void                 ForgetCurrent( const GFXDeviceContext *p ) { if (pCurrent == p) pCurrent = nullptr; } // p is being freed
    static void                 ResetCurrentForTests( )                 { pCurrent = nullptr; }

    // Context-level operations
    static void         ResetState  ( GFXDeviceContext *p );            // requested state back to defaults
    static void         CommitState ( GFXDeviceContext *p );            // sends what changed, then requested = applied
    static bool         BeginScene  ( GFXDeviceContext *p );            // false when a scene is open already
    static bool         EndScene    ( GFXDeviceContext *p );            // false when no scene is open
    static void         Present     ( GFXDeviceContext *p );
    static void         Clear       ( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor,
                                      bool bWriteRed, bool bWriteGreen, bool bWriteBlue, bool bWriteAlpha );
    static void         Flush       ( GFXDeviceContext *p, bool bFinish );

    // Owner and surface
    GFXDevice          *pDevice         = nullptr;                      // a context without device is never sent
    uint16_t            iWidth          = 0;                            // surface size in pixels
    uint16_t            iHeight         = 0;
    uint32_t            iFlags          = 0;                            // kFlagInsideScene

    // Fixed-function lights, refilled before each draw
    Array<DirLight, 0>  aDirLights;
    Array<PntLight, 0>  aPntLights;

private:
    static GFXDeviceContext *pCurrent;
};

}} // namespace Corvane::EngineCore
