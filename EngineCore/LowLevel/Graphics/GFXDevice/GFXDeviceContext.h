#pragma once
// The state cache of one window render target. The device's set-up code writes the *requested*
// state; nothing reaches the graphics interface until CommitState, just before a draw, sends what
// changed and records the requested render state as *applied*.
//
// Exactly one context is current at a time (a process-wide pointer, null when none); all device
// code writes the current one. Each operation dispatches on the process-wide active back-end
// (GFXDevice::GetActiveDriver); the null back-end sends nothing.
//
// Render-state rule: a writer stores the requested value and raises the value's dirty bit when it
// differs from the applied value; nothing but a commit clears a bit, so a value changed and changed
// back is still sent. Floats live in the 32-bit slots by bit copy.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"

#include <bit>
#include <cstdint>

struct IDirect3D9;
struct IDirect3DDevice9;
struct D3DPRESENT_PARAMETERS;
struct ID3D11Device;
struct ID3D11DeviceContext;
struct ID3D11RenderTargetView;
struct ID3D11DepthStencilView;
struct IDXGISwapChain;

namespace Corvane { namespace EngineCore {

class GFXDevice;

class GFXDeviceContext
{
public:
    // Values of the render-state block; value n has dirty bit n of iDirtyA (n < 32) or n - 32 of iDirtyB
    enum RenderState : uint32_t
    {
        kRSBlendEnable = 0, kRSBlendSrc, kRSBlendDst, kRSAlphaTestEnable, kRSAlphaFunc, kRSAlphaRef,
        kRSColorMaterial, kRSColorWriteMask, kRSCullEnable, kRSDepthTestEnable, kRSDepthWriteEnable,
        kRSFogEnable, kRSFogColor, kRSFogDensity, kRSLightingEnable, kRSNormalizeNormals, kRSDepthBiasEnable,
        kRSStencilEnable, kRSStencilWriteMask, kRSStencilFunc, kRSStencilRef, kRSStencilReadMask,
        kRSStencilFail, kRSStencilDepthPass, kRSStencilDepthFail, kRSShadeModel, kRSCullFace, kRSFillMode,
        kRSDepthFunc, kRSDepthBias, kRSCurrentColor, kRSLineWidth,
        kRSMaterialEmissive = 32, kRSMaterialAmbient, kRSMaterialDiffuse, kRSMaterialSpecular,
        kRSMaterialShininess, kRSTextureFactor, kRSLineAntialias, kRSFogParam2, kRSFogParam3,
        kRSViewportX, kRSViewportY, kRSViewportWidth, kRSViewportHeight, kRSSeparateAlphaBlend,
        kRSAlphaBlendSrc, kRSAlphaBlendDst, kRSSlopeScaledDepthBias,
        kRSScissorX, kRSScissorY, kRSScissorWidth, kRSScissorHeight,
        kRenderStateCount = 53
    };

    // State value codes: one bit per value; the repeated numbers are only read in their own field
    enum Code : uint32_t
    {
        kBlendZero = 0x10, kBlendOne = 0x20, kBlendSrcColor = 0x40, kBlendDstColor = 0x80, kBlendSrcAlpha = 0x100,
        kBlendInvSrcAlpha = 0x200, kBlendInvSrcColor = 0x400,
        kCmpLess = 0x400, kCmpLessEqual = 0x800, kCmpGreater = 0x1000, kCmpGreaterEqual = 0x2000, kCmpNever = 0x4000,
        kCmpAlways = 0x8000, kCmpEqual = 0x10000, kCmpNotEqual = 0x20000,
        kStencilKeep = 0x40000, kStencilZero = 0x80000, kStencilReplace = 0x100000, kStencilIncr = 0x200000,
        kStencilDecr = 0x400000, kStencilInvert = 0x800000,
        kCullFront = 0x1000000, kCullBack = 0x2000000,
        kShadeFlat = 0x4000000, kShadeSmooth = 0x8000000,
        kFillSolid = 0x100, kFillWireframe = 0x200, kFillPoints = 0x800,
    };

