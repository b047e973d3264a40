#pragma once
// The program creators that the Direct3D 9 and 11 back-ends share: look-up first, a precompiled
// code buffer tried before the text, the stored HLSL text else the generated one translated, the
// dump before the compile, and each row's failure (warning, failed marker or nothing). The
// back-ends differ only in their compile steps, options and rows.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

class Timer;
class GFXDeviceContext;

struct D3DProgramCreators
{
    // What a failed creation leaves: a category-2 warning with the identifier (null: none) and
    // whether the failed marker is stored
    struct Row
    {
        const char *pWarning    = nullptr;
        bool        bMarker     = false;
    };
    struct Rows
    {
        uint32_t    iVertexOptions      = 0;        // options of the generic texts
        uint32_t    iFragmentOptions    = 0;
        Row         oGenericVertex, oSpecialVertex, oGenericFragment, oSpecialFragment;
    };

    static bool     CreateVertexProgram     ( GFXDevice &d, const Rows &r, bool bSpecial, uint64_t iId, const Buffer *pCode );
    static bool     CreateFragmentProgram   ( GFXDevice &d, const Rows &r, bool bSpecial, uint64_t iId, const Buffer *pCode );
    static bool     CreateLinkedProgram     ( GFXDevice &d, bool bSpecial, const uint128 &k );
    static bool     ReleaseObject           ( GFXHandle iDeviceID );    // false for none or the failed marker
    static bool     DestroyLinkedProgram    ( GFXDevice &, GFXHandle )  { return true; }

    // The translated source text, or null when the source is missing or translates to nothing
    static const char *Translated           ( const GFXDevice &d, uint64_t iId, const char *pSource );

    // Helpers of the compile steps
    static GFXDeviceContext *WindowContext  ( const GFXDevice &d );     // the window render target's, or null
    static void     CountCompile            ( GFXDevice &d, Timer &t );
    static Buffer  *CopyCode                ( const void *p, size_t n ); // null when it cannot be stored
};

}} // namespace Corvane::EngineCore
