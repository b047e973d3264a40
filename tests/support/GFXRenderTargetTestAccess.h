/*
 * Gives tests direct access to a render target's copy variants, effect resources and effect state.
 * It holds no data: each function takes the target and forwards to one of its members. Accessors
 * that return a reference let a test change the target's field in place, while those that return a
 * value just let it look. The Make functions run the target's own check methods, and
 * SetDownsampled plants a blur result without running them.
 */
#pragma once
// Reaches the back-end copy variants of a render target, which only the target's own dispatchers
// call in the engine.
//
//   GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(*pTarget, pBuffer, 0, 0, 64, 64);

#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

struct GFXRenderTargetTestAccess
{
    // Each copy function calls one fixed variant and hands its answer back unchanged, so the
    // choice of back-end is the test's and not that of the driver in use.
    static bool CopyToTexture_GL      ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_GL(p); }
    static bool CopyToTexture_NULL    ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_NULL(p); }
    static bool CopyToTexture_DX9     ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_DX9(p); }
    static bool CopyToTexture_DX11    ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_DX11(p); }
    // The rectangle is passed on without a check here. Its values are 16 bits wide, so an int
    // variable holding 65536 would arrive as 0.
    static bool CopyToPixelBuffer_DX11( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_DX11(p, x, y, w, h);
    }
    static bool CopyToPixelBuffer_DX9 ( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_DX9(p, x, y, w, h);
    }
    static bool CopyToPixelBuffer_GL  ( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_GL(p, x, y, w, h);
    }
    // A reference to the pointer itself, so a test can set a window or put null back, and the
    // target sees the change at once.
    static void      *&Window         ( GFXRenderTarget &t )                     { return t.pWindow; }
    // Effect resources and state
    static GFXTexture *&ColorCopy     ( GFXRenderTarget &t, uint32_t i )         { return t.aColorCopy[i]; }
    // The reference is to a plain pointer: assigning through it neither releases the old texture
    // nor adds a reference to the new one. A test that swaps a texture in has to balance the
    // counts itself. The same holds for the other texture accessors that return a reference.
    static GFXTexture *&DepthCopy     ( GFXRenderTarget &t, uint32_t i )         { return t.aDepthCopy[i]; }
    // The index is not checked. The target's own enumerators, such as GFXRenderTarget::kBlurD,
    // pick the right slot.
    static GFXTexture *&BlurTexture   ( GFXRenderTarget &t, uint32_t i )         { return t.aBlurTextures[i]; }   // A..F
    static GFXTexture *&BloomTexture  ( GFXRenderTarget &t )                     { return t.pBloomTexture; }
    static GFXTexture *&MotionBlurTexture( GFXRenderTarget &t )                  { return t.pMotionBlurTexture; }
    static GFXTexture *&PackedDepthTexture( GFXRenderTarget &t )                 { return t.pPackedDepthTexture; }
    static GFXTexture *&NormalTexture ( GFXRenderTarget &t )                     { return t.pNormalTexture; }
    // Handles come back by value, so a test can compare them with what the back-end gave out but
    // cannot make the target lose track of an object.
    static GFXHandle   OffscreenFramebuffer( GFXRenderTarget &t, uint32_t i )    { return t.aOffscreenFramebuffer[i]; }
    static GFXHandle   ColorAndNormalFramebuffer( GFXRenderTarget &t )           { return t.hColorAndNormalFramebuffer; }
    static GFXHandle   BlurObject     ( GFXRenderTarget &t, uint32_t i )         { return t.aBlurObjects[i]; }
    static GFXHandle   BloomObject    ( GFXRenderTarget &t )                     { return t.hBloomObject; }
    static GFXHandle   MotionBlurObject( GFXRenderTarget &t )                    { return t.hMotionBlurObject; }
    static GFXHandle   PackedDepthObject( GFXRenderTarget &t )                   { return t.hPackedDepthObject; }
    // Returned by reference so that a test can set or clear single bits, for example Flags(t) |=
    // bit, without going through the target's own switches.
    static uint32_t   &Flags          ( GFXRenderTarget &t )                     { return t.iFSFXFlags; }
    static bool        ColorAndNormalMode( GFXRenderTarget &t )                  { return t.bColorAndNormalMode; }
    static bool        BlitThisFrame  ( GFXRenderTarget &t )                     { return t.bOffscreenBlitThisFrame; }
    // This and the Make functions below run one creation step on its own, so a test can see its
    // answer and its resources without drawing a whole effect.
    static bool        MakeBlurTextures( GFXRenderTarget &t )                    { return t.CheckFSFXBlurTextures(); }
    static bool        MakeBloomTexture( GFXRenderTarget &t )                    { return t.CheckFSFXBloomTexture(); }
    static bool        MakeMotionBlurTexture( GFXRenderTarget &t, bool b )       { return t.CheckFSFXMotionBlurTexture(b); }
    static bool        MakePackedDepthTexture( GFXRenderTarget &t )              { return t.CheckFSFXPackedDepthTexture(); }
    static bool        MakeOffscreenFramebuffer( GFXRenderTarget &t, uint32_t i ) { return t.CheckFSFXDrawToCopyTexture(i); }
    static bool        MakeColorAndNormalFramebuffer( GFXRenderTarget &t )       { return t.CheckFSFXColorAndNormalFramebuffer(); }

    // Effect inputs as the renderer's set-up leaves them, and the support table
    static bool       &Supported      ( GFXRenderTarget &t, uint32_t e )         { return t.aFSFXSupported[e]; }
    // The pointer is handed out as it is, with no reference added, so it must not be released by
    // the test.
    static GFXTexture *DistortionMap  ( const GFXRenderTarget &t )               { return t.pDistortionMap; }
    static GFXMesh    *DistortionMesh ( const GFXRenderTarget &t )               { return t.pDistortionMesh; }
    static GFXTexture *LookUp         ( const GFXRenderTarget &t, uint32_t i )   { return t.aColorGradingLookUp[i]; }
    // This is the target's live matrix and not a copy. A test that compares before and after has
    // to copy it into a Matrix44 first, or it would compare the matrix with itself.
    static const Matrix44 &ProjMatrix ( const GFXRenderTarget &t )               { return t.oFSFXProj; }
    static const Matrix44 &ViewProjMatrix( const GFXRenderTarget &t )            { return t.oFSFXViewProj; }
    // Blur texture D and its object as if the blur set had been made (the target takes the reference)
    static void        SetDownsampled ( GFXRenderTarget &t, GFXTexture *p, GFXHandle h )
    {
        // Texture, object and flag are set together so that they agree. The pointer that was in
        // slot D is overwritten without a release, and the other blur slots keep what they had, so
        // this suits a target whose blur set has not been made yet.
        t.aBlurTextures[GFXRenderTarget::kBlurD] = p;
        t.aBlurObjects[GFXRenderTarget::kBlurD] = h;
        t.bBlurTexturesMade = true;
    }

    static bool CopyToPixelBuffer_NULL( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_NULL(p, x, y, w, h);
    }
};

}} // namespace Corvane::EngineCore
