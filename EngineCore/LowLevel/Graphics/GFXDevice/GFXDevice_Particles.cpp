// Particle systems built on the processor into the particle buffer (texture coordinates written
// once, when it was made) or the particle sheet buffer (texture coordinates of the sheet frame
// rewritten per draw). Both are rings: each system appends behind the previous one without
// waiting, and starts again at vertex 0 with a discard when it does not fit. The mode tests are
// made once per call and pick one specialised per-particle loop.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"
#include "EngineCore/LowLevel/Graphics/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// These numbers are passed to SetupSpecialLinkedProgram as vertex and fragment program pairs. The
// rectangle variant is the soft fragment program with bit 16 set: 45 is 0x2D, and 0x10000 + 0x2D
// gives 0x1002D.
constexpr uint64_t kHardVertexProgram       = 5;
constexpr uint64_t kHardFragmentProgram     = 65;
constexpr uint64_t kSoftVertexProgram       = 6;
constexpr uint64_t kSoftFragmentProgram     = 45;
constexpr uint64_t kSoftRectFragmentProgram = 0x1002D;
constexpr uint32_t kParticleBufferVertices  = 65536;
// Scales a particle's iAngle to radians: 16384 becomes about 1.5708, a quarter turn. 0 and 65535
// therefore give the same orientation.
constexpr float    kAngleToRadians          = 9.5875264e-05f;      // 2 pi / 65535: 65535 is a full turn

// The order matters: DrawParticles uses the value as the first index into aWriters, so a new mode
// needs its row at the same position there.
enum Mode { kModePlain, kModeRotation, kModeVelocity, kModeVelocityScaled };

// Values that stay constant over one DrawParticles call, gathered once so that the per-particle
// loops read no device state.
struct Frame
{
    Vector3     A, B, C;                                            // width, height and view axes
    float       fAspect;
    float       fOpacity;
    bool        bBGRA;
};

// Cosine and sine, in double precision, of every rotation value's angle: the rotation below is
// then the same arithmetic as Vector3::RotateAroundVector without two trigonometric calls a particle.
struct AngleTable
{
    // Two tables of 65536 doubles take 1 MB, which is why Angles() keeps the object on the heap
    // and builds it only when a rotating system is first drawn.
    double aCos[65536], aSin[65536];
    AngleTable( )
    {
        for (uint32_t i = 0; i < 65536; ++i)
        {
            // The product is formed in float and only then widened, so the table holds the cosine
            // and sine of the rounded single-precision angle. Multiplying in double would change
            // the low bits.
            const double a = double(float(i) * kAngleToRadians);
            aCos[i] = std::cos(a);
            aSin[i] = std::sin(a);
        }
    }
};

const AngleTable &Angles( )
{
    // Initialisation of a local static runs once even if several threads arrive together. The
    // object is never deleted, so the reference stays valid during process shutdown too.
    static const AngleTable *p = new AngleTable();                  // built on first use, kept for the process
    return *p;
}

// Vector3::RotateAroundVector with its cosine and sine given
inline Vector3 Rotated( const Vector3 &p, const Vector3 &a, double c, double s )
{
    // Rodrigues' formula: the part of p along a is kept through d, the part across it is turned by
    // c and s. With a = (0,0,1), p = (1,0,0), c = 0, s = 1 the result is (0,1,0). It is a pure
    // rotation only for an a of unit length, because the formula does not normalise it.
    const float d = a.DotProduct(p);
    return Vector3(float(c * ((a.z * a.z + a.y * a.y) * p.x - (a.y * p.y + a.z * p.z) * a.x) + a.x * d + s * (a.y * p.z - a.z * p.y)),
                   float(c * ((a.z * a.z + a.x * a.x) * p.y - (a.x * p.x + a.z * p.z) * a.y) + a.y * d + s * (a.z * p.x - a.x * p.z)),
                   float(c * ((a.y * a.y + a.x * a.x) * p.z - (a.y * p.y + a.x * p.x) * a.z) + a.z * d + s * (a.x * p.y - a.y * p.x)));
}

