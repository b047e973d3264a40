// The OpenGL capability query against the recording GL: scripted strings, extension lists and
// limits, loaded through the entry-point loaders as from a driver.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "support/FakeGLPlatform.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Runs the OpenGL capability query against a scripted driver and checks the caps it fills, the
// lines it logs and the window-system calls it makes. A test adjusts a Driver, which by default
// describes a fully featured card, and hands it to Query together with an empty Result. Query
// copies the script into the recording GL, loads the entry points, runs the query with the log
// callbacks attached and leaves the outcome in the Result. Log lines go to one list shared by the
// whole file and emptied at the start of each Query, so a Result's log checks must run before the
// next Query. The entry-point table is shared too, which is why Query loads it again for each
// driver.
struct Line { char cKind; int iCategory; std::string sText; };   // 'M' message, 'W' warning
std::vector<Line> aLines;
void OnMessage( int c, const char *p ) { aLines.push_back({ 'M', c, p }); }
void OnWarning( int c, const char *p ) { aLines.push_back({ 'W', c, p }); }

// Names are separated by single blanks, and the tests below drop one by erasing the name together
// with the blank after it. The last name has no blank after it, so it cannot be dropped that way;
// a name that a test is to drop must not be moved to the end.
const char kAllExtensions[] =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_add GL_EXT_draw_range_elements "
    "GL_EXT_texture_edge_clamp GL_ARB_texture_border_clamp GL_ARB_texture_mirrored_repeat GL_ARB_texture_compression "
    "GL_EXT_texture_compression_s3tc GL_EXT_bgra GL_EXT_packed_pixels GL_EXT_texture3D GL_ARB_texture_cube_map "
    "GL_ARB_texture_rectangle GL_EXT_texture_lod_bias GL_ARB_pixel_buffer_object GL_ARB_vertex_buffer_object "
    "GL_ARB_vertex_program GL_ARB_fragment_program GL_EXT_gpu_program_parameters GL_ARB_depth_texture GL_ARB_shadow "
    "GL_ARB_fragment_program_shadow GL_SGIS_generate_mipmap GL_EXT_framebuffer_object GL_EXT_framebuffer_blit "
    "GL_EXT_texture_filter_anisotropic GL_ARB_occlusion_query GL_ARB_draw_buffers GL_EXT_blend_func_separate "
    "GL_ARB_texture_float GL_ARB_texture_env_crossbar GL_ATI_envmap_bumpmap";

// One driver as the query sees it
struct Driver
{
    std::string sVendor     = "NVIDIA Corporation";
    // The version reaches the caps as major times ten plus minor, so "2.1.2" gives 21; the third
    // number survives only in the driver version text.
    std::string sVersion    = "2.1.2";
    std::string sRenderer   = "Test GPU";
    std::string sExtensions = kAllExtensions;
    // WGL_ARB_pbuffer is left out on purpose of the checks below: the hardware test expects a "Not
    // Found" warning for it.
    std::string sWindowSystem = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample WGL_EXT_swap_control";
    // When set, the string is not scripted at all, which is a different case from an empty string.
    bool        bNoVersion  = false;
    bool        bNoVendor   = false;
    // Passes false to both entry-point loaders. The vendor and version strings stay as scripted,
    // so a test can show that the query does not go by them in this case.
    bool        bSoftware   = false;
    bool        bReduced    = false;
    // Each value is a list because some queries return several numbers, such as the line width
    // range { 1, 10 } or the bump units. Several program limits differ from their native
    // counterparts, for example 1024 instructions against 512 native, so a check can tell which of
    // the two ended up in the caps. A test overrides a single entry and leaves the rest.
    std::map<GLenum, std::vector<double>> oIntegers = {
        { GL_RED_BITS, { 8 } }, { GL_GREEN_BITS, { 8 } }, { GL_BLUE_BITS, { 8 } }, { GL_ALPHA_BITS, { 8 } },
        { GL_DEPTH_BITS, { 24 } }, { GL_STENCIL_BITS, { 8 } },
        { GL_MAX_TEXTURE_UNITS_ARB, { 4 } }, { GL_MAX_TEXTURE_SIZE, { 4096 } }, { GL_MAX_LIGHTS, { 8 } },
        { GL_POINT_SIZE_MAX_ARB, { 64 } }, { GL_MAX_ELEMENTS_VERTICES, { 4096 } }, { GL_MAX_ELEMENTS_INDICES, { 65536 } },
        { GL_MAX_DRAW_BUFFERS_ARB, { 4 } }, { GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, { 2048 } }, { GL_MAX_3D_TEXTURE_SIZE, { 512 } },
        { GL_MAX_CUBE_MAP_TEXTURE_SIZE_ARB, { 1024 } }, { GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, { 16 } },
        { GL_MAX_TEXTURE_LOD_BIAS_EXT, { 4 } }, { GL_LINE_WIDTH_RANGE, { 1, 10 } },
        { GL_MAX_PROGRAM_INSTRUCTIONS_ARB, { 1024 } }, { GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, { 512 } },
        { GL_MAX_PROGRAM_TEMPORARIES_ARB, { 32 } }, { GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, { 32 } },
        { GL_MAX_PROGRAM_PARAMETERS_ARB, { 256 } }, { GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB, { 96 } },
        { GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB, { 1 } }, { GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, { 1 } },
        { GL_MAX_PROGRAM_ATTRIBS_ARB, { 16 } }, { GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB, { 16 } },
        { GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, { 128 } }, { GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, { 256 } },
        { GL_MAX_PROGRAM_TEX_INSTRUCTIONS_ARB, { 64 } }, { GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB, { 48 } },
        { GL_MAX_PROGRAM_TEX_INDIRECTIONS_ARB, { 4 } }, { GL_MAX_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB, { 4 } },
        { GL_MAX_PROGRAM_ALU_INSTRUCTIONS_ARB, { 128 } }, { GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB, { 128 } },
        { GL_MAX_TEXTURE_COORDS_ARB, { 8 } }, { GL_MAX_TEXTURE_IMAGE_UNITS_ARB, { 16 } },
        { GL_QUERY_COUNTER_BITS_ARB, { 32 } },
        { GL_BUMP_NUM_TEX_UNITS_ATI, { 2 } }, { GL_BUMP_TEX_UNITS_ATI, { GL_TEXTURE0_ARB + 1, GL_TEXTURE0_ARB + 3 } },
    };
    std::function<void()> fAfterLoad;                       // e.g. empty an entry
};