    // Stage states of a texture unit
    enum StageState : uint32_t
    {
        kTSReserved0 = 0, kTSColorOp, kTSColorArg0, kTSColorArg1, kTSColorArg2, kTSReserved5, kTSReserved6,
        kTSAlphaOp, kTSAlphaArg0, kTSAlphaArg1, kTSAlphaArg2, kTSReserved11, kTSTexGen, kTSAddressU, kTSAddressV,
        kTSMinFilter, kTSMagFilter, kTSMaxAnisotropy, kTSLodBias, kTSTextureMatrix, kTSDepthCompare, kTSBorderColor,
        kStageStateCount = 22
    };

    // Stage state values
    enum StageValue : uint32_t
    {
        kOpModulate = 0, kOpModulate2x = 1, kOpAdd = 2, kOpInterpolate = 3, kOpReplace = 4, kOpBumpEnvMap = 5,
        kArgDiffuse = 6, kArgCurrent = 7, kArgTextureFactor = 8, kArgTexture = 9, kArgTexture0 = 10, kArgTexture1 = 11,
        kTexGenNone = 31, kTexGenSphereMap = 32, kTexGenObjectLinear = 35, kTexGenEyeLinear = 36,
        kAddressRepeat = 19, kAddressMirror = 20, kAddressClamp = 21, kAddressBorder = 22,
        kFilterNearest = 23, kFilterNearestMipNearest = 24, kFilterNearestMipLinear = 25, kFilterLinear = 26,
        kFilterLinearMipNearest = 27, kFilterLinearMipLinear = 28, kFilterMagNearest = 29, kFilterMagLinear = 30,
    };

    static constexpr uint32_t kTextureUnitCount     = 8;
    static constexpr uint32_t kStreamCount          = 9;    // position, normal, colour, uv0, uv1, lightmap uv, weights, indices, tangents
    static constexpr uint32_t kConstantCount        = 256;  // slots of each program constant bank
    static constexpr uint32_t kFlagInsideScene      = 0x1;
    static constexpr uint32_t kNoDirtyMin           = 0xFFFFFFFFu;
    // Texture kinds of a unit
    static constexpr uint8_t  kTextureKindRectangle = 0x1;
    static constexpr uint8_t  kTextureKindVolume    = 0x2;
    static constexpr uint8_t  kTextureKindCube      = 0x4;

    struct DirLight { GFXColor oColor; Vector3 oDirection; };
    struct PntLight { GFXColor oColor; Vector3 oPosition; float fAttenuation = 0.0f; };

    struct TextureUnit
    {
        GFXHandle   hTexture                = 0;
        uint8_t     iTextureKind            = 0;            // kTextureKind* bits; none = plain 2D
        float       aTexGenPlanes[16]       = { };          // S, T, R, Q planes
        float       aTextureMatrix[16]      = { };
        float       aBumpMatrix[4]          = { };          // 00, 01, 10, 11
        uint32_t    iDirtyStates            = 0;            // bit k: stage state k changed
        uint32_t    aStates[kStageStateCount] = { };
    };

    struct Float4 { float x, y, z, w; };

    // Names of program constants and textures: a table of the program code, searched front to back
    struct NameTable
    {
        const char *const  *pNames      = nullptr;
        uint32_t            iCount      = 0;
    };

    // Lifetime: zero state, then reset
                        GFXDeviceContext    ( );

    // The current context
    static bool                 SetCurrent  ( GFXDeviceContext *p );    // null: no context current
    static GFXDeviceContext    *GetCurrent  ( )                         { return pCurrent; }
    static void                 ForgetCurrent( const GFXDeviceContext *p ) { if (pCurrent == p) pCurrent = nullptr; } // p is being freed
    static void                 ResetCurrentForTests( )                 { pCurrent = nullptr; }

