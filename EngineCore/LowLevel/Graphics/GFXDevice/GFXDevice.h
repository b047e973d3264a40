#pragma once
// The engine's one graphics device. The Kernel creates it at start-up; the application initialises
// it once the game pack is there and shuts it down at exit. It chooses a back-end (OpenGL,
// Direct3D 9, Direct3D 11 or null), creates the window render target through that back-end and turns
// every frame, resource and draw operation into the back-end's variant (suffixes _GL, _DX9, _DX11,
// _NULL). A back-end without a variant answers false or does nothing. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable128.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"
#include "EngineCore/LowLevel/Core/uint128.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "Platform/DisplayPlatform.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXFont;
struct GFXEntityAnchor;
class GFXCurve;
struct GFXParticle;
class GFXIndexBuffer;
class GFXLight;
class GFXMesh;
class GFXPolygonTrailInstance;
class PakFile;
class GFXRenderTarget;
class GFXVertexBuffer;
class GFXTexture;
class Resource;

class GFXDevice
{
public:
    enum Driver : uint8_t
    {
        kDriverNone         = 0,                            // before Init chose one
        kDriverOpenGL       = 1,
        kDriverDirect3D9    = 4,
        kDriverDirect3D11   = 5,
        kDriverNULL         = 12,
    };

    enum PrimitiveType : uint8_t
    {
        kPrimitiveTriangleList = 0, kPrimitiveTriangleStrip = 1, kPrimitiveTriangleFan = 2,
        kPrimitiveLineList = 3, kPrimitiveLineStrip = 4, kPrimitiveQuadList = 5,
    };

    enum OutputRoute : uint8_t { kOutputRouteDefault = 0 };

    // One projector of the frame
    struct GFXProjector
    {
        Box         oBox;                                   // the volume lit
        Matrix44    oViewMatrix;
        Matrix44    oProjMatrix;
        float       fNear       = 0.0f;
        float       fFar        = 0.0f;
        GFXColor    oColor;
        uint8_t     iBlendKind  = 0;                        // 0 alpha, 1 multiply, 2 add, 3 modulate x2
        uint8_t     iMapKind    = 0;
        Resource   *pMap        = nullptr;                  // not counted
    };

    // Per-pass light limits, in this order
    enum LightLimit : uint32_t
    {
        kLimitDirPerVertexPass = 0, kLimitDirPerPixelPass, kLimitPntPerVertexPass, kLimitPntPerPixelPass,
        kLimitFlaggedPntPerVertexPass, kLimitFlaggedPntPerPixelPass, kLimitAllPerVertexPass, kLimitAllPerPixelPass,
        kLightLimitCount
    };

    struct DisplayMode
    {
        uint16_t    iWidth  = 0;
        uint16_t    iHeight = 0;
        bool        operator==  ( const DisplayMode &o ) const  { return iWidth == o.iWidth && iHeight == o.iHeight; }
        bool        operator<   ( const DisplayMode &o ) const  { return iWidth != o.iWidth ? iWidth < o.iWidth : iHeight < o.iHeight; }
    };

    // Maker of the driver
    enum Vendor : uint32_t
    {
        kVendorOther = 0, kVendorApple = 1, kVendorATI = 2, kVendorSoftware = 3, kVendorIntel = 4, kVendorMatrox = 5,
        kVendorMicrosoft = 6, kVendorNVIDIA = 7, kVendorS3 = 8, kVendorSiS = 9, kVendorImagination = 10,
    };

    // Capability record, all zero until the back-end's query fills it at initialisation
    struct Caps
    {
        Vendor      eVendor                             = kVendorOther;
        int32_t     iVersion                            = 0;    // API version times ten
        int32_t     iMaxTextureUnits                    = 0;    // fixed-function units, at most 8
        int32_t     iMaxTextureSize                     = 0;
        int32_t     iMaxRectangleTextureSize            = 0;
        int32_t     iMaxVolumeTextureSize               = 0;
        int32_t     iMaxCubeMapTextureSize              = 0;
        int32_t     iMaxPointSize                       = 0;
        float       fMinLineWidth                       = 0.0f;
        float       fMaxLineWidth                       = 0.0f;
        int32_t     iMaxLights                          = 0;
        int32_t     iMaxElementsVertices                = 0;
        int32_t     iMaxElementsIndices                 = 0;
        int32_t     iMaxDrawBuffers                     = 0;
        int32_t     iMaxVertexStreams                   = 0;
        int32_t     iMaxVertexProgramInstructions       = 0;
        int32_t     iMaxVertexProgramTemporaries        = 0;
        int32_t     iMaxVertexProgramParameters         = 0;
        int32_t     iMaxVertexProgramLocalParameters    = 0;
        int32_t     iMaxVertexProgramEnvParameters      = 0;
        int32_t     iMaxVertexProgramAddressRegisters   = 0;
        int32_t     iMaxVertexProgramAttributes         = 0;
        int32_t     iMaxFragmentProgramInstructions     = 0;
        int32_t     iMaxFragmentProgramTexInstructions  = 0;
        int32_t     iMaxFragmentProgramTexIndirections  = 0;
        int32_t     iMaxFragmentProgramAluInstructions  = 0;
        int32_t     iMaxFragmentProgramTemporaries      = 0;
        int32_t     iMaxFragmentProgramParameters       = 0;
        int32_t     iMaxFragmentProgramLocalParameters  = 0;
        int32_t     iMaxFragmentProgramEnvParameters    = 0;
        int32_t     iMaxFragmentProgramAttributes       = 0;
        int32_t     iMaxFragmentProgramTextureCoords    = 0;
        int32_t     iMaxFragmentProgramTextureImageUnits= 0;    // at most 8
        int32_t     iMaxAnisotropy                      = 0;
        float       fMaxLodBias                         = 0.0f;
        uint32_t    eColorFormat16                      = 0;    // texture formats of 16, 24 and 32-bit colour
        uint32_t    eColorFormat24                      = 0;
        uint32_t    eColorFormat32                      = 0;    // also of the engine's colour render textures
        bool        bFixedFunction                      = false;
        bool        bMultitexture                       = false;
        bool        bStaticVertexBuffers                = false;
        bool        bStaticIndexBuffers                 = false;
        bool        bDynamicVertexBuffers               = false;
        bool        bDynamicIndexBuffers                = false;
        bool        bDXTCompression                     = false;
        bool        bPVRTCCompression                   = false;
        bool        bETCCompression                     = false;
        bool        bATCCompression                     = false;
        bool        bBGRAPixels                         = false;
        bool        bTextureEdgeClamp                   = false;
        bool        bTextureBorderClamp                 = false;
        bool        bTextureMirroredRepeat              = false;
        bool        bMipmaps                            = false;
        bool        bTextureLodBias                     = false;
        bool        bAutoMipmapGeneration               = false;
        bool        bProjectedTextures                  = false;
        bool        bTextureEnvAdd                      = false;
        bool        bTextureCombine                     = false;    // combining with modulate-by-two
        bool        bSecondTextureCombine               = false;
        bool        bTextureEnvCrossbar                 = false;
        bool        bEnvironmentBumpMapping             = false;
        bool        bAnisotropicFiltering               = false;
        bool        bSphereMapTexGen                    = false;
        bool        bVolumeTextures                     = false;
        bool        bCubeMapTextures                    = false;
        bool        bRectangleTextures                  = false;
        bool        bNonPowerOfTwoTextures              = false;
        bool        bDepthTextures                      = false;
        bool        bShadowComparison                   = false;
        bool        bMultisample                        = false;
        bool        bSwapControl                        = false;
        bool        bVertexPrograms                     = false;
        bool        bFragmentPrograms                   = false;
        bool        bFragmentProgramShadow              = false;
        bool        bShadowColorMapUnneeded             = false;    // depth shadow buffers need no colour map
        bool        bSecondRectangleTextures            = false;    // a second form of rectangle textures (soft shadows)
        bool        bOffscreenDrawing                   = false;    // the offscreen pass flag's value in light views
        bool        bFramebufferObjects                 = false;
        bool        bQuads                              = false;
        bool        bAppendToDynamicBuffers             = false;
        bool        bLines                              = false;
        bool        bDrawRangeElements                  = false;
        bool        bPixelBufferObjects                 = false;
        bool        bOcclusionQueries                   = false;
        bool        bProgramParameterArrays             = false;
        bool        bDrawBuffers                        = false;
        bool        bBlendFuncSeparate                  = false;
        bool        bAlphaTest                          = false;
        bool        bDepthEffects                       = false;
        bool        bHardwareRendering                  = false;
        bool        bFullScreenChangesDisplayMode       = false;
        bool        bSuspend                            = false;
        bool        bDriverTextureCompression           = false;
        bool        bManagedPool                        = false;
        bool        bInterleaveAtLoad                   = false;
        bool        bAvoidVertexProgramSkinning         = false;
        bool        bNoMipmappedFontFiltering           = false;
        bool        bBGRAVertexColors                   = false;
        bool        bZeroToOneClipDepth                 = false;
        bool        bNoShadowMapMargin                  = false;    // cascade bounds need no widening (OpenGL, Direct3D 9)
        bool        bLinkedPrograms                     = false;
        bool        bGraphicContextCanBeLost            = false;
        bool        bDirect3DImageConvention            = false;
        bool        bShuffleOcclusionQueries            = false;
        bool        bReversedVertexLayouts              = false;    // loaded formats 1 and 6 become 17 and 16
        bool        bMaterialFirstSort                  = false;    // opaque shapes sorted by material before distance (every query)
        bool        bZShellPass                         = false;    // transparent shapes may lay their depth first (every query; with bMultitexture)
        uint8_t     iSurfaceRedBits                     = 0;
        uint8_t     iSurfaceGreenBits                   = 0;
        uint8_t     iSurfaceBlueBits                    = 0;
        uint8_t     iSurfaceAlphaBits                   = 0;
        uint8_t     iSurfaceDepthBits                   = 0;
        uint8_t     iSurfaceStencilBits                 = 0;
        char        aDeviceName[64]                     = { };  // zero-terminated
        char        aDriverVersion[64]                  = { };
    };

    // Lifetime
                        GFXDevice                   ( );
                       ~GFXDevice                   ( );            // shuts down first when still initialised
                        GFXDevice                   ( const GFXDevice & ) = delete;
    GFXDevice          &operator=                   ( const GFXDevice & ) = delete;