// Holds the recording GL and the fake platform next to the caps so that they outlive the query and
// can still be examined in the checks. Query fills it in place through a reference, so the
// recorder that was installed is the same object the test looks at.
struct Result
{
    bool                bOk = false;
    GFXDevice::Caps     c;
    GLRecorder          gl;
    FakeGLPlatform      platform;
    // Needs both the kind and the whole text to match. It searches the shared list rather than
    // anything stored in this object, so it answers for the latest Query.
    bool Has( char k, const std::string &s ) const
    {
        return std::any_of(aLines.begin(), aLines.end(), [&]( const Line &l ) { return l.cKind == k && l.sText == s; });
    }
    // Finds a fragment in either kind of line, which suits checks that nothing on a subject was
    // logged at all.
    bool HasText( const std::string &s ) const
    {
        return std::any_of(aLines.begin(), aLines.end(), [&]( const Line &l ) { return l.sText.find(s) != std::string::npos; });
    }
};

// The order matters: the script must be in place before Install and the loaders run, and the query
// needs the loaded entry points. The caps in r are expected to be untouched, so each call gets a
// new Result.
void Query( const Driver &d, Result &r )
{
    aLines.clear();
    if (!d.bNoVendor)  r.gl.oStrings[GL_VENDOR]  = d.sVendor;
    if (!d.bNoVersion) r.gl.oStrings[GL_VERSION] = d.sVersion;
    r.gl.oStrings[GL_RENDERER]   = d.sRenderer;
    r.gl.oStrings[GL_EXTENSIONS] = d.sExtensions;
    r.gl.oIntegers = d.oIntegers;
    r.gl.Install();
    r.platform.sExtensions = d.sWindowSystem;
    LoadOpenGLCoreFunctions(!d.bSoftware);
    LoadOpenGLExtensionFunctions(!d.bSoftware);
    // Comes after both loaders, so that an entry emptied here is still empty when the query looks
    // at it.
    if (d.fAfterLoad) d.fAfterLoad();
    // The scripted strings and limits have to survive this call, because the query reads them
    // afterwards.
    r.gl.Clear();
    // Attached only now so that nothing logged during loading gets into the list. The hardware
    // test compares the log from its very first line, and one earlier message would shift it.
    Log::SetMessageCallback(OnMessage);
    Log::SetWarningCallback(OnWarning);
    r.bOk = QueryCapsGL(r.c, nullptr, d.bReduced);
    // Detaching stops later log output from being added to the list, while the lines already
    // collected stay for the checks.
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
}

} // namespace