    // Context-level operations, on the active back-end
    static void         ResetState          ( GFXDeviceContext *p );    // requested state back to defaults, all dirty
    static void         CommitState         ( GFXDeviceContext *p );    // sends what changed, then applied = requested
    static bool         BeginScene          ( GFXDeviceContext *p );    // false when a scene is open already
    static bool         EndScene            ( GFXDeviceContext *p );    // false when no scene is open
    static void         Present             ( GFXDeviceContext *p );
    static void         Clear               ( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor,
                                              bool bWriteRed, bool bWriteGreen, bool bWriteBlue, bool bWriteAlpha );
    static void         Flush               ( GFXDeviceContext *p, bool bFinish );

    // Render-state block
    void                SetRenderState      ( uint32_t n, uint32_t v )  { VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetRenderState", n, v) Store(n, v); }
    void                SetRenderStateF     ( uint32_t n, float f )     { VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetRenderStateF", n, f) Store(n, std::bit_cast<uint32_t>(f)); }
    uint32_t            GetRenderState      ( uint32_t n ) const        { return aRequested[n]; }
    float               GetRenderStateF     ( uint32_t n ) const        { return std::bit_cast<float>(aRequested[n]); }
    uint32_t            GetAppliedRenderState( uint32_t n ) const       { return aApplied[n]; }
    bool                IsRenderStateDirty  ( uint32_t n ) const        { return n < 32 ? (iDirtyA >> n) & 1u : (iDirtyB >> (n - 32)) & 1u; }
    void                SetViewportRect     ( uint32_t x, uint32_t y, uint32_t w, uint32_t h );
    void                SetScissorRect      ( uint32_t x, uint32_t y, uint32_t w, uint32_t h );
    void                SetBlendPreset      ( uint32_t iMode );     // 0 alpha, 1 multiply, 2 additive; others nothing
    // Blend factors of a projector kind: 0 alpha, 1 multiply, 2 add, 3 modulate x 2; others nothing
    static void         SetProjectorBlending( GFXDeviceContext *p, uint32_t iKind );

    // Texture units (units 8 and above are ignored)
    void                SetTexture          ( uint32_t iUnit, GFXHandle hTexture, uint8_t iKind );
    void                SetTextureMatrix    ( uint32_t iUnit, const float *pMatrix );      // 16 floats; callers also set state 19
    void                SetTextureGenPlanes ( uint32_t iUnit, const float *pPlanes );      // 16 floats: S, T, R, Q
    void                SetTextureStageState( uint32_t iState, uint32_t iUnit, uint32_t iValue );
    // The driver's binding changed behind the cache: the unit is bound again at the next commit
    void                RebindTextureUnit   ( uint32_t iUnit );
    // A deleted texture: every unit that held it holds none (its name may come back for another)
    void                ForgetTexture       ( GFXHandle hTexture );

    // Matrices and lights
    void                SetProjMatrix       ( const Matrix44 &m )       { VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetProjMatrix", m) oProjMatrix = m; }
    void                SetViewMatrix       ( const Matrix44 &m )       { VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetViewMatrix", m) oViewMatrix = m; }
    void                SetModelMatrix      ( const Matrix44 &m )       { VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetModelMatrix", m) oModelMatrix = m; }
    void                AddDirLight         ( GFXColor c, const Vector3 &vDirection );
    void                AddPntLight         ( GFXColor c, const Vector3 &vPosition, float fAttenuation );

    // Vertex streams. Each setter stores stride and offset; the memory one the data (handle 0), the
    // buffer one the handle (data null); the slot counts as enabled when what it stored is not null.
    // Slots 0, 1, 3, 4, 6, 7 lie in the main buffer, 5 never; 2 and 8 as the caller says
    enum Stream : uint32_t
    {
        kStreamPosition = 0, kStreamNormal, kStreamColor, kStreamTexCoord0, kStreamTexCoord1, kStreamLightmapTexCoord,
        kStreamWeights, kStreamMatrixIndices, kStreamTangent
    };
    static void         SetStreamMemory     ( GFXDeviceContext *p, uint32_t iSlot, const void *pData, uint32_t iOffset, uint32_t iStride,
                                              bool bInMainBuffer = false );
    static void         SetStreamBuffer     ( GFXDeviceContext *p, uint32_t iSlot, GFXHandle hBuffer, uint32_t iOffset, uint32_t iStride,
                                              bool bInMainBuffer = false );
    static void         ClearStreams        ( GFXDeviceContext *p );    // all nine slots, both masks, iFVF
    bool                IsStreamEnabled     ( uint32_t iSlot ) const    { return (iStreamEnabled >> iSlot) & 1u; }

    // Instancing of the next draws: false, nothing stored, for no instances or no matrices;
    // queries may be null
    static bool         SetInstancing       ( GFXDeviceContext *p, uint32_t iCount, const Matrix44 *pMatrices, const GFXHandle *pQueries );
    static void         ClearInstancing     ( GFXDeviceContext *p );
    static void         RemoveAllLights     ( GFXDeviceContext *p );

    // Draws with the bound streams and programs. Primitive and index type are the interface's own
    // codes (OpenGL: mode and GL_UNSIGNED_SHORT / GL_UNSIGNED_INT)
    static void         DrawIndexed         ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              uint32_t iIndexOffset, GFXHandle hIndexBuffer, uint32_t iMin, uint32_t iMax );
    static void         DrawIndexedFromMemory( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              const void *pIndices, uint32_t iMin, uint32_t iMax );
    static void         Draw                ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iFirst, uint32_t iCount );
    static void         BindStreams         ( GFXDeviceContext *p );
    static void         UnbindStreams       ( GFXDeviceContext *p );
    static void         BindPrograms        ( GFXDeviceContext *p );
    static void         UnbindPrograms      ( GFXDeviceContext *p );
    // OpenGL: while kept, a draw leaves its programs, vertex streams and index buffer bound and the
    // next draw of the same configuration reuses them; any other draw unbinds them first (a draw
    // from memory unbinds the index buffer, an index buffer update forgets it). Turning keeping off,
    // the public binds above, switching the context, the end of a scene, a reset, render-target
    // changes and program or buffer deletion release them (fixed-function state again).
    static void         KeepDrawBindings    ( GFXDeviceContext *p, bool bKeep );
    static void         ReleaseDrawBindings ( GFXDeviceContext *p );
    static void         ReleaseCurrentDrawBindings( )               { ReleaseDrawBindings(pCurrent); }
    bool                AreDrawBindingsLive ( ) const               { return bGLBindingLive; }
    // Primitives of n indices or vertices for a Direct3D 9 primitive type (1 points, 2 line list,
    // 3 line strip, 4 triangle list, 5 triangle strip, 6 triangle fan)
    static uint32_t     ComputePrimitiveCount( uint32_t ePrimitive, uint32_t n );

    // Program constants (a slot or id of 256 or more is ignored)
    void                SetVertexProgramConstant    ( uint32_t iSlot, uint32_t iId, float x, float y, float z, float w );
    void                SetFragmentProgramConstant  ( uint32_t iSlot, uint32_t iId, float x, float y, float z, float w );

    // Constant and texture names of the program code: position in the table, -1 when absent
    static int32_t      GetVPConstantIndex  ( const char *pName, const NameTable &oTable )     { return FindName(pName, oTable); }
    static int32_t      GetFPConstantIndex  ( const char *pName, const NameTable &oTable )     { return FindName(pName, oTable); }
    static int32_t      GetFPTextureIndex   ( const char *pName, const NameTable &oTable )     { return FindName(pName, oTable); }
    static const char  *GetVPConstantName   ( uint32_t i, const NameTable &oTable )            { return NameAt(i, oTable); }
    static const char  *GetFPConstantName   ( uint32_t i, const NameTable &oTable )            { return NameAt(i, oTable); }
    static const char  *GetFPTextureName    ( uint32_t i, const NameTable &oTable )            { return NameAt(i, oTable); }

    // 1. Owner, native handles and surface
    GFXDevice          *pDevice             = nullptr;              // a context without device is never sent
    void               *pGLContext          = nullptr;              // OpenGL: the GL context
    void               *pGLDrawable         = nullptr;              // OpenGL: the window's drawable
    IDirect3D9         *pD3D9               = nullptr;              // Direct3D 9: the object, the device and the
    IDirect3DDevice9   *pD3D9Device         = nullptr;              //   present parameters (all released by the
    D3DPRESENT_PARAMETERS *pD3D9PresentParameters = nullptr;        //   render target's teardown)
    ID3D11Device       *pD3D11Device        = nullptr;              // Direct3D 11: the device
    uint32_t            iD3D11FeatureLevel  = 0;                    // Direct3D 11: the feature level obtained
    uint32_t            iD3D11DriverType    = 0;                    //   the driver type that succeeded
    ID3D11DeviceContext *pD3D11Context      = nullptr;              //   the immediate context
    IDXGISwapChain     *pD3D11SwapChain     = nullptr;
    ID3D11RenderTargetView *pD3D11WindowRTV = nullptr;              //   the window's views (released by the
    ID3D11DepthStencilView *pD3D11WindowDSV = nullptr;              //   render target's teardown) and the views
    ID3D11RenderTargetView *pD3D11CurrentRTV = nullptr;             //   bound as output (not counted)
    ID3D11DepthStencilView *pD3D11CurrentDSV = nullptr;
    uint16_t            iWidth              = 0;                    // surface size in pixels
    uint16_t            iHeight             = 0;
    uint32_t            iFlags              = 0;                    // kFlagInsideScene

    // 2. Programs: handle and companion values, pending constant ranges (min, one past max)
    GFXHandle           hVertexProgram      = 0;                    // 0: fixed function
    GFXHandle           aVertexProgramData[2] = { };                // the entry's byte code (a Buffer) and its size
    uint32_t            iVPDirtyIdMin       = kNoDirtyMin;
    uint32_t            iVPDirtyIdMax       = 0;
    uint32_t            iVPDirtySlotMin     = kNoDirtyMin;
    uint32_t            iVPDirtySlotMax     = 0;
    BitField256         oVPDirtySlots;
    GFXHandle           hFragmentProgram    = 0;
    GFXHandle           iFragmentProgramData = 0;
    uint32_t            iFPDirtySlotMin     = kNoDirtyMin;
    uint32_t            iFPDirtySlotMax     = 0;
    BitField256         oFPDirtySlots;
    const void         *pLinkedProgramCode  = nullptr;              // linked pair: the vertex program's byte code
    uint16_t            iLinkedProgramEntryCount = 0;
    uint32_t            iLinkedProgramReserved = 0;
    void               *aLinkedProgramTables[3] = { };

    // 3. Units that the next commit visits
    uint32_t            iTextureUnitCount   = 0;

    // 4. Vertex streams
    const void         *pStreamMemory[kStreamCount] = { };
    GFXHandle           hStreamBuffer[kStreamCount] = { };
    uint16_t            iStreamEnabled      = 0;
    uint16_t            iStreamInMainBuffer = 0;
    uint32_t            iStreamStride[kStreamCount] = { };
    uint32_t            iStreamOffset[kStreamCount] = { };
    uint32_t            iFVF                = 0;

    // 5, 6. Dirty words, requested and applied render-state blocks
    uint32_t            iDirtyA             = 0;
    uint32_t            iDirtyB             = 0;
    uint32_t            aRequested[kRenderStateCount] = { };
    uint32_t            aApplied[kRenderStateCount] = { };

    // 7. Texture units
    TextureUnit         aTextureUnits[kTextureUnitCount];

    // 8. Constant banks
    Float4              oVPConstants[kConstantCount] = { };
    uint8_t             iVPConstantIds[kConstantCount] = { };
    Float4              oFPConstants[kConstantCount] = { };
    uint8_t             iFPConstantIds[kConstantCount] = { };

    // 9. Fixed-function lights, refilled before each draw
    Array<DirLight, 0>  aDirLights;
    Array<PntLight, 0>  aPntLights;

    // 10. Matrices
    Matrix44            oProjMatrix;
    Matrix44            oViewMatrix;
    Matrix44            oModelMatrix;

    // 11. Instancing
    const Matrix44     *pInstanceMatrices   = nullptr;
    const GFXHandle    *pInstanceQueries    = nullptr;
    uint32_t            iInstanceCount      = 0;                    // 0: one ordinary draw

    // 12. OpenGL: the programs and streams a kept draw left bound (what the unbind must undo)
    struct GLDrawBinding
    {
        GFXHandle       hVertexProgram      = 0;
        GFXHandle       hFragmentProgram    = 0;
        const void     *pStreamMemory[kStreamCount] = { };
        GFXHandle       hStreamBuffer[kStreamCount] = { };
        uint32_t        iStreamStride[kStreamCount] = { };
        uint32_t        iStreamOffset[kStreamCount] = { };
        uint16_t        iStreamEnabled      = 0;
        uint8_t         iWalkedUnits        = 0;                    // units of the texture-coordinate walk
        bool            bUnitWalk           = false;                // multitexture walk, else unit 0 alone
        uint8_t         aUnitStreams[kTextureUnitCount] = { };      // slot of each walked unit, kStreamCount: none
        bool            operator==          ( const GLDrawBinding & ) const = default;
    };
    bool                bGLKeepBindings     = false;
    bool                bGLBindingLive      = false;
    GLDrawBinding       oGLBinding;
    GFXHandle           hGLIndexBuffer      = 0;                    // the index buffer a live binding's draws left bound
    // What the bound programs' local parameters hold from this context's sends since each was
    // bound: a live binding's draws skip the slots that would not change
    struct GLSentConstants
    {
        Float4          aValues[kConstantCount] = { };
        BitField256     oKnown;                                     // slots whose value above the program holds
    };
    GLSentConstants     oGLSentVP;
    GLSentConstants     oGLSentFP;
    // What the commits of a kept span sent of the fixed-function values that a commit otherwise
    // sends every time; the next commit leaves out those that would not change. Known only from a
    // commit while keeping until the next release (every path that may touch them releases).
    struct GLSentState
    {
        Matrix44        oProjMatrix;
        uint32_t        iColor              = 0;                    // current colour, 0xRRGGBBAA
        float           aAmbient[4]         = { };                  // material ambient (diffuse: ones)
        float           aLightDiffuse[8][4] = { };
        uint8_t         iLightsOn           = 0;                    // bit i: GL_LIGHT0 + i enabled
        uint8_t         iLightDiffuse       = 0;                    // bit i: aLightDiffuse[i] holds
        bool            bProjMatrix         = false;                // what each flag names holds
        bool            bModelViewMode      = false;                // the matrix mode is the model-view one
        bool            bColor              = false;
        bool            bAmbient            = false;
        bool            bLightModel         = false;
        bool            bLightSwitches      = false;                // iLightsOn holds
        bool            bActiveUnit0        = false;                // texture unit 0 is the active one
        void            Forget              ( )                     { iLightDiffuse = 0; bProjMatrix = bModelViewMode = bColor = bAmbient = bLightModel = bLightSwitches = bActiveUnit0 = false; }
    };
    GLSentState         oGLSent;

private:
    void                Store               ( uint32_t n, uint32_t v )  { aRequested[n] = v; if (v != aApplied[n]) MarkDirty(n); }
    void                MarkDirty           ( uint32_t n )          { if (n < 32) iDirtyA |= 1u << n; else iDirtyB |= 1u << (n - 32); }
    static int32_t      FindName            ( const char *pName, const NameTable &oTable );
    static const char  *NameAt              ( uint32_t i, const NameTable &oTable ) { return i < oTable.iCount ? oTable.pNames[i] : nullptr; }

    // OpenGL back-end
    static bool         SetCurrent_GL       ( GFXDeviceContext *p );
    static void         CommitState_GL      ( GFXDeviceContext *p );
    static void         CommitTextureUnits_GL( GFXDeviceContext *p );
    static void         Present_GL          ( GFXDeviceContext *p );
    static void         Flush_GL            ( bool bFinish );
    static void         BindStreams_GL      ( GFXDeviceContext *p );
    static void         UnbindStreams_GL    ( GFXDeviceContext *p );
    static void         BindPrograms_GL     ( GFXDeviceContext *p );
    static void         UnbindPrograms_GL   ( GFXDeviceContext *p );
    static GLDrawBinding CaptureBinding_GL  ( const GFXDeviceContext *p );
    static void         Unbind_GL           ( GFXDeviceContext *p );    // the live binding, its index buffer first
    static void         BeginDraw_GL        ( GFXDeviceContext *p );
    static void         EndDraw_GL          ( GFXDeviceContext *p );
    static void         DrawIndexed_GL      ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              uint32_t iIndexOffset, GFXHandle hIndexBuffer, uint32_t iMin, uint32_t iMax );
    static void         DrawIndexedFromMemory_GL( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              const void *pIndices, uint32_t iMin, uint32_t iMax );
    static void         Draw_GL             ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iFirst, uint32_t iCount );
    static void         DrawCalls_GL        ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              const void *pIndices, uint32_t iMin, uint32_t iMax, bool bIndexed, uint32_t iFirst );
    static void         Clear_GL            ( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor,
                                              bool bWriteRed, bool bWriteGreen, bool bWriteBlue, bool bWriteAlpha );

