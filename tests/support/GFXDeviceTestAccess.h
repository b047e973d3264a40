#pragma once
// A graphics device that tests can steer: its driver byte, the process-wide back-end, any
// capability field, the answers of the back-end probes, the frame timer, the frame counters and a
// hook applied to the capability record right after each back-end's query. Everything it changes
// process-wide is put back by its destructor.
//
//   GFXDeviceTestAccess d;
//   GFXDeviceTestAccess::SetProbeAnswers(true, false);    // hardware OpenGL passes, Direct3D 9 does not
//   d.Init(...);
//   d.MutableCaps().bFragmentPrograms = true;
//   d.BackdateFrameTimer(86400.0);

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"

class GFXDeviceTestAccess : public Corvane::EngineCore::GFXDevice
{
public:
    // The device is the Kernel's while the Kernel has none (its textures are made there), and a
    // resource factory of its own stands in while the Kernel has none (the device's temporary
    // resources come from it)
    GFXDeviceTestAccess( ) : ePreviousActive(GetActiveDriver()), pfnPreviousPause(pfnDisplaySwitchPause)
    {
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        if (k->pGFXDevice == nullptr) { k->pGFXDevice = this; bKernelDevice = true; }
        if (k->pResourceFactory == nullptr) { pOwnFactory = new Corvane::EngineCore::ResourceFactory; k->pResourceFactory = pOwnFactory; }
    }
    ~GFXDeviceTestAccess( )
    {
        if (IsInitialized()) Shutdown();
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        ReleaseBuiltInResources();
        if (bKernelDevice && k->pGFXDevice == this) k->pGFXDevice = nullptr;
        if (pOwnFactory != nullptr)
        {
            if (k->pResourceFactory == pOwnFactory) k->pResourceFactory = nullptr;
            delete pOwnFactory;
        }
        pfnDetectHardwareOpenGL = &Corvane::EngineCore::DetectHardwareOpenGL_GL;
        pfnIsDirect3D9Usable    = &IsDirect3D9Usable_None;
        pfnCapsHook             = nullptr;
        pfnDisplaySwitchPause   = pfnPreviousPause;
        SetActiveDriver(ePreviousActive);
    }

    // Initialised at w x h on the machine's OpenGL driver (a hidden window); false when there is none
    bool        InitOpenGL          ( uint16_t w, uint16_t h )
    {
        return Init(0, 0, w, h, false, false, 0, false, nullptr, false, false, false) && GetDriver() == kDriverOpenGL;
    }
    void        SetDriver           ( Driver e )                { eDriver = e; }
    Caps       &MutableCaps         ( )                         { return oCaps; }
    void        SetMultiSampling    ( bool b )                  { bMultiSampling = b; }
    void        BackdateFrameTimer  ( double fSeconds )         { oFrameTimer.Backdate(fSeconds); }
    uint32_t   &FrameCount          ( FrameStat e )             { return aFrameCounts[e]; }
    float      &FrameTime           ( FrameTime e )             { return aFrameTimes[e]; }
    float      &DisplayHorizontalStretchFactor( )           { return fDisplayHorizontalStretchFactor; }
    static void SetCapsHook         ( void (*p)( Caps & ) )     { pfnCapsHook = p; }
    Corvane::EngineCore::Array<Corvane::EngineCore::GFXHandle, 0> &LiveVertexBuffers( ) { return aLiveVertexBuffers; }
    Corvane::EngineCore::Array<Corvane::EngineCore::GFXHandle, 0> &LiveIndexBuffers ( ) { return aLiveIndexBuffers; }
    Corvane::EngineCore::Array<Corvane::EngineCore::GFXHandle, 0> &LiveRenderBuffers( ) { return aLiveRenderBuffers; }
    Corvane::EngineCore::Array<Corvane::EngineCore::GFXHandle, 0> &LiveTextures2D   ( ) { return aLiveTextures2D; }
    Corvane::EngineCore::Array<Corvane::EngineCore::GFXHandle, 0> &LiveTextures3D   ( ) { return aLiveTextures3D; }
    Corvane::EngineCore::Array<Corvane::EngineCore::GFXHandle, 0> &LiveTexturesCube ( ) { return aLiveTexturesCube; }
    void        SetInitialized      ( bool b )                  { bInitialized = b; }
    // The Kernel without the stand-in resource factory (for tests of code that behaves otherwise
    // when there is one); the factory itself lives on with the device
    void        DropOwnFactory      ( )
    {
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        if (pOwnFactory != nullptr && k->pResourceFactory == pOwnFactory) k->pResourceFactory = nullptr;
    }
    uint32_t    FramebufferObjectCount   ( ) const              { return oFramebufferObjects.GetCount(); }
    uint32_t    RenderToTextureObjectCount( ) const             { return oRenderToTextureObjects.GetCount(); }
    Corvane::EngineCore::GFXTexture *FramebufferTexture    ( uint32_t i ) const { return aFramebufferTextures[i]; }
    Corvane::EngineCore::GFXTexture *RenderToTextureTexture( uint32_t i ) const { return aRenderToTextureTextures[i]; }