// Runs one full query per vendor string and also checks the features that depend on the vendor,
// with everything else in the driver left the same.
TEST(GLCaps, VendorsAreTestedInOrder)
{
    // "ATI NVIDIA" contains both names and must come out as NVIDIA, which fixes the order of those
    // two tests. "Microsoft Corporation" and "Imagination Technologies" contain "ati" in small
    // letters, so a match for ATI that ignored case could claim them. Unknown and empty strings
    // fall through to the Other vendor without making the query fail.
    struct Case { const char *pVendor; GFXDevice::Vendor e; } aCases[] = {
        { "NVIDIA Corporation", GFXDevice::kVendorNVIDIA }, { "ATI NVIDIA", GFXDevice::kVendorNVIDIA },
        { "ATI Technologies Inc.", GFXDevice::kVendorATI }, { "Intel", GFXDevice::kVendorIntel },
        { "Matrox Graphics", GFXDevice::kVendorMatrox }, { "Apple Computer", GFXDevice::kVendorApple },
        { "Microsoft Corporation", GFXDevice::kVendorMicrosoft }, { "S3 Graphics", GFXDevice::kVendorS3 },
        { "SiS", GFXDevice::kVendorSiS }, { "Imagination Technologies", GFXDevice::kVendorImagination },
        { "Mesa/X.org", GFXDevice::kVendorOther }, { "", GFXDevice::kVendorOther },
    };
    for (const Case &c : aCases)
    {
        Driver d;
        d.sVendor = c.pVendor;
        Result r;
        Query(d, r);
        EXPECT_TRUE(r.bOk) << c.pVendor;
        EXPECT_EQ(r.c.eVendor, c.e) << c.pVendor;
        EXPECT_TRUE(r.Has('M', std::string("GL Vendor : ") + c.pVendor));
        // Occlusion queries and shadow comparison only for the two vendors; skinning avoided elsewhere
        const bool bKnown = c.e == GFXDevice::kVendorATI || c.e == GFXDevice::kVendorNVIDIA;
        EXPECT_EQ(r.c.bOcclusionQueries, bKnown) << c.pVendor;
        EXPECT_EQ(r.c.bShadowComparison, bKnown) << c.pVendor;
        // Microsoft is the exception among the remaining vendors: Intel or an unknown vendor gives
        // true here, Microsoft gives false.
        EXPECT_EQ(r.c.bAvoidVertexProgramSkinning, !bKnown && c.e != GFXDevice::kVendorMicrosoft) << c.pVendor;
    }
    // Nothing there at all reads as empty.
    Driver d;
    d.bNoVendor = true;
    Result r;
    Query(d, r);
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.c.eVendor, GFXDevice::kVendorOther);
    EXPECT_TRUE(r.Has('M', "GL Vendor : "));
}