    // Direct3D 9 back-end (D3d/GFXDeviceContext_DX9.cpp)
    static bool         SetCurrent_DX9      ( GFXDeviceContext *p );
    static void         CommitState_DX9     ( GFXDeviceContext *p );
    static void         CommitLighting_DX9  ( GFXDeviceContext *p );
    static void         CommitTextureUnits_DX9( GFXDeviceContext *p );
    static void         SetViewport_DX9     ( GFXDeviceContext *p );
    static bool         BeginScene_DX9      ( GFXDeviceContext *p );
    static bool         EndScene_DX9        ( GFXDeviceContext *p );
    static void         Present_DX9         ( GFXDeviceContext *p );
    static void         BindPrograms_DX9    ( GFXDeviceContext *p );
    static void         UnbindPrograms_DX9  ( GFXDeviceContext *p );
    static void         DrawIndexed_DX9     ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              uint32_t iIndexOffset, GFXHandle hIndexBuffer, uint32_t iMin, uint32_t iMax );
    static void         DrawIndexedFromMemory_DX9( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              const void *pIndices, uint32_t iMin, uint32_t iMax );
    static void         Draw_DX9            ( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iFirst, uint32_t iCount );
    static void         Clear_DX9           ( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor );

    static GFXDeviceContext *pCurrent;

public:
    // Direct3D 11 back-end (DX11/GFXDeviceContext_DX11*.cpp). Topologies are the interface's own.
    static bool         SetCurrent_DX11     ( GFXDeviceContext *p );
    static void         CommitState_DX11    ( GFXDeviceContext *p );
    static void         ApplyProgramsAndConstants_DX11( GFXDeviceContext *p );
    static void         WriteConstants_DX11 ( GFXDeviceContext *p );    // the registers of the fixed-function inputs
    static void         BindStreams_DX11    ( GFXDeviceContext *p );
    static void         UnbindPrograms_DX11 ( GFXDeviceContext *p );
    static void         DrawIndexed_DX11    ( GFXDeviceContext *p, uint32_t eTopology, uint32_t iStartIndex, uint32_t iIndexCount,
                                              uint32_t iIndexSize, GFXHandle hIndexBuffer, int32_t iBaseVertex );
    static void         Draw_DX11           ( GFXDeviceContext *p, uint32_t eTopology, uint32_t iFirst, uint32_t iCount );
    static void         Clear_DX11          ( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor );
    static void         Present_DX11        ( GFXDeviceContext *p );
    static void         Flush_DX11          ( GFXDeviceContext *p );
    static void         SetViewportAndScissor_DX11( GFXDeviceContext *p, bool bOnlyDirty );
};

}} // namespace Corvane::EngineCore