    bool                Init                        ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL, bool bForceNullDriver );
    Driver              DetectBestDriver            ( bool bPreferDirect3D9, bool bForceOpenGL ) const;
    bool                Shutdown                    ( );            // true at once when not initialised
    bool                IsInitialized               ( ) const       { return bInitialized; }
    bool                IsSuspended                 ( ) const       { return bSuspended; }
    void                Suspend                     ( bool b );     // only where the back-end can suspend
    bool                Reset                       ( );

    // Context loss: the listed device objects are rebuilt where the back-end can lose its context
    bool                MustHandleGraphicContextLoss( ) const       { return bMustHandleGraphicContextLoss || oCaps.bGraphicContextCanBeLost; }
    bool                HandleGraphicContextLoss    ( uint32_t nVertexBuffers, GFXVertexBuffer *const *pVertexBuffers,
                                                      uint32_t nIndexBuffers, GFXIndexBuffer *const *pIndexBuffers,
                                                      uint32_t nTextures, GFXTexture *const *pTextures );
    bool                bMustHandleGraphicContextLoss = false;      // besides a back-end that can lose its context
    // Identifiers of Direct3D 11 framebuffer objects, from one process-wide counter
    static GFXHandle    NextD3D11FramebufferId      ( );
    Driver              GetDriver                   ( ) const       { return eDriver; }
    const Caps         *GetCaps                     ( ) const       { return &oCaps; }

    // Set by the program code: program constants are addressed by their name index, not their slot
    bool                bProgramConstantsByName     = false;

    // Frame
    bool                BeginScene                  ( bool bClearColor, bool bClearDepth, bool bClearStencil );
    bool                EndScene                    ( );
    bool                Swap                        ( );            // nothing while suspended
    bool                Clear                       ( bool bColor, bool bDepth, bool bStencil, bool bSetupViewport );
    bool                Clear                       ( bool bColor, bool bDepth, bool bStencil, bool bSetupViewport, GFXColor oColor,
                                                      bool bRed, bool bGreen, bool bBlue, bool bAlpha );
    bool                SetSwapInterval             ( int iInterval );  // at most 4, negatives as 0
    uint8_t             GetSwapInterval             ( ) const       { return iSwapInterval; }
    bool                SetupViewport               ( float fAspectScale );

    // Draw set-up of one pass: the device's inputs become requested state on the current context
    // (nothing reaches the graphics interface before the back-end's primitive draw commits it)
    bool                SetupRS                     ( );            // the seven steps below, then depth function less-or-equal
    bool                SetupRS_Matrices            ( );
    bool                SetupRS_FillMode            ( );
    bool                SetupRS_CullMode            ( );
    bool                SetupRS_AlphaBlending       ( );
    bool                SetupRS_Fog                 ( );
    bool                SetupRS_Material            ( );
    bool                SetupRS_Lights              ( );
    bool                DrawBatteryIcon             ( )             { return false; }
    bool                DrawProfilerStatistics      ( )             { return false; }

    // 2D mode: flat shapes and text over the current viewport, x and y from -1 to 1 across it. Every
    // shape call sets its own state and draws at once; Draw2DBegin and Draw2DEnd bracket them.
    // Shared shape arguments: corners, rotation (radians, clockwise), filled, colour (red, green and
    // blue doubled), blend mode (0 alpha, 1 multiply, 2 add), texture (null: white), clip fractions
    // left, right, top, bottom, texture offset u, v and scale u, v, clamp u and v, filter (3 nearest)
    bool                Draw2DBegin                 ( bool bIgnoreViewportRotation, float fStretch );
    bool                Draw2DEnd                   ( );
    bool                Draw2DRectangle             ( const Vector2 &vMin, const Vector2 &vMax, float fRotation, bool bFilled, GFXColor oColor,
                                                      uint8_t iBlendMode, const GFXTexture *pTexture, float fClipLeft, float fClipRight,
                                                      float fClipTop, float fClipBottom, float fUOffset, float fVOffset, float fUScale,
                                                      float fVScale, uint8_t iClampU, uint8_t iClampV, uint8_t iFilter );
    bool                Draw2DRoundRectangle        ( const Vector2 &vMin, const Vector2 &vMax, float fRotation, bool bFilled, GFXColor oColor,
                                                      uint8_t iBlendMode, const GFXTexture *pTexture, float fClipLeft, float fClipRight,
                                                      float fClipTop, float fClipBottom, float fUOffset, float fVOffset, float fUScale,
                                                      float fVScale, uint8_t iClampU, uint8_t iClampV, uint8_t iFilter, float fCornerRadius );
    bool                Draw2DEllipsoid             ( const Vector2 &vMin, const Vector2 &vMax, float fRotation, bool bFilled, GFXColor oColor,
                                                      uint8_t iBlendMode, const GFXTexture *pTexture, float fClipLeft, float fClipRight,
                                                      float fClipTop, float fClipBottom, float fUOffset, float fVOffset, float fUScale,
                                                      float fVScale, uint8_t iClampU, uint8_t iClampV, uint8_t iFilter,
                                                      float fStartAngle, float fEndAngle );
    bool                Draw2DLine                  ( const Vector2 &vFrom, const Vector2 &vTo, GFXColor oColor, uint8_t iBlendMode );  // false without lines
    // Text laid out in a box with a font (null: the default font); see the argument names
    bool                Draw2DText                  ( const Vector2 &vMin, const Vector2 &vMax, float fRotation, const char *pText, bool bUTF8,
                                                      bool bRightToLeft, GFXFont *pFont, GFXColor oColor, uint8_t iBlendMode, float fTextHeight,
                                                      uint8_t iHAlign, uint8_t iVAlign, bool bFixedWidth, float fLetterSpacing, float fLineSpacing,
                                                      uint16_t iCaret, GFXColor oCaretColor, uint16_t iFirstVisible, uint16_t iEndVisible,
                                                      uint16_t iSelectionStart, uint16_t iSelectionEnd, float fClipLeft, float fClipRight,
                                                      float fClipTop, float fClipBottom, bool bMipmapFiltering, bool bUnused, GFXVertexBuffer *pTextCache );
    // A colour laid over the whole viewport at the factor's opacity (0 to 1)
    bool                BlendColor                  ( GFXColor oColor, float fFactor );
    // Font of texts drawn without one, counted like the sources
    bool                SetDefaultFont              ( GFXFont *p );
    bool                GetDefaultFont              ( GFXFont **pOut ) const    { *pOut = pDefaultFont; return true; }

    // Draws that build their own geometry. A grid of lines on the XZ plane from -spacing x count to
    // spacing x count, the major colour on every tenth line, with red, blue and green axes (false
    // when the curve buffer cannot hold it; counts above kMaxGridCount are refused). Points of
    // (x, y, z) floats at the start of each stride, through the OpenGL immediate mode (false on
    // other back-ends). Grass blades, one textured quad per anchor, swayed by the wind on the
    // graphics processor (special vertex program 0) or on the processor: DrawGrassBegin (false
    // when the grass buffer or programs cannot be had), DrawGrass per layer, DrawGrassEnd
    static constexpr uint32_t kMaxGridCount         = 100000;
    static constexpr uint32_t kGrassBufferVertices  = 65536;
    bool                DrawGrid                    ( float fSpacing, uint32_t iCount, const GFXColor &oLineColor, const GFXColor &oMajorColor,
                                                      bool bAxes );
    bool                DrawPoints                  ( const void *pPoints, uint32_t iCount, uint32_t iStride, GFXColor oColor, uint32_t iSize );
    bool                DrawGrassBegin              ( );
    bool                DrawGrass                   ( const GFXEntityAnchor *pAnchors, uint32_t iCount, GFXTexture *pTexture, float fAlphaRef,
                                                      float fSwayAmplitude, float fSwaySpeed, uint8_t iFilter );
    bool                DrawGrassEnd                ( );
    // Particle systems as camera-facing (or flat, rotated, velocity-aligned) quads written into
    // the particle or particle sheet buffer: DrawParticlesBegin (hard or soft with a depth copy,
    // direct or offscreen; false when the programs cannot be had), DrawParticles per system
    // (false only when a buffer cannot be made), DrawParticlesEnd
    bool                DrawParticlesBegin          ( GFXTexture *pDepthTexture, float fNearClip, float fFarClip, bool bOffscreen );
    bool                DrawParticles               ( const GFXParticle *pParticles, uint32_t iCount, GFXTexture *pTexture, bool bAdditive,
                                                      bool bObjectSpace, float fOpacity, bool bFacingUp, bool bRotations,
                                                      bool bVelocityOriented, bool bVelocityScaled, float fSoftness, uint8_t iSheetColumns,
                                                      uint8_t iSheetRows, float fSheetFrequency, bool bSheetUseLifeTime, float fAspectRatio );
    bool                DrawParticlesEnd            ( );
    // Polygon trails as triangle strips (one per run of segments between pause marks) and curves
    // as coloured line strips, each between its Begin (false when the buffer or the programs
    // cannot be had) and End. DrawCurve is false only when the curve buffer cannot grow.
    bool                DrawTrailBegin              ( );
    bool                DrawTrail                   ( const GFXPolygonTrailInstance *pTrail, float fOpacity );
    bool                DrawTrailEnd                ( );
    bool                DrawCurveBegin              ( );
    bool                DrawCurve                   ( GFXCurve &oCurve, uint32_t iSegments, bool bAdditive, float fOpacity );
    bool                DrawCurveEnd                ( );
    // The ocean surface over the geometry sources bound by the caller (a triangle list): depth,
    // normal, foam (or the dummy texture), reflection and refraction maps on consecutive units,
    // special programs 3 or 4 with 38, 39 or 56, else a fixed-function projective fallback. Always true
    bool                DrawOcean                   ( GFXTexture *pDepthTexture, float fDepthAttenuation, float fNear, float fFar,
                                                      bool bFramebufferRefraction, GFXColor oUnderwaterFogColor, float fUnderwaterFogDensity,
                                                      GFXColor oReflectionColor, GFXTexture *pReflection, GFXTexture *pRefraction,
                                                      GFXTexture *pNormalMap, const Vector2 &vNormalMapOffset, float fNormalMapTiling,
                                                      GFXTexture *pFoamMap, const Vector2 &vFoamMapOffset, float fFoamMapTiling,
                                                      float fWavesAmplitude, float fReflectionNoiseScale, float fRefractionNoiseScale,
                                                      float fFresnelPower, float fFresnelBias, float fFullReflectionDistance, bool bWireframe );

    // Post-effect passes: one full-screen quad each, with a special program pair, into the current
    // target. A caller brackets them: DrawSfxBegin (quad, transforms, plain states; false when the
    // quad cannot be had), passes, DrawSfxEnd (bindings released; always true). A pass answers
    // false, drawing nothing, for a missing texture, programs not in use (unless it also draws
    // through the fixed pipeline) or a pair that cannot be set up. A texture that has neither a
    // power-of-two size nor device support for other sizes is read in pixels (rectangle variant of
    // the fragment program, coordinate scale = its size). Factors and strengths go to the programs
    enum SfxBlendType : uint8_t
    {
        kSfxBlendTypeReplace = 0, kSfxBlendTypeAlpha = 1, kSfxBlendTypeModulate = 2, kSfxBlendTypeModulate2X = 3,
        kSfxBlendTypeAddAlpha = 4, kSfxBlendTypeAddScaledTarget = 5, kSfxBlendTypeAdd = 6,
    };
    bool                DrawSfxBegin                ( );
    bool                DrawSfxEnd                  ( );
    void                SetupSfxBlendType           ( SfxBlendType eType, float fFactor );  // above 6: states left alone
    bool                DrawSfxColor                ( GFXColor oColor, SfxBlendType eType, float fFactor );
    bool                DrawSfxByPass               ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor );
    bool                DrawSfxAlphaReplicate       ( const GFXTexture *pTexture );
    bool                DrawSfxColorCopy            ( const GFXTexture *pTexture, bool bBlend );
    bool                DrawSfxMonochrome           ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float r, float g, float b );
    bool                DrawSfxMonochrome           ( const GFXTexture *pTexture, float fFactor, float r, float g, float b );
    bool                DrawSfxLuminance            ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor );
    bool                DrawSfxContrast             ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor );
    bool                DrawSfxSaturation           ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, const GFXTexture *pSecond,
                                                      float fAmount );
    bool                DrawSfxGamma                ( const GFXTexture *pTexture, float fGamma );
    bool                DrawSfxLumaInAlpha          ( const GFXTexture *pTexture );
    // Lookups are volume textures (the second one optional); filtering 0 or 3: nearest lookups
    bool                DrawSfxColorGrading         ( const GFXTexture *pTexture, float fFactor, const GFXTexture *pLookup0,
                                                      const GFXTexture *pLookup1, float fMix, uint8_t iLookupFiltering );
    bool                DrawSfxApplySoftShadows     ( const GFXTexture *pTexture );
    // Rectangle (x0, y0, x1, y1) in device coordinates; the scissor stays set after the pass
    bool                DrawSfxApplyOffscreenSoftParticles( const GFXTexture *pTexture, bool bAdditive, const Vector4 &vRect );
    bool                DrawSfxSobelU               ( const GFXTexture *, SfxBlendType, float ) { return true; }    // draw nothing
    bool                DrawSfxSobelV               ( const GFXTexture *, SfxBlendType, float ) { return true; }
    // Blur, bloom, motion and distortion passes. The blurs take seven taps 0.75, 1.75 and 2.75
    // texels x spread apart; the smart blur weighs them by packed depth (plain blur without it);
    // the passes ending in 2 keep the previous bloom x persistence; grid and mesh distort through
    // their own geometry (also without programs)
    bool                DrawSfxBlurU                ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread );
    bool                DrawSfxBlurV                ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread );
    bool                DrawSfxSmartBlurU           ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread,
                                                      const GFXTexture *pPackedDepth, float fNear, float fFar, float fTolerance );
    bool                DrawSfxSmartBlurV           ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread,
                                                      const GFXTexture *pPackedDepth, float fNear, float fFar, float fTolerance );
    bool                DrawSfxColorDownsample      ( const GFXTexture *pTexture );
    bool                DrawSfxHiPass               ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fThreshold,
                                                      float fSaturation );
    bool                DrawSfxHiPass2              ( const GFXTexture *pTexture, const GFXTexture *pPrevious, float fPersistence,
                                                      float fThreshold, float fSaturation );
    bool                DrawSfxDownsampleHiPass     ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fThreshold,
                                                      float fSaturation );
    bool                DrawSfxDownsampleHiPass2    ( const GFXTexture *pTexture, const GFXTexture *pPrevious, float fPersistence,
                                                      float fThreshold, float fSaturation );
    bool                DrawSfxBloomComposite       ( const GFXTexture *pTexture, float fTextureWeight, const GFXTexture *pBloom, float fBloomWeight );
    bool                DrawSfxMotionBlur           ( const GFXTexture *pTexture, const GFXTexture *pPrevious, float fWeight );
    bool                DrawSfxVelocityBlur         ( const GFXTexture *pTexture, SfxBlendType eType, float fStrength, const GFXTexture *pDepth,
                                                      const Matrix44 &oPrevViewProj, const Matrix44 &oCurrViewProjInv );
    bool                DrawSfxDistortion           ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fAmplitude,
                                                      float fSpeed, float fFrequency );
    // Addressing bytes: 1 clamp, any other value repeat
    bool                DrawSfxDistortionMap        ( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fStrength,
                                                      const GFXTexture *pMap, float fMapOffsetU, float fMapOffsetV, float fMapScaleU,
                                                      float fMapScaleV, uint8_t iAddressU, uint8_t iAddressV );
    bool                DrawSfxDistortionGrid       ( const GFXTexture *pTexture, GFXVertexBuffer *pGrid );    // triangle list
    bool                DrawSfxDistortionMesh       ( const GFXTexture *pTexture, const GFXMesh *pMesh );      // first subset
    bool                RunSmartBlur                ( bool bVertical, const GFXTexture *pTexture, SfxBlendType eType, float fFactor,
                                                      float fSpread, const GFXTexture *pDepth, float fFar, float fTolerance );
    // Depth-based and anti-aliasing passes. The copies write the depth buffer (test on, passing
    // always, for the pass); the passes that linearise depth refuse near <= 0 or far = near; the
    // occlusion pass takes 8, 16, 24 or 32 samples and needs the normal texture; the morphological
    // passes run in this order over a stencil cleared to 0 (their vertex programs have no text, so
    // they fail at program set-up on every back-end)
    bool                DrawSfxDepthCopy            ( const GFXTexture *pDepth );
    bool                DrawSfxColorAndDepthCopy    ( const GFXTexture *pColor, const GFXTexture *pDepth );
    bool                DrawSfxDepthLinearizeAndPack( const GFXTexture *pDepth, float fNear, float fFar );
    bool                DrawSfxDepthBlend           ( const GFXTexture *pBlurred, SfxBlendType eType, float fFactor, const GFXTexture *pDepth,
                                                      float fNear, float fFar, float fNearSharpness, float fFarBlurStart );
    bool                DrawSfxSSAO                 ( GFXColor oColor, SfxBlendType eType, float fFactor, float fRadius, float fStrength,
                                                      float fBias, float fFadeStart, float fFadeEnd, uint32_t iSamples,
                                                      const GFXTexture *pPackedDepth, const GFXTexture *pNormal, float fNear, float fFar,
                                                      const Matrix44 &oProj );
    bool                DrawSfxDepthOutline         ( GFXColor oColor, SfxBlendType eType, float fFactor, float fThreshold, float fWidth,
                                                      float fFadeStart, float fFadeEnd, const GFXTexture *pDepth, float fNear, float fFar );
    bool                DrawSfxMLAAColorEdgeDetection( const GFXTexture *pColor, float fThreshold );
    bool                DrawSfxMLAABlendWeightCalculation( const GFXTexture *pEdges, const GFXTexture *pArea );
    bool                DrawSfxMLAANeighborhoodBlending( const GFXTexture *pColor, const GFXTexture *pWeights );
    bool                DrawSfxFXAA                 ( const GFXTexture *pTexture );    // alpha holds luma
    // One pass as the common procedure runs it (GFXSfxPass.h)
    struct SfxPass;
    bool                RunSfxPass                  ( const SfxPass &p );
    bool                IsSfxPixelAddressed         ( const GFXTexture *p ) const;     // read in pixels, not normalised

    // The draw entry: the current geometry with the lights of both groups, then the projectors.
    // The pass kind is accepted and not read (the renderer passes 15). Always true
    enum DrawPass : uint32_t { kDrawPassDefault = 15 };
    bool                Draw                        ( bool bWireframe, bool bInvertCulling, DrawPass ePass, float fOpacity,
                                                      float fDepthBias, float fLineWidth );
    // The lights of a group in as many passes as the per-pass limits need (all additive when
    // bAlreadyDrawn); false when nothing was drawn or no fallback was left
    bool                Draw_Lights                 ( void *pContext, float fDepthBias, uint32_t iGroup, bool bAlreadyDrawn );
    bool                Draw_Projectors             ( void *pContext, float fDepthBias );    // one additive pass per projector
    struct ProjectedBounds { float fMinX, fMinY, fMaxX, fMaxY; };
    // x and y bounds of the box centre +- half size projected through m with the perspective divide
    static ProjectedBounds ComputeProjectedBoxBounds( const Matrix44 &m, const Vector3 &vCenter, const Vector3 &vHalfSize );

    // Texture units of one pass; without a usable map the dummy texture is bound
    bool                SetupBaseTexture            ( uint32_t iUnit );
    bool                SetupEffectTexture          ( uint32_t iUnit );
    bool                SetupNormalTexture          ( uint32_t iUnit );
    bool                SetupSpecularTexture        ( uint32_t iUnit );
    bool                SetupLightMapTexture        ( uint32_t iUnit );     // the caller makes sure a lightmap is set
    bool                SetupDummyTexture           ( uint32_t iUnit );
    bool                SetupNoiseTexture           ( uint32_t iUnit );     // false when the noise texture cannot be made
    void                SetupTextureFilteringAndAddressing( const GFXMaterial *pMat, uint32_t iUnit, bool bNoMipmaps, bool bForceClamp );
    // rotation: pivot in x and y, angle in z; null modifier: only the UV transform
    void                SetupTextureMappingModifier ( const GFXMaterial::TextureMappingModifier *pModifier, const Vector2 &vOffset,
                                                      const Vector2 &vScale, const Vector3 &vRotation, uint32_t iUnit );

    // Vertex streams of one pass and the clean-up after each primitive draw
    bool                SetupVPU_Streams            ( );
    void                PostDrawCleanup             ( );

    // Per-draw state. The skinning flags come from the program set-up; bUseVertexColors is written
    // by SetupVPU_Streams; the blending results by SetupRS (all reset by PostDrawCleanup)
    bool                bSkinning                   = false;
    bool                bSkinningByVertexProgram    = false;
    bool                bUseVertexColors            = false;
    bool                bNonUnitScale               = false;
    bool                bNeedsBlending              = false;
    bool                bTextureAlphaBlending       = false;
    float               fFinalOpacity               = 0.0f;
    GFXColor            oFinalDiffuse, oFinalFresnel, oFinalSpecular;
    // Lights of the pass being set up (directional, point, flagged point), filled by the light passes
    Array<GFXLight *, 0> aPassDirLights, aPassPntLights, aPassFlaggedPntLights;
    // Raised by the drawing families between their Begin and End: the primitive draw then takes its
    // vertex range (or, for shadows, its index count) from them
    bool                bDrawingShadow              = false;
    bool                bDrawing2D                  = false;
    bool                bDrawingParticles           = false;
    bool                bSoftParticles              = false;        // the particle run reads the depth copy
    bool                bOffscreenParticles         = false;        // the particle run draws into the offscreen texture
    bool                bDrawingTrails              = false;
    bool                bDrawingGrass               = false;
    bool                bDrawingCurves              = false;
    bool                IsInsideScene               ( ) const       { return bInsideScene; }
    float               GetAnimTime                 ( ) const       { return fAnimTime; }
    void                DumpContent                 ( );

    // Statistics of the last frame drawn (the draw and program code raise the current ones)
    uint32_t            GetLastFrameTotalDrawCalls  ( ) const       { return aFrameCounts[kStatLastDrawCalls]; }
    uint32_t            GetLastFrameTotalTriangles  ( ) const       { return aFrameCounts[kStatLastTriangles]; }
    uint32_t            GetLastFrameTotalVertices   ( ) const       { return aFrameCounts[kStatLastVertices]; }
    uint32_t            GetLastFrameTotalCompiledShaders( ) const   { return aFrameCounts[kStatLastCompiledShaders]; }
    uint32_t            GetLastFrameTotalLinkedShaders( ) const     { return aFrameCounts[kStatLastLinkedShaders]; }
    float               GetLastFrameTotalShaderCompileTime( ) const { return aFrameTimes[kStatLastCompileTime]; }
    float               GetLastFrameTotalShaderLinkTime( ) const    { return aFrameTimes[kStatLastLinkTime]; }
    void                Flush                       ( bool bWait );
    GFXColor           *GetClearColor               ( )             { return &oClearColor; } // read and written by the application

    // Render targets and output
    bool                SetOutputRoute              ( OutputRoute e )   { VELMO_GFX_JOURNAL_BOOL("SetOutputRoute", e) eOutputRoute = e; return true; }
    OutputRoute         GetOutputRoute              ( ) const       { return eOutputRoute; }
    uint16_t            GetCurrentRenderingSurfaceWidth ( ) const   { return iSurfaceWidth; }
    uint16_t            GetCurrentRenderingSurfaceHeight( ) const   { return iSurfaceHeight; }
    bool                IsRenderingToTexture        ( ) const       { return hCurrentRenderToTexture != 0; }
    bool                IsRenderingToFramebuffer    ( ) const       { return hCurrentRenderToTexture == 0; }
    bool                SetRenderTarget             ( GFXRenderTarget *p );
    bool                SetDefaultRenderTarget      ( );
    bool                GetDefaultRenderTarget      ( GFXRenderTarget **pOut ) const;   // false when there is none
    GFXRenderTarget    *GetDefaultRenderTarget      ( ) const       { return pDefaultRenderTarget; }
    GFXRenderTarget    *GetCurrentRenderTarget      ( ) const       { return pCurrentRenderTarget; }
    // Marks every other pixel row (bRows) or column in the stencil buffer, colour and depth untouched:
    // the two eyes of a stereo image then draw where the stencil is set and where it is clear
    bool                PrepareStencilForStereoRendering( bool bRows );

    // Back-end variants of the resource operations, one table per back-end, filled by each
    // back-end; an empty entry gets the answer of a back-end without that operation
    struct Variants
    {
        bool  (*pCreateOcclusionQuery)      ( GFXDevice &d, GFXHandle &hQuery )                     = nullptr;
        void  (*pDestroyOcclusionQuery)     ( GFXDevice &d, GFXHandle hQuery )                      = nullptr;
        bool  (*pBeginOcclusionQuery)       ( GFXDevice &d, GFXHandle hQuery )                      = nullptr;
        void  (*pEndOcclusionQuery)         ( GFXDevice &d, GFXHandle hQuery )                      = nullptr;
        bool  (*pCheckOcclusionQuery)       ( GFXDevice &d, GFXHandle hQuery, uint32_t &iSamples )  = nullptr;
        bool  (*pEnableRenderToFramebuffer) ( GFXDevice &d, GFXHandle hObject )                     = nullptr;
        bool  (*pDisableRenderToFramebuffer)( GFXDevice &d )                                        = nullptr;
        bool  (*pEnableRenderToTexture)     ( GFXDevice &d, GFXHandle hObject )                     = nullptr;
        bool  (*pDisableRenderToTexture)    ( GFXDevice &d )                                        = nullptr;
        bool  (*pCreateHardwareVertexBuffer)( GFXDevice &d, GFXHandle &h, uint32_t iVertexSize, uint32_t iSize,
                                              uint32_t iUsage, uint32_t iDeviceFlags, uint32_t iFormat ) = nullptr;
        bool  (*pUpdateHardwareVertexBuffer)( GFXDevice &d, GFXHandle h, uint32_t iOffset, uint32_t iSize,
                                              const void *pData, uint32_t iOption )                 = nullptr;
        void  (*pDestroyHardwareVertexBuffer)( GFXDevice &d, GFXHandle &h )                         = nullptr;
        bool  (*pCreateHardwareIndexBuffer) ( GFXDevice &d, GFXHandle &h, uint32_t iIndexSize, uint32_t iSize,
                                              uint32_t iUsage, uint32_t iDeviceFlags )              = nullptr;
        bool  (*pUpdateHardwareIndexBuffer) ( GFXDevice &d, GFXHandle h, uint32_t iOffset, uint32_t iSize,
                                              const void *pData, uint32_t iOption )                 = nullptr;
        void  (*pDestroyHardwareIndexBuffer)( GFXDevice &d, GFXHandle &h )                          = nullptr;

        // Textures and render buffers. A creation reads at most iDataBytes bytes of pData and refuses
        // data shorter than the levels it specifies; a handle is 0 after a failed creation.
        bool  (*pCreateHardwareRenderBuffer)( GFXDevice &d, GFXHandle &hBuffer, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight,
                                              GFXHandle &hSecond )                                  = nullptr;
        void  (*pDestroyHardwareRenderBuffer)( GFXDevice &d, GFXHandle &hBuffer, GFXHandle &hSecond ) = nullptr;
        bool  (*pCreateHardwareTexture2D)   ( GFXDevice &d, GFXHandle &hTexture, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight,
                                              uint32_t iMipCount, uint32_t eUsage, uint32_t iFlags, const void *pData, uint64_t iDataBytes,
                                              uint32_t eDataFormat, GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t iBorderColor ) = nullptr;
        bool  (*pUpdateHardwareTexture2D)   ( GFXDevice &d, GFXHandle hTexture, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth,
                                              uint32_t iHeight, uint32_t iRowLength, const void *pData, uint32_t eDataFormat,
                                              GFXHandle hPixelBuffer, uint32_t iFlags )             = nullptr;
        void  (*pDestroyHardwareTexture2D)  ( GFXDevice &d, GFXHandle &hTexture, GFXHandle &hPixelBuffer, GFXHandle &hSecond ) = nullptr;
        bool  (*pCreateHardwareTexture3D)   ( GFXDevice &d, GFXHandle &hTexture, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight,
                                              uint32_t iDepth, uint32_t iMipCount, uint32_t eUsage, uint32_t iFlags, const void *pData,
                                              uint64_t iDataBytes, uint32_t eDataFormat, GFXHandle &hPixelBuffer, GFXHandle &hSecond,
                                              uint32_t iBorderColor )                               = nullptr;
        void  (*pDestroyHardwareTexture3D)  ( GFXDevice &d, GFXHandle &hTexture, GFXHandle &hPixelBuffer, GFXHandle &hSecond ) = nullptr;
        bool  (*pCreateHardwareTextureCUBE) ( GFXDevice &d, GFXHandle &hTexture, uint32_t eFormat, uint32_t iSize, uint32_t iMipCount,
                                              const void *const aFaces[6], uint64_t iFaceBytes, uint32_t eDataFormat ) = nullptr;
        bool  (*pUpdateHardwareTextureCUBE) ( GFXDevice &d, GFXHandle hTexture, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth,
                                              uint32_t iHeight, const void *const aFaces[6], uint32_t eDataFormat ) = nullptr;
        void  (*pDestroyHardwareTextureCUBE)( GFXDevice &d, GFXHandle &hTexture )                   = nullptr;

        // Off-screen drawing objects: *pHandle receives the object (0 on failure)
        bool  (*pCreateRenderToFramebufferObject)( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2,
                                              GFXHandle *pHandle )                                  = nullptr;
        void  (*pDestroyRenderToFramebufferObject)( GFXDevice &d, GFXHandle *pHandle )              = nullptr;
        bool  (*pCreateRenderToTextureObject)( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2,
                                              GFXHandle *pHandle )                                  = nullptr;
        void  (*pDestroyRenderToTextureObject)( GFXDevice &d, GFXHandle *pHandle )                  = nullptr;
    };
    static Variants     oVariantsGL, oVariantsDX9, oVariantsDX11, oVariantsNULL;

    // One off-screen drawing object: its textures and the owner's handle variable, so that a
    // rebuilt object can write its new handle back
    struct FBOData
    {
        GFXTexture *pColor      = nullptr;
        GFXTexture *pDepth      = nullptr;                  // a render buffer when its usage is 3
        GFXTexture *pColor2     = nullptr;
        GFXHandle  *pHandle     = nullptr;
    };
    const Variants     *GetVariants                 ( ) const;      // by the driver byte; null for none

    // Occlusion queries
    bool                CreateOcclusionQuery        ( GFXHandle &hQuery );      // false without the capability
    void                DestroyOcclusionQuery       ( GFXHandle hQuery );       // nothing while not initialised
    bool                BeginOcclusionQuery         ( GFXHandle hQuery );
    void                EndOcclusionQuery           ( GFXHandle hQuery );
    bool                CheckOcclusionQuery         ( GFXHandle hQuery, uint32_t &iSamples );
    // The bound geometry drawn once per matrix, each instance inside its own query, through the draw
    // entry with an identity model matrix; false for no instances or no matrices, else Draw's answer
    bool                SubmitInstancedOcclusionQueries( uint32_t iCount, const Matrix44 *pMatrices, const GFXHandle *pQueries );

    // Vertex and index buffers: the buffers call these for their device copies (size in bytes;
    // option 0 none, 1 discard, 2 no-overwrite). Destroy does nothing while uninitialised; on
    // Direct3D it also drops the handle from its live list and zeroes it.
    bool                CreateHardwareVertexBuffer  ( GFXHandle &h, uint32_t iVertexSize, uint32_t iSize, uint32_t iUsage,
                                                      uint32_t iDeviceFlags, uint32_t iFormat );
    bool                UpdateHardwareVertexBuffer  ( GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption );
    void                DestroyHardwareVertexBuffer ( GFXHandle &h );
    bool                CreateHardwareIndexBuffer   ( GFXHandle &h, uint32_t iIndexSize, uint32_t iSize, uint32_t iUsage, uint32_t iDeviceFlags );
    bool                UpdateHardwareIndexBuffer   ( GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption );
    void                DestroyHardwareIndexBuffer  ( GFXHandle &h );

    // Geometry sources of the next draw, counted: a setter does nothing for the current buffer,
    // else releases the old one and references the new one (null allowed)
    bool                SetVertexSource             ( GFXVertexBuffer *p );
    bool                SetColorSource              ( GFXVertexBuffer *p );
    bool                SetTangentSource            ( GFXVertexBuffer *p );
    bool                SetLightMapSource           ( GFXVertexBuffer *p );
    bool                SetIndexSource              ( GFXIndexBuffer *p );
    GFXVertexBuffer    *GetVertexSource             ( ) const       { return pVertexSource; }
    GFXVertexBuffer    *GetColorSource              ( ) const       { return pColorSource; }
    GFXVertexBuffer    *GetTangentSource            ( ) const       { return pTangentSource; }
    GFXVertexBuffer    *GetLightMapSource           ( ) const       { return pLightMapSource; }
    GFXIndexBuffer     *GetIndexSource              ( ) const       { return pIndexSource; }

    // Textures and render buffers (the back-end's answer; destroys do nothing while not initialised)
    bool                CreateHardwareRenderBuffer  ( GFXHandle &hBuffer, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, GFXHandle &hSecond );
    void                DestroyHardwareRenderBuffer ( GFXHandle &hBuffer, GFXHandle &hSecond );
    bool                CreateHardwareTexture2D     ( GFXHandle &hTexture, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iMipCount,
                                                      uint32_t eUsage, uint32_t iFlags, const void *pData, uint64_t iDataBytes, uint32_t eDataFormat,
                                                      GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t iBorderColor );
    bool                UpdateHardwareTexture2D     ( GFXHandle hTexture, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                                      uint32_t iRowLength, const void *pData, uint32_t eDataFormat, GFXHandle hPixelBuffer, uint32_t iFlags );
    void                DestroyHardwareTexture2D    ( GFXHandle &hTexture, GFXHandle &hPixelBuffer, GFXHandle &hSecond );
    bool                CreateHardwareTexture3D     ( GFXHandle &hTexture, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iDepth,
                                                      uint32_t iMipCount, uint32_t eUsage, uint32_t iFlags, const void *pData, uint64_t iDataBytes,
                                                      uint32_t eDataFormat, GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t iBorderColor );
    bool                UpdateHardwareTexture3D     ( )                     { return false; }   // no back-end updates 3D textures
    void                DestroyHardwareTexture3D    ( GFXHandle &hTexture, GFXHandle &hPixelBuffer, GFXHandle &hSecond );
    bool                CreateHardwareTextureCUBE   ( GFXHandle &hTexture, uint32_t eFormat, uint32_t iSize, uint32_t iMipCount,
                                                      const void *const aFaces[6], uint64_t iFaceBytes, uint32_t eDataFormat );
    bool                UpdateHardwareTextureCUBE   ( GFXHandle hTexture, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                                      const void *const aFaces[6], uint32_t eDataFormat );
    void                DestroyHardwareTextureCUBE  ( GFXHandle &hTexture );
    uint32_t            GetLiveTexture2DCount       ( ) const       { return aLiveTextures2D.GetCount(); }
    bool                GetDummyTexture             ( GFXTexture **pOut ) const { *pOut = pDummyTexture; return pDummyTexture != nullptr; }
    GFXMaterial        *GetDummyMaterial            ( ) const       { return pDummyMaterial; }
    const float        *GetHemisphereKernel         ( ) const       { return &aHemisphereKernel[0][0]; }   // 32 x (x, y, z, 0)

    // Off-screen drawing objects binding textures as the drawing target; destroy zeroes the handle
    bool                CreateRenderToFramebufferObject( GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle );
    void                DestroyRenderToFramebufferObject( GFXHandle *pHandle );
    bool                CreateRenderToTextureObject ( GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle );
    void                DestroyRenderToTextureObject( GFXHandle *pHandle );

    // Texture sources of the next draws, counted: nothing for the current one, else the old one is
    // released and the new one referenced (null allowed)
    bool                SetLightMap                 ( GFXTexture *p );
    GFXTexture         *GetLightMap                 ( ) const       { return pLightMap; }
    bool                SetShadowColorTexture       ( uint8_t i, GFXTexture *p );
    bool                SetShadowDepthTexture       ( uint8_t i, GFXTexture *p );
    bool                GetShadowColorTexture       ( uint8_t i, GFXTexture **pOut ) const { *pOut = aShadowColorTextures[i]; return true; }
    bool                GetShadowDepthTexture       ( uint8_t i, GFXTexture **pOut ) const { *pOut = aShadowDepthTextures[i]; return true; }

    // Material of the next draws, counted like the sources; the lightmap's constant offset and scale
    bool                SetMaterial                 ( GFXMaterial *p );
    GFXMaterial        *GetMaterial                 ( ) const       { return pMaterial; }
    bool                SetLightMapMappingModifier  ( const Vector2 &vOffset, const Vector2 &vScale );
    const GFXMaterial::TextureMappingModifier &GetLightMapMappingModifier( ) const { return oLightMapMappingModifier; }

    // Render-target switches: the viewport is set up again when the back-end reports success
    bool                EnableRenderToFramebuffer   ( GFXHandle hObject );
    bool                DisableRenderToFramebuffer  ( );
    bool                EnableRenderToTexture       ( GFXHandle hObject );      // viewport and scissor zeroed first
    bool                DisableRenderToTexture      ( );

    // Matrices and view
    bool                SetModelMatrix              ( const Matrix44 *pModel, const Matrix44 *pInverse );  // inverse computed when null
    bool                GetModelMatrix              ( Matrix44 *p ) const   { *p = oModelMatrix; return true; }
    bool                SetViewMatrix               ( const Matrix44 *pView, const Matrix44 *pInverse );
    bool                GetViewMatrix               ( Matrix44 *p ) const   { *p = oViewMatrix; return true; }
    bool                GetViewMatrixInv            ( Matrix44 *p ) const   { *p = oViewMatrixInv; return true; }
    bool                SetProjMatrix               ( const Matrix44 *p )   { VELMO_GFX_JOURNAL_BOOL("SetProjMatrix", p) oProjMatrix = *p; return true; }
    bool                GetProjMatrix               ( Matrix44 *p ) const   { *p = oProjMatrix; return true; }
    bool                SetShadowMatrix             ( uint8_t i, const Matrix44 *p ) { VELMO_GFX_JOURNAL_BOOL("SetShadowMatrix", i, p) aShadowMatrices[i] = *p; return true; }
    bool                GetShadowMatrix             ( uint8_t i, Matrix44 *p ) const { *p = aShadowMatrices[i]; return true; }
    bool                SetTileOffsetAndScale       ( const Vector2 &vOffset, const Vector2 &vScale ) { VELMO_GFX_JOURNAL_BOOL("SetTileOffsetAndScale", vOffset, vScale) vTileOffset = vOffset; vTileScale = vScale; return true; }
    bool                AddSkinMatrix               ( const Matrix44 *p )   { VELMO_GFX_JOURNAL_BOOL("AddSkinMatrix", p) aSkinMatrices.Add(p); return true; }
    bool                RemoveAllSkinMatrices       ( )                     { VELMO_GFX_JOURNAL_BOOL("RemoveAllSkinMatrices") aSkinMatrices.RemoveAll(false); return true; }
    const Vector3      &GetEyePosition              ( ) const       { return vEyePosition; }
    const Vector3      &GetRightAxis                ( ) const       { return vRightAxis; }
    const Vector3      &GetUpAxis                   ( ) const       { return vUpAxis; }
    const Vector3      &GetFrontAxis                ( ) const       { return vFrontAxis; }

    // Colours, fog, lights, projectors, primitives
    bool                SetGlobalAmbient            ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetGlobalAmbient", c) oGlobalAmbient = c; return true; }
    bool                SetShadowAmbient            ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetShadowAmbient", c) oShadowAmbient = c; return true; }
    bool                EnableFog                   ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableFog", b) bFogEnabled = b; return true; }
    bool                EnableDistanceFog           ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableDistanceFog", b) bDistanceFog = b; return true; }
    bool                EnableHeightFog             ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableHeightFog", b) bHeightFog = b; return true; }
    bool                EnableModulatedFog          ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableModulatedFog", b) bModulatedFog = b; return true; }
    bool                SetFogDensity               ( float a, float b, float c ) { VELMO_GFX_JOURNAL_BOOL("SetFogDensity", a, b, c) aFogDensity[0] = a; aFogDensity[1] = b; aFogDensity[2] = c; return true; }
    bool                SetFogColor                 ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetFogColor", c) oFogColor = c; return true; }
    bool                SetHeightFogLevel           ( float f )     { VELMO_GFX_JOURNAL_BOOL("SetHeightFogLevel", f) fHeightFogLevel = f; return true; }
    bool                SetHeightFogDensityFactor   ( float f )     { VELMO_GFX_JOURNAL_BOOL("SetHeightFogDensityFactor", f) fHeightFogDensityFactor = f; return true; }
    bool                SetDistanceFogStart         ( float f )     { VELMO_GFX_JOURNAL_BOOL("SetDistanceFogStart", f) fDistanceFogStart = f; return true; }
    bool                IsFogEnabled                ( ) const       { return bFogEnabled; }
    bool                AddLight                    ( GFXLight *p );
    bool                RemoveAllLights             ( );
    const Array<GFXLight *, 0> &GetDirLights        ( uint32_t iSet ) const { return aDirLights[iSet]; }
    const Array<GFXLight *, 0> &GetPntLights        ( uint32_t iSet ) const { return aPntLights[iSet]; }
    const Array<GFXLight *, 0> &GetFlaggedPntLights ( uint32_t iSet ) const { return aFlaggedPntLights[iSet]; }
    bool                AddProjector                ( const Box &oBox, const Matrix44 *pView, const Matrix44 *pProjection, float fNear, float fFar,
                                                      uint8_t iMapKind, Resource *pMap, GFXColor oColor, uint8_t iBlendKind );
    bool                RemoveAllProjectors         ( )             { VELMO_GFX_JOURNAL_BOOL("RemoveAllProjectors") aProjectors.RemoveAll(false); return true; }
    bool                EnableProjectors            ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableProjectors", b) bProjectorsEnabled = b; return true; }
    uint32_t            GetProjectorCount           ( ) const       { return aProjectors.GetCount(); }
    const GFXProjector &GetProjectorAt              ( uint32_t i ) const { return aProjectors[i]; }
    bool                SetPrimitiveType            ( PrimitiveType e ) { VELMO_GFX_JOURNAL_BOOL("SetPrimitiveType", e) ePrimitiveType = e; return true; }
    bool                GetPrimitiveType            ( PrimitiveType &e ) const { e = ePrimitiveType; return true; }

    // Material overrides: the draw code blends material value x (1 - weight) + override x weight
    enum OverriddenMap : uint32_t { kMapBase = 0, kMapEffect, kMapNormal, kMapSpecular, kOverriddenMapCount };
    struct Override { float fValue = 0.0f; float fWeight = 0.0f; };
    bool                SetMaterialOverriddenEmissive   ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenEmissive", c) oOverriddenEmissive = c; return true; }
    bool                SetMaterialOverriddenAmbient    ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenAmbient", c) oOverriddenAmbient = c; return true; }
    bool                SetMaterialOverriddenDiffuse    ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenDiffuse", c) oOverriddenDiffuse = c; return true; }
    bool                SetMaterialOverriddenSpecular   ( GFXColor c )  { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenSpecular", c) oOverriddenSpecular = c; return true; }
    bool                SetMaterialOverriddenFresnel    ( GFXColor c, float f ) { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenFresnel", c, f) oOverriddenFresnel = c; fOverriddenFresnel = f; return true; }
    bool                SetMaterialOverriddenShininess  ( float v, float w ) { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenShininess", v, w) oOverriddenShininess = { v, w }; return true; }
    bool                SetMaterialOverriddenEffectIntensity( float v, float w ) { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenEffectIntensity", v, w) oOverriddenEffectIntensity = { v, w }; return true; }
    bool                SetMaterialOverriddenNormalMapIntensity( float v, float w ) { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenNormalMapIntensity", v, w) oOverriddenNormalMapIntensity = { v, w }; return true; }
    bool                SetMaterialOverriddenOpacity    ( float v, float w ) { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenOpacity", v, w) oOverriddenOpacity = { v, w }; return true; }
    bool                SetMaterialOverriddenAlphaRef   ( float v, float w ) { VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenAlphaRef", v, w) oOverriddenAlphaRef = { v, w }; return true; }
    bool                SetMaterialOverriddenBaseMap    ( Resource *p, uint8_t iKind );     // counted
    bool                SetMaterialOverriddenEffectMap  ( Resource *p, uint8_t iKind );
    bool                SetMaterialOverriddenNormalMap  ( Resource *p, uint8_t iKind );
    bool                SetMaterialOverriddenSpecularMap( Resource *p, uint8_t iKind );
    bool                SetMaterialAdditionalBaseMapUVOffset    ( const Vector2 &v );   // in use unless exactly (0, 0)
    bool                SetMaterialAdditionalBaseMapUVScale     ( const Vector2 &v );   // in use unless exactly (1, 1)
    bool                SetMaterialAdditionalBaseMapUVRotation  ( const Vector3 &v );   // in use when |angle (z)| >= 1e-6
    bool                SetMaterialAdditionalEffectMapUVOffset  ( const Vector2 &v );
    bool                SetMaterialAdditionalEffectMapUVScale   ( const Vector2 &v );
    bool                SetMaterialAdditionalEffectMapUVRotation( const Vector3 &v );
    bool                ResetMaterialOverrides      ( );
    bool                BackupMaterialOverrides     ( )             { return true; }
    bool                RestoreMaterialOverrides    ( )             { return true; }
    GFXColor            GetMaterialOverriddenDiffuse( ) const       { return oOverriddenDiffuse; }
    Override            GetMaterialOverriddenOpacity( ) const       { return oOverriddenOpacity; }
    Resource           *GetMaterialOverriddenMap    ( OverriddenMap e ) const { return aOverriddenMaps[e]; }
    uint8_t             GetMaterialOverriddenMapKind( OverriddenMap e ) const { return aOverriddenMapKinds[e]; }
    bool                IsAdditionalUVInUse         ( uint32_t i ) const { return aAdditionalUVInUse[i]; }  // base offset, scale, rotation, effect offset, scale, rotation

    // Settings
    bool                SetMaxPixelLightPerPass     ( uint8_t n );
    bool                SetMaxVertexLightPerPass    ( uint8_t n );
    uint32_t            GetLightLimit               ( LightLimit e ) const { return aLightLimits[e]; }
    bool                SetTextureAnisotropy        ( uint32_t n );
    bool                GetTextureAnisotropy        ( uint32_t *p ) const   { *p = iTextureAnisotropy; return true; }
    bool                SetTextureMipmapBias        ( float f );
    bool                GetTextureMipmapBias        ( float *p ) const      { *p = fTextureMipmapBias; return true; }
    bool                SetViewportRotation         ( int16_t i )   { VELMO_GFX_JOURNAL_BOOL("SetViewportRotation", i) iViewportRotation = i; return true; }
    int16_t             GetViewportRotation         ( ) const       { return iViewportRotation; }
    bool                EnableVertexPrograms        ( bool b );
    bool                EnableFragmentPrograms      ( bool b );
    bool                EnablePerPixelLighting      ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnablePerPixelLighting", b) return bPerPixelLighting = b && oCaps.bFragmentPrograms; }
    bool                EnablePackedDepthOutput     ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnablePackedDepthOutput", b) return bPackedDepthOutput = b && oCaps.bFragmentPrograms; }
    bool                EnableEyeSpaceNormalOutputToRT0( bool b )   { VELMO_GFX_JOURNAL_BOOL("EnableEyeSpaceNormalOutputToRT0", b) return bEyeSpaceNormalOutputToRT0 = b && oCaps.bFragmentPrograms; }
    bool                EnableEyeSpaceNormalOutputToRT1( bool b )   { VELMO_GFX_JOURNAL_BOOL("EnableEyeSpaceNormalOutputToRT1", b) return bEyeSpaceNormalOutputToRT1 = b && oCaps.bFragmentPrograms; }
    bool                EnableVerticalFlip          ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableVerticalFlip", b) return bVerticalFlip = b; }
    bool                EnableLightmapNearestFiltering( bool b )    { VELMO_GFX_JOURNAL_BOOL("EnableLightmapNearestFiltering", b) return bLightmapNearestFiltering = b; }
    bool                EnableSlopeScaleDepthBias   ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableSlopeScaleDepthBias", b) return bSlopeScaleDepthBias = b; }
    bool                UseMultiSampling            ( ) const       { return bMultiSampling; }
    bool                UseVertexPrograms           ( ) const       { return bVertexProgramsInUse; }
    bool                UseFragmentPrograms         ( ) const       { return bFragmentProgramsInUse; }
    bool                UsePerPixelLighting         ( ) const       { return bPerPixelLighting; }
    bool                UseVerticalFlip             ( ) const       { return bVerticalFlip; }
    bool                UseLightmapNearestFiltering ( ) const       { return bLightmapNearestFiltering; }
    bool                UseSlopeScaleDepthBias      ( ) const       { return bSlopeScaleDepthBias; }
    bool                EnableShadersDumping        ( bool b )      { bShadersDumping = b; return true; }  // read by DumpProgramToFile
    bool                IsShadersDumpingEnabled     ( ) const       { return bShadersDumping; }
    bool                SetColorBufferAcces         ( bool r, bool g, bool b, bool a );
    bool                SetColorBufferAcces         ( bool b )      { return SetColorBufferAcces(b, b, b, b); }
    bool                SetDepthBufferAcces         ( bool bTest, bool bWrite );
    const Vector2      &GetViewportPixelSize        ( ) const       { return vViewportSizeInverse; }
    const Vector2      &GetViewportPixelSizeInv     ( ) const       { return vViewportSize; }
    float               GetViewportAspect           ( ) const       { return fViewportAspect; }
    uint16_t            GetViewportX                ( ) const       { return iViewportX; }
    uint16_t            GetViewportY                ( ) const       { return iViewportY; }
    uint16_t            GetViewportWidth            ( ) const       { return iViewportWidth; }
    uint16_t            GetViewportHeight           ( ) const       { return iViewportHeight; }
    float               GetDisplayHorizontalStretchFactor( ) const  { return fDisplayHorizontalStretchFactor; }

    // Shadows
    bool                SetShadowFadeDistance       ( float f )     { VELMO_GFX_JOURNAL_BOOL("SetShadowFadeDistance", f) fShadowFadeDistance = f; return true; }
    bool                SetShadowClipDistance       ( float f )     { VELMO_GFX_JOURNAL_BOOL("SetShadowClipDistance", f) fShadowClipDistance = f; return true; }
    bool                SetShadowPCFScale           ( float f )     { VELMO_GFX_JOURNAL_BOOL("SetShadowPCFScale", f) fShadowPCFScale = f; return true; }
    bool                SetShadowPCFSamples         ( uint8_t n )   { VELMO_GFX_JOURNAL_BOOL("SetShadowPCFSamples", n) iShadowPCFSamples = n; return true; }
    bool                SetShadowNormalAttenuation  ( bool b )      { VELMO_GFX_JOURNAL_BOOL("SetShadowNormalAttenuation", b) bShadowNormalAttenuation = b; return true; }
    bool                SetShadowSplitDistance      ( uint8_t i, float f ) { VELMO_GFX_JOURNAL_BOOL("SetShadowSplitDistance", i, f) aShadowSplitDistances[i] = f; return true; }

    // Shadow passes of the renderer: the pass drawing shadow casters into a light view, the offscreen
    // pass flag (light views and reflections), whether offscreen passes are drawn into the frame buffer
    // and copied back (the frame is then restored from its copy), and the shadow depth bias the
    // shadow manager starts from
    bool                EnableShadowCasterPass      ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableShadowCasterPass", b) bShadowCasterPass = b; return true; }
    bool                IsShadowCasterPass          ( ) const       { return bShadowCasterPass; }
    bool                EnableOffscreenPass         ( bool b )      { VELMO_GFX_JOURNAL_BOOL("EnableOffscreenPass", b) bOffscreenPass = b; return true; }
    bool                IsOffscreenPass             ( ) const       { return bOffscreenPass; }
    bool                bShadowCasterPass           = false;
    bool                bOffscreenPass              = false;
    bool                bFramebufferRestore         = false;
    float               fShadowDepthBias            = 0.0f;

    // Shadow draws: each receiver drawn again over the lit frame between a begin and an end call,
    // with its vertex and index sources set. Map shadows read the maps set above on units 0 to 3
    // (shadow matrix i holds the eye-linear generation planes S, T, R, Q of map i); soft shadows
    // project shadow colour texture 0 over the screen. Both multiply the frame by their overlay
    bool                DrawShadowBegin             ( bool bAdditive );
    bool                DrawShadow                  ( bool bPlain, const Vector3 *pLightDirection, const Vector3 *pLightPosition,
                                                      float fLightRange, float fBias, bool bFade );   // false when the vertex set-up fails
    bool                DrawShadowEnd               ( );
    bool                DrawSoftShadowBegin         ( );            // false, nothing changed, without shadow colour texture 0
    bool                DrawSoftShadow              ( );
    bool                DrawSoftShadowEnd           ( );
    bool                SetupShadowColorTexture     ( uint8_t iMap, uint32_t iUnit );
    bool                SetupShadowDepthTexture     ( uint8_t iMap, uint32_t iUnit );
    const Matrix44     &GetSoftShadowTextureMatrix  ( ) const       { return oSoftShadowTextureMatrix; }

    // Program identifiers: the per-draw feature records, one byte per field (units 4-7 of the
    // coordinate generation and texture matrix arrays never reach an identifier)
    struct VPUConfig
    {
        uint8_t     iSkinWeights            = 0;
        uint8_t     iDirLights              = 0;
        uint8_t     iPntLights              = 0;
        uint8_t     iAttLights              = 0;
        uint8_t     iPntLightsStrong        = 0;
        uint8_t     iAttLightsStrong        = 0;
        uint8_t     bVertexColorPreLighting = 0;
        uint8_t     bVertexAlpha            = 0;
        uint8_t     bPerPixelLighting       = 0;
        uint8_t     bTangentSpace           = 0;
        uint8_t     bLightMap               = 0;
        uint8_t     bDistanceFog            = 0;
        uint8_t     bHeightFog              = 0;
        uint8_t     bModulatedFog           = 0;
        uint8_t     bTexCoord1              = 0;
        uint8_t     bEyePosition            = 0;
        uint8_t     bEyeNormal              = 0;
        uint8_t     bVertexSpecular         = 0;
        uint8_t     bPackedDepth            = 0;
        uint8_t     iUnused19               = 0;
        uint8_t     aTexGen[8]              = { };  // 0 none, 1 sphere map, 2 object linear, 3 eye linear
        uint8_t     aTexMatrix[8]           = { };
    };
    struct FPUConfig
    {
        uint8_t     iDirLights              = 0;
        uint8_t     iPntLights              = 0;
        uint8_t     iAttLights              = 0;
        uint8_t     iPntLightsStrong        = 0;
        uint8_t     iAttLightsStrong        = 0;
        uint8_t     iEffectType             = 0;
        uint8_t     bGeneric                = 0;
        uint8_t     bVertexAlpha            = 0;
        uint8_t     bFog                    = 0;
        uint8_t     bAlphaTest              = 0;
        uint8_t     bSpecularMap            = 0;
        uint8_t     bNormalMap              = 0;
        uint8_t     bNormalMapAlpha         = 0;
        uint8_t     bLightMap               = 0;
        uint8_t     bSharpLighting          = 0;
        uint8_t     bPixelSpecular          = 0;
        uint8_t     bNormalMapUsesMap0UVs   = 0;
        uint8_t     bSpecularMapUsesMap0UVs = 0;
        uint8_t     bEffectMap0AlphaMode2   = 0;
        uint8_t     bFresnelOpacity         = 0;
        uint8_t     bFresnel                = 0;
        uint8_t     bFresnelInvOpacity      = 0;
        uint8_t     iUnused22               = 0;
        uint8_t     bEffectIntensity        = 0;
        uint8_t     bNormalMapIntensity     = 0;
        uint8_t     bEffectMap0Modifier5    = 0;
        uint8_t     bEffectMap1Modifier5    = 0;
        uint8_t     bFramebufferMap         = 0;
        uint8_t     bEffectMap0AlphaMode3   = 0;
        uint8_t     bEyeNormalToRT0         = 0;
        uint8_t     bEyeNormalToRT1         = 0;
        uint8_t     bPackedDepth            = 0;
    };
    VPUConfig           oVPUConfig;                 // rebuilt for every pass, zeroed after each draw
    FPUConfig           oFPUConfig;
    float               fEffectIntensity            = 1.0f;
    float               fNormalMapIntensity         = 1.0f;

    uint64_t            GetGenericVertexProgramID   ( const VPUConfig &c ) const;  // 0 without vertex programs
    uint64_t            GetGenericFragmentProgramID ( const FPUConfig &c ) const;  // 0 without fragment programs
    static uint128      GetLinkedProgramID          ( uint64_t iVertexId, uint64_t iFragmentId ) { return uint128(iVertexId, iFragmentId); }
    static uint64_t     GetDowngradedGenericVertexProgramID  ( uint64_t i ) { return i; }
    static uint64_t     GetDowngradedGenericFragmentProgramID( uint64_t i ) { return i; }
    static uint64_t     GetPlatformValidShaderID    ( uint32_t iPlatform, uint8_t iKind, uint8_t iStage, uint64_t iId );
    static void         FormatProgramID             ( uint64_t iId, char (&aOut)[17] );    // "%08x%08x", high half first
    // Texture maps of a generic fragment program by unit (the program reads texture[n] for map n
    // of the list); the fragment set-up binds the same list
    enum ProgramMap : uint8_t { kProgramMapLight = 0, kProgramMapBase, kProgramMapEffect, kProgramMapNormal, kProgramMapSpecular };
    struct ProgramUnits
    {
        uint8_t     iCount      = 0;
        ProgramMap  aMaps[8]    = { };
    };
    static ProgramUnits GetGenericFragmentProgramUnits( uint64_t iId );

    // Program records and caches. A device identifier of 0 is no program; kProgramFailed marks a
    // program whose creation failed (kept until the caches are emptied)
    static constexpr GFXHandle kProgramFailed = ~GFXHandle(0);
    struct VertexProgram
    {
        GFXHandle   iDeviceID               = 0;
        Buffer     *pByteCode               = nullptr;  // owned copy of the compiled code (Direct3D)
        uint32_t    iByteCodeSize           = 0;        // Direct3D 11
        uint16_t    iInstructions           = 0;        // statistics: OpenGL only
        uint16_t    iParameters             = 0;
        uint16_t    iAttributes             = 0;
        uint16_t    iTemporaries            = 0;
        uint16_t    iMatrices               = 0;        // skin matrices the generic program declares
        uint16_t    iLength                 = 0;        // text length, counted in the device memory counters (OpenGL)
    };
    struct FragmentProgram
    {
        GFXHandle   iDeviceID               = 0;
        GFXHandle   iData                   = 0;        // stays 0
        uint16_t    iTexInstructions        = 0;        // statistics: OpenGL only
        uint16_t    iAluInstructions        = 0;
        uint16_t    iTexIndirections        = 0;
        uint16_t    iParameters             = 0;
        uint16_t    iAttributes             = 0;
        uint16_t    iTemporaries            = 0;
        uint16_t    iLength                 = 0;
    };
    struct LinkedProgram
    {
        const Buffer *pByteCode             = nullptr;  // the vertex program's code (not owned)
        uint16_t    iEntryCount             = 0;        // per-pair entries cached by the back-end's commit
        void       *aTables[3]              = { };      // the back-end's per-pair tables
    };
    struct ProgramCaches
    {
        IntegerHashTable64<VertexProgram, 0>    oGenericVertex, oSpecialVertex;
        IntegerHashTable64<FragmentProgram, 0>  oGenericFragment, oSpecialFragment;
        IntegerHashTable128<LinkedProgram, 0>   oGenericLinked, oSpecialLinked;
    };
    struct LookupIndex                              // the caches' look-up accelerator (below)
    {
        Array<uint32_t, 0>  aSlots;
        uint32_t            iMask       = 0;
        uint32_t            iBuiltCount = 0;
    };
    ProgramCaches      &GetProgramCaches            ( )             { return oProgramCaches; }
    const ProgramCaches &GetProgramCaches           ( ) const       { return oProgramCaches; }
    GFXHandle           GetGenericVertexProgramDeviceID  ( uint64_t i ) const;     // 0 when absent
    GFXHandle           GetSpecialVertexProgramDeviceID  ( uint64_t i ) const;
    GFXHandle           GetGenericFragmentProgramDeviceID( uint64_t i ) const;
    GFXHandle           GetSpecialFragmentProgramDeviceID( uint64_t i ) const;
    const Buffer       *GetGenericLinkedProgramDeviceID  ( const uint128 &k ) const;
    const Buffer       *GetSpecialLinkedProgramDeviceID  ( const uint128 &k ) const;

    // Program back-ends, one per driver byte (OpenGL, Direct3D 9, Direct3D 11). The creators store
    // their entry (or the failed marker) in the caches themselves; an empty table entry answers false
    struct ProgramBackEnd
    {
        bool  (*pCompileVertexProgram)      ( GFXDevice &d, VertexProgram &o, const char *pText, const Buffer *pCode )  = nullptr;
        bool  (*pCompileFragmentProgram)    ( GFXDevice &d, FragmentProgram &o, const char *pText, const Buffer *pCode ) = nullptr;
        bool  (*pCreateGenericVertexProgram)( GFXDevice &d, uint64_t iId, const Buffer *pCode )  = nullptr;
        bool  (*pCreateSpecialVertexProgram)( GFXDevice &d, uint64_t iId, const Buffer *pCode )  = nullptr;
        bool  (*pCreateGenericFragmentProgram)( GFXDevice &d, uint64_t iId, const Buffer *pCode ) = nullptr;
        bool  (*pCreateSpecialFragmentProgram)( GFXDevice &d, uint64_t iId, const Buffer *pCode ) = nullptr;
        bool  (*pCreateGenericLinkedProgram)( GFXDevice &d, const uint128 &k )                   = nullptr;
        bool  (*pCreateSpecialLinkedProgram)( GFXDevice &d, const uint128 &k )                   = nullptr;
        bool  (*pDestroyVertexProgram)      ( GFXDevice &d, GFXHandle iDeviceID )                = nullptr;
        bool  (*pDestroyFragmentProgram)    ( GFXDevice &d, GFXHandle iDeviceID )                = nullptr;
        bool  (*pDestroyLinkedProgram)      ( GFXDevice &d, GFXHandle iDeviceID )                = nullptr;
    };
    // Installs the back-end of a driver and returns the one it replaces; other drivers are refused (null)
    static const ProgramBackEnd *SetProgramBackEnd  ( Driver e, const ProgramBackEnd *p );
    const ProgramBackEnd *GetProgramBackEnd         ( ) const;      // null for any other driver

    // Program creation and destruction, dispatched on the driver byte; false on any other driver
    bool                CompileVertexProgram        ( VertexProgram &o, const char *pText, const Buffer *pCode );
    bool                CompileFragmentProgram      ( FragmentProgram &o, const char *pText, const Buffer *pCode );
    bool                CreateGenericVertexProgram  ( uint64_t iId, const Buffer *pCode );  // null code: from the identifier
    bool                CreateSpecialVertexProgram  ( uint64_t iId, const Buffer *pCode );
    bool                CreateGenericFragmentProgram( uint64_t iId, const Buffer *pCode );
    bool                CreateSpecialFragmentProgram( uint64_t iId, const Buffer *pCode );
    bool                CreateGenericLinkedProgram  ( const uint128 &k );
    bool                CreateSpecialLinkedProgram  ( const uint128 &k );
    bool                DestroyVertexProgram        ( GFXHandle iDeviceID );
    bool                DestroyFragmentProgram      ( GFXHandle iDeviceID );
    bool                DestroyLinkedProgram        ( GFXHandle iDeviceID );
    void                DestroyVertexPrograms       ( );            // both caches of the stage emptied
    void                DestroyFragmentPrograms     ( );
    void                DestroyLinkedPrograms       ( );
    bool                ReloadShaders               ( );            // every program generated again on next use
    bool                CompileShader               ( uint8_t iKind, uint8_t iStage, uint64_t iId ); // kind 0 generic / 1 special, stage 0 vertex / 1 fragment

    // Binding to the current context
    bool                SetupSpecialLinkedProgram   ( uint64_t iVertexId, uint64_t iFragmentId );
    bool                SetupVPU2_PFP               ( );            // the generic vertex program and, when linking, the pair

    // Processing configuration of one pass, called in this order: SetupVPUConfig, SetupVPU_PFP (or
    // the skinning step and the streams), SetupFPUConfig, SetupFPU_PFP or SetupFPU_FFP, SetupVPU2_PFP.
    // The configs reduce the device state to the two feature records; the rest binds programs,
    // constants, texture units or fixed-function combiner stages on the current context
    bool                SetupVPUConfig              ( );            // always true
    bool                SetupFPUConfig              ( );            // always true
    bool                SetupVPU                    ( );
    bool                SetupVPU2                   ( );
    bool                SetupFPU                    ( );
    bool                SetupVPU_PFP                ( );            // fog constants, skinning step, streams
    bool                SetupVPU_FFP                ( );            // skinning step, streams
    bool                SetupVPU2_FFP               ( )             { VELMO_GFX_JOURNAL_BOOL("SetupVPU2_FFP") return true; }
    bool                SetupFPU_PFP                ( );            // false when the generic fragment program cannot be had
    bool                SetupFPU_FFP                ( );            // always true
    bool                SetupVPU_Skinning           ( );            // the skinning step: nothing without weights
    bool                SetupVPU_SkinningVP         ( );            // skin matrices as vertex program constants
    bool                SetupVPU_SkinningC          ( );            // skinned copy into the skinning buffer
    // Skin matrices a vertex program may take on this device (the register banks hold 256 entries)
    bool                CanSkinInVertexProgram      ( uint32_t iMatrices ) const;
    // Texture units the per-draw set-up may fill (the capability record's count, at most 8)
    uint32_t            GetUsableTextureUnitCount   ( ) const;
    // Fixed-function combiners of the special draws: unit 0 multiplies texture by vertex colour
    // (alpha likewise), every other usable unit unbound
    void                SetupModulateTextureStage   ( GFXDeviceContext *c );
    // The frame buffer's colour copy can be read as a map (it has the surface's size)
    bool                CanReadFramebufferCopy      ( ) const;

    // Program files, preloading and lists (names: "G"/"S", 16 hexadecimal digits, ".vps"/".fps")
    static constexpr uint32_t kProgramNameLength    = 21;
    static constexpr uint32_t kMaxEstimatedNames    = 1048576;
    static void         FormatProgramName           ( char cKind, uint64_t iId, bool bFragment, char (&aOut)[22] );
    // Next token of a list from iPos: true with [iStart, iStart + iLength); iPos moves past it
    static bool         NextProgramToken            ( const char *p, uint32_t n, uint32_t &iPos, uint32_t &iStart, uint32_t &iLength );
    // A token that reads as a kind letter, exactly 16 hexadecimal digits and '.'
    static bool         ParseProgramToken           ( const char *p, uint32_t n, char &cKind, uint64_t &iId );
    // A packed program entry name: "Resources/Shaders/2/" + kind + 16 hexadecimal digits + 'V' or 'F'
    static bool         MatchPackedProgramName      ( const char *p, uint32_t n, char &cKind, uint64_t &iId, char &cStage );
    bool                PreloadShaders              ( const String & )                  { return false; }
    bool                PreloadShadersFromPackFile  ( const String &, const String & )  { return false; }
    bool                PreloadShadersFromPackFile  ( PakFile *pPak );  // Direct3D 11 only
    void                DumpProgramToFile           ( uint64_t iId, const char *pText, bool bSpecial, bool bFragment );
    String              GetShadersThatFailedToCompileAsString( ) const;
    String              GetShadersThatDidCompileAsString( bool bCollapse ) const;
    String              GetShadersEstimatedVariationsAsString( const String &sList, uint32_t iMaxNames = kMaxEstimatedNames ) const;
    void                CompileShadersList          ( const String &sList );

    // Display modes and full screen
    bool                DetectCurrentDisplayMode    ( DisplayMode &oOut ) const;
    bool                DetectValidDisplayModes     ( Array<DisplayMode, 0> &aOut ) const;   // 32-bit modes, sorted, unique
    String              DetectPrimaryDisplayAdapter ( );                                    // "Unknown" when none
    uint32_t            GetSupportedDisplayModeCount( ) const       { return aSupportedDisplayModes.GetCount(); }
    DisplayMode         GetSupportedDisplayModeAt   ( uint32_t i ) const;       // a zero mode at or past the count
    bool                SwitchToFullScreen          ( uint16_t iWidth, uint16_t iHeight );
    bool                SwitchToWindowed            ( );
    bool                GetFullScreenState          ( ) const;      // false without a default render target

    // Back-end of the window render target created last, on which the frame, context and render
    // target operations dispatch (the device's own driver byte serves the resource operations)
    static Driver       GetActiveDriver             ( )             { return eActiveDriver; }
    static void         SetActiveDriver             ( Driver e )    { eActiveDriver = e; }

    // Probes of the back-end choice (through the probe hooks below)
    static bool         DetectHardwareOpenGL        ( bool bRequireKnownVendor );
    static bool         IsDirect3D9Usable           ( );

protected:
    enum FrameStat : uint32_t
    {
        kStatDrawCalls = 0, kStatTriangles, kStatVertices, kStatLastDrawCalls, kStatLastTriangles, kStatLastVertices,
        kStatCompiledShaders, kStatLastCompiledShaders, kStatLinkedShaders, kStatLastLinkedShaders, kFrameCountCount
    };
    enum FrameTime : uint32_t { kStatCompileTime = 0, kStatLastCompileTime, kStatLinkTime, kStatLastLinkTime, kFrameTimeCount };

    // The probes that the back-end choice asks; the back-ends' bring-up puts the real ones in, tests
    // their own answers
    static bool       (*pfnDetectHardwareOpenGL)    ( bool bRequireKnownVendor );
    static bool       (*pfnIsDirect3D9Usable)       ( );
    static bool         IsDirect3D9Usable_None      ( );    // the registered run-time's probe (none registered here)
    // Direct3D 9 back-end (D3d/GFXDevice_DX9.cpp)
    GFXRenderTarget    *CreateWindowRenderTarget_DX9( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    bool                Init_DX9                    ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL );
    bool                Shutdown_DX9                ( );
    // Direct3D 11 back-end (DX11/GFXDevice_DX11*.cpp); start-up never chooses it
    GFXRenderTarget    *CreateWindowRenderTarget_DX11( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    bool                Init_DX11                   ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL );
    bool                Shutdown_DX11               ( );
    void                DrawPrimitives_DX11         ( );
    // What both Direct3D starts and stops share (D3d/GFXDevice_D3D.cpp): the device finished from
    // the capability query's result, and its teardown
    bool                FinishInit_D3D              ( bool bCaps );
    bool                Shutdown_D3D                ( );
    friend struct D3D11Resources;
    // The first step of every window render target: the target and its context allocated and filled
    // (device, size, position, flags, parent) and the active back-end set; null when out of memory
    GFXRenderTarget    *NewWindowRenderTarget       ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight, bool bFullScreen,
                                                      bool bVisible, void *pParentWindow, Driver eActive );
    // Applied to the capability record right after each back-end's query (tests turn on here what
    // this machine's driver lacks); null: none
    static void       (*pfnCapsHook)                ( Caps &oCaps );

    // The window state that the switch to full screen saves and the switch back restores (one
    // window, process-wide), and the focus loss that the event watch recorded while full screen
    struct SavedWindowState
    {
        void           *pWindow         = nullptr;          // the window it belongs to; null: nothing saved
        void           *pParent         = nullptr;          // windows are top-level here: never re-parented
        void           *pWatchUser      = nullptr;          // the device whose event watch is installed; null: none
        bool            bBordered       = true;
        bool            bAlwaysOnTop    = false;
        bool            bDisplayChanged = false;            // full screen through a display mode change
        bool            bDeactivated    = false;            // focus lost while not minimised, handled after the pump
        int16_t         iX              = 0;
        int16_t         iY              = 0;
        uint16_t        iWidth          = 0;
        uint16_t        iHeight         = 0;
    };
    static SavedWindowState oSavedWindow;
    // The pause that lets the display settle around a switch (tests count it instead)
    static void       (*pfnDisplaySwitchPause)      ( uint32_t iMilliseconds );
    void                FinishBackEndWork           ( );    // the GPU done with everything queued
    static void         OnWindowEvent               ( void *pUser, const DisplayPlatform::WindowEvent &e );
    static void         OnAfterEventPump            ( void *pUser );

    // Window render target of the chosen back-end; null for a back-end not built
    GFXRenderTarget    *CreateWindowRenderTarget    ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    GFXRenderTarget    *CreateWindowRenderTarget_NULL( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    GFXRenderTarget    *CreateWindowRenderTarget_GL ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    // Back-end halves of Init and Shutdown
    bool                Init_NULL                   ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL );
    bool                Shutdown_NULL               ( );
    bool                Init_GL                     ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL );
    bool                Shutdown_GL                 ( );

    // One pass of a draw: render state, vertex and fragment set-up (SetupVPU for projectors); false
    // when a step failed. The scissor from projected bounds clamped to [-1, 1], in viewport pixels
    bool                RunPassSetup                ( bool bProjector );
    void                SetProjectedScissor         ( ProjectedBounds b );

    // Primitive draw of the current vertex source (and index source when set), by the back-end
    void                DrawPrimitives              ( );
    void                DrawPrimitives_GL           ( );
    void                DrawPrimitives_DX9          ( );
    // Texture of a map source by its kind (1 texture, 2 clip at the animation time, 3 render map,
    // 4 movie, 5 pixel map); null for none. bNoMipmaps tells a source that is drawn without mipmaps
    GFXTexture         *GetMapSourceTexture         ( Resource *pSource, uint32_t iKind, bool &bNoMipmaps ) const;
    GFXTexture         *ChooseMaterialMapTexture    ( uint32_t iMap, bool &bNoMipmaps, bool &bFramebuffer ) const;
    void                BindMapTexture              ( uint32_t iUnit, GFXTexture *pTexture, bool bBorderColor );

    // Head
    Driver              eDriver                     = kDriverNone;
    bool                bInitialized                = false;
    bool                bSuspended                  = false;
    Caps                oCaps;

    // Resources
    GFXRenderTarget    *pDefaultRenderTarget        = nullptr;      // counted: the window render target
    GFXHandle           hCurrentRenderToTexture     = 0;            // non-zero while drawing into a texture
    Array<GFXHandle, 0> aLiveVertexBuffers, aLiveIndexBuffers, aLiveRenderBuffers, aLiveTextures2D, aLiveTextures3D, aLiveTexturesCube;
    uint32_t            aLightLimits[kLightLimitCount] = { 3, 6, 3, 6, 3, 6, 6, 6 };
    Array<DisplayMode, 0> aSupportedDisplayModes;
    float               fDisplayHorizontalStretchFactor = 1.0f;

    // State: matrices and view
    Vector2             vTileOffset                 = Vector2(0.0f, 0.0f);
    Vector2             vTileScale                  = Vector2(1.0f, 1.0f);
    Matrix44            oProjMatrix;
    Matrix44            oViewMatrix, oViewMatrixInv;
    Matrix44            oModelMatrix, oModelMatrixInv;
    Matrix44            aShadowMatrices[4];
    Array<const Matrix44 *, 0> aSkinMatrices;
    Vector3             vEyePosition                = Vector3(0.0f, 0.0f, 0.0f);
    Quaternion          qViewRotation;
    Vector3             vViewScale                  = Vector3(1.0f, 1.0f, 1.0f);
    Vector3             vViewShear                  = Vector3(0.0f, 0.0f, 0.0f);
    Vector3             vRightAxis                  = Vector3(1.0f, 0.0f, 0.0f);
    Vector3             vUpAxis                     = Vector3(0.0f, 1.0f, 0.0f);
    Vector3             vFrontAxis                  = Vector3(0.0f, 0.0f, 1.0f);

    // State: material overrides
    GFXColor            oOverriddenEmissive, oOverriddenAmbient, oOverriddenDiffuse, oOverriddenSpecular;
    GFXColor            oOverriddenFresnel;
    float               fOverriddenFresnel          = 0.0f;
    Override            oOverriddenShininess;
    uint8_t             aOverriddenMapKinds[kOverriddenMapCount] = { };
    Resource           *aOverriddenMaps[kOverriddenMapCount] = { };     // counted
    Override            oOverriddenEffectIntensity, oOverriddenOpacity, oOverriddenAlphaRef, oOverriddenNormalMapIntensity;
    Vector2             vBaseMapUVOffset            = Vector2(0.0f, 0.0f);
    Vector2             vBaseMapUVScale             = Vector2(1.0f, 1.0f);
    Vector3             vBaseMapUVRotation          = Vector3(0.0f, 0.0f, 0.0f);
    Vector2             vEffectMapUVOffset          = Vector2(0.0f, 0.0f);
    Vector2             vEffectMapUVScale           = Vector2(1.0f, 1.0f);
    Vector3             vEffectMapUVRotation        = Vector3(0.0f, 0.0f, 0.0f);
    bool                aAdditionalUVInUse[6]       = { };

    // State: texture sources (counted)
    GFXTexture         *pLightMap                   = nullptr;
    GFXTexture         *aShadowColorTextures[4]     = { };
    GFXTexture         *aShadowDepthTextures[4]     = { };
    GFXMaterial        *pMaterial                   = nullptr;
    GFXMaterial::TextureMappingModifier oLightMapMappingModifier;
    void                ReleaseTextureSources       ( bool bShadowTextures );  // lightmap and material, the shadow textures when asked

    bool                SetOverriddenMap            ( OverriddenMap e, Resource *p, uint8_t iKind );

    // State: geometry sources (counted)
    GFXVertexBuffer    *pVertexSource               = nullptr;
    GFXVertexBuffer    *pColorSource                = nullptr;
    GFXVertexBuffer    *pTangentSource              = nullptr;
    GFXIndexBuffer     *pIndexSource                = nullptr;
    GFXVertexBuffer    *pLightMapSource             = nullptr;
    void                ReleaseBufferSources        ( );            // the five above, released and null
    static bool         SetCountedSource            ( GFXVertexBuffer *&pSlot, GFXVertexBuffer *p );
    void                ReleaseOverriddenMaps       ( );

    // State: colours and fog
    GFXColor            oGlobalAmbient;
    GFXColor            oShadowAmbient;
    GFXColor            oClearColor;
    bool                bFogEnabled                 = false;
    GFXColor            oFogColor;
    float               aFogDensity[3]              = { 0.0f, 0.0f, 1.0f };
    float               fHeightFogLevel             = 0.0f;
    float               fHeightFogDensityFactor     = 1.0f;
    bool                bHeightFog                  = false;
    bool                bDistanceFog                = false;
    bool                bModulatedFog               = false;
    float               fDistanceFogStart           = 0.0f;

    // State: lights (each pair: first set, second set by flag 0x400) and projectors
    Array<GFXLight *, 0> aDirLights[2];
    Array<GFXLight *, 0> aPntLights[2];
    Array<GFXLight *, 0> aFlaggedPntLights[2];
    Array<GFXProjector, 0> aProjectors;
    bool                bProjectorsEnabled          = false;
    PrimitiveType       ePrimitiveType              = kPrimitiveTriangleList;

    // State: settings
    float               fOpacityFactor              = 1.0f;
    float               fDepthBias                  = 0.0f;
    float               fLineWidth                  = 1.0f;
    uint32_t            iTextureAnisotropy          = 1;
    float               fTextureMipmapBias          = 0.0f;
    bool                bWireframe                  = false;
    bool                bInvertCulling              = false;
    bool                bAdditivePass               = false;
    bool                aColorAccess[4]             = { false, false, false, false };
    bool                bDepthTestAccess            = false;
    bool                bDepthWriteAccess           = false;
    int16_t             iViewportRotation           = 0;
    bool                bMultiSampling              = false;
    bool                bVertexProgramsInUse        = false;
    bool                bFragmentProgramsInUse      = false;
    bool                bVerticalFlip               = false;
    bool                bPerPixelLighting           = false;
    bool                bLightmapNearestFiltering   = false;
    bool                bSlopeScaleDepthBias        = true;
    bool                bShadersDumping             = false;
    bool                bPackedDepthOutput          = false;
    bool                bEyeSpaceNormalOutputToRT0  = false;
    bool                bEyeSpaceNormalOutputToRT1  = false;
    uint16_t            iSurfaceWidth               = 0;
    uint16_t            iSurfaceHeight              = 0;
    float               fViewportAspect             = 1.0f;
    uint16_t            iViewportX                  = 0;
    uint16_t            iViewportY                  = 0;
    uint16_t            iViewportWidth              = 0;
    uint16_t            iViewportHeight             = 0;
    Vector2             vViewportSizeInverse        = Vector2(0.0f, 0.0f);
    Vector2             vViewportSize               = Vector2(0.0f, 0.0f);
    uint8_t             iSwapInterval               = 1;
    OutputRoute         eOutputRoute                = kOutputRouteDefault;
    GFXRenderTarget    *pCurrentRenderTarget        = nullptr;      // counted

    // State: shadows
    float               aShadowSplitDistances[4]    = { 3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f };
    float               fShadowClipDistance         = 3.4028235e38f;
    float               fShadowFadeDistance         = 3.4028235e38f;
    float               fShadowPCFScale             = 0.5f;
    uint8_t             iShadowPCFSamples           = 8;
    bool                bShadowNormalAttenuation    = false;

    // Flags
    bool                bInsideScene                = false;

    // Statistics
    Timer               oFrameTimer;
    float               fAnimTime                   = 0.0f;         // seconds of the frame timer
    uint32_t            aFrameCounts[kFrameCountCount] = { };
    float               aFrameTimes[kFrameTimeCount] = { };

    static Driver       eActiveDriver;

    // Off-screen drawing objects of the OpenGL back-end, by handle; beside each table the
    // framebuffer binding saved by the enable and the current object's textures
    friend struct GLResources;
    friend class GFXRenderTarget;                           // finishes the back-end's work, reads the colour access
    friend struct D3D9Resources;
    IntegerHashTable<FBOData, 0> oFramebufferObjects, oRenderToTextureObjects;
    uint32_t            iSavedFramebufferBinding    = 0;
    uint32_t            iSavedRenderToTextureBinding = 0;
    GFXHandle           hCurrentFramebufferObject   = 0;
    GFXTexture         *aFramebufferTextures[3]     = { };  // colour, depth, second colour of the current objects
    GFXTexture         *aRenderToTextureTextures[3] = { };

    // Built-in resources (counted), made by the back-end initialisation or on first use and
    // released by Shutdown; the kernel of 32 (x, y, z, 0) vectors is made by the constructor
    GFXTexture         *pDummyTexture               = nullptr;
    GFXMaterial        *pDummyMaterial              = nullptr;
    GFXTexture         *pNoiseTexture               = nullptr;
    GFXTexture         *aProjectorMasks[2]          = { };
    GFXTexture         *aProjectorTextures[2]       = { };      // filled by no device code
    GFXMaterial        *pProjectorMaterial          = nullptr;
    float               aHemisphereKernel[32][4]    = { };
    bool                CreateDummyTexture          ( );
    void                ReleaseDummyTexture         ( );
    bool                CreateDummyMaterial         ( );
    void                ReleaseDummyMaterial        ( );
    bool                CheckNoiseTexture           ( );
    bool                CreateNoiseTexture          ( );
    void                ReleaseNoiseTexture         ( );
    bool                CheckProjectorMaterial      ( );
    bool                CreateProjectorMaterial     ( );
    void                ReleaseProjectorMaterial    ( );
    void                CreateRandomHemisphereKernel( );
    void                ReleaseBuiltInResources     ( );

    // Dynamic geometry: vertex buffers the per-frame geometry is written into, each with the start
    // of the batch being written and the write cursor (kept by their users); created by the first
    // check, grown on demand, released by Shutdown
    enum DynamicBufferKind : uint8_t
    {
        kDynamicBuffer2DRendering = 0, kDynamicBufferSkinning, kDynamicBufferParticle, kDynamicBufferParticleSheet,
        kDynamicBufferTrail, kDynamicBufferGrass, kDynamicBufferCurve, kDynamicBufferCount
    };
    struct DynamicBuffer
    {
        GFXVertexBuffer    *pBuffer         = nullptr;      // counted
        uint32_t            iBatchStart     = 0;
        uint32_t            iWriteCursor    = 0;
    };
    DynamicBuffer       aDynamicBuffers[kDynamicBufferCount];
    Array<uint32_t, 0>  aTrailStripEnds;                            // vertex counts at a trail's pause marks; only grows
    bool                CheckDynamicBuffer          ( DynamicBufferKind e, uint32_t iCount );   // at least iCount vertices
    bool                CreateDynamicBuffer         ( DynamicBufferKind e, uint32_t iCount );
    bool                InitDynamicBufferRange      ( DynamicBufferKind e, uint32_t iFirst, uint32_t iCount );
    void                DestroyDynamicBuffer        ( DynamicBufferKind e );
    bool                Check2DRenderingBuffer      ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBuffer2DRendering, n); }
    bool                CheckSkinningBuffer         ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBufferSkinning, n); }
    bool                CheckParticleBuffer         ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBufferParticle, n); }
    bool                CheckParticleSheetBuffer    ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBufferParticleSheet, n); }
    bool                CheckTrailBuffer            ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBufferTrail, n); }
    bool                CheckGrassBuffer            ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBufferGrass, n); }
    bool                CheckCurveBuffer            ( uint32_t n )  { return CheckDynamicBuffer(kDynamicBufferCurve, n); }
    bool                InitTrailBufferRange        ( uint32_t, uint32_t ) { return true; }
    bool                InitGrassBufferRange        ( uint32_t i, uint32_t n ) { return InitDynamicBufferRange(kDynamicBufferGrass, i, n); }
    void                DestroyDynamicGeometry      ( );            // every buffer and cache below

    // 2D drawing: helpers of the shape and text code, the text's glyph list (only grows) and the
    // default font (counted)
    friend struct GFXDraw2D;
    Array<uint16_t, 0>  aGlyphList;
    GFXFont            *pDefaultFont                = nullptr;
    void                ReleaseDefaultFont          ( );

    // Static 2D geometry by texture rectangle (null outside [0, 1]) and fake index buffers by index
    // count, cached until destroyed
    IntegerHashTable64<GFXVertexBuffer *, 0>  o2DQuadBuffers;
    IntegerHashTable128<GFXVertexBuffer *, 0> o2DDiskBuffers;
    IntegerHashTable<GFXIndexBuffer *, 0>     oFakeTriangleListBuffers, oFakeTriangleFanBuffers, oFakeTriangleStripBuffers;
    GFXVertexBuffer    *Get2DQuadBuffer             ( float u, float v, float w, float h );     // 5 vertices: fan and outline
    GFXVertexBuffer    *Get2DDiskBuffer             ( float u, float v, float w, float h, uint32_t iSegments );
    void                Destroy2DQuadBuffers        ( );
    void                Destroy2DDiskBuffers        ( );
    GFXIndexBuffer     *GetFakeTriangleListBuffer   ( uint32_t n )  { return GetFakeIndexBuffer(oFakeTriangleListBuffers, 0, n); }
    GFXIndexBuffer     *GetFakeTriangleFanBuffer    ( uint32_t n )  { return GetFakeIndexBuffer(oFakeTriangleFanBuffers, 1, n); }
    GFXIndexBuffer     *GetFakeTriangleStripBuffer  ( uint32_t n )  { return GetFakeIndexBuffer(oFakeTriangleStripBuffers, 2, n); }
    void                DestroyFakeTriangleListBuffers ( )          { DestroyFakeIndexBuffers(oFakeTriangleListBuffers); }
    void                DestroyFakeTriangleFanBuffers  ( )          { DestroyFakeIndexBuffers(oFakeTriangleFanBuffers); }
    void                DestroyFakeTriangleStripBuffers( )          { DestroyFakeIndexBuffers(oFakeTriangleStripBuffers); }
    GFXIndexBuffer     *GetFakeIndexBuffer          ( IntegerHashTable<GFXIndexBuffer *, 0> &oCache, int iKind, uint32_t n );
    static void         DestroyFakeIndexBuffers     ( IntegerHashTable<GFXIndexBuffer *, 0> &oCache );

    // Programs. Each cache has an open-addressed index of its entries (table index + 1 per slot,
    // 0 empty), built again when the table's count changed. A slot is trusted only when the table
    // holds the key at that index; anything else falls back to the table's bisection
    enum ProgramCache : uint32_t { kCacheGenericVertex = 0, kCacheSpecialVertex, kCacheGenericFragment, kCacheSpecialFragment,
                                   kCacheGenericLinked, kCacheSpecialLinked, kProgramCacheCount };
    ProgramCaches       oProgramCaches;
    mutable LookupIndex aLookupIndices[kProgramCacheCount];
    VertexProgram      *FindVertexProgram           ( bool bSpecial, uint64_t i ) const;
    FragmentProgram    *FindFragmentProgram         ( bool bSpecial, uint64_t i ) const;
    LinkedProgram      *FindLinkedProgram           ( bool bSpecial, const uint128 &k ) const;
    static const ProgramBackEnd *aProgramBackEnds[16];

    // Shadow draws: the state both begin calls set, the overlay choice with its constants (null when
    // no candidate can be created), the receiver vertex program and pair of linking devices
    Matrix44            oSoftShadowTextureMatrix    = Matrix44().SetIdentity();
    void                SetupShadowPassState        ( uint32_t iBlendSrc, uint32_t iBlendDst );
    const FragmentProgram *GetUsableSpecialFragmentProgram( uint64_t iId );     // created when missing
    const FragmentProgram *ChooseShadowOverlay      ( uint32_t nMaps, const Vector3 *pLightDirection, const Vector3 *pLightPosition,
                                                      float fLightRange, float fBias, bool bFade, uint64_t &iChosen );
    void                BindShadowReceiverProgram   ( uint32_t nMaps, uint64_t iOverlay );
    void                DestroyPrograms             ( bool bFragment );

    // Program texts, assembled in the device's text buffer (valid until the next generation); an
    // empty text when one would not fit. Options: 0x100 OpenGL, 0x83 Direct3D 9, 0x483 Direct3D 11
    static constexpr uint32_t kProgramTextSize      = 65536;
    static constexpr uint32_t kProgramLineSize      = 4096;
    char                aProgramText[kProgramTextSize];
    char                aProgramLine[kProgramLineSize];
    const char         *GenGenericVertexProgramString_ARBVP( uint64_t iId, uint16_t *pSkinMatrixCount, BitField32 oOptions );
    // Options: 0 OpenGL, 0x23 Direct3D 9, 0x63 Direct3D 11
    const char         *GenGenericFragmentProgramString_ARBFP( uint64_t iId, BitField32 oOptions );
    // Special programs by identifier: a constant text, an empty text (no such program) or, for a
    // fragment program whose requirements the capability record misses, null
    static const char  *GenSpecialVertexProgramString_ARBVP( uint64_t iId );
    const char         *GenSpecialFragmentProgramString_ARBFP( uint64_t iId );
    // Stored HLSL texts of the Direct3D back-ends by identifier (constants, never null); an empty
    // text sends the creators to generation and translation
    static const char  *GenGenericVertexProgramString_HLSL  ( uint64_t iId );
    static const char  *GenGenericFragmentProgramString_HLSL( uint64_t iId );
    static const char  *GenSpecialVertexProgramString_HLSL  ( uint64_t iId );
    static const char  *GenSpecialFragmentProgramString_HLSL( uint64_t iId );
    void                RemoveProgramCount          ( uint16_t iLength ) const;
    // The ARB text as HLSL (GFXProgramTranslation) in the device's translation buffer, valid until the
    // next translation; never null, empty when the text passes the translator's bounds
    const char         *TranslateProgramString_ARB_to_HLSL( uint64_t iId, const char *pText ) const;
    mutable char        aTranslatedText[kProgramTextSize];
    // Generic OpenGL programs that failed during the current frame (vertex, fragment): each is tried
    // once a frame, not once a draw. Emptied by Swap
    Array<uint64_t, 0>  aFailedThisFrame[2];
    friend struct GLProgramBackEnd;
    friend struct D3DProgramCreators;
    friend struct D3D9ProgramBackEnd;
    friend struct D3D11ProgramBackEnd;
};