    // Display switches: the process-wide saved window state, and pauses counted instead of slept
    using GFXDevice::SavedWindowState;
    static SavedWindowState &SavedWindow( )                 { return oSavedWindow; }
    static void CountDisplayPauses  ( )
    {
        iDisplayPauses = 0;
        pfnDisplaySwitchPause = []( uint32_t iMilliseconds ) { ++iDisplayPauses; iLastDisplayPauseMs = iMilliseconds; };
    }
    static inline int       iDisplayPauses      = 0;
    static inline uint32_t  iLastDisplayPauseMs = 0;

    // The probes answer as told and remember what they were asked
    static void SetProbeAnswers     ( bool bHardwareOpenGL, bool bDirect3D9 )
    {
        bOpenGLAnswer = bHardwareOpenGL;
        bD3D9Answer   = bDirect3D9;
        iOpenGLProbes = iD3D9Probes = 0;
        pfnDetectHardwareOpenGL = []( bool bKnownVendor ) { ++iOpenGLProbes; bLastKnownVendor = bKnownVendor; return bOpenGLAnswer; };
        pfnIsDirect3D9Usable    = []( ) { ++iD3D9Probes; return bD3D9Answer; };
    }
    static inline bool  bOpenGLAnswer       = false;
    static inline bool  bD3D9Answer         = false;
    static inline bool  bLastKnownVendor    = false;
    static inline int   iOpenGLProbes       = 0;
    static inline int   iD3D9Probes         = 0;

    using GFXDevice::GenGenericVertexProgramString_ARBVP;
    using GFXDevice::GenGenericFragmentProgramString_ARBFP;
    using GFXDevice::GenSpecialVertexProgramString_ARBVP;
    using GFXDevice::GenSpecialFragmentProgramString_ARBFP;
    using GFXDevice::kStatDrawCalls;
    using GFXDevice::kStatTriangles;
    using GFXDevice::kStatVertices;
    using GFXDevice::kStatCompiledShaders;
    using GFXDevice::kStatLinkedShaders;
    using GFXDevice::kStatCompileTime;
    using GFXDevice::kStatLinkTime;

    // Draw set-up
    using GFXDevice::DrawPrimitives;
    using GFXDevice::DynamicBuffer;
    using GFXDevice::CheckSkinningBuffer;
    using GFXDevice::DynamicBufferKind;
    using GFXDevice::kDynamicBuffer2DRendering;
    using GFXDevice::kDynamicBufferSkinning;
    using GFXDevice::kDynamicBufferTrail;
    using GFXDevice::kDynamicBufferCount;
    using GFXDevice::bAdditivePass;
    using GFXDevice::bWireframe;
    using GFXDevice::bInvertCulling;
    using GFXDevice::fDepthBias;
    using GFXDevice::fLineWidth;
    using GFXDevice::fOpacityFactor;
    DynamicBuffer &Dynamic          ( DynamicBufferKind e )     { return aDynamicBuffers[e]; }
    uint32_t   *LightLimits         ( )                         { return aLightLimits; }
    Corvane::EngineCore::GFXColor OverriddenEmissive( ) const   { return oOverriddenEmissive; }
    void        SetViewportPixels   ( uint16_t x, uint16_t y, uint16_t w, uint16_t h ) { iViewportX = x; iViewportY = y; iViewportWidth = w; iViewportHeight = h; }
    Corvane::EngineCore::Timer &FrameTimer( )                   { return oFrameTimer; }
    void        SetAnimTime         ( float f )                 { fAnimTime = f; }
    void        SetRenderingToTexture( Corvane::EngineCore::GFXHandle h ) { hCurrentRenderToTexture = h; }
    // Not counted: the caller puts back null before the object goes
    void        SetDummyTexture     ( Corvane::EngineCore::GFXTexture *p ) { pDummyTexture = p; }
    void        SetNoiseTexture     ( Corvane::EngineCore::GFXTexture *p ) { pNoiseTexture = p; }
    void        SetProjectorResources( Corvane::EngineCore::GFXMaterial *m, Corvane::EngineCore::GFXTexture *a, Corvane::EngineCore::GFXTexture *b )
    {
        pProjectorMaterial = m;
        aProjectorMasks[0] = a;
        aProjectorMasks[1] = b;
    }
    void        SetCurrentRenderTargetForTests( Corvane::EngineCore::GFXRenderTarget *p ) { pCurrentRenderTarget = p; }
    void        SetDefaultRenderTargetForTests( Corvane::EngineCore::GFXRenderTarget *p ) { pDefaultRenderTarget = p; }
    void        SetSurfaceSize      ( uint16_t w, uint16_t h )  { iSurfaceWidth = w; iSurfaceHeight = h; }
    using GFXDevice::CreateDummyTexture;
    using GFXDevice::CheckNoiseTexture;
    using GFXDevice::CheckProjectorMaterial;
    using GFXDevice::ReleaseBuiltInResources;
    Corvane::EngineCore::GFXTexture  *NoiseTexture      ( ) const { return pNoiseTexture; }
    Corvane::EngineCore::GFXTexture  *ProjectorMask     ( uint32_t i ) const { return aProjectorMasks[i]; }
    Corvane::EngineCore::GFXMaterial *ProjectorMaterial ( ) const { return pProjectorMaterial; }

private:
    Driver      ePreviousActive;
    void      (*pfnPreviousPause)( uint32_t );
    bool        bKernelDevice   = false;
    Corvane::EngineCore::ResourceFactory *pOwnFactory = nullptr;
};
