/*
 * Works out what the current OpenGL driver can do and fills a capability record with it.
 * QueryCapsGL reads the surface bits and the identity strings, then sets flags to what vendor,
 * version and reduced-feature mode permit. Missing extensions, unloaded entry points and unusable
 * limits then clear flags again, so most flags go one way, from true to false. Limits that hang on
 * a flag are read after the extension tests and get a neutral value when the flag is off. The
 * driver is reached through GLEntryPoints::oTable and answers for the current context, so one must
 * be current before the query runs.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Corvane { namespace EngineCore {

namespace {

// First argument of the log calls: extension results go out under the first value, while surface,
// identity and limits use the second.
constexpr int   kLogDebug       = 1;
constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";

// Null means that the entry point is not loaded or that the driver gave no string, as happens
// without a current context. QueryCapsGL tells a null version from a present one, so the null is
// passed on and not replaced here.
const char *GetText( GLenum e )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const char *p = gl.glGetString ? reinterpret_cast<const char *>(gl.glGetString(e)) : nullptr;
    return p;
}

// A failed glGetIntegerv leaves its output alone, so a limit the driver does not know reads as the
// 0 set beforehand.
GLint Integer( GLenum e )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    GLint i = 0;
    if (gl.glGetIntegerv) gl.glGetIntegerv(e, &i);
    return i;
}

// Calls the entry point without testing it, unlike Integer. Its callers in QueryCapsGL run behind
// bProgramEntries, which includes glGetProgramivARB; a new caller needs the same guard.
GLint ProgramInteger( GLenum eTarget, GLenum e )
{
    GLint i = 0;
    GLEntryPoints::oTable.glGetProgramivARB(eTarget, e, &i);
    return i;
}

// strncpy writes no terminator when the text fills the count, so the last byte is set by hand: an
// 80-character name keeps its first 63 characters. The array reference lets the compiler reject a
// buffer of another size. p must not be null.
void CopyText( char (&aOut)[64], const char *p )
{
    std::strncpy(aOut, p, 63);
    aOut[63] = 0;
}

// Looks for the names anywhere in the text, with case, and the first table entry that matches
// wins. Case matters: "NVIDIA Corporation" contains "ati" but not "ATI". A text with none of the
// names gives kVendorOther.
GFXDevice::Vendor VendorOf( const char *p )
{
    struct Name { const char *pText; GFXDevice::Vendor e; };
    static constexpr Name kNames[] = {
        { "NVIDIA", GFXDevice::kVendorNVIDIA }, { "ATI", GFXDevice::kVendorATI }, { "Intel", GFXDevice::kVendorIntel },
        { "Matrox", GFXDevice::kVendorMatrox }, { "Apple", GFXDevice::kVendorApple }, { "Microsoft", GFXDevice::kVendorMicrosoft },
        { "S3", GFXDevice::kVendorS3 }, { "SiS", GFXDevice::kVendorSiS }, { "Imagination", GFXDevice::kVendorImagination },
    };
    for (const Name &n : kNames)
        if (std::strstr(p, n.pText) != nullptr) return n.e;
    return GFXDevice::kVendorOther;
}

// Compares the first three characters and returns major times ten plus minor, so "2.1.2" gives 21.
// Anything not in the table gives 32, which makes "3.3" and "4.6" alike. "1.0" would land there
// too, but QueryCapsGL turns it away before calling.
int VersionOf( const char *p )
{
    struct Name { const char *pText; int i; };
    static constexpr Name kNames[] = {
        { "1.1", 11 }, { "1.2", 12 }, { "1.3", 13 }, { "1.4", 14 }, { "1.5", 15 }, { "2.0", 20 }, { "2.1", 21 }, { "3.0", 30 }, { "3.1", 31 },
    };
    for (const Name &n : kNames)
        if (std::strncmp(p, n.pText, 3) == 0) return n.i;
    return 32;
}

// Each test clears its flag when none of its names is there (the names are logged one by one)
void Test( bool &b, std::initializer_list<const char *> aNames )
{
    // The names of one call are alternatives: the search stops at the first one present, and later
    // ones are neither looked up nor logged. The flag is never set to true here, so one that
    // vendor rules or reduced mode have switched off stays off even when the extension exists.
    bool bFound = false;
    for (const char *p : aNames)
        if (HasGLExtension(p)) { bFound = true; break; }
    if (!bFound) b = false;
}

} // namespace

// Logs the outcome either way, which is why some callers use it for the log line alone. The
// extension string is fetched again on each call.
bool HasGLExtension( const char *pName )
{
    const bool bFound = ContainsExtensionName(GetText(GL_EXTENSIONS), pName);
    if (bFound) Log::MessageF(kLogDebug, "GL Extension Found : %s", pName);
    else        Log::WarningF(kLogDebug, "GL Extension Not Found : %s", pName);
    return bFound;
}

// WGL extensions are listed per device context, hence the drawable. Without the listing function
// the answer is false and nothing is logged, which makes QueryCapsGL drop swap control and
// multisampling.
bool HasWGLExtension( void *pDrawable, const char *pName )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (gl.wglGetExtensionsStringARB == nullptr) return false;
    const bool bFound = ContainsExtensionName(gl.wglGetExtensionsStringARB(pDrawable), pName);
    if (bFound) Log::MessageF(kLogDebug, "WGL Extension Found : %s", pName);
    else        Log::WarningF(kLogDebug, "WGL Extension Not Found : %s", pName);
    return bFound;
}

// Returns false when the driver gives no version or reports 1.0. By then c holds the surface bits,
// vendor, device name and driver text, while its feature flags and limits are still those of a
// fresh Caps. bReducedFeatures keeps the more advanced features off whatever the driver offers.
bool QueryCapsGL( GFXDevice::Caps &c, void *pDrawable, bool bReducedFeatures )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    // Reset first, so nothing from an earlier query survives, not even on the early return below.
    c = GFXDevice::Caps();
    Log::Message(kLogRendering, kSeparator);

    // Surface
    const GLint aBits[6] = { Integer(GL_RED_BITS), Integer(GL_GREEN_BITS), Integer(GL_BLUE_BITS), Integer(GL_ALPHA_BITS),
                             Integer(GL_DEPTH_BITS), Integer(GL_STENCIL_BITS) };
    Log::MessageF(kLogRendering, "Surface R bits : %d", aBits[0]);
    Log::MessageF(kLogRendering, "Surface G bits : %d", aBits[1]);
    Log::MessageF(kLogRendering, "Surface B bits : %d", aBits[2]);
    Log::MessageF(kLogRendering, "Surface A bits : %d", aBits[3]);
    Log::MessageF(kLogRendering, "Surface Z bits : %d", aBits[4]);
    Log::MessageF(kLogRendering, "Surface S bits : %d", aBits[5]);
    c.iSurfaceRedBits     = uint8_t(aBits[0]);
    c.iSurfaceGreenBits   = uint8_t(aBits[1]);
    c.iSurfaceBlueBits    = uint8_t(aBits[2]);
    c.iSurfaceAlphaBits   = uint8_t(aBits[3]);
    c.iSurfaceDepthBits   = uint8_t(aBits[4]);
    c.iSurfaceStencilBits = uint8_t(aBits[5]);

    // Identity; missing strings read as empty, and a missing version fails below
    Log::Message(kLogRendering, kSeparator);
    const char *pVendorRaw = GetText(GL_VENDOR), *pRendererRaw = GetText(GL_RENDERER), *pVersionRaw = GetText(GL_VERSION);
    const char *pVendor   = pVendorRaw ? pVendorRaw : "";
    const char *pRenderer = pRendererRaw ? pRendererRaw : "";
    const char *pVersion  = pVersionRaw ? pVersionRaw : "";
    Log::MessageF(kLogRendering, "GL Vendor : %s", pVendor);
    // The software renderer is the one the window target was made for.
    c.eVendor = IsSoftwareOpenGL() ? GFXDevice::kVendorSoftware : VendorOf(pVendor);
    CopyText(c.aDeviceName, pRenderer);
    Log::MessageF(kLogRendering, "GL Device : %s", c.aDeviceName);
    CopyText(c.aDriverVersion, pVersion);
    Log::MessageF(kLogRendering, "GL Driver : %s", c.aDriverVersion);
    // Microsoft as vendor is the generic OpenGL implementation of Windows, so it takes the
    // software path too, though c.eVendor keeps its own value.
    const bool bSoftware = c.eVendor == GFXDevice::kVendorSoftware || c.eVendor == GFXDevice::kVendorMicrosoft;
    // Tests the raw pointer, because pVersion has already been replaced by an empty text. Past
    // this point iVersion is at least 11.
    if (pVersionRaw == nullptr || std::strncmp(pVersion, "1.0", 3) == 0) return false;
    const int iVersion = VersionOf(pVersion);

    uint32_t iMajor = 0, iMinor = 0, iThird = 0;
    // The major number alone is used; a value below 6 keeps pixel buffer objects off for ATI.
    SystemUtils::GetVersion(iMajor, iMinor, iThird);
    // Vendor exceptions that outrank the extension list. An ATI driver reporting "1.3" gives 13,
    // which is below 14, so bOldATI holds and both static vertex buffers and range drawing start
    // off.
    const bool bOldS3       = c.eVendor == GFXDevice::kVendorS3 && iVersion < 12;
    const bool bOldATI      = c.eVendor == GFXDevice::kVendorATI && iVersion < 14;
    const bool bATIOldSystem= c.eVendor == GFXDevice::kVendorATI && iMajor < 6;
    const bool bOtherVendor = c.eVendor != GFXDevice::kVendorATI && c.eVendor != GFXDevice::kVendorNVIDIA;
    const bool bATIOrNVIDIA = !bOtherVendor;
    // A flag combined with bReq starts false in reduced mode, and since Test cannot raise it, it
    // stays false.
    const bool bReq         = !bReducedFeatures;

    // The flags from here to the branch start true for software and hardware alike. On hardware
    // the extension tests can still clear some of them.
    c.bQuads = c.bAppendToDynamicBuffers = c.bLines = true;
    // Flags alike in both columns
    c.bFixedFunction = c.bMultitexture = c.bTextureEdgeClamp = c.bTextureBorderClamp = c.bTextureMirroredRepeat = true;
    c.bMipmaps = c.bProjectedTextures = c.bTextureEnvAdd = c.bTextureCombine = c.bTextureEnvCrossbar = true;
    c.bSphereMapTexGen = c.bVolumeTextures = c.bCubeMapTextures = c.bAlphaTest = c.bDepthEffects = true;
    c.bFullScreenChangesDisplayMode = c.bDriverTextureCompression = true;
    c.bShadowColorMapUnneeded = true;                       // depth shadow buffers draw depth alone
    c.bNoShadowMapMargin = true;
    // The renderer's opaque material-first order (which keeps batchable entries together) and the
    // transparent z-shell pass: every back-end with a query takes both
    c.bMaterialFirstSort = c.bZShellPass = true;
    // Software rendering is held at version 11 whatever the driver reports, and no extension is
    // tested. Flags set in the other branch keep their Caps defaults.
    if (bSoftware)
        c.iVersion = 11;
    else
    {
        c.iVersion                  = iVersion;
        // Four buffer flags hang on this one: the common part copies its tested value to static
        // index, dynamic vertex and dynamic index buffers.
        c.bStaticVertexBuffers      = !bOldATI;
        c.bDXTCompression           = !bOldS3;
        c.bBGRAPixels               = true;
        c.bTextureLodBias           = true;
        // Needs version 1.4 here and also GL_SGIS_generate_mipmap in the tests below.
        c.bAutoMipmapGeneration     = iVersion >= 14;
        c.bEnvironmentBumpMapping   = bReq;
        c.bAnisotropicFiltering     = bReq;
        c.bRectangleTextures        = bReq;
        c.bDepthTextures            = bReq;
        // Starts on for ATI and NVIDIA alone, as occlusion queries do. Another vendor does not get
        // either, even if its driver lists the extension.
        c.bShadowComparison         = bReq && bATIOrNVIDIA;
        c.bMultisample              = bReq;
        c.bSwapControl              = true;
        c.bVertexPrograms           = bReq;
        c.bFragmentPrograms         = bReq;
        c.bFragmentProgramShadow    = bReq;
        c.bFramebufferObjects       = bReq;
        c.bDrawRangeElements        = bReq && !bOldATI;
        c.bPixelBufferObjects       = bReq && !bATIOldSystem;
        c.bOcclusionQueries         = bReq && bATIOrNVIDIA;
        c.bProgramParameterArrays   = bReq;
        c.bDrawBuffers              = true;
        c.bBlendFuncSeparate        = true;
        c.bHardwareRendering        = true;
        c.bAvoidVertexProgramSkinning = bOtherVendor;
        c.bShuffleOcclusionQueries  = true;

        Log::Message(kLogDebug, kSeparator);
        Log::Message(kLogDebug, "GL Extensions :");
        Log::Message(kLogDebug, kSeparator);
        // A throwaway flag. Tests made against it put a line in the log and change no capability.
        bool bNothing = true;
        Test(c.bMultitexture, { "GL_ARB_multitexture" });
        Test(c.bTextureCombine, { "GL_ARB_texture_env_combine", "GL_EXT_texture_env_combine" });
        Test(c.bTextureEnvAdd, { "GL_ARB_texture_env_add", "GL_EXT_texture_env_add" });
        // The result is dropped; the call is there for its log line.
        HasWGLExtension(pDrawable, "WGL_ARB_pixel_format");
        Test(c.bDrawRangeElements, { "GL_EXT_draw_range_elements" });
        Test(c.bTextureEdgeClamp, { "GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp" });
        Test(c.bTextureBorderClamp, { "GL_ARB_texture_border_clamp", "GL_SGIS_texture_border_clamp" });
        // Mipmaps have no extension test of their own and go off together with border clamping.
        if (!c.bTextureBorderClamp) c.bMipmaps = false;
        Test(c.bTextureMirroredRepeat, { "GL_ARB_texture_mirrored_repeat", "GL_IBM_texture_mirrored_repeat" });
        // Two calls on one flag mean that both must pass, while names within a call are
        // alternatives. Compression thus needs the general extension and S3TC, and BGRA pixels
        // need GL_EXT_bgra plus one of the packed-pixels names.
        Test(c.bDXTCompression, { "GL_ARB_texture_compression" });
        Test(c.bDXTCompression, { "GL_EXT_texture_compression_s3tc" });
        Test(c.bBGRAPixels, { "GL_EXT_bgra" });
        Test(c.bBGRAPixels, { "GL_APPLE_packed_pixels", "GL_EXT_packed_pixels" });
        Test(c.bVolumeTextures, { "GL_EXT_texture3D" });
        Test(c.bCubeMapTextures, { "GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map" });
        Test(c.bRectangleTextures, { "GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle", "GL_NV_texture_rectangle" });
        Test(c.bTextureLodBias, { "GL_EXT_texture_lod_bias" });
        Test(c.bPixelBufferObjects, { "GL_ARB_pixel_buffer_object", "GL_EXT_pixel_buffer_object" });
        Test(c.bStaticVertexBuffers, { "GL_ARB_vertex_buffer_object" });
        Test(c.bVertexPrograms, { "GL_ARB_vertex_program" });
        Test(c.bFragmentPrograms, { "GL_ARB_fragment_program" });
        Test(c.bProgramParameterArrays, { "GL_EXT_gpu_program_parameters" });
        Test(c.bDepthTextures, { "GL_ARB_depth_texture" });
        Test(c.bShadowComparison, { "GL_ARB_shadow" });
        Test(c.bFragmentProgramShadow, { "GL_ARB_fragment_program_shadow" });
        Test(c.bAutoMipmapGeneration, { "GL_SGIS_generate_mipmap" });
        Test(c.bFramebufferObjects, { "GL_EXT_framebuffer_object" });
        Test(bNothing, { "GL_EXT_framebuffer_blit" });
        Test(c.bAnisotropicFiltering, { "GL_EXT_texture_filter_anisotropic" });
        Test(c.bOcclusionQueries, { "GL_ARB_occlusion_query" });
        Test(c.bDrawBuffers, { "GL_ARB_draw_buffers" });
        Test(c.bBlendFuncSeparate, { "GL_EXT_blend_func_separate" });
        if (!HasWGLExtension(pDrawable, "WGL_EXT_swap_control")) c.bSwapControl = false;
        HasWGLExtension(pDrawable, "WGL_ARB_pixel_format");
        if (!HasWGLExtension(pDrawable, "WGL_ARB_multisample")) c.bMultisample = false;
        // Looked up for the log; no flag depends on these.
        for (const char *p : { "WGL_ARB_pbuffer", "WGL_ARB_render_texture", "WGL_NV_render_texture_rectangle", "WGL_NV_render_depth_texture" })
            HasWGLExtension(pDrawable, p);
        Test(bNothing, { "GL_ARB_texture_float" });
        Test(c.bTextureEnvCrossbar, { "GL_ARB_texture_env_crossbar" });
        Test(c.bEnvironmentBumpMapping, { "GL_ATI_envmap_bumpmap" });
        for (const char *p : { "NVX_gpu_memory_info", "GL_ATI_meminfo", "GL_AMD_performance_monitor" })
            Test(bNothing, { p });
        Log::Message(kLogDebug, kSeparator);
    }

    // Common part
    if (!c.bStaticVertexBuffers) c.bStaticIndexBuffers = c.bDynamicVertexBuffers = c.bDynamicIndexBuffers = false;
    else                         c.bStaticIndexBuffers = c.bDynamicVertexBuffers = c.bDynamicIndexBuffers = true;
    c.iMaxVertexStreams = 16;
    // The extension may be listed while its function is not loaded. The flag must be settled
    // before the next line, which reports one draw buffer when it is off.
    if (gl.glDrawBuffersARB == nullptr) c.bDrawBuffers = false;
    c.iMaxDrawBuffers = c.bDrawBuffers ? Integer(GL_MAX_DRAW_BUFFERS_ARB) : 1;
    // Software gets two units without asking the driver, and hardware without multitexturing gets
    // one. The result is cut to 8 further down.
    c.iMaxTextureUnits = bSoftware ? 2 : c.bMultitexture ? Integer(GL_MAX_TEXTURE_UNITS_ARB) : 1;
    c.iMaxLights      = Integer(GL_MAX_LIGHTS);
    c.iMaxTextureSize = Integer(GL_MAX_TEXTURE_SIZE);
    c.iMaxPointSize   = Integer(GL_POINT_SIZE_MAX_ARB);

    // Range drawing stays on when the flag, the function and two positive limits are all there. A
    // driver answering 0 vertices and 1024 indices ends with both limits 0 and the flag off, so a
    // set flag guarantees usable limits.
    if (c.bDrawRangeElements && gl.glDrawRangeElementsEXT != nullptr)
    {
        c.iMaxElementsVertices = Integer(GL_MAX_ELEMENTS_VERTICES);
        c.iMaxElementsIndices  = Integer(GL_MAX_ELEMENTS_INDICES);
        if (c.iMaxElementsVertices <= 0 || c.iMaxElementsIndices <= 0)
        {
            c.iMaxElementsVertices = c.iMaxElementsIndices = 0;
            c.bDrawRangeElements = false;
        }
    }
    else
    {
        c.bDrawRangeElements = false;
        c.iMaxElementsVertices = c.iMaxElementsIndices = 0;
    }

    // These limits are queried when their flag has survived, since an enum the driver does not
    // know raises GL_INVALID_ENUM. Size 0 stands for no such textures; anisotropy falls back to 1,
    // which is ordinary filtering.
    c.iMaxRectangleTextureSize = c.bRectangleTextures ? Integer(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB) : 0;
    c.iMaxVolumeTextureSize    = c.bVolumeTextures ? Integer(GL_MAX_3D_TEXTURE_SIZE) : 0;
    c.iMaxCubeMapTextureSize   = c.bCubeMapTextures ? Integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE_ARB) : 0;
    c.iMaxAnisotropy           = c.bAnisotropicFiltering ? Integer(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    // Set beforehand, because the query below may be skipped.
    c.fMaxLodBias              = 0.0f;
    if (c.bTextureLodBias && gl.glGetFloatv) gl.glGetFloatv(GL_MAX_TEXTURE_LOD_BIAS_EXT, &c.fMaxLodBias);

    // Programs: vertex and fragment programs come together or not at all
    const bool bProgramEntries = gl.glBindProgramARB && gl.glDeleteProgramsARB && gl.glDisableVertexAttribArrayARB &&
                                 gl.glEnableVertexAttribArrayARB && gl.glGenProgramsARB && gl.glGetProgramivARB &&
                                 gl.glProgramLocalParameter4fvARB && gl.glProgramStringARB && gl.glVertexAttribPointerARB;
    // A single unloaded entry point switches off both kinds of program, because the fragment flag
    // is combined with this result further down.
    c.bVertexPrograms = c.bVertexPrograms && c.bFragmentPrograms && bProgramEntries;
    if (c.bVertexPrograms)
    {
        const GLenum t = GL_VERTEX_PROGRAM_ARB;
        // Both arrays share one order: instructions, temporaries, parameters, address registers,
        // attributes. The indexes below rely on it, so a new entry must go into both at the same
        // place.
        const GLint aLimit[5]  = { ProgramInteger(t, GL_MAX_PROGRAM_INSTRUCTIONS_ARB), ProgramInteger(t, GL_MAX_PROGRAM_TEMPORARIES_ARB),
                                   ProgramInteger(t, GL_MAX_PROGRAM_PARAMETERS_ARB), ProgramInteger(t, GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB),
                                   ProgramInteger(t, GL_MAX_PROGRAM_ATTRIBS_ARB) };
        // Native counts tell what the hardware runs directly. The plain limits may be higher, as a
        // driver may accept a larger program and run it in software.
        const GLint aNative[5] = { ProgramInteger(t, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB), ProgramInteger(t, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB),
                                   ProgramInteger(t, GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB), ProgramInteger(t, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB),
                                   ProgramInteger(t, GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB) };
        const GLint iLocal = ProgramInteger(t, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB);
        const GLint iEnv   = ProgramInteger(t, GL_MAX_PROGRAM_ENV_PARAMETERS_ARB);
        // A native count below 1 refuses vertex programs. Before version 2.0 a count of 65535 or
        // more does so too: a driver at 15 with 65535 native instructions is refused, one at 21 is
        // not. The parameter count, index 2, is not examined.
        bool bRefused = false;
        for (int i : { 0, 1, 4, 3 })                        // instructions, temporaries, attributes, address registers
            if (aNative[i] < 1 || (iVersion < 20 && aNative[i] >= 65535)) bRefused = true;
        if (bRefused)
            c.bVertexPrograms = false;
        else
        {
            // The smaller of the two counts is kept, so a limit of 512 with 256 native gives 256.
            c.iMaxVertexProgramInstructions     = std::min(aLimit[0], aNative[0]);
            c.iMaxVertexProgramTemporaries      = std::min(aLimit[1], aNative[1]);
            c.iMaxVertexProgramParameters       = std::min(aLimit[2], aNative[2]);
            c.iMaxVertexProgramAddressRegisters = std::min(aLimit[3], aNative[3]);
            c.iMaxVertexProgramAttributes       = std::min(aLimit[4], aNative[4]);
            // Local and environment parameters cannot exceed the parameter total: with 96
            // parameters, a reported 256 locals is stored as 96. The total must therefore be
            // computed first.
            c.iMaxVertexProgramLocalParameters  = std::min(iLocal, c.iMaxVertexProgramParameters);
            c.iMaxVertexProgramEnvParameters    = std::min(iEnv, c.iMaxVertexProgramParameters);
        }
    }
    // Takes in the vertex result, so limits refused above switch off fragment programs as well.
    c.bFragmentPrograms = c.bFragmentPrograms && c.bVertexPrograms && bProgramEntries;
    if (c.bFragmentPrograms)
    {
        constexpr GLenum t = GL_FRAGMENT_PROGRAM_ARB;
        // t is constexpr so that the lambda can use it without a capture.
        auto Min = []( GLenum eLimit, GLenum eNative ) { return std::min(ProgramInteger(t, eLimit), ProgramInteger(t, eNative)); };
        c.iMaxFragmentProgramInstructions    = Min(GL_MAX_PROGRAM_INSTRUCTIONS_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
        c.iMaxFragmentProgramTexInstructions = Min(GL_MAX_PROGRAM_TEX_INSTRUCTIONS_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB);
        c.iMaxFragmentProgramTexIndirections = Min(GL_MAX_PROGRAM_TEX_INDIRECTIONS_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB);
        c.iMaxFragmentProgramAluInstructions = Min(GL_MAX_PROGRAM_ALU_INSTRUCTIONS_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB);
        c.iMaxFragmentProgramTemporaries     = Min(GL_MAX_PROGRAM_TEMPORARIES_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
        c.iMaxFragmentProgramParameters      = Min(GL_MAX_PROGRAM_PARAMETERS_ARB, GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB);
        c.iMaxFragmentProgramAttributes      = Min(GL_MAX_PROGRAM_ATTRIBS_ARB, GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB);
        c.iMaxFragmentProgramLocalParameters = std::min(ProgramInteger(t, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB), c.iMaxFragmentProgramParameters);
        c.iMaxFragmentProgramEnvParameters   = std::min(ProgramInteger(t, GL_MAX_PROGRAM_ENV_PARAMETERS_ARB), c.iMaxFragmentProgramParameters);
        // Coordinate sets and image units are limits of the context, not of a program target, so
        // they are read with Integer.
        c.iMaxFragmentProgramTextureCoords   = Integer(GL_MAX_TEXTURE_COORDS_ARB);
        c.iMaxFragmentProgramTextureImageUnits = Integer(GL_MAX_TEXTURE_IMAGE_UNITS_ARB);
        // The stored count is 0 as soon as either the limit or its native count is 0.
        if (c.iMaxFragmentProgramInstructions == 0) c.bFragmentPrograms = false;
    }

    // Declared outside the branch because the log table prints it; 0 there means that no counter
    // is available or that none was asked for.
    GLint iQueryBits = 0;
    if (c.bOcclusionQueries && gl.glGenQueriesARB && gl.glDeleteQueriesARB && gl.glIsQueryARB && gl.glBeginQueryARB &&
        gl.glEndQueryARB && gl.glGetQueryivARB && gl.glGetQueryObjectivARB && gl.glGetQueryObjectuivARB)
    {
        // OpenGL lets a driver offer the query functions with a counter of zero bits, which counts
        // nothing, so having the entry points is not enough.
        gl.glGetQueryivARB(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &iQueryBits);
        c.bOcclusionQueries = iQueryBits > 0;
    }
    else
        c.bOcclusionQueries = false;

    // Shadow lookups of this kind are made inside a fragment program, so the flag cannot outlive
    // fragment programs. This has to follow the last change to that flag.
    if (!c.bFragmentPrograms) c.bFragmentProgramShadow = false;
    // Both ends of the range stay 0 when the float query is not loaded.
    GLfloat aLineWidths[2] = { 0.0f, 0.0f };
    if (gl.glGetFloatv) gl.glGetFloatv(GL_LINE_WIDTH_RANGE, aLineWidths);
    c.fMinLineWidth  = aLineWidths[0];
    c.fMaxLineWidth  = aLineWidths[1];
    c.eColorFormat24 = 1;
    c.eColorFormat32 = 3;
    // Units beyond the eighth are not reported to the rest of the engine: 32 becomes 8, while the
    // 2 of the software path stays 2. The image units on the next line get the same cut.
    c.iMaxTextureUnits = std::min(c.iMaxTextureUnits, 8);
    c.iMaxFragmentProgramTextureImageUnits = std::min(c.iMaxFragmentProgramTextureImageUnits, 8);

    // The table shows the values as stored, after cutting and fallbacks, and not the driver's raw
    // answers. Program limits that were never filled in print their Caps defaults.
    Log::Message (kLogRendering, "GPU Max Capabilities :");
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Max Texture Units : %d ( 4 recommended ).", c.iMaxTextureUnits);
    Log::MessageF(kLogRendering, "GPU Max Hardware Lights : %d", c.iMaxLights);
    Log::MessageF(kLogRendering, "GPU Max Draw Buffers : %d", c.iMaxDrawBuffers);
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Max Texture Size : %d ( %d rectangles, %d cubemaps, %d volumes )", c.iMaxTextureSize,
                  c.iMaxRectangleTextureSize, c.iMaxCubeMapTextureSize, c.iMaxVolumeTextureSize);
    Log::MessageF(kLogRendering, "GPU Max Texture Anisotropy : %d", c.iMaxAnisotropy);
    Log::MessageF(kLogRendering, "GPU Max Texture Mipmap Bias : %.2f", double(c.fMaxLodBias));
    Log::MessageF(kLogRendering, "GPU Max Point Size : %d", c.iMaxPointSize);
    Log::MessageF(kLogRendering, "GPU Min Line Width : %.2f", double(c.fMinLineWidth));
    Log::MessageF(kLogRendering, "GPU Max Line Width : %.2f", double(c.fMaxLineWidth));
    Log::MessageF(kLogRendering, "GPU Max Elements Vertices : %d", c.iMaxElementsVertices);
    Log::MessageF(kLogRendering, "GPU Max Elements Indices : %d", c.iMaxElementsIndices);
    Log::MessageF(kLogRendering, "GPU Max Query Counter Bits : %d", iQueryBits);
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Max Vertex Program Instructions : %d", c.iMaxVertexProgramInstructions);
    Log::MessageF(kLogRendering, "GPU Max Vertex Program Temporaries : %d", c.iMaxVertexProgramTemporaries);
    Log::MessageF(kLogRendering, "GPU Max Vertex Program Parameters : %d ( %d local, %d env )", c.iMaxVertexProgramParameters,
                  c.iMaxVertexProgramLocalParameters, c.iMaxVertexProgramEnvParameters);
    Log::MessageF(kLogRendering, "GPU Max Vertex Program Attributes : %d", c.iMaxVertexProgramAttributes);
    Log::MessageF(kLogRendering, "GPU Max Vertex Program Address Registers : %d", c.iMaxVertexProgramAddressRegisters);
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program Instructions : %d", c.iMaxFragmentProgramInstructions);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program TEX Instructions : %d", c.iMaxFragmentProgramTexInstructions);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program TEX Indirections : %d", c.iMaxFragmentProgramTexIndirections);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program ALU Instructions : %d", c.iMaxFragmentProgramAluInstructions);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program Temporaries : %d", c.iMaxFragmentProgramTemporaries);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program Parameters : %d ( %d local, %d env )", c.iMaxFragmentProgramParameters,
                  c.iMaxFragmentProgramLocalParameters, c.iMaxFragmentProgramEnvParameters);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program Attributes : %d", c.iMaxFragmentProgramAttributes);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program Texture Coords : %d", c.iMaxFragmentProgramTextureCoords);
    Log::MessageF(kLogRendering, "GPU Max Fragment Program Image Units : %d", c.iMaxFragmentProgramTextureImageUnits);
    Log::Message (kLogRendering, kSeparator);

    if (c.bEnvironmentBumpMapping)
    {
        // The extension name alone is not enough; one missing function of the four clears the
        // flag.
        if (gl.glTexBumpParameterivATI && gl.glTexBumpParameterfvATI && gl.glGetTexBumpParameterivATI && gl.glGetTexBumpParameterfvATI)
        {
            GLint iUnits = 0;
            gl.glGetTexBumpParameterivATI(GL_BUMP_NUM_TEX_UNITS_ATI, &iUnits);
            // The driver writes one entry per unit, so the list is fetched when the count fits the
            // array. With 32 or more units the listing is skipped and the flag stays on.
            if (iUnits < 32)
            {
                GLint aUnits[32] = { };
                gl.glGetTexBumpParameterivATI(GL_BUMP_TEX_UNITS_ATI, aUnits);
                // Units come back as enums, and subtracting the first one gives the index:
                // GL_TEXTURE2_ARB is logged as 2.
                for (GLint i = 0; i < iUnits; ++i)
                    Log::MessageF(kLogRendering, "GPU Bump Unit %d : %d", int(i), int(aUnits[i] - GL_TEXTURE0_ARB));
                Log::Message(kLogRendering, kSeparator);
            }
        }
        else
            c.bEnvironmentBumpMapping = false;
    }

    if (c.bSwapControl)
    {
        // Besides checking the function, this changes state: an interval of 1 makes buffer swaps
        // on the current context's window wait for the vertical retrace.
        if (gl.wglSwapIntervalEXT) gl.wglSwapIntervalEXT(1);
        else                       c.bSwapControl = false;
    }
    return true;
}

}} // namespace Corvane::EngineCore