// The setters a draw calls over and over stay inline: a draw's state setting then costs little
// more than its stores.

inline bool GFXDevice::SetModelMatrix( const Matrix44 *pModel, const Matrix44 *pInverse )
{
    VELMO_GFX_JOURNAL_BOOL("SetModelMatrix", pModel, pInverse)
    oModelMatrix = *pModel;
    if (pInverse != nullptr) oModelMatrixInv = *pInverse;
    else                     oModelMatrixInv.SetInverse(oModelMatrix);
    return true;
}

inline bool GFXDevice::AddLight( GFXLight *p )
{
    VELMO_GFX_JOURNAL_BOOL("AddLight", p)
    // A light without red, green or blue lights nothing.
    if (p == nullptr || p->oColor.GetR8G8B8A8() < 256u) return true;
    const uint32_t iSet = (p->iFlags & GFXLight::kFlagSecondSet) ? 1 : 0;
    if (p->iType == GFXLight::kTypeDirectional)
    {
        aDirLights[iSet].Add(p);
        return true;
    }
    Array<GFXLight *, 0> &a = (p->iFlags & GFXLight::kFlagSecondPointList) ? aFlaggedPntLights[iSet] : aPntLights[iSet];
    if (p->iFlags & GFXLight::kFlagFront) a.InsertAt(0, p);
    else                                  a.Add(p);
    return true;
}

inline bool GFXDevice::RemoveAllLights( )
{
    VELMO_GFX_JOURNAL_BOOL("RemoveAllLights")
    for (uint32_t i = 0; i < 2; ++i)
    {
        aDirLights[i].RemoveAll(false);
        aPntLights[i].RemoveAll(false);
        aFlaggedPntLights[i].RemoveAll(false);
    }
    return true;
}

inline bool GFXDevice::SetDepthBufferAcces( bool bTest, bool bWrite )
{
    VELMO_GFX_JOURNAL_BOOL("SetDepthBufferAcces", bTest, bWrite)
    bDepthTestAccess  = bTest;
    bDepthWriteAccess = bWrite;
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent())
    {
        p->SetRenderState(GFXDeviceContext::kRSDepthTestEnable, bTest ? 1u : 0u);
        p->SetRenderState(GFXDeviceContext::kRSDepthWriteEnable, bWrite ? 1u : 0u);
    }
    return true;
}

}} // namespace Corvane::EngineCore