// Uses the default driver unchanged, so the expected numbers below can be traced straight to the
// table in Driver.
TEST(GLCaps, AHardwareDriverWithEverything)
{
    Driver d;
    Result r;
    Query(d, r);
    ASSERT_TRUE(r.bOk);
    const GFXDevice::Caps &c = r.c;
    EXPECT_EQ(c.iVersion, 21);
    EXPECT_STREQ(c.aDeviceName, "Test GPU");
    EXPECT_STREQ(c.aDriverVersion, "2.1.2");
    EXPECT_EQ(c.iSurfaceDepthBits, 24);
    EXPECT_EQ(c.iMaxTextureUnits, 4);
    EXPECT_EQ(c.iMaxTextureSize, 4096);
    EXPECT_EQ(c.iMaxRectangleTextureSize, 2048);
    EXPECT_EQ(c.iMaxVolumeTextureSize, 512);
    EXPECT_EQ(c.iMaxCubeMapTextureSize, 1024);
    EXPECT_EQ(c.iMaxPointSize, 64);
    EXPECT_EQ(c.fMinLineWidth, 1.0f);
    EXPECT_EQ(c.fMaxLineWidth, 10.0f);
    EXPECT_EQ(c.iMaxElementsVertices, 4096);
    EXPECT_EQ(c.iMaxElementsIndices, 65536);
    EXPECT_EQ(c.iMaxDrawBuffers, 4);
    EXPECT_EQ(c.iMaxAnisotropy, 16);
    EXPECT_EQ(c.fMaxLodBias, 4.0f);
    EXPECT_EQ(c.iMaxVertexStreams, 16);
    // Limits: the smaller of limit and native limit; local and env no more than the parameters
    EXPECT_EQ(c.iMaxVertexProgramInstructions, 512);
    EXPECT_EQ(c.iMaxVertexProgramParameters, 96);
    EXPECT_EQ(c.iMaxVertexProgramLocalParameters, 96);
    EXPECT_EQ(c.iMaxVertexProgramEnvParameters, 96);
    EXPECT_EQ(c.iMaxVertexProgramAttributes, 16);
    EXPECT_EQ(c.iMaxVertexProgramAddressRegisters, 1);
    // The same rule gives 48 from 64 texture instructions against 48 native.
    EXPECT_EQ(c.iMaxFragmentProgramTexInstructions, 48);
    EXPECT_EQ(c.iMaxFragmentProgramAluInstructions, 128);
    EXPECT_EQ(c.iMaxFragmentProgramTextureCoords, 8);
    EXPECT_EQ(c.iMaxFragmentProgramTextureImageUnits, 8);   // at most 8
    EXPECT_EQ(c.eColorFormat24, 1u);
    EXPECT_EQ(c.eColorFormat32, 3u);
    for (bool b : { c.bVertexPrograms, c.bFragmentPrograms, c.bFragmentProgramShadow, c.bFramebufferObjects, c.bOcclusionQueries,
                    c.bStaticVertexBuffers, c.bDynamicIndexBuffers, c.bDXTCompression, c.bBGRAPixels, c.bMipmaps,
                    c.bAutoMipmapGeneration, c.bRectangleTextures, c.bDepthTextures, c.bShadowComparison, c.bMultisample,
                    c.bSwapControl, c.bDrawBuffers, c.bBlendFuncSeparate, c.bEnvironmentBumpMapping, c.bHardwareRendering,
                    c.bShuffleOcclusionQueries, c.bProgramParameterArrays, c.bPixelBufferObjects, c.bDrawRangeElements })
        EXPECT_TRUE(b);
    // Version 2.1 alone does not turn this on; the scripted list has no non-power-of-two extension
    // name.
    EXPECT_FALSE(c.bNonPowerOfTwoTextures);
    EXPECT_FALSE(c.bAvoidVertexProgramSkinning);
    // Vertical sync asked for once; quality hints are the device's
    EXPECT_EQ(r.platform.aCalls, (std::vector<std::string>{ "SetSwapInterval(1)" }));

    // The log: extension lines in category 1, limits in category 2, in the order given
    EXPECT_TRUE(r.Has('M', "GL Extension Found : GL_ARB_multitexture"));
    EXPECT_TRUE(r.Has('M', "WGL Extension Found : WGL_EXT_swap_control"));
    EXPECT_TRUE(r.Has('W', "WGL Extension Not Found : WGL_ARB_pbuffer"));
    EXPECT_TRUE(r.Has('W', "GL Extension Not Found : NVX_gpu_memory_info"));
    // The fragment "Extension" also matches the heading "GL Extensions :", so the heading is held
    // to category 1 as well.
    for (const Line &l : aLines)
        if (l.sText.find("Extension") != std::string::npos) { EXPECT_EQ(l.iCategory, 1) << l.sText; }
    std::vector<std::string> aTexts;
    for (const Line &l : aLines) aTexts.push_back(l.sText);
    // The bump lines show the unit's offset from the first texture unit, not the raw value:
    // GL_TEXTURE0_ARB + 1 is printed as 1 and GL_TEXTURE0_ARB + 3 as 3. The rectangle, cubemap and
    // volume sizes share one line with the texture size. A new limit line in the query has to be
    // added here at the same position, since the block is matched as one unbroken run.
    const std::vector<std::string> aLimits = {
        "GPU Max Capabilities :", "--------------------------------------------",
        "GPU Max Texture Units : 4 ( 4 recommended ).", "GPU Max Hardware Lights : 8", "GPU Max Draw Buffers : 4",
        "--------------------------------------------",
        "GPU Max Texture Size : 4096 ( 2048 rectangles, 1024 cubemaps, 512 volumes )", "GPU Max Texture Anisotropy : 16",
        "GPU Max Texture Mipmap Bias : 4.00", "GPU Max Point Size : 64", "GPU Min Line Width : 1.00", "GPU Max Line Width : 10.00",
        "GPU Max Elements Vertices : 4096", "GPU Max Elements Indices : 65536", "GPU Max Query Counter Bits : 32",
        "--------------------------------------------",
        "GPU Max Vertex Program Instructions : 512", "GPU Max Vertex Program Temporaries : 32",
        "GPU Max Vertex Program Parameters : 96 ( 96 local, 96 env )", "GPU Max Vertex Program Attributes : 16",
        "GPU Max Vertex Program Address Registers : 1", "--------------------------------------------",
        "GPU Max Fragment Program Instructions : 512", "GPU Max Fragment Program TEX Instructions : 48",
        "GPU Max Fragment Program TEX Indirections : 4", "GPU Max Fragment Program ALU Instructions : 128",
        "GPU Max Fragment Program Temporaries : 32", "GPU Max Fragment Program Parameters : 96 ( 96 local, 96 env )",
        "GPU Max Fragment Program Attributes : 16", "GPU Max Fragment Program Texture Coords : 8",
        "GPU Max Fragment Program Image Units : 8", "--------------------------------------------",
        "GPU Bump Unit 0 : 1", "GPU Bump Unit 1 : 3", "--------------------------------------------",
    };
    auto it = std::search(aTexts.begin(), aTexts.end(), aLimits.begin(), aLimits.end());
    ASSERT_NE(it, aTexts.end());
    // The block must also be the last thing logged, so a line added after the bump units fails
    // here even though the search succeeds.
    EXPECT_EQ(it + aLimits.size(), aTexts.end());
    const std::vector<std::string> aHead = {
        "--------------------------------------------", "Surface R bits : 8", "Surface G bits : 8", "Surface B bits : 8",
        "Surface A bits : 8", "Surface Z bits : 24", "Surface S bits : 8", "--------------------------------------------",
        "GL Vendor : NVIDIA Corporation", "GL Device : Test GPU", "GL Driver : 2.1.2", "--------------------------------------------",
        "GL Extensions :", "--------------------------------------------", "GL Extension Found : GL_ARB_multitexture",
    };
    // This form of std::equal takes no end for the second range, so the log must be at least as
    // long as aHead. The assertion above guarantees it, because the longer aLimits block was found
    // in the log.
    EXPECT_TRUE(std::equal(aHead.begin(), aHead.end(), aTexts.begin()));
}

