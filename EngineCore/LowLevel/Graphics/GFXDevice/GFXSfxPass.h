#pragma once
// The description of one post-effect pass, filled on the stack by each pass and run by
// GFXDevice::RunSfxPass: program pair, custom parameters, texture units with what is restored after
// the draw, extra render states before and after the draw, blend type and factor. Fixed capacity:
// a pass allocates nothing.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

namespace Corvane { namespace EngineCore {

struct GFXDevice::SfxPass
{
    struct Constant { uint32_t iIndex; float x, y, z, w; };
    struct State    { uint32_t iState, iValue; };
    // Filters of a unit: left as the bracket set them, nearest, or linear
    enum Filter : uint8_t { kFilterKeep = 0, kFilterNearest, kFilterLinear };
    // What the unit gets back after the draw (bits)
    enum After : uint8_t { kAfterNothing = 0, kAfterLinear = 1, kAfterClear = 2, kAfterClamp = 4 };
    struct Unit
    {
        const GFXTexture   *pTexture    = nullptr;      // null: the unit is cleared
        Filter              eFilter     = kFilterKeep;
        uint8_t             iAfter      = kAfterNothing;
        uint32_t            iAddressU   = 0;            // 0: as the bracket set it (clamp)
        uint32_t            iAddressV   = 0;
        bool                bUsed       = false;        // units the pass does not name stay untouched
    };

    static constexpr uint32_t kMaxUnits             = 3;
    static constexpr uint32_t kMaxVertexConstants   = 8;
    static constexpr uint32_t kMaxFragmentConstants = 16;   // the most a pass writes is 10, plus its rows below
    static constexpr uint32_t kMaxStates            = 10;

    uint64_t        iVertexProgram          = 0;
    uint64_t        iFragmentProgram        = 0;
    bool            bAlsoWithoutPrograms    = false;    // the fixed pipeline draws when programs are off
    bool            bVertexConstantsNeedPrograms = false;
    SfxBlendType    eBlend                  = kSfxBlendTypeReplace;
    float           fFactor                 = 1.0f;
    // Extra step of the fixed-pipeline path, run before the draw
    void          (*pfnFixedPipeline)( GFXDevice &d, GFXDeviceContext *c, const SfxPass &p ) = nullptr;
    void          (*pfnFixedPipelineAfter)( GFXDevice &d, GFXDeviceContext *c, const SfxPass &p ) = nullptr;
    bool            bPixelTextureMatrix     = false;    // fixed pipeline: unit 0 scaled to its pixels
    // Own geometry (a triangle list) drawn in place of the quad, which is bound again after the
    // draw with the render states derived anew
    GFXVertexBuffer *pGeometry              = nullptr;
    GFXIndexBuffer *pIndices                = nullptr;
    bool            bIndexed                = false;

    Unit            aUnits[kMaxUnits];
    uint32_t        nUnits                  = 0;
    Constant        aVertex[kMaxVertexConstants];
    uint32_t        nVertex                 = 0;
    Constant        aFragment[kMaxFragmentConstants];
    uint32_t        nFragment               = 0;
    // A table of rows written after the fragment constants as (x, y, z, 0) from index iRowsFirst on,
    // read where it lies (the occlusion kernel: 32 rows a pass)
    const float   (*pFragmentRows)[4]       = nullptr;
    uint32_t        iFragmentRowsFirst      = 0;
    uint32_t        nFragmentRows           = 0;
    State           aBefore[kMaxStates];
    uint32_t        nBefore                 = 0;
    State           aAfter[kMaxStates];
    uint32_t        nAfter                  = 0;

    SfxPass( uint64_t v, uint64_t f ) : iVertexProgram(v), iFragmentProgram(f) { }
    // Entries past the capacity are dropped (no pass writes that many)
    SfxPass        &VP      ( uint32_t i, float x, float y, float z, float w )
    {
        if (nVertex < kMaxVertexConstants) aVertex[nVertex++] = { i, x, y, z, w };
        return *this;
    }
    SfxPass        &FP      ( uint32_t i, float x, float y, float z, float w )
    {
        if (nFragment < kMaxFragmentConstants) aFragment[nFragment++] = { i, x, y, z, w };
        return *this;
    }
    SfxPass        &FPRows  ( uint32_t iFirst, const float (*p)[4], uint32_t n )
    {
        pFragmentRows = p;
        iFragmentRowsFirst = iFirst;
        nFragmentRows = n;
        return *this;
    }
    SfxPass        &Tex     ( uint32_t iUnit, const GFXTexture *p, Filter e = kFilterKeep, uint8_t iAfterBits = kAfterNothing )
    {
        if (iUnit >= kMaxUnits) return *this;
        Unit &u = aUnits[iUnit];
        u.pTexture = p;
        u.eFilter = e;
        u.iAfter = iAfterBits;
        u.bUsed = true;
        if (iUnit + 1 > nUnits) nUnits = iUnit + 1;
        return *this;
    }
    SfxPass        &Address ( uint32_t iUnit, uint32_t iU, uint32_t iV )
    {
        if (iUnit < kMaxUnits) { aUnits[iUnit].iAddressU = iU; aUnits[iUnit].iAddressV = iV; }
        return *this;
    }
    SfxPass        &Before  ( uint32_t n, uint32_t v )  { if (nBefore < kMaxStates) aBefore[nBefore++] = { n, v }; return *this; }
    SfxPass        &After   ( uint32_t n, uint32_t v )  { if (nAfter < kMaxStates) aAfter[nAfter++] = { n, v }; return *this; }
    SfxPass        &Blend   ( SfxBlendType e, float f ) { eBlend = e; fFactor = f; return *this; }
};

}} // namespace Corvane::EngineCore
