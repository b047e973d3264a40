/*
 * Turns the states requested on a GFXDeviceContext into OpenGL calls, and handles making a context
 * current, clearing, presenting and flushing. A commit reads the requested values and the dirty
 * bits, sends the global states in a fixed order starting with the matrices, then hands over to
 * the texture units. The oGLSent record notes what the last commit left in OpenGL, so that a
 * commit of a kept span can leave out what still holds. That record and the dirty bits are right
 * only while the context they belong to is current, which is why a switch of contexts resets and
 * commits on both sides.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// Shifts the wanted byte down and scales it to 0..1. With iColor 0xFF8000FF and iShift 16 the byte
// is 0x80, which gives 128/255, about 0.502.
inline float Channel( uint32_t iColor, int iShift )         { return float((iColor >> iShift) & 0xFFu) * (1.0f / 255.0f); }

// A colour of the block (0xRRGGBBAA) as four floats, the alpha replaced when asked
inline void ColorToFloats( uint32_t c, float *p, float fAlpha = -1.0f )
{
    p[0] = Channel(c, 24);
    p[1] = Channel(c, 16);
    p[2] = Channel(c, 8);
    // A negative fAlpha stands for "keep the colour's own alpha", so 0.0 stays usable as a real
    // replacement; the ambient and specular material colours pass it.
    p[3] = fAlpha < 0.0f ? Channel(c, 0) : fAlpha;
}

// Values outside the list become GL_ONE, so a bad factor still gives a valid OpenGL call.
GLenum BlendFactor( uint32_t v )
{
    switch (v)
    {
    case Ctx::kBlendZero:           return GL_ZERO;
    case Ctx::kBlendOne:            return GL_ONE;
    case Ctx::kBlendSrcColor:       return GL_SRC_COLOR;
    case Ctx::kBlendDstColor:       return GL_DST_COLOR;
    case Ctx::kBlendSrcAlpha:       return GL_SRC_ALPHA;
    case Ctx::kBlendInvSrcAlpha:    return GL_ONE_MINUS_SRC_ALPHA;
    case Ctx::kBlendInvSrcColor:    return GL_ONE_MINUS_SRC_COLOR;
    default:                        return GL_ONE;
    }
}

// Serves the stencil function, which takes the whole set of comparisons; the alpha and depth
// functions go through HonouredCompare instead. A value not listed lets everything pass.
GLenum CompareFunc( uint32_t v )
{
    switch (v)
    {
    case Ctx::kCmpLess:             return GL_LESS;
    case Ctx::kCmpLessEqual:        return GL_LEQUAL;
    case Ctx::kCmpGreater:          return GL_GREATER;
    case Ctx::kCmpGreaterEqual:     return GL_GEQUAL;
    case Ctx::kCmpNever:            return GL_NEVER;
    case Ctx::kCmpEqual:            return GL_EQUAL;
    case Ctx::kCmpNotEqual:         return GL_NOTEQUAL;
    default:                        return GL_ALWAYS;
    }
}

// GL_INCR and GL_DECR stop at the largest value and at zero instead of wrapping round. A value not
// listed keeps the stored stencil.
GLenum StencilOp( uint32_t v )
{
    switch (v)
    {
    case Ctx::kStencilZero:         return GL_ZERO;
    case Ctx::kStencilReplace:      return GL_REPLACE;
    case Ctx::kStencilIncr:         return GL_INCR;
    case Ctx::kStencilDecr:         return GL_DECR;
    case Ctx::kStencilInvert:       return GL_INVERT;
    default:                        return GL_KEEP;
    }
}

// Alpha and depth functions honour only less-or-equal and greater.
bool HonouredCompare( uint32_t v, GLenum &eOut )
{
    // eOut is written only when the result is true, so callers must test the result before they
    // read it.
    if (v == Ctx::kCmpLessEqual) { eOut = GL_LEQUAL;  return true; }
    if (v == Ctx::kCmpGreater)   { eOut = GL_GREATER; return true; }
    return false;
}

inline void Switch( const GLEntryPoints &gl, GLenum eCap, bool bOn )
{
    if (bOn) gl.glEnable(eCap); else gl.glDisable(eCap);
}

// Maps an argument of the texture combiner to its source. GL_TEXTURE is the texture of the unit
// being set up, while the two numbered sources name a fixed unit whichever one is active. Anything
// else reads the result of the unit before, which on unit 0 is the primary colour.
GLenum CombineSource( uint32_t v )
{
    switch (v)
    {
    case Ctx::kArgDiffuse:          return GL_PRIMARY_COLOR_ARB;
    case Ctx::kArgTextureFactor:    return GL_CONSTANT_ARB;
    case Ctx::kArgTexture:          return GL_TEXTURE;
    case Ctx::kArgTexture0:         return GL_TEXTURE0_ARB;
    case Ctx::kArgTexture1:         return GL_TEXTURE1_ARB;
    default:                        return GL_PREVIOUS_ARB;
    }
}

} // namespace

//--------------------------------------------------------------------------------------------------

bool GFXDeviceContext::SetCurrent_GL( GFXDeviceContext *p )
{
    // The outgoing context must be reset, committed and flushed while it is still current, because
    // OpenGL calls go to whichever context is current on the thread. Only after that may
    // wglMakeCurrent run.
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    GFXDeviceContext *pPrevious = pCurrent;
    if (pPrevious != nullptr)
    {
        // The interface goes back to its defaults before another context takes over.
        ResetState(pPrevious);
        CommitState(pPrevious);
        if (gl.glFlush) gl.glFlush();
    }
    pCurrent = p;
    if (p == nullptr)
    {
        // A null context means releasing: nothing is current afterwards, there is no state to
        // commit, and the call counts as a success.
        if (gl.wglMakeCurrent) gl.wglMakeCurrent(nullptr, nullptr);
        return true;
    }
    if (gl.wglMakeCurrent == nullptr || !gl.wglMakeCurrent(p->pGLDrawable, p->pGLContext))
    {
        // Later commits must not go to a context that is not current: the previous one (or none)
        // becomes current again.
        pCurrent = pPrevious;
        if (gl.wglMakeCurrent)
        {
            if (pPrevious != nullptr) gl.wglMakeCurrent(pPrevious->pGLDrawable, pPrevious->pGLContext);
            else                      gl.wglMakeCurrent(nullptr, nullptr);
        }
        // On this path the previous context is current again, but ResetState has already run on
        // it, so its earlier requests have to be made anew.
        return false;
    }
    // The new context gets its defaults only once it is current; a commit made earlier would land
    // in the old one.
    ResetState(p);
    CommitState(p);
    return true;
}

// Sends the requested states that are dirty, plus a few that go out on each commit unless the sent
// record shows them unchanged. The dirty bits are only read here, and CommitTextureUnits_GL looks
// at iDirtyB again for the texture factor, so they must not be cleared before that call.
void GFXDeviceContext::CommitState_GL( GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const uint32_t *r = p->aRequested;
    const uint32_t a = p->iDirtyA, b = p->iDirtyB;
    // States are numbered across two words: A tests numbers 0 to 31 in iDirtyA, B tests 32 and up
    // in iDirtyB. State 34, for instance, is bit 2 of iDirtyB. The letter must match the state's
    // number, as the wrong one would shift by 32 or more, which is undefined.
    auto A = [a]( uint32_t n ) { return ((a >> n) & 1u) != 0; };
    auto B = [b]( uint32_t n ) { return ((b >> (n - 32)) & 1u) != 0; };
    // Float states are kept as their raw bits in the integer array, so 0x3F800000 reads back as
    // 1.0; a plain conversion would give a huge number instead.
    auto F = [r]( uint32_t n ) { return std::bit_cast<float>(r[n]); };
    float v[4];
    // What a commit of this kept span sent already (nothing when not keeping)
    GLSentState &s = p->oGLSent;
    // Compares bits, not values: 0.0 and -0.0 count as different, which costs no more than one
    // extra send.
    auto Holds = []( const float *a, const float *b, size_t n ) { return std::memcmp(a, b, n * sizeof(float)) == 0; };

    // 1. Matrices, always (the projection unless it holds)
    const float *pProj = static_cast<const float *>(p->oProjMatrix);
    // The stored matrix means something only while bProjMatrix is set, so the flag is tested
    // before the comparison.
    const bool bProj = !(s.bProjMatrix && Holds(static_cast<const float *>(s.oProjMatrix), pProj, 16));
    if (bProj)
    {
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadMatrixf(pProj);
    }
    // Loading the projection moves the matrix mode away, and so does a texture matrix loaded by
    // the last commit, which clears bModelViewMode. In both cases the mode must be set back, or
    // the view matrix would land on the wrong stack.
    if (bProj || !s.bModelViewMode) gl.glMatrixMode(GL_MODELVIEW);
    // View is loaded first and model multiplied on its right, so a vertex meets the model matrix
    // first. This must come before the lights, whose positions OpenGL transforms by the model-view
    // matrix of the moment they are set.
    gl.glLoadMatrixf(static_cast<const float *>(p->oViewMatrix));
    gl.glMultMatrixf(static_cast<const float *>(p->oModelMatrix));

    // 2. Viewport and scissor, only over a viewport of some size; the scissor test stays on
    if (r[kRSViewportWidth] != 0 && r[kRSViewportHeight] != 0)
    {
        if (B(kRSViewportX) || B(kRSViewportY) || B(kRSViewportWidth) || B(kRSViewportHeight))
            gl.glViewport(GLint(r[kRSViewportX]), GLint(r[kRSViewportY]), GLsizei(r[kRSViewportWidth]), GLsizei(r[kRSViewportHeight]));
        if (B(kRSScissorX) || B(kRSScissorY) || B(kRSScissorWidth) || B(kRSScissorHeight))
        {
            gl.glScissor(GLint(r[kRSScissorX]), GLint(r[kRSScissorY]), GLsizei(r[kRSScissorWidth]), GLsizei(r[kRSScissorHeight]));
            gl.glEnable(GL_SCISSOR_TEST);
        }
    }

    // 3, 4. Blending
    if (A(kRSBlendEnable)) Switch(gl, GL_BLEND, r[kRSBlendEnable] != 0);
    // One OpenGL call carries all the factors, so a change to any of them sends the whole set
    // again.
    if (A(kRSBlendSrc) || A(kRSBlendDst) || B(kRSSeparateAlphaBlend) || B(kRSAlphaBlendSrc) || B(kRSAlphaBlendDst))
    {
        // Without the separate entry point the colour factors serve for alpha as well.
        if (r[kRSSeparateAlphaBlend] != 0 && gl.glBlendFuncSeparateEXT)
            gl.glBlendFuncSeparateEXT(BlendFactor(r[kRSBlendSrc]), BlendFactor(r[kRSBlendDst]),
                                      BlendFactor(r[kRSAlphaBlendSrc]), BlendFactor(r[kRSAlphaBlendDst]));
        else
            gl.glBlendFunc(BlendFactor(r[kRSBlendSrc]), BlendFactor(r[kRSBlendDst]));
    }

    // 5. Alpha test
    if (A(kRSAlphaTestEnable)) Switch(gl, GL_ALPHA_TEST, r[kRSAlphaTestEnable] != 0);
    GLenum eFunc;
    // The order of the tests matters: eFunc has no value until HonouredCompare returns true. With
    // any other function nothing is sent, and OpenGL keeps its earlier function and reference.
    if ((A(kRSAlphaFunc) || A(kRSAlphaRef)) && HonouredCompare(r[kRSAlphaFunc], eFunc)) gl.glAlphaFunc(eFunc, F(kRSAlphaRef));

    // 6. Colour material and write mask
    if (A(kRSColorMaterial)) Switch(gl, GL_COLOR_MATERIAL, r[kRSColorMaterial] != 0);
    if (A(kRSColorWriteMask))
    {
        const uint32_t m = r[kRSColorWriteMask];
        // Bits 0 to 3 stand for red, green, blue and alpha: a mask of 7 writes the colour and
        // leaves alpha alone.
        gl.glColorMask(GLboolean(m & 1u), GLboolean((m >> 1) & 1u), GLboolean((m >> 2) & 1u), GLboolean((m >> 3) & 1u));
    }

    // 7. Culling
    if (A(kRSCullEnable)) Switch(gl, GL_CULL_FACE, r[kRSCullEnable] != 0);
    if (A(kRSCullFace))   gl.glCullFace(r[kRSCullFace] == kCullFront ? GL_FRONT : GL_BACK);

    // 8. Depth
    if (A(kRSDepthTestEnable)) Switch(gl, GL_DEPTH_TEST, r[kRSDepthTestEnable] != 0);
    if (A(kRSDepthFunc) && HonouredCompare(r[kRSDepthFunc], eFunc)) gl.glDepthFunc(eFunc);
    if (A(kRSDepthWriteEnable)) gl.glDepthMask(r[kRSDepthWriteEnable] != 0 ? GL_TRUE : GL_FALSE);

    // 9. Fog
    if (A(kRSFogEnable))  Switch(gl, GL_FOG, r[kRSFogEnable] != 0);
    if (A(kRSFogDensity)) gl.glFogf(GL_FOG_DENSITY, F(kRSFogDensity));
    if (A(kRSFogColor))   { ColorToFloats(r[kRSFogColor], v, 1.0f); gl.glFogfv(GL_FOG_COLOR, v); }

    // 10. Lighting switches and stencil
    if (A(kRSLightingEnable))   Switch(gl, GL_LIGHTING, r[kRSLightingEnable] != 0);
    if (A(kRSNormalizeNormals)) Switch(gl, GL_NORMALIZE, r[kRSNormalizeNormals] != 0);
    if (A(kRSStencilEnable))    Switch(gl, GL_STENCIL_TEST, r[kRSStencilEnable] != 0);
    if (A(kRSStencilWriteMask)) gl.glStencilMask(r[kRSStencilWriteMask]);
    // Function, reference and read mask travel in one call, so a change to one sends all three.
    if (A(kRSStencilFunc) || A(kRSStencilRef) || A(kRSStencilReadMask))
        gl.glStencilFunc(CompareFunc(r[kRSStencilFunc]), GLint(r[kRSStencilRef]), r[kRSStencilReadMask]);
    // glStencilOp takes its arguments as stencil fail, depth fail, depth pass, which is not the
    // order of the tests above.
    if (A(kRSStencilFail) || A(kRSStencilDepthPass) || A(kRSStencilDepthFail))
        gl.glStencilOp(StencilOp(r[kRSStencilFail]), StencilOp(r[kRSStencilDepthFail]), StencilOp(r[kRSStencilDepthPass]));

    // 11. Depth bias
    if (A(kRSDepthBiasEnable))
    {
        // OpenGL has a separate offset switch for lines, filled polygons and points; moving all
        // three together keeps the bias working whatever the fill mode is.
        const bool bOn = r[kRSDepthBiasEnable] != 0;
        Switch(gl, GL_POLYGON_OFFSET_LINE, bOn);
        Switch(gl, GL_POLYGON_OFFSET_FILL, bOn);
        Switch(gl, GL_POLYGON_OFFSET_POINT, bOn);
    }
    if (A(kRSDepthBias) || B(kRSSlopeScaledDepthBias))
    {
        const float fBias = F(kRSDepthBias);
        gl.glPolygonOffset(r[kRSSlopeScaledDepthBias] != 0 ? fBias : 0.0f, fBias);
    }

    // 12. Lines, shading, fill
    if (A(kRSLineWidth))     gl.glLineWidth(F(kRSLineWidth));
    if (B(kRSLineAntialias)) Switch(gl, GL_LINE_SMOOTH, r[kRSLineAntialias] != 0);
    if (A(kRSShadeModel))    gl.glShadeModel(r[kRSShadeModel] == kShadeFlat ? GL_FLAT : GL_SMOOTH);
    if (A(kRSFillMode))      gl.glPolygonMode(GL_FRONT_AND_BACK, r[kRSFillMode] == kFillWireframe ? GL_LINE : r[kRSFillMode] == kFillPoints ? GL_POINT : GL_FILL);

    // 13. Current colour, always (unless it holds)
    const uint32_t c = r[kRSCurrentColor];
    // The casts keep the low eight bits, so 0x11223344 is sent as 0x11, 0x22, 0x33, 0x44.
    if (!(s.bColor && s.iColor == c)) gl.glColor4ub(GLubyte(c >> 24), GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c));

    // 14. Material of both faces: ambient and diffuse always (unless they hold; the colour
    // material overwrites them, so with it on they are never known)
    if (B(kRSMaterialEmissive)) { ColorToFloats(r[kRSMaterialEmissive], v); gl.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, v); }
    // The diffuse of the OpenGL material is plain white, because the requested material diffuse is
    // multiplied into each light's colour further down. Ambient and diffuse are sent as a pair, so
    // the one flag bAmbient vouches for both.
    ColorToFloats(r[kRSMaterialAmbient], v, 0.0f);
    static const float kOnes[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    const bool bAmbientHolds = s.bAmbient && Holds(s.aAmbient, v, 4);
    if (!bAmbientHolds)
    {
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, v);
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kOnes);
    }
    const bool bKeep = p->bGLKeepBindings;
    const bool bColorMaterial = r[kRSColorMaterial] != 0;
    s.bColor = bKeep;
    s.iColor = c;
    s.bAmbient = bKeep && !bColorMaterial;
    // This copy must be made before the specular colour below reuses v.
    if (!bAmbientHolds) std::memcpy(s.aAmbient, v, sizeof(s.aAmbient));
    if (B(kRSMaterialSpecular))  { ColorToFloats(r[kRSMaterialSpecular], v, 0.0f); gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, v); }
    if (B(kRSMaterialShininess)) gl.glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, GLint(r[kRSMaterialShininess]));

    // 15. Lights: directional first, then point lights, at most eight (switches, model and
    // colours unless they hold; positions always, as they go through the model-view matrix)
    if (r[kRSLightingEnable] != 0)
    {
        static const float kZeros[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        // The model's ambient light is full white, so the material's ambient colour shows at its
        // full value; the lights themselves add no ambient of their own under fixed-function
        // vertices.
        if (!s.bLightModel)
        {
            gl.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
            gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kOnes);
        }
        // Collects the lights used by this commit. s.iLightsOn keeps the previous set until the
        // end of the block, since both Light and the closing loop compare against it.
        uint8_t iOn = 0;
        // Enabled unless known to be, with its diffuse colour unless it holds
        auto Light = [&]( uint32_t iLight )
        {
            // Expects the diffuse colour in v, so Diffuse must be called just before it. The
            // switch is dealt with ahead of the early return, because a light can have been turned
            // off while its stored colour still holds.
            const GLenum eLight = GLenum(GL_LIGHT0 + iLight);
            const uint8_t iBit = uint8_t(1u << iLight);
            iOn |= iBit;
            if (!(s.bLightSwitches && (s.iLightsOn & iBit))) gl.glEnable(eLight);
            if ((s.iLightDiffuse & iBit) && Holds(s.aLightDiffuse[iLight], v, 4)) return;
            gl.glLightfv(eLight, GL_DIFFUSE, v);
            std::memcpy(s.aLightDiffuse[iLight], v, sizeof(s.aLightDiffuse[iLight]));
            s.iLightDiffuse |= iBit;
        };
        const uint32_t d = r[kRSMaterialDiffuse];
        // With a vertex program bound, only the switch, diffuse colour and position of a light are
        // sent.
        const bool bFixedVertices = p->hVertexProgram == 0;
        uint32_t iLight = 0;
        auto Diffuse = [&]( uint32_t lc )
        {
            // Multiplies light and material channel by channel, alpha included: 0x80 in both gives
            // 0.502 x 0.502, about 0.252.
            for (int i = 0; i < 4; ++i) v[i] = Channel(lc, 24 - 8 * i) * Channel(d, 24 - 8 * i);
        };
        // iLight runs on into the point lights, so directional lights take the first places. With
        // six directional and four point lights, the points get lights 6 and 7 and the last two
        // are dropped.
        for (uint32_t i = 0; i < p->aDirLights.GetCount() && iLight < 8; ++i, ++iLight)
        {
            const DirLight &l = p->aDirLights[i];
            const GLenum eLight = GLenum(GL_LIGHT0 + iLight);
            Diffuse(l.oColor.GetR8G8B8A8());
            Light(iLight);
            // A w of 0 makes OpenGL treat the vector as a direction, with the light infinitely far
            // away.
            const float aPos[4] = { l.oDirection.x, l.oDirection.y, l.oDirection.z, 0.0f };
            gl.glLightfv(eLight, GL_POSITION, aPos);
            if (bFixedVertices)
            {
                gl.glLightfv(eLight, GL_AMBIENT, kZeros);
                gl.glLightfv(eLight, GL_SPECULAR, kOnes);
                gl.glLightf(eLight, GL_CONSTANT_ATTENUATION, 1.0f);
                gl.glLightf(eLight, GL_LINEAR_ATTENUATION, 0.0f);
                gl.glLightf(eLight, GL_QUADRATIC_ATTENUATION, 0.0f);
            }
        }
        for (uint32_t i = 0; i < p->aPntLights.GetCount() && iLight < 8; ++i, ++iLight)
        {
            const PntLight &l = p->aPntLights[i];
            const GLenum eLight = GLenum(GL_LIGHT0 + iLight);
            Diffuse(l.oColor.GetR8G8B8A8());
            Light(iLight);
            // A w of 1 makes this a real position, so attenuation by distance applies.
            const float aPos[4] = { l.oPosition.x, l.oPosition.y, l.oPosition.z, 1.0f };
            gl.glLightfv(eLight, GL_POSITION, aPos);
            if (bFixedVertices)
            {
                gl.glLightfv(eLight, GL_AMBIENT, kZeros);
                gl.glLightfv(eLight, GL_SPECULAR, kOnes);
                gl.glLightf(eLight, GL_CONSTANT_ATTENUATION, 1.0f);
                // The same value serves the linear and the quadratic term, giving 1 / (1 + a*d +
                // a*d*d). With a = 0.5 at distance 2 that is 1 / (1 + 1 + 2) = 0.25.
                gl.glLightf(eLight, GL_LINEAR_ATTENUATION, l.fAttenuation);
                gl.glLightf(eLight, GL_QUADRATIC_ATTENUATION, l.fAttenuation);
            }
        }
        // Turns off the places left over. When the switches are known, only those that were on
        // need a call; otherwise each one gets it.
        for (; iLight < 8; ++iLight)
            if (!s.bLightSwitches || (s.iLightsOn & (1u << iLight))) gl.glDisable(GLenum(GL_LIGHT0 + iLight));
        s.bLightModel = s.bLightSwitches = true;
        s.iLightsOn = iOn;
    }

    // 16, 17. Texture units
    s.bProjMatrix = s.bModelViewMode = true;
    s.oProjMatrix = p->oProjMatrix;
    // The matrix flags must be set before this call, not after: loading a texture matrix in there
    // clears bModelViewMode again, and setting it afterwards would hide that from the next commit.
    CommitTextureUnits_GL(p);
    // Nothing is known to the next commit unless keeping
    if (!bKeep) s.Forget();
}

// Sets up the first iCount units, each with its binding, environment, coordinate generation and
// sampling. Unlike the global states, each unit has its own dirty bits, and they are cleared one
// by one as they are sent, so whatever is skipped stays pending for a later commit.
void GFXDeviceContext::CommitTextureUnits_GL( GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const GFXDevice::Caps &caps = *p->pDevice->GetCaps();
    const bool bMultitexture = caps.bMultitexture && gl.glActiveTextureARB != nullptr;
    const bool bFixedFragments = p->hFragmentProgram == 0;
    const bool bCombine = caps.bTextureCombine;

    // A new texture factor reaches every fixed-function unit.
    uint32_t iCount = p->iTextureUnitCount;
    // The environment colour belongs to each unit, so a changed factor widens the walk: with one
    // unit requested on a device with four, the count rises from 1 to 4, within kTextureUnitCount.
    if (((p->iDirtyB >> (kRSTextureFactor - 32)) & 1u) && bFixedFragments && bCombine)
        iCount = std::max(iCount, uint32_t(std::clamp(caps.iMaxTextureUnits, 0, int32_t(kTextureUnitCount))));
    iCount = std::min(iCount, kTextureUnitCount);

    float aFactor[4];
    ColorToFloats(p->aRequested[kRSTextureFactor], aFactor);

    for (uint32_t u = 0; u < iCount; ++u)
    {
        TextureUnit &t = p->aTextureUnits[u];
        const uint32_t *s = t.aStates;
        if (bMultitexture) gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));

        GLenum eTarget = GL_TEXTURE_2D;
        // A kind the device lacks falls through to the plain 2D target.
        if      ((t.iTextureKind & kTextureKindRectangle) && caps.bRectangleTextures) eTarget = GL_TEXTURE_RECTANGLE_ARB;
        else if ((t.iTextureKind & kTextureKindVolume)    && caps.bVolumeTextures)    eTarget = GL_TEXTURE_3D;
        else if ((t.iTextureKind & kTextureKindCube)      && caps.bCubeMapTextures)   eTarget = GL_TEXTURE_CUBE_MAP_ARB;
        gl.glBindTexture(eTarget, GLuint(t.hTexture));
        // When several targets are enabled on a unit, OpenGL picks one by a fixed precedence, so a
        // cube map left on would hide a 2D texture. All are therefore turned off before the wanted
        // one is turned on.
        gl.glDisable(GL_TEXTURE_2D);
        if (caps.bRectangleTextures) gl.glDisable(GL_TEXTURE_RECTANGLE_ARB);
        if (caps.bVolumeTextures)    gl.glDisable(GL_TEXTURE_3D);
        if (caps.bCubeMapTextures)   gl.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        // A unit without a texture ends here, switched off, with its dirty bits untouched until a
        // texture is bound.
        if (t.hTexture == 0) continue;
        gl.glEnable(eTarget);

        auto Dirty = [&t]( uint32_t k ) { return ((t.iDirtyStates >> k) & 1u) != 0; };
        auto Clean = [&t]( uint32_t k ) { t.iDirtyStates &= ~(1u << k); };

        if (Dirty(kTSTextureMatrix))
        {
            gl.glMatrixMode(GL_TEXTURE);
            p->oGLSent.bModelViewMode = false;
            if (s[kTSTextureMatrix] != 0) gl.glLoadMatrixf(t.aTextureMatrix); else gl.glLoadIdentity();
            Clean(kTSTextureMatrix);
        }

        // While a fragment program is bound, the environment is left alone and its dirty bits wait
        // until the fixed function returns.
        if (bFixedFragments)
        {
            if (bCombine)
            {
                gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
                // Sent on each pass, dirty or not, as a unit skipped earlier for want of a texture
                // may still hold an older factor.
                gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, aFactor);
                if (Dirty(kTSColorOp))
                {
                    switch (s[kTSColorOp])
                    {
                    case kOpModulate:   gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE); gl.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f); break;
                    // The scale doubles the product before it is clamped to 1, so 0.5 x 0.5 comes
                    // out as 0.5 instead of 0.25.
                    case kOpModulate2x: gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE); gl.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2.0f); break;
                    case kOpAdd:        gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD); break;
                    case kOpInterpolate:gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB); break;
                    case kOpReplace:    gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE); break;
                    case kOpBumpEnvMap:
                        gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_BUMP_ENVMAP_ATI);
                        gl.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
                        gl.glTexEnvi(GL_TEXTURE_ENV, GL_BUMP_TARGET_ATI, GLint(GL_TEXTURE0_ARB + u));
                        if (gl.glTexBumpParameterfvATI) gl.glTexBumpParameterfvATI(GL_BUMP_ROT_MATRIX_ATI, t.aBumpMatrix);
                        break;
                    default: break;
                    }
                    Clean(kTSColorOp);
                }
                // The three source names have consecutive values in OpenGL, so the distance from
                // the first argument picks the right one.
                for (uint32_t k = kTSColorArg0; k <= kTSColorArg2; ++k)
                    if (Dirty(k)) { gl.glTexEnvi(GL_TEXTURE_ENV, GLenum(GL_SOURCE0_RGB_ARB + (k - kTSColorArg0)), GLint(CombineSource(s[k]))); Clean(k); }
                if (Dirty(kTSAlphaOp))
                {
                    switch (s[kTSAlphaOp])
                    {
                    case kOpModulate:   gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE); break;
                    case kOpAdd:        gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_ADD); break;
                    case kOpReplace:    gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE); break;
                    default: break;
                    }
                    Clean(kTSAlphaOp);
                }
                for (uint32_t k = kTSAlphaArg0; k <= kTSAlphaArg2; ++k)
                    if (Dirty(k)) { gl.glTexEnvi(GL_TEXTURE_ENV, GLenum(GL_SOURCE0_ALPHA_ARB + (k - kTSAlphaArg0)), GLint(CombineSource(s[k]))); Clean(k); }
            }
            else
            {
                gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            }
        }

        if (Dirty(kTSTexGen))
        {
            static const GLenum kCoords[4] = { GL_S, GL_T, GL_R, GL_Q };
            static const GLenum kGens[4]   = { GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q };
            // iOn is how many coordinates are generated, counted from S: 2 means S and T, 4 means
            // all. An ePlane of 0 marks a mode that takes no plane.
            uint32_t iOn = 0;
            GLint eMode = 0;
            GLenum ePlane = 0;
            switch (s[kTSTexGen])
            {
            case kTexGenSphereMap:      iOn = 2; eMode = GL_SPHERE_MAP; break;
            case kTexGenObjectLinear:   iOn = 2; eMode = GL_OBJECT_LINEAR; ePlane = GL_OBJECT_PLANE; break;
            case kTexGenEyeLinear:      iOn = 4; eMode = GL_EYE_LINEAR; ePlane = GL_EYE_PLANE; break;
            default:                    break;
            }
            for (uint32_t i = 0; i < 4; ++i)
            {
                if (i < iOn)
                {
                    gl.glTexGeni(kCoords[i], GL_TEXTURE_GEN_MODE, eMode);
                    // The planes lie one after another, four floats each: coordinate R, with i =
                    // 2, reads floats 8 to 11.
                    if (ePlane != 0) gl.glTexGenfv(kCoords[i], ePlane, t.aTexGenPlanes + 4 * i);
                    gl.glEnable(kGens[i]);
                }
                else gl.glDisable(kGens[i]);
            }
            Clean(kTSTexGen);
        }

        // Addressing and filtering, always, falling back where the device lacks the mode
        auto Wrap = [&caps]( uint32_t v ) -> GLint
        {
            switch (v)
            {
            case kAddressMirror:    return caps.bTextureMirroredRepeat ? GL_MIRRORED_REPEAT_ARB : GL_REPEAT;
            case kAddressClamp:     return caps.bTextureEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
            case kAddressBorder:    return caps.bTextureBorderClamp ? GL_CLAMP_TO_BORDER_ARB : GL_CLAMP;
            default:                return GL_REPEAT;
            }
        };
        // Wrap and filter settings belong to the texture object and not to the unit, so the unit's
        // dirty bits cannot tell whether the texture bound now has them.
        gl.glTexParameteri(eTarget, GL_TEXTURE_WRAP_S, Wrap(s[kTSAddressU]));
        gl.glTexParameteri(eTarget, GL_TEXTURE_WRAP_T, Wrap(s[kTSAddressV]));
        GLint eMin;
        // A minification filter that uses mipmaps needs the full set of levels, or the texture
        // counts as incomplete; without mipmap support a filter of the base level is used.
        switch (s[kTSMinFilter])
        {
        case kFilterNearestMipNearest:  eMin = caps.bMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST; break;
        case kFilterNearestMipLinear:   eMin = caps.bMipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR; break;
        case kFilterLinear:             eMin = GL_LINEAR; break;
        case kFilterLinearMipNearest:   eMin = caps.bMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
        case kFilterLinearMipLinear:    eMin = caps.bMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
        default:                        eMin = GL_NEAREST; break;
        }
        gl.glTexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, eMin);
        gl.glTexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, s[kTSMagFilter] == kFilterMagLinear ? GL_LINEAR : GL_NEAREST);
        if (caps.bAnisotropicFiltering) gl.glTexParameteri(eTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, GLint(s[kTSMaxAnisotropy]));

        // This bias, in contrast, belongs to the unit, so a dirty bit is enough to track it.
        if (Dirty(kTSLodBias) && caps.bTextureLodBias)
        {
            gl.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, std::bit_cast<float>(s[kTSLodBias]));
            Clean(kTSLodBias);
        }

        if (caps.bDepthTextures)
        {
            if (s[kTSDepthCompare] != 0)
            {
                // The texture's R coordinate is compared with the stored depth and passes when it
                // is less or equal. Intensity mode then puts the result into all four channels.
                gl.glTexParameteri(eTarget, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
                gl.glTexParameteri(eTarget, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
                gl.glTexParameteri(eTarget, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
            }
            else gl.glTexParameteri(eTarget, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
        }
    }

    // Leaves unit 0 active, as later calls that act on the active unit expect a known one. The
    // call is spared only when no unit was walked and unit 0 is known to be active already.
    if (bMultitexture && !(iCount == 0 && p->oGLSent.bActiveUnit0)) gl.glActiveTextureARB(GL_TEXTURE0_ARB);
    p->oGLSent.bActiveUnit0 = bMultitexture && p->bGLKeepBindings;
    // The next commit starts from zero units, and walks some only if the count is raised again or
    // a new texture factor widens it.
    p->iTextureUnitCount = 0;
}

// Swaps the buffers of the context's drawable, first switching rectangle texturing off on the
// units in range. Without a drawable it does nothing.
void GFXDeviceContext::Present_GL( GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (p->pGLDrawable == nullptr) return;
    if (p->pDevice != nullptr)
    {
        const GFXDevice::Caps &caps = *p->pDevice->GetCaps();
        if (caps.bMultitexture && caps.bRectangleTextures && gl.glActiveTextureARB)
        {
            const int32_t iUnits = std::clamp(caps.iMaxTextureUnits, 0, int32_t(kTextureUnitCount));
            for (int32_t u = 0; u < iUnits; ++u)
            {
                gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
                gl.glDisable(GL_TEXTURE_RECTANGLE_ARB);
            }
        }
    }
    if (gl.SwapBuffers) gl.SwapBuffers(p->pGLDrawable);
}

// Clears the chosen buffers inside the scissor rectangle, with write masks of its own in place of
// the requested ones. glClear obeys scissor and masks, so both have to be set before it.
void GFXDeviceContext::Clear_GL( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor,
                                 bool bWriteRed, bool bWriteGreen, bool bWriteBlue, bool bWriteAlpha )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const uint32_t *r = p->aRequested;
    if (r[kRSViewportWidth] != 0 && r[kRSViewportHeight] != 0)
    {
        gl.glViewport(GLint(r[kRSViewportX]), GLint(r[kRSViewportY]), GLsizei(r[kRSViewportWidth]), GLsizei(r[kRSViewportHeight]));
        gl.glScissor(GLint(r[kRSScissorX]), GLint(r[kRSScissorY]), GLsizei(r[kRSScissorWidth]), GLsizei(r[kRSScissorHeight]));
        gl.glEnable(GL_SCISSOR_TEST);
        // Viewport and scissor are not part of the attributes pushed below, so they outlast the
        // clear and their dirty bits can go. Each 0xF covers four neighbouring states, which
        // relies on X, Y, Width and Height being numbered in a row from 32 up.
        constexpr uint32_t kSent = (0xFu << (kRSViewportX - 32)) | (0xFu << (kRSScissorX - 32));
        p->iDirtyB &= ~kSent;
    }
    GLbitfield iMask = 0;
    if (bColor)   iMask |= GL_COLOR_BUFFER_BIT;
    if (bDepth)   iMask |= GL_DEPTH_BUFFER_BIT;
    if (bStencil) iMask |= GL_STENCIL_BUFFER_BIT;

    // The write masks of the three buffers come back as they were.
    gl.glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Without these masks, a depth write turned off by an earlier commit would make the depth
    // clear do nothing.
    gl.glColorMask(bColor && bWriteRed, bColor && bWriteGreen, bColor && bWriteBlue, bColor && bWriteAlpha);
    gl.glDepthMask(bDepth ? GL_TRUE : GL_FALSE);
    gl.glStencilMask(bStencil ? 0xFFFFFFFFu : 0u);
    float v[4];
    ColorToFloats(oClearColor.GetR8G8B8A8(), v);
    gl.glClearColor(v[0], v[1], v[2], v[3]);
    // Depth is cleared to the far end of the range and stencil to zero; the pop puts the earlier
    // clear values back along with the masks.
    gl.glClearDepth(1.0);
    gl.glClearStencil(0);
    gl.glClear(iMask);
    gl.glPopAttrib();
}

// glFinish waits until the commands given so far are complete, while glFlush only sends them on
// their way and returns.
void GFXDeviceContext::Flush_GL( bool bFinish )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (bFinish) { if (gl.glFinish) gl.glFinish(); }
    else         { if (gl.glFlush)  gl.glFlush(); }
}

}} // namespace Corvane::EngineCore