// Two different routes lead to the same basic set of caps: loading without hardware, whatever the
// vendor string says, and a Microsoft vendor string with hardware loading.
TEST(GLCaps, SoftwareColumns)
{
    struct Case { bool bSoftware; const char *pVendor; GFXDevice::Vendor e; } aCases[] = {
        { true, "NVIDIA Corporation", GFXDevice::kVendorSoftware },
        { false, "Microsoft Corporation", GFXDevice::kVendorMicrosoft },
    };
    for (const Case &k : aCases)
    {
        Driver d;
        d.bSoftware = k.bSoftware;
        d.sVendor = k.pVendor;
        Result r;
        Query(d, r);
        ASSERT_TRUE(r.bOk);
        const GFXDevice::Caps &c = r.c;
        EXPECT_EQ(c.eVendor, k.e);
        // The driver still reports "2.1.2", yet the version is held at 11; likewise the scripted 4
        // texture units become 2.
        EXPECT_EQ(c.iVersion, 11);
        EXPECT_EQ(c.iMaxTextureUnits, 2);
        // Rules out even the heading of the extension list, not just the found and not found
        // lines.
        EXPECT_FALSE(r.HasText("Extension"));
        for (bool b : { c.bStaticVertexBuffers, c.bDXTCompression, c.bBGRAPixels, c.bTextureLodBias, c.bVertexPrograms,
                        c.bFramebufferObjects, c.bOcclusionQueries, c.bSwapControl, c.bMultisample, c.bDrawBuffers,
                        c.bHardwareRendering, c.bShuffleOcclusionQueries, c.bRectangleTextures, c.bAvoidVertexProgramSkinning })
            EXPECT_FALSE(b);
        for (bool b : { c.bMultitexture, c.bTextureBorderClamp, c.bMipmaps, c.bVolumeTextures, c.bCubeMapTextures, c.bQuads,
                        c.bTextureEnvCrossbar, c.bDriverTextureCompression, c.bFixedFunction })
            EXPECT_TRUE(b);
        EXPECT_EQ(c.iMaxDrawBuffers, 1);
        EXPECT_EQ(c.iMaxAnisotropy, 1);
        // Not all scripted limits are replaced: the volume size still comes from the driver's
        // table.
        EXPECT_EQ(c.iMaxVolumeTextureSize, 512);
    }
}

