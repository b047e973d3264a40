#pragma once
// ARB assembly programs compiled and run on Mesa (llvmpipe) for tests: one headless compatibility
// context per process, brought up as the player does through the engine's GL platform layer (a
// hidden window of the standard pixel format on SDL's offscreen video driver, no X server), with
// the ARB program entry points taken only when the extension string advertises them. Each call
// makes that context current again; Get leaves it current.
//
//   VELMO_MESA_HARNESS(h)                               // skips, or fails when VELMO_REQUIRE_MESA is set
//   ArbProgramHarness::LoadResult r = h->Load(ArbProgramHarness::kVertex, pText);
//   EXPECT_EQ(r.iErrorPosition, -1) << r.sError;
//
// Draw renders a full-screen quad (corners (-1,-1)..(1,1), z 0) into a 4 x 4 RGBA8 framebuffer
// object with the given programs, local parameters and 2D textures, and reads the 16 pixels back
// (row 0 at the bottom). The quad's vertices carry the colour and texture coordinates given.
// Tests that use the harness are named "*MesaTest.cpp", carry the CTest label "mesa" and include
// support/TestNeeds.h for the macro below.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ArbProgramHarness
{
public:
    enum Stage { kVertex = 0, kFragment = 1 };

    struct LoadResult
    {
        bool        bLoaded             = false;    // a program object holds the text
        int         iErrorPosition      = -1;
        std::string sError;
        bool        bUnderNativeLimits  = false;
        int         iInstructions       = 0;
        int         iParameters         = 0;
        int         iTemporaries        = 0;
        int         iAttributes         = 0;
    };

    struct Local { uint32_t iIndex; std::array<float, 4> v; };
    enum Target { k2D = 0, kRectangle = 1, k3D = 2 };
    struct Texture
    {
        uint32_t iUnit; uint32_t iWidth, iHeight; std::vector<uint8_t> aRGBA; bool bNearest = true;
        Target eTarget = k2D;
        uint32_t iDepth = 1;            // of a 3D texture
        bool bClamp = false;            // clamp to edge (rectangle textures always clamp)
    };

    struct DrawInput
    {
        const char             *pVertexProgram      = nullptr;  // null: fixed function
        const char             *pFragmentProgram    = nullptr;
        std::vector<Local>      aVertexLocals, aFragmentLocals;
        std::vector<Texture>    aTextures;
        std::array<float, 4>    vColor              = { 1, 1, 1, 1 };   // of every vertex
        std::array<float, 4>    aCornerTexCoords[4] = { };      // set 0 at (-1,-1), (1,-1), (1,1), (-1,1)
        std::array<float, 4>    vFogColor           = { 0, 0, 0, 0 };
        float                   fFogDensity         = 1.0f;         // of OPTION ARB_fog_exp
    };

    static ArbProgramHarness   *Get         ( );                // made on first use; null when it cannot be
    static void                *GetProcAddress( const char *pName );   // of the harness's context; null without one
    const std::string          &GetRenderer ( ) const           { return sRenderer; }

    LoadResult                  Load        ( Stage e, const char *pText );
    int                         GetLimit    ( Stage e, uint32_t eName );   // glGetProgramivARB of a GL_MAX_PROGRAM_* name
    // 16 pixels, 4 bytes each; empty when a program does not load or the draw fails
    std::vector<uint8_t>        Draw        ( const DrawInput &oInput );

private:
                                ArbProgramHarness( ) { }
    bool                        Init        ( );
    void                        MakeCurrent ( );
    void                       *pWindow = nullptr, *pContext = nullptr;    // of the GL platform layer
    std::string                 sRenderer;
    uint32_t                    iFramebuffer = 0, iColorBuffer = 0;
    uint32_t                    aPrograms[2] = { };
};

// In a test body: skip (or fail when VELMO_REQUIRE_MESA is set) when there is no Mesa context.
#define VELMO_MESA_HARNESS(h) \
    ArbProgramHarness *h = ArbProgramHarness::Get(); \
    if (!h) { VELMO_NEEDS(kMesa, "no Mesa context with ARB programs and framebuffer objects"); }