// Writes one vertex as three floats and a packed 32-bit colour at the buffer's own offsets. memcpy
// keeps this valid for any alignment of the stride or offsets. Texture coordinates are left alone,
// which the plain particle buffer relies on, since its coordinates are written only once.
inline void PutVertex( uint8_t *p, int8_t iPosition, int8_t iColor, const Vector3 &v, uint32_t iColor32 )
{
    std::memcpy(p + iPosition, &v.x, 12);
    std::memcpy(p + iColor, &iColor32, 4);
}

// The colour is taken by value, so scaling its alpha never changes the caller's particle. The
// packing order follows the device's vertex colour layout.
inline uint32_t PackColor( GFXColor c, bool bOpacity, float fOpacity, bool bBGRA )
{
    if (bOpacity) c.ScaleAF(fOpacity);
    return bBGRA ? c.GetA8R8G8B8() : c.GetA8B8G8R8();
}

// One specialised loop per mode, quad form and opacity use: corners c0 .. c3 (and c0, c2 again)
template<Mode M, bool bQuads, bool bOpacity>
void WriteParticles( const GFXParticle *a, uint32_t n, const Frame &f, uint8_t *p, uint32_t iStride, int8_t iPosition, int8_t iColor )
{
    // The plain mode's four offsets, once per call
    const Vector3 R1 = f.A * f.fAspect, U1 = f.B;
    // Angles() is called only in the rotation mode, so the other modes never pay for building the
    // table.
    const AngleTable *pAngles = M == kModeRotation ? &Angles() : nullptr;
    // Corners run c0 (-R-U), c1 (+R-U), c2 (+R+U), c3 (-R+U). The sheet coordinates in
    // DrawParticles use the same order, so the two must change together. As offsets go both ways
    // from the centre, fSize is half the height of the quad when the axes have unit length.
    const Vector3 o0 = -R1 - U1, o1 = R1 - U1, o2 = R1 + U1, o3 = -R1 + U1;
    for (uint32_t i = 0; i < n; ++i)
    {
        const GFXParticle &q = a[i];
        const float s = q.fSize;
        Vector3 c0, c1, c2, c3;
        if constexpr (M == kModePlain)
        {
            c0 = q.vPosition + o0 * s; c1 = q.vPosition + o1 * s; c2 = q.vPosition + o2 * s; c3 = q.vPosition + o3 * s;
        }
        else
        {
            Vector3 R, U;
            if constexpr (M == kModeRotation)
            {
                // iAngle indexes the tables directly, without a range test, so it has to lie in 0
                // to 65535.
                const double c = pAngles->aCos[q.iAngle], sn = pAngles->aSin[q.iAngle];
                R = Rotated(f.A, f.C, c, sn) * (f.fAspect * s);
                U = Rotated(f.B, f.C, c, sn) * s;
            }
            else
            {
                // A copy is normalised, so the particle keeps its speed. U is taken from the unit
                // direction and only R from the full velocity: with velocity (3,0,0), view axis
                // (0,0,1), aspect 1 and size 2, the scaled mode gives R = (6,0,0) and the unscaled
                // mode R = (2,0,0), while U has length 2 in both.
                Vector3 d = q.vVelocity;
                d.Normalize();
                R = (M == kModeVelocityScaled ? q.vVelocity : d) * (f.fAspect * s);
                U = f.C.CrossProduct(d) * s;
            }
            c0 = q.vPosition - R - U; c1 = q.vPosition + R - U; c2 = q.vPosition + R + U; c3 = q.vPosition - R + U;
        }
        // One colour serves all corners, which fits the flat shading chosen in DrawParticlesBegin.
        const uint32_t k = PackColor(q.oColor, bOpacity, f.fOpacity, f.bBGRA);
        PutVertex(p, iPosition, iColor, c0, k); p += iStride;
        PutVertex(p, iPosition, iColor, c1, k); p += iStride;
        PutVertex(p, iPosition, iColor, c2, k); p += iStride;
        PutVertex(p, iPosition, iColor, c3, k); p += iStride;
        // Without quads the six vertices c0 c1 c2, c3 c0 c2 form two triangles of a triangle list
        // that share the diagonal c0-c2.
        if constexpr (!bQuads)
        {
            PutVertex(p, iPosition, iColor, c0, k); p += iStride;
            PutVertex(p, iPosition, iColor, c2, k); p += iStride;
        }
    }
}