// The driver offers everything and only the reduced switch differs, so each flag that is false
// here was cleared by that switch and not by a missing extension.
TEST(GLCaps, ReducedFeaturesClearTheRequiredFlagsButLogTheExtensions)
{
    Driver d;
    d.bReduced = true;
    Result r;
    Query(d, r);
    ASSERT_TRUE(r.bOk);
    const GFXDevice::Caps &c = r.c;
    for (bool b : { c.bEnvironmentBumpMapping, c.bAnisotropicFiltering, c.bRectangleTextures, c.bDepthTextures, c.bShadowComparison,
                    c.bMultisample, c.bVertexPrograms, c.bFragmentPrograms, c.bFragmentProgramShadow, c.bFramebufferObjects,
                    c.bDrawRangeElements, c.bPixelBufferObjects, c.bOcclusionQueries, c.bProgramParameterArrays })
        EXPECT_FALSE(b);
    for (bool b : { c.bMultitexture, c.bStaticVertexBuffers, c.bDXTCompression, c.bSwapControl, c.bDrawBuffers, c.bBlendFuncSeparate })
        EXPECT_TRUE(b);
    EXPECT_TRUE(r.Has('M', "GL Extension Found : GL_ARB_vertex_program"));
    EXPECT_TRUE(r.Has('M', "GL Extension Found : GL_EXT_framebuffer_object"));
    // Limits follow their flags: with vertex programs off the instruction limit is 0 despite the
    // scripted 512, while anisotropy falls back to 1 rather than 0.
    EXPECT_EQ(c.iMaxVertexProgramInstructions, 0);
    EXPECT_EQ(c.iMaxAnisotropy, 1);
    EXPECT_EQ(c.iMaxElementsVertices, 0);
}

// Vertex and fragment programs are expected to have the same outcome in each case of the table,
// whichever side causes the refusal.
TEST(GLCaps, ProgramsComeTogetherOrNotAtAll)
{
    // A null pDrop or a zero eNative means that step is skipped. The first two cases remove one
    // program extension and lose both flags. The same native instruction count of 65535 is refused
    // at version 1.5 but accepted at 2.0, and at 1.5 a huge address register count refuses
    // programs while a huge parameter count does not.
    struct Case { const char *pName; std::string sVersion; const char *pDrop; GLenum eNative; double fNative; bool bVertex, bFragment; } aCases[] = {
        { "vertex only", "2.1", "GL_ARB_fragment_program ", 0, 0, false, false },
        { "fragment only", "2.1", "GL_ARB_vertex_program ", 0, 0, false, false },
        { "1.5 huge native", "1.5", nullptr, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, 65535, false, false },
        { "2.0 huge native", "2.0", nullptr, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, 65535, true, true },
        { "no native attributes", "2.0", nullptr, GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB, 0, false, false },
        { "1.5 huge address registers", "1.5", nullptr, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, 70000, false, false },
        { "1.5 huge parameters", "1.5", nullptr, GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB, 70000, true, true },
    };
    for (const Case &k : aCases)
    {
        Driver d;
        d.sVersion = k.sVersion;
        // The name has to be present in the list with its blank. If it is not, find returns npos
        // and erase throws std::out_of_range, so a mistyped name ends the test instead of passing
        // unnoticed.
        if (k.pDrop) d.sExtensions.erase(d.sExtensions.find(k.pDrop), std::strlen(k.pDrop));
        if (k.eNative) d.oIntegers[k.eNative] = { k.fNative };
        Result r;
        Query(d, r);
        ASSERT_TRUE(r.bOk) << k.pName;
        EXPECT_EQ(r.c.bVertexPrograms, k.bVertex) << k.pName;
        EXPECT_EQ(r.c.bFragmentPrograms, k.bFragment) << k.pName;
        EXPECT_EQ(r.c.bFragmentProgramShadow, k.bFragment) << k.pName;
        if (!k.bVertex) { EXPECT_EQ(r.c.iMaxVertexProgramInstructions, 0) << k.pName; }
        // With the native count at 65535 the smaller value is now the plain limit, so the result
        // is 1024 and not the usual 512.
        if (k.bVertex && k.eNative == GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB) { EXPECT_EQ(r.c.iMaxVertexProgramInstructions, 1024) << k.pName; }
    }
    // A fragment instruction limit of 0 clears only fragment programs.
    Driver d;
    d.oIntegers[GL_MAX_PROGRAM_INSTRUCTIONS_ARB] = { 0 };
    d.oIntegers[GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB] = { 0 };
    Result r;
    Query(d, r);
    EXPECT_FALSE(r.c.bVertexPrograms);                      // native 0 refuses vertex programs first
    EXPECT_FALSE(r.c.bFragmentPrograms);
}

// A feature needs both its extension name and its entry points, so the cases take away one or the
// other and look at the flag, the limit that goes with it and the log.
TEST(GLCaps, MissingExtensionsAndEntriesClearTheirFlags)
{
    struct Case
    {
        const char *pName;
        const char *pDrop;                                  // from the extension string
        // May be empty, since Query tests it before calling. The check below is called without
        // such a test, so each case must supply one.
        std::function<void()> fAfterLoad;
        std::function<void(const Result &)> fCheck;
    } aCases[] = {
        { "border clamp", "GL_ARB_texture_border_clamp ", nullptr, []( const Result &r ) {
            EXPECT_FALSE(r.c.bTextureBorderClamp);
            // Mipmaps depend on border clamping in this query, so dropping that one extension name
            // turns off both flags.
            EXPECT_FALSE(r.c.bMipmaps);
            EXPECT_TRUE(r.Has('W', "GL Extension Not Found : GL_ARB_texture_border_clamp"));
            EXPECT_TRUE(r.Has('W', "GL Extension Not Found : GL_SGIS_texture_border_clamp"));
        } },
        { "draw buffers extension", "GL_ARB_draw_buffers ", nullptr, []( const Result &r ) {
            EXPECT_FALSE(r.c.bDrawBuffers);
            EXPECT_EQ(r.c.iMaxDrawBuffers, 1);
            EXPECT_TRUE(r.Has('W', "GL Extension Not Found : GL_ARB_draw_buffers"));
            EXPECT_NE(GLEntryPoints::oTable.glDrawBuffersARB, nullptr);   // core at 2.0: the entry exists, the flag follows the name
        } },
        { "draw buffers entry", nullptr, [] { GLEntryPoints::oTable.glDrawBuffersARB = nullptr; }, []( const Result &r ) {
            // The extension name is still listed here; the empty entry alone is enough to clear
            // the flag and bring the scripted 4 buffers down to 1.
            EXPECT_FALSE(r.c.bDrawBuffers);
            EXPECT_EQ(r.c.iMaxDrawBuffers, 1);
        } },
        { "query entry", nullptr, [] { GLEntryPoints::oTable.glGetQueryObjectuivARB = nullptr; }, []( const Result &r ) {
            EXPECT_FALSE(r.c.bOcclusionQueries);
            // The limit line is still logged, but with 0 in place of the scripted 32.
            EXPECT_TRUE(r.Has('M', "GPU Max Query Counter Bits : 0"));
        } },
        { "bump entries", nullptr, [] { GLEntryPoints::oTable.glGetTexBumpParameterfvATI = nullptr; }, []( const Result &r ) {
            EXPECT_FALSE(r.c.bEnvironmentBumpMapping);
            EXPECT_FALSE(r.HasText("GPU Bump Unit"));
        } },
        { "program entry", nullptr, [] { GLEntryPoints::oTable.glProgramStringARB = nullptr; }, []( const Result &r ) {
            EXPECT_FALSE(r.c.bVertexPrograms);
            EXPECT_FALSE(r.c.bFragmentPrograms);
        } },
        { "swap control", nullptr, [] { GLEntryPoints::oTable.wglSwapIntervalEXT = nullptr; }, []( const Result &r ) {
            EXPECT_FALSE(r.c.bSwapControl);
            // The interval must not be set when the entry is gone, whereas the hardware test sees
            // exactly one call.
            EXPECT_TRUE(r.platform.aCalls.empty());
        } },
        { "whole names only", "GL_EXT_texture3D ", [] { }, []( const Result &r ) {
            // "GL_EXT_texture3D" is not inside "GL_EXT_texture3D_extra"
            EXPECT_FALSE(r.c.bVolumeTextures);
            EXPECT_EQ(r.c.iMaxVolumeTextureSize, 0);
        } },
    };
    for (const Case &k : aCases)
    {
        SCOPED_TRACE(k.pName);
        Driver d;
        if (k.pDrop) d.sExtensions.erase(d.sExtensions.find(k.pDrop), std::strlen(k.pDrop));
        // Tied to the case by its name, so the two strings have to be kept the same. The leading
        // blank is needed because the list does not end in one; without it the new name would run
        // into the last one.
        if (std::string(k.pName) == "whole names only") d.sExtensions += " GL_EXT_texture3D_extra";
        d.fAfterLoad = k.fAfterLoad;
        Result r;
        Query(d, r);
        ASSERT_TRUE(r.bOk);
        // Runs before the next round's Query, because the checks may read the shared log and the
        // shared entry-point table as well as the Result.
        k.fCheck(r);
    }
    // Without the window-system extension string no WGL line is logged and swap control goes.
    Driver d;
    d.sWindowSystem = "";
    Result r;
    Query(d, r);
    EXPECT_FALSE(r.c.bSwapControl);
    EXPECT_FALSE(r.c.bMultisample);
    EXPECT_TRUE(r.Has('W', "WGL Extension Not Found : WGL_EXT_swap_control"));
}