using Writer = void (*)( const GFXParticle *, uint32_t, const Frame &, uint8_t *, uint32_t, int8_t, int8_t );

// Indexed by 2 for quads plus 1 for opacity, so the entries must stay in this order: quads with
// opacity is entry 3.
template<Mode M> constexpr Writer aWritersOf[4] = {
    WriteParticles<M, false, false>, WriteParticles<M, false, true>, WriteParticles<M, true, false>, WriteParticles<M, true, true>,
};
constexpr const Writer *aWriters[4] = { aWritersOf<kModePlain>, aWritersOf<kModeRotation>, aWritersOf<kModeVelocity>, aWritersOf<kModeVelocityScaled> };

} // namespace

// Sets the states shared by all systems up to DrawParticlesEnd. A depth texture selects the soft
// programs, otherwise the hard programs or the fixed pipeline are used. A false result means a
// program could not be set up, and then bDrawingParticles has not been set here.
bool GFXDevice::DrawParticlesBegin( GFXTexture *pDepthTexture, float fNearClip, float fFarClip, bool bOffscreen )
{
    VELMO_GFX_JOURNAL_BOOL("DrawParticlesBegin", pDepthTexture, fNearClip, fFarClip, bOffscreen)
    Ctx *c = Ctx::GetCurrent();
    // The reset and SetupRS come first, because the particle states below have to override what
    // they leave behind.
    Ctx::ResetState(c);
    SetIndexSource(nullptr);
    SetTangentSource(nullptr);
    SetupViewport(1.0f);
    SetupRS();
    if (c != nullptr)
    {
        c->SetRenderState(Ctx::kRSFillMode, Ctx::kFillSolid);
        // Off-screen particles are drawn without the hardware depth test.
        c->SetRenderState(Ctx::kRSDepthTestEnable, bOffscreen ? 0 : 1);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        // Only the source factor is fixed here. The destination factor depends on bAdditive and is
        // set by each DrawParticles call.
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        c->SetRenderStateF(Ctx::kRSAlphaRef, 0.0f);
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeFlat);
        c->SetRenderState(Ctx::kRSNormalizeNormals, 0);
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 0);
    }
    // Cleared before the program set-up, so that a failed soft set-up does not leave DrawParticles
    // writing the softness constant.
    bSoftParticles = false;
    bOffscreenParticles = bOffscreen;

    if (pDepthTexture != nullptr)
    {
        const bool bRectangle = (pDepthTexture->GetDeviceKind() & Ctx::kTextureKindRectangle) != 0;
        if (!SetupSpecialLinkedProgram(kSoftVertexProgram, bRectangle && !oCaps.bNonPowerOfTwoTextures ? kSoftRectFragmentProgram : kSoftFragmentProgram))
            return false;
        if (c != nullptr)
        {
            c->SetTexture(1, pDepthTexture->GetHardwareHandle(), pDepthTexture->GetDeviceKind());
            c->SetTextureStageState(Ctx::kTSAddressU, 1, Ctx::kAddressClamp);
            c->SetTextureStageState(Ctx::kTSAddressV, 1, Ctx::kAddressClamp);
            // Nearest filtering keeps each depth sample as stored. Averaging across a silhouette
            // would produce a depth that belongs to neither surface.
            c->SetTextureStageState(Ctx::kTSMinFilter, 1, Ctx::kFilterNearest);
            c->SetTextureStageState(Ctx::kTSMagFilter, 1, Ctx::kFilterMagNearest);
            const float n = fNearClip, f = fFarClip;
            GFXViewport v;
            if (pDefaultRenderTarget != nullptr) v = *pDefaultRenderTarget->GetViewport();
            // The first two values turn a stored depth d into a reciprocal view distance, 1/z =
            // 1/n - d * (f - n) / (f * n). With n = 1 and f = 100, d = 0 gives z = 1, and d = 1
            // gives 1 - 0.99 = 0.01, so z = 100. Both planes must be non-zero and differ, or these
            // divisions fail. Slot 4 is left for DrawParticles, which fills it with the softness
            // of each system.
            c->SetFragmentProgramConstant(0, 5, 1.0f / n, -(f - n) / (f * n), 1.0f / (f - n), 0.0f);
            c->SetFragmentProgramConstant(1, 6, float(pDepthTexture->GetWidth()), float(pDepthTexture->GetHeight()), 0.0f, 0.0f);
            // Centre and half size of the viewport: centre + half size * (-1 .. 1) spans exactly
            // the viewport.
            c->SetFragmentProgramConstant(2, 7, v.fX + v.fWidth * 0.5f, v.fY + v.fHeight * 0.5f, 0.0f, 0.0f);
            c->SetFragmentProgramConstant(3, 8, v.fWidth * 0.5f, v.fHeight * 0.5f, 1.0f, 1.0f);
            if (eDriver == kDriverDirect3D9 || eDriver == kDriverDirect3D11)
            {
                Matrix44 m;
                m.SetInverse(oProjMatrix);
                m.Transpose();
                // After the transpose, elements 8 to 15 hold the inverse projection's elements 2,
                // 6, 10, 14 and 3, 7, 11, 15. Those are its z and w rows, enough to rebuild a view
                // depth without sending the whole matrix.
                c->SetFragmentProgramConstant(5, 10, m.e[8], m.e[9], m.e[10], m.e[11]);
                c->SetFragmentProgramConstant(6, 11, m.e[12], m.e[13], m.e[14], m.e[15]);
            }
        }
        bSoftParticles = true;
    }
    else if (!oCaps.bFixedFunction)
    {
        if (!SetupSpecialLinkedProgram(kHardVertexProgram, kHardFragmentProgram)) return false;
    }
    else if (oCaps.bTextureCombine && c != nullptr) SetupModulateTextureStage(c);
    if (c != nullptr)
    {
        c->SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, Ctx::kFilterLinearMipNearest);
        c->SetTextureStageState(Ctx::kTSMagFilter, 0, Ctx::kFilterMagLinear);
        c->SetTextureStageState(Ctx::kTSTextureMatrix, 0, 0);
        c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenNone);
    }
    bDrawingParticles = true;
    return true;
}