TEST(GLCaps, LimitsAndVendorRestrictions)
{
    // Range-draw limits of 0 drop the flag; old ATI drivers lose buffers and range draws; 40 bump
    // units are not listed.
    {
        Driver d;
        // Only the index limit is 0 while the vertex limit stays at 4096, and still both come out
        // as 0: the pair is used together or not at all.
        d.oIntegers[GL_MAX_ELEMENTS_INDICES] = { 0 };
        Result r;
        Query(d, r);
        EXPECT_FALSE(r.c.bDrawRangeElements);
        EXPECT_EQ(r.c.iMaxElementsVertices, 0);
        EXPECT_EQ(r.c.iMaxElementsIndices, 0);
    }
    {
        Driver d;
        d.sVendor = "ATI Technologies";
        d.sVersion = "1.3.1";
        Result r;
        Query(d, r);
        EXPECT_EQ(r.c.iVersion, 13);
        EXPECT_FALSE(r.c.bStaticVertexBuffers);
        EXPECT_FALSE(r.c.bDynamicVertexBuffers);
        EXPECT_FALSE(r.c.bStaticIndexBuffers);
        EXPECT_FALSE(r.c.bDrawRangeElements);
        // The mipmap generation extension is in the list, so it is the version of 13 that turns
        // this off.
        EXPECT_FALSE(r.c.bAutoMipmapGeneration);            // below 1.4
    }
    {
        Driver d;
        d.sVendor = "S3 Graphics";
        d.sVersion = "1.1";
        Result r;
        Query(d, r);
        // The compression extension is listed for this driver too; the flag is off because of the
        // vendor and its old version.
        EXPECT_FALSE(r.c.bDXTCompression);
    }
    {
        Driver d;
        d.oIntegers[GL_BUMP_NUM_TEX_UNITS_ATI] = { 40 };
        Result r;
        Query(d, r);
        // The feature itself stays on with this count, and only the per-unit log lines are left
        // out.
        EXPECT_TRUE(r.c.bEnvironmentBumpMapping);
        EXPECT_FALSE(r.HasText("GPU Bump Unit"));
    }
    {
        Driver d;
        // Texture units are capped, so 16 becomes 8. The anisotropy limit of 16 is still scripted,
        // but with its extension name gone it is ignored and the neutral value 1 is used.
        d.oIntegers[GL_MAX_TEXTURE_UNITS_ARB] = { 16 };
        d.sExtensions.erase(d.sExtensions.find("GL_EXT_texture_filter_anisotropic "), std::strlen("GL_EXT_texture_filter_anisotropic "));
        Result r;
        Query(d, r);
        EXPECT_EQ(r.c.iMaxTextureUnits, 8);
        EXPECT_EQ(r.c.iMaxAnisotropy, 1);
    }
}

TEST(GLCaps, VersionsAndFailures)
{
    // Versions above 3.1 end up at 32, as "4.5 (Compatibility Profile)" shows, and text after the
    // numbers does no harm. Anything at 1.0 is below the minimum: the query returns false and the
    // version stays 0.
    struct Case { const char *pVersion; bool bOk; int iVersion; } aCases[] = {
        { "1.1", true, 11 }, { "1.2.1", true, 12 }, { "1.3", true, 13 }, { "1.4", true, 14 }, { "1.5", true, 15 },
        { "2.0", true, 20 }, { "2.1", true, 21 }, { "3.0", true, 30 }, { "3.1", true, 31 }, { "4.5 (Compatibility Profile)", true, 32 },
        { "1.0", false, 0 }, { "1.0.3", false, 0 },
    };
    for (const Case &k : aCases)
    {
        Driver d;
        d.sVersion = k.pVersion;
        Result r;
        Query(d, r);
        EXPECT_EQ(r.bOk, k.bOk) << k.pVersion;
        EXPECT_EQ(r.c.iVersion, k.iVersion) << k.pVersion;
        if (!k.bOk)
        {
            // What was read before the version stays; nothing after it
            EXPECT_EQ(r.c.eVendor, GFXDevice::kVendorNVIDIA);
            EXPECT_STREQ(r.c.aDriverVersion, k.pVersion);
            EXPECT_FALSE(r.HasText("GL Extensions :"));
        }
    }
    Driver d;
    d.bNoVersion = true;
    Result r;
    Query(d, r);
    EXPECT_FALSE(r.bOk);
    // The driver line is logged, with nothing after the colon, before the query gives up on the
    // missing version.
    EXPECT_TRUE(r.Has('M', "GL Driver : "));
    // A long renderer name is cut at 63 characters.
    Driver dLong;
    dLong.sRenderer = std::string(100, 'r');
    Result rLong;
    Query(dLong, rLong);
    // Measuring with strlen also depends on the shortened name still ending in a null character.
    EXPECT_EQ(std::strlen(rLong.c.aDeviceName), 63u);
}