// Builds one system into the ring and draws it at once, between DrawParticlesBegin and
// DrawParticlesEnd. It returns false only when a buffer check fails. An empty system, an unusable
// buffer or a failed lock returns true with nothing drawn.
bool GFXDevice::DrawParticles( const GFXParticle *pParticles, uint32_t iCount, GFXTexture *pTexture, bool bAdditive,
                               bool bObjectSpace, float fOpacity, bool bFacingUp, bool bRotations,
                               bool bVelocityOriented, bool bVelocityScaled, float fSoftness, uint8_t iSheetColumns,
                               uint8_t iSheetRows, float fSheetFrequency, bool bSheetUseLifeTime, float fAspectRatio )
{
    VELMO_GFX_JOURNAL_BOOL("DrawParticles", pParticles, iCount, pTexture, bAdditive, bObjectSpace, fOpacity, bFacingUp, bRotations,
                           bVelocityOriented, bVelocityScaled, fSoftness, iSheetColumns, iSheetRows, fSheetFrequency, bSheetUseLifeTime, fAspectRatio)
    if (pParticles == nullptr || iCount == 0) return true;

    // A sheet needs both dimensions: a zero one would divide by zero, so it draws as no sheet
    const bool bSheet = uint32_t(iSheetColumns) + iSheetRows > 2 && iSheetColumns != 0 && iSheetRows != 0;
    if (bSheet && !CheckParticleSheetBuffer(kParticleBufferVertices)) return false;
    if (!CheckParticleBuffer(kParticleBufferVertices)) return false;
    DynamicBuffer &o = aDynamicBuffers[bSheet ? kDynamicBufferParticleSheet : kDynamicBufferParticle];
    GFXVertexBuffer *b = o.pBuffer;
    const uint32_t V = oCaps.bQuads ? 4 : 6;
    // A system larger than the buffer is cut to what fits, and the rest is not drawn: 65536
    // vertices hold 16384 particles as quads or 10922 as triangles.
    const uint32_t N = std::min(iCount, b->GetVertexCount() / V);
    // The writers store positions as floats, so a buffer with fixed-point values cannot take them.
    if (N == 0 || b->UseFixedPointValues()) return true;
    const uint32_t n = N * V;
    // The sum is made in 64 bits so that it cannot wrap. The test is strict: in a buffer of 65536
    // with the cursor at 65530, 4 vertices are appended, while 6 would end exactly at 65536 and
    // restart at 0.
    const bool bAppend = uint64_t(o.iWriteCursor) + n < b->GetVertexCount();
    const uint32_t iFirst = bAppend ? o.iWriteCursor : 0;
    // No-overwrite promises the driver that vertices already handed to earlier draws stay
    // untouched, which holds because writing starts at the cursor. At a restart that promise would
    // be broken, so discard asks for fresh storage instead.
    if (!b->Lock(GFXVertexBuffer::kLockModeWrite, iFirst, n, bAppend ? GFXVertexBuffer::kLockOptionNoOverwrite : GFXVertexBuffer::kLockOptionDiscard))
        return true;

    SetVertexSource(b);
    SetColorSource(b);
    SetupVPU_Streams();
    SetupRS_Matrices();
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        GFXTexture *pBound = pTexture ? pTexture : pDummyTexture;
        c->SetTexture(0, pBound ? pBound->GetHardwareHandle() : 0, 0);
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, pTexture ? Ctx::kFilterLinearMipNearest : Ctx::kFilterLinear);
        c->SetRenderState(Ctx::kRSBlendDst, bAdditive ? Ctx::kBlendOne : Ctx::kBlendInvSrcAlpha);
        // The colour blends as usual while the target's alpha is multiplied by 1 - source alpha,
        // collecting how much of the background still shows. From an alpha of 1, two layers of 0.5
        // leave 0.25. DrawSfxApplyOffscreenSoftParticles later scales the scene by that value.
        if (bOffscreenParticles && !bAdditive)
        {
            c->SetRenderState(Ctx::kRSSeparateAlphaBlend, 1);
            c->SetRenderState(Ctx::kRSAlphaBlendSrc, Ctx::kBlendZero);
            c->SetRenderState(Ctx::kRSAlphaBlendDst, Ctx::kBlendInvSrcAlpha);
        }
    }

    // Axes, in object space through the inverse model matrix's 3 x 3 part (not normalised)
    Frame f;
    // Facing up lays the quads in the x-z plane with y as the rotation axis. Otherwise they face
    // the viewer through the device's right, up and front axes.
    if (bFacingUp) { f.A = Vector3(0.0f, 0.0f, 1.0f); f.B = Vector3(1.0f, 0.0f, 0.0f); f.C = Vector3(0.0f, 1.0f, 0.0f); }
    else           { f.A = vRightAxis; f.B = vUpAxis; f.C = vFrontAxis; }
    if (bObjectSpace)
    {
        // The positions are in object space here and the model matrix is applied when drawing. The
        // inverse cancels it for the axes: under a uniform scale of 2 an axis shrinks to 0.5 and
        // is drawn at length 1 again.
        f.A = oModelMatrixInv.TransformVector33(f.A);
        f.B = oModelMatrixInv.TransformVector33(f.B);
        f.C = oModelMatrixInv.TransformVector33(f.C);
    }
    f.fAspect = fAspectRatio;
    f.fOpacity = fOpacity;
    f.bBGRA = oCaps.bBGRAVertexColors;
    // Rotation wins over velocity orientation, and bVelocityScaled has no effect unless
    // bVelocityOriented is set.
    const Mode eMode = bRotations ? kModeRotation : (bVelocityOriented ? (bVelocityScaled ? kModeVelocityScaled : kModeVelocity) : kModePlain);
    const bool bOpacity = fOpacity < 0.999999f;
    uint8_t *p = b->GetLockedData(0);
    const uint32_t iStride = b->GetVertexSize();
    aWriters[eMode][(oCaps.bQuads ? 2 : 0) + (bOpacity ? 1 : 0)](pParticles, N, f, p, iStride, b->GetPositionOffset(), b->GetColorOffset());

    if (bSheet)
    {
        // Frames left to right, row by row, the first row at the top of the texture. The frame
        // number is reduced by the frame count before any conversion to an integer, and a life of
        // 0 gives frame 0, so that no non-finite value is converted.
        const uint32_t F = uint32_t(iSheetRows) * iSheetColumns;
        const float du = 1.0f / float(iSheetColumns), dv = 1.0f / float(iSheetRows);
        const int8_t iTexCoord = b->GetTexCoordOffset(0);
        for (uint32_t i = 0; i < N; ++i)
        {
            const GFXParticle &q = pParticles[i];
            // Age times frequency counts whole runs through the sheet. When the life time is used,
            // the division below makes one run last one life at frequency 1: with 8 frames, half
            // the life gives 4.
            float k = float(F) * fSheetFrequency * q.fAge;
            if (bSheetUseLifeTime) k = q.iLifeTime != 0 ? k / float(q.iLifeTime) : 0.0f;
            // With 4 columns and 2 rows, k = 13.7 truncates to 13 and wraps to frame 5, which is
            // column 1, row 1. That gives u from 0.25 to 0.5 and v from 0 to 0.5, the lower row,
            // as v grows upwards here.
            float fFrame = std::isfinite(k) ? std::fmod(std::trunc(k), float(F)) : 0.0f;
            if (fFrame < 0.0f) fFrame = 0.0f;                        // negative ages or frequencies
            const uint32_t iFrame = std::min(uint32_t(fFrame), F - 1);
            const uint32_t iColumn = iFrame % iSheetColumns, iRow = iFrame / iSheetColumns;
            const float l = float(iColumn) * du, r = float(iColumn + 1) * du;
            const float bt = float(iSheetRows - iRow - 1) * dv, tp = float(iSheetRows - iRow) * dv;
            const float aCorners[6][2] = { { l, bt }, { r, bt }, { r, tp }, { l, tp }, { l, bt }, { r, tp } };
            // Each particle owns V consecutive vertices. The first four corners serve quads, and
            // all six serve triangles, matching the order in WriteParticles.
            uint8_t *v = p + size_t(i) * V * iStride + iTexCoord;
            for (uint32_t j = 0; j < V; ++j, v += iStride) std::memcpy(v, aCorners[j], 8);
        }
    }
    // The buffer has to be released before DrawPrimitives reads from it.
    b->Unlock();

    // The reciprocal is bounded at 1000, so a softness of 0 does not divide by zero.
    if (bSoftParticles && c != nullptr) c->SetFragmentProgramConstant(4, 9, 1.0f / std::max(fSoftness, 0.001f), 1.0f, 1.0f, 1.0f);
    // The cursor moves only after a completed write, so the next system starts directly behind
    // this one. Both values must be in place before DrawPrimitives.
    o.iBatchStart = iFirst;
    o.iWriteCursor = iFirst + n;
    SetPrimitiveType(oCaps.bQuads ? kPrimitiveQuadList : kPrimitiveTriangleList);
    DrawPrimitives();
    // Switched off again so that a following additive system, which does not set it, does not
    // inherit the separate alpha factors.
    if (bOffscreenParticles && c != nullptr) c->SetRenderState(Ctx::kRSSeparateAlphaBlend, 0);
    return true;
}

// Drops the particle buffer as vertex and colour source and clears the three flags, so that later
// draws are not treated as particles.
bool GFXDevice::DrawParticlesEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawParticlesEnd")
    SetVertexSource(nullptr);
    SetColorSource(nullptr);
    bDrawingParticles = false;
    bSoftParticles = false;
    bOffscreenParticles = false;
    return true;
}

}} // namespace Corvane::EngineCore
