// The device's 2D mode: entering and leaving it, rectangles, rounded rectangles, ellipses and lines
// written into the 2D rendering buffer (or drawn from the cached unit quad and disk), and the colour
// laid over the whole viewport. Every shape sets the state it needs and draws at once.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDraw2D.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;
using D2 = GFXDraw2D;

constexpr float kPi     = 3.1415927f;
constexpr float kTwoPi  = 6.2831855f;

// Special programs of 2D drawing: one vertex program, fragment programs for the alpha and additive
// modes and for the multiply mode, and their twins reading rectangle textures in texels
constexpr uint64_t kVertexProgram2D         = 7;
// The program numbers stay below kTexelVariant, so BindPrograms can OR that bit in without
// touching them: 40 becomes 0x10028 and 55 becomes 0x10037. The vertex program has no such
// variant.
constexpr uint64_t kFragmentProgram2D       = 40;
constexpr uint64_t kFragmentProgram2DMul    = 55;
constexpr uint64_t kTexelVariant            = 0x10000;

struct Point { float x, y; };

// With lo above hi the result is hi, so a shape whose clips overlap collapses onto one edge
// instead of turning inside out. A NaN in v passes through both comparisons unchanged, which is
// why BlendColor tests for it first.
float Clamp( float v, float lo, float hi ) { return std::min(std::max(v, lo), hi); }

// The cut rectangle and the texture range of a shape
struct Cut
{
    // Size of the whole rectangle before clipping. Mapper divides by it, so it must not be
    // replaced by the cut size.
    float W, H;
    float xL, xR, yB, yT;
    float uL, uR, vB, vT;
};

// Clips are fractions of the full size, left and bottom measured from vMin, right and top from
// vMax. With x from -1 to 1 and 0.25 cut on both sides, W is 2, xL is -0.5 and xR is 0.5; offset 0
// and scale 1 then give uL 0.25 and uR 0.75, so clipping hides part of the texture and does not
// squeeze it.
Cut MakeCut( const D2::Shape &s )
{
    Cut k;
    k.W = s.vMax.x - s.vMin.x;
    k.H = s.vMax.y - s.vMin.y;
    k.xL = s.vMin.x + k.W * s.fClipLeft;
    k.xR = s.vMax.x - k.W * s.fClipRight;
    k.yB = s.vMin.y + k.H * s.fClipBottom;
    k.yT = s.vMax.y - k.H * s.fClipTop;
    k.uL = s.fUOffset + s.fUScale * s.fClipLeft;
    k.uR = s.fUOffset + s.fUScale * (1.0f - s.fClipRight);
    k.vB = s.fVOffset + s.fVScale * s.fClipBottom;
    k.vT = s.fVOffset + s.fVScale * (1.0f - s.fClipTop);
    return k;
}

// Points of the rounded shapes: clamped into the cut rectangle, texture coordinates from the
// clamped position (in texels when asked), clamped into the ordered texture range
struct Mapper
{
    // Held by reference, so the shape has to outlive the mapper. The callers keep both as locals
    // of the same function.
    const D2::Shape &s;
    Cut k;
    float uLo, uHi, vLo, vHi, uTexels = 1.0f, vTexels = 1.0f, fInvW, fInvH;

    // bTexels requires a texture in the shape. IsTexelAddressed answers true only for a non-null
    // one, so its result can be passed straight in.
    Mapper( const D2::Shape &s_, bool bTexels ) : s(s_), k(MakeCut(s_))
    {
        // A negative scale mirrors the texture and makes uL larger than uR. Clamp needs its limits
        // in ascending order, so they are sorted here, before the scaling to texels, which keeps
        // the order.
        uLo = std::min(k.uL, k.uR); uHi = std::max(k.uL, k.uR);
        vLo = std::min(k.vB, k.vT); vHi = std::max(k.vB, k.vT);
        if (bTexels)
        {
            uTexels = float(s.pTexture->GetWidth());
            vTexels = float(s.pTexture->GetHeight());
            uLo *= uTexels; uHi *= uTexels; vLo *= vTexels; vHi *= vTexels;
        }
        fInvW = Math::InvIfNotNull(k.W);
        fInvH = Math::InvIfNotNull(k.H);
    }
    Point Clamped( Point p ) const { return { Clamp(p.x, k.xL, k.xR), Clamp(p.y, k.yB, k.yT) }; }
    // Inside the cut rectangle grown by one pixel on each side
    Point ClampedGrown( Point p, float px, float py ) const { return { Clamp(p.x, k.xL - px, k.xR + px), Clamp(p.y, k.yB - py, k.yT + py) }; }
    // Writes one vertex and leaves the index to the caller. The texture coordinate is measured
    // from vMin over the uncut size, so a point at k.xL gets k.uL and the picture stays in place
    // when the shape is clipped.
    void Put( GFXVertexBuffer *b, uint32_t i, Point p ) const
    {
        const float u = (s.fUOffset + s.fUScale * (p.x - s.vMin.x) * fInvW) * uTexels;
        const float v = (s.fVOffset + s.fVScale * (p.y - s.vMin.y) * fInvH) * vTexels;
        b->SetPosition(i, p.x, p.y, 0.0f);
        b->SetTexCoord(i, 0, Clamp(u, uLo, uHi), Clamp(v, vLo, vHi));
    }
};

// Two triangles (Pa, Oa, Ob), (Pa, Ob, Pb) of an outline drawn without lines, positions only
void PutQuad( GFXVertexBuffer *b, uint32_t &i, Point Pa, Point Oa, Point Ob, Point Pb )
{
    // Moves the caller's index on by six. The outline branches lock exactly six vertices per call
    // (24 for 4 quads, 240 for 40, 198 for 33), so adding or dropping a call means changing the
    // lock and draw counts too.
    const Point a[6] = { Pa, Oa, Ob, Pa, Ob, Pb };
    for (const Point &p : a) b->SetPosition(i++, p.x, p.y, 0.0f);
}

// The fast sine only holds on [-pi, pi]: angles of the lower corners are brought back there
float Wrapped( float a ) { return a > kPi ? a - kTwoPi : a; }

} // namespace

// -------------------------------------------------------------------------------------------------
// Shared steps

bool GFXDraw2D::IsTexelAddressed( const GFXDevice &d, const GFXTexture *p, bool bAnyDevice )
{
    // Plain rectangles pass false for bAnyDevice and use texels only where the device lacks
    // non-power-of-two textures. Rounded rectangles and ellipses pass true and do so for any
    // rectangle texture.
    return p != nullptr && (p->GetDeviceKind() & Ctx::kTextureKindRectangle) != 0 && (bAnyDevice || !d.oCaps.bNonPowerOfTwoTextures);
}

// Matrix and inverse are stored as a pair, so model matrix changes should come through here.
// Nothing is sent to the device yet: a SetupRS_Matrices call has to follow before drawing.
void GFXDraw2D::SetModelMatrix( GFXDevice &d, const Matrix44 &m )
{
    d.oModelMatrix = m;
    d.oModelMatrixInv.SetInverse(m);
}

void GFXDraw2D::SetBoxModelMatrix( GFXDevice &d, const Vector2 &vMin, const Vector2 &vMax, float fRotation )
{
    Matrix44 m;
    m.SetIdentity();
    // Identity is its own inverse, so the unrotated case stores it twice and skips the inversion.
    // The shapes use the same 1e-6 limit when they choose the cached buffers, which carry no
    // rotation.
    if (std::fabs(fRotation) < 1e-6f)
    {
        d.oModelMatrix = m;
        d.oModelMatrixInv = m;
        return;
    }
    // About the centre c, with the aspect a undone during the turn so that pixel distances hold:
    // p' = c + S(a) R S(1/a) (p - c), R turning clockwise on screen by the rotation
    const float a = d.fViewportAspect;
    // Example with centre (0, 0), a = 0.5 and a quarter turn: the point (0, 0.4) goes to x = a *
    // sin * 0.4 = 0.2 and y = 0. On a viewport twice as wide as high, 0.2 across covers as many
    // pixels as 0.4 upwards.
    const float cx = (vMin.x + vMax.x) * 0.5f, cy = (vMin.y + vMax.y) * 0.5f;
    const float fCos = std::cos(fRotation), fSin = std::sin(fRotation);
    float *e = m;
    e[0] = fCos;        e[1] = -fSin / a;
    e[4] = a * fSin;    e[5] = fCos;
    // The translation keeps the centre fixed: putting (cx, cy) through the four factors above and
    // adding these two terms gives (cx, cy) back.
    e[12] = cx - fCos * cx - a * fSin * cy;
    e[13] = cy + fSin * cx / a - fCos * cy;
    SetModelMatrix(d, m);
}

// Blend mode 1 is the multiply mode, the same one for which BindPrograms picks
// kFragmentProgram2DMul. This is its counterpart for devices that combine textures in stages.
void GFXDraw2D::SetupSecondUnit( GFXDevice &d, Ctx *c, uint8_t iBlendMode )
{
    if (c == nullptr) return;
    if (iBlendMode != 1)
    {
        // Stage state lasts from one shape to the next, so a blended shape in another mode has to
        // empty unit 1, which an earlier multiply shape may have filled.
        c->SetTexture(1, 0, 0);
        return;
    }
    const GFXTexture *t = d.pDummyTexture;
    c->SetTexture(1, t ? t->GetHardwareHandle() : 0, t ? t->GetDeviceKind() : 0);
    // Operation 3 on (previous, texture, previous); alpha passed on
    c->SetTextureStageState(Ctx::kTSColorOp, 1, 3);
    c->SetTextureStageState(Ctx::kTSColorArg0, 1, Ctx::kArgCurrent);
    c->SetTextureStageState(Ctx::kTSColorArg1, 1, Ctx::kArgTexture);
    c->SetTextureStageState(Ctx::kTSColorArg2, 1, Ctx::kArgCurrent);
    c->SetTextureStageState(Ctx::kTSAlphaOp, 1, Ctx::kOpReplace);
    c->SetTextureStageState(Ctx::kTSAlphaArg0, 1, Ctx::kArgCurrent);
}

// Returns false when the pair cannot be linked, and SetupShape and Draw2DText then give up before
// drawing. A missing context skips the constants but does not count as a failure.
bool GFXDraw2D::BindPrograms( GFXDevice &d, Ctx *c, uint8_t iBlendMode, bool bTexels )
{
    uint64_t iFragment = iBlendMode == 1 ? kFragmentProgram2DMul : kFragmentProgram2D;
    if (bTexels) iFragment |= kTexelVariant;
    if (!d.SetupSpecialLinkedProgram(kVertexProgram2D, iFragment)) return false;
    if (c != nullptr)
    {
        c->SetVertexProgramConstant(0, 64, 0.0f, 0.0f, 0.0f, 0.0f);
        c->SetVertexProgramConstant(1, 65, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    return true;
}

// Colours are given at half strength, since unit 0 is set by Draw2DBegin to output twice texture
// times colour. bNeedFixedFunction limits the doubling below to fixed-function devices; Draw2DLine
// passes false and gets it wherever the four capabilities tested after it are missing.
void GFXDraw2D::SetColor( GFXDevice &d, Ctx *c, GFXColor oColor, bool bNeedFixedFunction )
{
    const GFXDevice::Caps &k = d.oCaps;
    if ((k.bFixedFunction || !bNeedFixedFunction) && !k.bTextureCombine && !k.bFragmentPrograms && !k.bSecondTextureCombine)
    {
        // No stage doubles: the colour itself carries twice red, green and blue
        uint32_t v = oColor.GetR8G8B8A8(), r = v & 0xFFu;
        // Alpha sits in the low byte and is kept as it is, while the three bytes above it are
        // doubled and stop at 255. So 0x204080FF becomes 0x4080FFFF: 0x20 gives 0x40, 0x40 gives
        // 0x80, and 0x80 saturates.
        for (int iShift = 8; iShift < 32; iShift += 8)
        {
            const uint32_t x = (v >> iShift) & 0xFFu;
            r |= (x > 0x7Fu ? 0xFFu : x * 2u) << iShift;
        }
        oColor.SetR8G8B8A8(r);
    }
    if (c == nullptr) return;
    // The same value goes to four states, so the colour is there whichever of them the current
    // set-up reads. The stages set by Draw2DBegin read the texture factor.
    const uint32_t v = oColor.GetR8G8B8A8();
    c->SetRenderState(Ctx::kRSCurrentColor, v);
    c->SetRenderState(Ctx::kRSMaterialAmbient, v);
    c->SetRenderState(Ctx::kRSMaterialDiffuse, v);
    c->SetRenderState(Ctx::kRSTextureFactor, v);
}

// Common first half of the filled and outlined shapes: texture, blending, programs and colour. It
// reports false only when the programs cannot be bound; without a context the texture and blend
// states are skipped.
bool GFXDraw2D::SetupShape( GFXDevice &d, const Shape &s, bool bTexels )
{
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        // An untextured shape binds the dummy texture, because unit 0 multiplies the colour by
        // whatever texture is bound there.
        const GFXTexture *t = s.pTexture != nullptr ? s.pTexture : d.pDummyTexture;
        c->SetTexture(0, t ? t->GetHardwareHandle() : 0, t ? t->GetDeviceKind() : 0);
        c->SetTextureStageState(Ctx::kTSAddressU, 0, s.iClampU ? Ctx::kAddressClamp : Ctx::kAddressRepeat);
        c->SetTextureStageState(Ctx::kTSAddressV, 0, s.iClampV ? Ctx::kAddressClamp : Ctx::kAddressRepeat);
        const bool bNearest = s.iFilter == 3;
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, bNearest ? Ctx::kFilterNearest : Ctx::kFilterLinear);
        c->SetTextureStageState(Ctx::kTSMagFilter, 0, bNearest ? Ctx::kFilterMagNearest : Ctx::kFilterMagLinear);

        // An opaque filled shape needs neither blending nor the alpha test
        const bool bOpaque = s.iBlendMode == 0 && s.bFilled && (s.oColor.GetR8G8B8A8() & 0xFFu) == 0xFFu
                          && (s.pTexture == nullptr || !s.pTexture->HasAlphaChannel());
        // Draw2DBegin leaves blending on, so an opaque shape has to switch it off itself. The
        // other branch switches it on again for the next shape that needs it.
        if (bOpaque)
        {
            c->SetRenderState(Ctx::kRSBlendEnable, 0);
            c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        }
        else
        {
            c->SetRenderState(Ctx::kRSBlendEnable, 1);
            c->SetBlendPreset(s.iBlendMode);
            if (d.oCaps.bTextureCombine) SetupSecondUnit(d, c, s.iBlendMode);
        }
    }
    if (!d.oCaps.bFixedFunction && !BindPrograms(d, c, s.iBlendMode, bTexels)) return false;
    SetColor(d, c, s.oColor, true);
    return true;
}

// Returns null, with nothing locked, when there is no buffer, n is zero or the lock fails. Callers
// treat that as a skipped shape and still return true. After a successful call DrawWindow must
// follow, since it does the unlocking.
GFXVertexBuffer *GFXDraw2D::LockWindow( GFXDevice &d, uint32_t n, bool bAppend )
{
    GFXDevice::DynamicBuffer &o = d.aDynamicBuffers[GFXDevice::kDynamicBuffer2DRendering];
    GFXVertexBuffer *b = o.pBuffer;
    if (b == nullptr || n == 0) return nullptr;
    // The sum is taken in 64 bits so it cannot wrap. The comparison is strict: with 4096 vertices,
    // a cursor at 4092 and n = 4, the sum equals the size and writing starts over at vertex 0.
    const bool bBehind = bAppend && uint64_t(o.iWriteCursor) + n < b->GetVertexCount();
    const uint32_t iStart = bBehind ? o.iWriteCursor : 0;
    // Appending promises the driver that vertices of earlier draws are left alone, so it need not
    // wait for them. Starting over at 0 would overwrite such vertices, hence the discard, which
    // lets the driver supply fresh storage.
    if (!b->Lock(GFXVertexBuffer::kLockModeWrite, iStart, n, bBehind ? GFXVertexBuffer::kLockOptionNoOverwrite : GFXVertexBuffer::kLockOptionDiscard))
        return nullptr;
    // Recorded only after the lock has succeeded, so a failed lock leaves the previous window's
    // start and cursor untouched.
    o.iBatchStart = iStart;
    return b;
}

// n must be the count given to LockWindow. The buffer is unlocked before the draw, and the cursor
// is moved to the window's end so that the next appended shape starts behind this one.
void GFXDraw2D::DrawWindow( GFXDevice &d, GFXVertexBuffer *b, uint32_t n, GFXDevice::PrimitiveType e )
{
    b->Unlock();
    GFXDevice::DynamicBuffer &o = d.aDynamicBuffers[GFXDevice::kDynamicBuffer2DRendering];
    o.iWriteCursor = o.iBatchStart + n;
    d.SetPrimitiveType(e);
    d.DrawPrimitives();
}

// Maps a unit shape onto the box by scale and translation alone: (0, 0) lands on vMin and (1, 1)
// on vMax. This replaces the matrix from SetBoxModelMatrix, so it suits unrotated shapes only,
// which the callers check.
void GFXDraw2D::DrawCached( GFXDevice &d, GFXVertexBuffer *p, uint32_t n, const Vector2 &vMin, const Vector2 &vMax,
                            GFXDevice::PrimitiveType e )
{
    // Set on each draw because the buffer is shared: the quad is used with 4 vertices when filled
    // and with 5 as an outline.
    p->SetUsableVertexCount(n);
    d.SetVertexSource(p);
    d.SetupVPU_Streams();
    Matrix44 m;
    m.CreateScale(vMax.x - vMin.x, vMax.y - vMin.y, 1.0f);
    m.SetTranslation(vMin.x, vMin.y, 0.0f);
    SetModelMatrix(d, m);
    d.SetupRS_Matrices();
    d.SetPrimitiveType(e);
    d.DrawPrimitives();
    // The other shapes write to the 2D rendering buffer and draw without choosing a vertex source,
    // so it has to be put back here, streams included.
    d.SetVertexSource(Buffer(d));
    d.SetupVPU_Streams();
}

// -------------------------------------------------------------------------------------------------
// Entering and leaving

bool GFXDevice::Draw2DBegin( bool bIgnoreViewportRotation, float fStretch )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DBegin", bIgnoreViewportRotation, fStretch)
    Ctx *c = Ctx::GetCurrent();
    Ctx::ResetState(c);
    // LockWindow does not compare n with the buffer size when it starts at vertex 0, so this
    // minimum is what gives the shapes room. The largest of them takes 240 vertices; text asks for
    // its own amount.
    if (!Check2DRenderingBuffer(4096)) return false;
    RemoveAllLights();

    Matrix44 oIdentity;
    oIdentity.SetIdentity();
    SetViewMatrix(&oIdentity, &oIdentity);
    Matrix44 oProj;
    // Shape coordinates run from -1 to 1 across the viewport with y upwards, whatever its size in
    // pixels. Vertices are written at z = 0, midway between the two depth planes.
    oProj.CreateOrtho(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), -1.0f, 1.0f, false);
    if (!bIgnoreViewportRotation)
    {
        float fAngle = 0.0f;
        // Degrees are turned into radians for the three values handled. Any other value, 0
        // included, leaves the projection unturned.
        switch (iViewportRotation)
        {
        case -90:   fAngle = -kPi * 0.5f; break;
        case 90:    fAngle = kPi * 0.5f; break;
        case 180:   fAngle = kPi; break;
        default:    break;
        }
        if (fAngle != 0.0f)
        {
            Quaternion q;
            q.SetAngles(0.0f, 0.0f, fAngle);
            oProj.Rotate(q);
        }
    }
    SetProjMatrix(&oProj);

    SetIndexSource(nullptr);
    // The source has to be in place before SetupVPU_Streams below, which sets up the streams the
    // shapes then draw from.
    SetVertexSource(GFXDraw2D::Buffer(*this));
    SetColorSource(nullptr);
    SetTangentSource(nullptr);
    SetupViewport(fStretch);
    SetupRS();
    SetupVPU_Streams();

    if (c != nullptr)
    {
        c->SetRenderState(Ctx::kRSFillMode, Ctx::kFillSolid);
        c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeSmooth);
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        c->SetRenderStateF(Ctx::kRSAlphaRef, 0.0f);
        c->SetRenderState(Ctx::kRSColorWriteMask, 0xF);
        // Without depth test and depth writes, the order of the calls decides what covers what.
        c->SetRenderState(Ctx::kRSDepthTestEnable, 0);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 0);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha);
        // A box given with vMin and vMax swapped on one axis reverses the winding of its
        // triangles. With culling off it is still drawn.
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        c->SetRenderState(Ctx::kRSColorMaterial, 0);
        c->SetRenderState(Ctx::kRSNormalizeNormals, 0);
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 0);
        c->SetRenderState(Ctx::kRSLineAntialias, 1);
        c->SetRenderStateF(Ctx::kRSLineWidth, 1.0f);
    }

    if (!oCaps.bFixedFunction)
    {
        // The programs are created before any shape tries to link them. A failure returns before
        // bDrawing2D is set, though the render states above have already been changed.
        if (!CreateSpecialVertexProgram(kVertexProgram2D, nullptr) || !CreateSpecialFragmentProgram(kFragmentProgram2D, nullptr)
            || !CreateSpecialFragmentProgram(kFragmentProgram2DMul, nullptr))
            return false;
    }
    else if (c != nullptr && oCaps.bTextureCombine)
    {
        // Unit 0 gives twice texture x constant colour, alpha texture x constant alpha
        c->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpModulate2x);
        c->SetTextureStageState(Ctx::kTSColorArg0, 0, Ctx::kArgTexture);
        c->SetTextureStageState(Ctx::kTSColorArg1, 0, Ctx::kArgTextureFactor);
        c->SetTextureStageState(Ctx::kTSAlphaOp, 0, Ctx::kOpModulate);
        c->SetTextureStageState(Ctx::kTSAlphaArg0, 0, Ctx::kArgTexture);
        c->SetTextureStageState(Ctx::kTSAlphaArg1, 0, Ctx::kArgTextureFactor);
        // The reported number is limited to 0 up to the context's own unit count, so neither a
        // negative nor an oversized value reaches the loop. Units from 1 up are emptied to keep
        // textures of earlier drawing out of the result.
        const uint32_t iUnits = uint32_t(std::clamp(oCaps.iMaxTextureUnits, 0, int32_t(Ctx::kTextureUnitCount)));
        for (uint32_t u = 1; u < iUnits; ++u) c->SetTexture(u, 0, 0);
        c->iTextureUnitCount = std::max(c->iTextureUnitCount, iUnits);
    }
    else if (c != nullptr && oCaps.bSecondTextureCombine)
        c->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpModulate2x);

    if (c != nullptr)
    {
        c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenNone);
        c->SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, Ctx::kFilterLinear);
        c->SetTextureStageState(Ctx::kTSMagFilter, 0, Ctx::kFilterMagLinear);
        c->SetTextureStageState(Ctx::kTSTextureMatrix, 0, 0);
    }
    // Set last, once nothing more can fail.
    bDrawing2D = true;
    return true;
}

// Undoes what would disturb later drawing: line antialiasing, the sources and the 2D flag. Depth,
// culling and blend states stay as 2D drawing left them here, so code that follows has to set its
// own.
bool GFXDevice::Draw2DEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DEnd")
    if (Ctx *c = Ctx::GetCurrent()) c->SetRenderState(Ctx::kRSLineAntialias, 0);
    SetIndexSource(nullptr);
    SetVertexSource(nullptr);
    SetColorSource(nullptr);
    SetMaterial(nullptr);
    PostDrawCleanup();
    bDrawing2D = false;
    return true;
}

// -------------------------------------------------------------------------------------------------
// Shapes

bool GFXDevice::Draw2DRectangle( const Vector2 &vMin, const Vector2 &vMax, float fRotation, bool bFilled, GFXColor oColor,
                                 uint8_t iBlendMode, const GFXTexture *pTexture, float fClipLeft, float fClipRight,
                                 float fClipTop, float fClipBottom, float fUOffset, float fVOffset, float fUScale,
                                 float fVScale, uint8_t iClampU, uint8_t iClampV, uint8_t iFilter )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DRectangle", vMin, vMax, fRotation, bFilled, oColor, iBlendMode, pTexture, fClipLeft, fClipRight,
                           fClipTop, fClipBottom, fUOffset, fVOffset, fUScale, fVScale, iClampU, iClampV, iFilter)
    const GFXDraw2D::Shape s { vMin, vMax, fRotation, bFilled, oColor, iBlendMode, pTexture, fClipLeft, fClipRight, fClipTop,
                               fClipBottom, fUOffset, fVOffset, fUScale, fVScale, iClampU, iClampV, iFilter };
    const bool bTexels = GFXDraw2D::IsTexelAddressed(*this, pTexture, false);
    // The matrix is stored now but sent later: by DrawCached, which first puts its own in place,
    // or by the SetupRS_Matrices call on the general path.
    GFXDraw2D::SetBoxModelMatrix(*this, vMin, vMax, fRotation);
    if (!GFXDraw2D::SetupShape(*this, s, bTexels)) return false;

    // The common case: a unit quad whose texture coordinates hold the offset and scale
    if (std::fabs(fRotation) < 1e-6f && std::fabs(fClipLeft) < 1e-6f && std::fabs(fClipRight) < 1e-6f
        && Math::IsNullEps(fClipTop, 1e-6f) && Math::IsNullEps(fClipBottom, 1e-6f) && !bTexels && (bFilled || oCaps.bLines))
    {
        if (GFXVertexBuffer *p = Get2DQuadBuffer(fUOffset, fVOffset, fUScale, fVScale))
        {
            // The fifth vertex returns to the first corner and closes the line strip; the filled
            // fan does without it. If no cached buffer is available, control falls through to the
            // general path, which gives the same shape.
            GFXDraw2D::DrawCached(*this, p, std::min(bFilled ? 4u : 5u, p->GetVertexCount()), vMin, vMax,
                                  bFilled ? kPrimitiveTriangleFan : kPrimitiveLineStrip);
            return true;
        }
    }

    SetupRS_Matrices();
    const Cut k = MakeCut(s);
    const float fTexelU = bTexels ? float(pTexture->GetWidth()) : 1.0f, fTexelV = bTexels ? float(pTexture->GetHeight()) : 1.0f;
    if (bFilled)
    {
        GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, 4, oCaps.bAppendToDynamicBuffers);
        // A window that cannot be locked drops the shape but is not reported as a failure. The
        // other shapes do the same.
        if (b == nullptr) return true;
        const float a[4][4] = { { k.xL, k.yB, k.uL, k.vB }, { k.xR, k.yB, k.uR, k.vB }, { k.xR, k.yT, k.uR, k.vT }, { k.xL, k.yT, k.uL, k.vT } };
        for (uint32_t i = 0; i < 4; ++i)
        {
            b->SetPosition(i, a[i][0], a[i][1], 0.0f);
            // The factors are 1 for normal textures. For a texel-addressed texture 256 wide, a
            // coordinate of 0.5 is written as 128.
            b->SetTexCoord(i, 0, a[i][2] * fTexelU, a[i][3] * fTexelV);
        }
        GFXDraw2D::DrawWindow(*this, b, 4, kPrimitiveTriangleFan);
    }
    else if (oCaps.bLines)
    {
        GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, 5, oCaps.bAppendToDynamicBuffers);
        if (b == nullptr) return true;
        const Point a[5] = { { k.xL, k.yB }, { k.xR, k.yB }, { k.xR, k.yT }, { k.xL, k.yT }, { k.xL, k.yB } };
        for (uint32_t i = 0; i < 5; ++i) b->SetPosition(i, a[i].x, a[i].y, 0.0f);
        GFXDraw2D::DrawWindow(*this, b, 5, kPrimitiveLineStrip);
    }
    else
    {
        // A frame one pixel wide outside the rectangle
        GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, 24, oCaps.bAppendToDynamicBuffers);
        if (b == nullptr) return true;
        // The viewport is 2 units wide, so one pixel is 2 divided by its width: 0.0025 at 800
        // pixels.
        const float px = 2.0f * vViewportSizeInverse.x, py = 2.0f * vViewportSizeInverse.y;
        const Point iLB { k.xL, k.yB }, iRB { k.xR, k.yB }, iRT { k.xR, k.yT }, iLT { k.xL, k.yT };
        const Point oLB { k.xL - px, k.yB - py }, oRB { k.xR + px, k.yB - py }, oRT { k.xR + px, k.yT + py }, oLT { k.xL - px, k.yT + py };
        uint32_t i = 0;
        // Neighbouring quads share the slanted edge from inner to outer corner, so they meet
        // without overlapping and a translucent colour is not blended twice at the corners.
        PutQuad(b, i, iLB, oLB, oRB, iRB);
        PutQuad(b, i, iRB, oRB, oRT, iRT);
        PutQuad(b, i, iRT, oRT, oLT, iLT);
        PutQuad(b, i, iLT, oLT, oLB, iLB);
        GFXDraw2D::DrawWindow(*this, b, 24, kPrimitiveTriangleList);
    }
    return true;
}

bool GFXDevice::Draw2DRoundRectangle( const Vector2 &vMin, const Vector2 &vMax, float fRotation, bool bFilled, GFXColor oColor,
                                      uint8_t iBlendMode, const GFXTexture *pTexture, float fClipLeft, float fClipRight,
                                      float fClipTop, float fClipBottom, float fUOffset, float fVOffset, float fUScale,
                                      float fVScale, uint8_t iClampU, uint8_t iClampV, uint8_t iFilter, float fCornerRadius )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DRoundRectangle", vMin, vMax, fRotation, bFilled, oColor, iBlendMode, pTexture, fClipLeft, fClipRight,
                           fClipTop, fClipBottom, fUOffset, fVOffset, fUScale, fVScale, iClampU, iClampV, iFilter, fCornerRadius)
    const GFXDraw2D::Shape s { vMin, vMax, fRotation, bFilled, oColor, iBlendMode, pTexture, fClipLeft, fClipRight, fClipTop,
                               fClipBottom, fUOffset, fVOffset, fUScale, fVScale, iClampU, iClampV, iFilter };
    const float W = vMax.x - vMin.x, H = vMax.y - vMin.y;
    // Written as a negated comparison so that NaN sizes are caught as well. Swapped corners also
    // end here, unlike in Draw2DRectangle, and the call succeeds without drawing or changing any
    // state.
    if (!(W > 1e-6f) || !(H > 1e-6f)) return true;
    const bool bTexels = GFXDraw2D::IsTexelAddressed(*this, pTexture, true);
    GFXDraw2D::SetBoxModelMatrix(*this, vMin, vMax, fRotation);
    if (!GFXDraw2D::SetupShape(*this, s, bTexels)) return false;
    SetupRS_Matrices();

    // Radii that look round on screen, at most half the shorter side
    const float a = fViewportAspect;
    const float m = 0.5f * std::min(a * W, H);
    float rX, rY;
    // rX is a times rY, which makes both the same number of pixels. With a = 0.5, W = 1, H = 0.4
    // and a radius of 0.1, m is 0.2, rY stays 0.1 and rX becomes 0.05.
    if (H < W)  { rY = std::min(fCornerRadius, m); rX = a * rY; }
    else        { rX = std::min(a * fCornerRadius, m); rY = rX / a; }

    // Nine points per corner, anticlockwise from the top-right corner, on the uncut rectangle
    const Point aCentres[4] = { { vMax.x - rX, vMax.y - rY }, { vMin.x + rX, vMax.y - rY }, { vMin.x + rX, vMin.y + rY }, { vMax.x - rX, vMin.y + rY } };
    Point aRaw[36];
    float aCos[36], aSin[36];
    for (uint32_t iCorner = 0; iCorner < 4; ++iCorner)
        for (uint32_t i = 0; i < 9; ++i)
        {
            const uint32_t j = iCorner * 9 + i;
            // Corners start a quarter turn apart and their points 11.25 degrees apart, so i = 0
            // and i = 8 fall on the two ends of the arc. For corner 3 the start of 270 degrees is
            // wrapped to -90; corner 2 starts at exactly kPi, which needs no wrapping.
            const float fAngle = Wrapped(float(iCorner) * (kPi * 0.5f) + float(i) * (kPi / 16.0f));
            aCos[j] = Math::FastCos(fAngle);
            aSin[j] = Math::FastSin(fAngle);
            aRaw[j] = { aCentres[iCorner].x + rX * aCos[j], aCentres[iCorner].y + rY * aSin[j] };
        }
    const Mapper oMap(s, bTexels);

    if (bFilled || oCaps.bLines)
    {
        // Filled: the centre, 36 outline points and the first point again. As an outline: the same
        // without the centre.
        const uint32_t n = bFilled ? 38 : 37;
        GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, n, oCaps.bAppendToDynamicBuffers);
        if (b == nullptr) return true;
        uint32_t i = 0;
        // If clipping removes the middle, the fan's hub moves to the nearest point of the cut
        // rectangle. Outline points beyond a cut are pressed onto its edge in the same way, so
        // nothing sticks out.
        if (bFilled) oMap.Put(b, i++, oMap.Clamped({ (vMin.x + vMax.x) * 0.5f, (vMin.y + vMax.y) * 0.5f }));
        for (uint32_t j = 0; j < 36; ++j) oMap.Put(b, i++, oMap.Clamped(aRaw[j]));
        oMap.Put(b, i++, oMap.Clamped(aRaw[0]));
        GFXDraw2D::DrawWindow(*this, b, n, bFilled ? kPrimitiveTriangleFan : kPrimitiveLineStrip);
        return true;
    }

    // Without lines: forty quads of one pixel, ten per corner (an empty one, eight arc segments,
    // the straight edge to the next corner)
    GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, 240, oCaps.bAppendToDynamicBuffers);
    if (b == nullptr) return true;
    const float px = 2.0f * vViewportSizeInverse.x, py = 2.0f * vViewportSizeInverse.y;
    // Indexed by the corner that the edge leaves: corner 0 is top right and its arc ends at the
    // top edge, so entry 0 points up.
    const Point aNormals[4] = { { 0.0f, py }, { -px, 0.0f }, { 0.0f, -py }, { px, 0.0f } };    // top, left, bottom, right edge
    // Starts from the unclamped point and moves it one pixel along the arc's direction. Clamping
    // to the grown rectangle afterwards leaves the frame its one-pixel width along clipped edges.
    auto Outer = [&]( uint32_t j ) { return oMap.ClampedGrown({ aRaw[j].x + px * aCos[j], aRaw[j].y + py * aSin[j] }, px, py); };
    uint32_t i = 0;
    for (uint32_t iCorner = 0; iCorner < 4; ++iCorner)
    {
        const uint32_t j0 = iCorner * 9;
        const Point P0 = oMap.Clamped(aRaw[j0]);
        // Covers no area, but counts towards the ten quads per corner that make up the 240
        // vertices.
        PutQuad(b, i, P0, P0, P0, P0);
        for (uint32_t k = 1; k < 9; ++k)
            PutQuad(b, i, oMap.Clamped(aRaw[j0 + k - 1]), Outer(j0 + k - 1), Outer(j0 + k), oMap.Clamped(aRaw[j0 + k]));
        // The modulo joins the last corner to the first: for corner 3, j0 is 27 and index 36
        // becomes 0.
        const Point Pa = oMap.Clamped(aRaw[j0 + 8]), Pb = oMap.Clamped(aRaw[(j0 + 9) % 36]);
        const Point nrm = aNormals[iCorner];
        PutQuad(b, i, Pa, oMap.ClampedGrown({ Pa.x + nrm.x, Pa.y + nrm.y }, px, py), oMap.ClampedGrown({ Pb.x + nrm.x, Pb.y + nrm.y }, px, py), Pb);
    }
    GFXDraw2D::DrawWindow(*this, b, 240, kPrimitiveTriangleList);
    return true;
}

bool GFXDevice::Draw2DEllipsoid( const Vector2 &vMin, const Vector2 &vMax, float fRotation, bool bFilled, GFXColor oColor,
                                 uint8_t iBlendMode, const GFXTexture *pTexture, float fClipLeft, float fClipRight,
                                 float fClipTop, float fClipBottom, float fUOffset, float fVOffset, float fUScale,
                                 float fVScale, uint8_t iClampU, uint8_t iClampV, uint8_t iFilter, float fStartAngle, float fEndAngle )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DEllipsoid", vMin, vMax, fRotation, bFilled, oColor, iBlendMode, pTexture, fClipLeft, fClipRight,
                           fClipTop, fClipBottom, fUOffset, fVOffset, fUScale, fVScale, iClampU, iClampV, iFilter, fStartAngle, fEndAngle)
    const GFXDraw2D::Shape s { vMin, vMax, fRotation, bFilled, oColor, iBlendMode, pTexture, fClipLeft, fClipRight, fClipTop,
                               fClipBottom, fUOffset, fVOffset, fUScale, fVScale, iClampU, iClampV, iFilter };
    const bool bTexels = GFXDraw2D::IsTexelAddressed(*this, pTexture, true);
    GFXDraw2D::SetBoxModelMatrix(*this, vMin, vMax, fRotation);
    if (!GFXDraw2D::SetupShape(*this, s, bTexels)) return false;

    const float fSpan = fEndAngle - fStartAngle;
    const bool bClosed = std::fabs(fSpan - kTwoPi) < 1e-6f;
    // The cached disk is a full circle starting at angle 0, so arcs, turned or clipped ellipses,
    // outlines and texel-addressed textures all take the general path.
    if (std::fabs(fRotation) < 1e-6f && std::fabs(fStartAngle) < 1e-6f && std::fabs(fEndAngle - kTwoPi) < 1e-6f
        && Math::IsNullEps(fClipLeft, 1e-6f) && Math::IsNullEps(fClipRight, 1e-6f) && Math::IsNullEps(fClipTop, 1e-6f)
        && Math::IsNullEps(fClipBottom, 1e-6f) && !bTexels && bFilled)
    {
        if (GFXVertexBuffer *p = Get2DDiskBuffer(fUOffset, fVOffset, fUScale, fVScale, 32))
        {
            GFXDraw2D::DrawCached(*this, p, p->GetVertexCount(), vMin, vMax, kPrimitiveTriangleFan);
            return true;
        }
    }
    SetupRS_Matrices();

    const Point c { (vMin.x + vMax.x) * 0.5f, (vMin.y + vMax.y) * 0.5f };
    const float rX = (vMax.x - vMin.x) * 0.5f, rY = (vMax.y - vMin.y) * 0.5f;
    Point aRaw[33];
    float aCos[33], aSin[33];
    for (uint32_t i = 0; i < 33; ++i)
    {
        // Both ends are included, so 33 points bound 32 segments. From 0 to pi, point 16 lies at a
        // quarter turn, the top of the ellipse. The caller's angles may lie outside the range of
        // the fast sine, hence the standard functions.
        const float fAngle = fStartAngle + float(i) * fSpan / 32.0f;
        aCos[i] = std::cos(fAngle);
        aSin[i] = std::sin(fAngle);
        aRaw[i] = { c.x + rX * aCos[i], c.y + rY * aSin[i] };
    }
    const Mapper oMap(s, bTexels);

    if (bFilled || oCaps.bLines)
    {
        const uint32_t n = bFilled ? 34 : (bClosed ? 34 : 33);
        GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, n, oCaps.bAppendToDynamicBuffers);
        if (b == nullptr) return true;
        uint32_t i = 0;
        // With the centre as hub, a partial span fills a pie slice. The outline of the same span
        // is the bare arc, without the two straight sides.
        if (bFilled) oMap.Put(b, i++, oMap.Clamped(c));
        for (uint32_t j = 0; j < 33; ++j) oMap.Put(b, i++, oMap.Clamped(aRaw[j]));
        // A closed outline ends at angle 0, wherever it started
        if (!bFilled && bClosed) oMap.Put(b, i++, oMap.Clamped({ c.x + rX, c.y }));
        GFXDraw2D::DrawWindow(*this, b, n, bFilled ? kPrimitiveTriangleFan : kPrimitiveLineStrip);
        return true;
    }

    // One empty quad and 32 segments of six vertices each.
    GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, 198, oCaps.bAppendToDynamicBuffers);
    if (b == nullptr) return true;
    const float px = 2.0f * vViewportSizeInverse.x, py = 2.0f * vViewportSizeInverse.y;
    auto Outer = [&]( uint32_t j ) { return oMap.ClampedGrown({ aRaw[j].x + px * aCos[j], aRaw[j].y + py * aSin[j] }, px, py); };
    uint32_t i = 0;
    const Point P0 = oMap.Clamped(aRaw[0]);
    PutQuad(b, i, P0, P0, P0, P0);
    for (uint32_t j = 1; j < 33; ++j) PutQuad(b, i, oMap.Clamped(aRaw[j - 1]), Outer(j - 1), Outer(j), oMap.Clamped(aRaw[j]));
    GFXDraw2D::DrawWindow(*this, b, 198, kPrimitiveTriangleList);
    return true;
}

bool GFXDevice::Draw2DLine( const Vector2 &vFrom, const Vector2 &vTo, GFXColor oColor, uint8_t iBlendMode )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DLine", vFrom, vTo, oColor, iBlendMode)
    if (!oCaps.bLines) return false;
    Matrix44 oIdentity;
    oIdentity.SetIdentity();
    // The end points are given directly in viewport coordinates, so any matrix left by the
    // previous shape has to be cleared.
    GFXDraw2D::SetModelMatrix(*this, oIdentity);
    SetupRS_Matrices();
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        c->SetTexture(0, pDummyTexture ? pDummyTexture->GetHardwareHandle() : 0, pDummyTexture ? pDummyTexture->GetDeviceKind() : 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetBlendPreset(iBlendMode);
    }
    GFXDraw2D::SetColor(*this, c, oColor, false);
    GFXVertexBuffer *b = GFXDraw2D::LockWindow(*this, 2, true);
    if (b == nullptr) return true;
    b->SetPosition(0, vFrom.x, vFrom.y, 0.0f);
    b->SetTexCoord(0, 0, 0.0f, 0.0f);
    b->SetPosition(1, vTo.x, vTo.y, 0.0f);
    b->SetTexCoord(1, 0, 0.0f, 0.0f);
    GFXDraw2D::DrawWindow(*this, b, 2, kPrimitiveLineList);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Colour over the viewport, default font

bool GFXDevice::BlendColor( GFXColor oColor, float fFactor )
{
    VELMO_GFX_JOURNAL_BOOL("BlendColor", oColor, fFactor)
    if (!Draw2DBegin(false, 1.0f)) return true;
    // Halved here, doubled again by 2D drawing
    oColor *= 0.5f;
    // NaN becomes 0, which is fully transparent. It has to be replaced before the conversion to an
    // integer below, which is undefined for NaN.
    const float f = std::isnan(fFactor) ? 0.0f : Clamp(fFactor, 0.0f, 1.0f);
    // Alpha is set after the halving, so it carries the full factor: 0.5 gives 127.5, cut to 127.
    oColor.SetA8(uint8_t(std::min(255.0f, f * 255.0f)));
    Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, oColor, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f,
                    0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    Draw2DEnd();
    return true;
}

bool GFXDevice::SetDefaultFont( GFXFont *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetDefaultFont", p)
    if (p == pDefaultFont) return true;
    // The new font gets its reference before the old one loses its own. Passing the current font
    // returns earlier and leaves its count alone; passing null just drops the old font.
    if (p != nullptr) p->AddRef();
    ReleaseDefaultFont();
    pDefaultFont = p;
    return true;
}

void GFXDevice::ReleaseDefaultFont( )
{
    if (pDefaultFont != nullptr) pDefaultFont->Release();
    // Cleared after the release, so a second call does nothing and Draw2DText finds no dangling
    // default.
    pDefaultFont = nullptr;
}

}} // namespace Corvane::EngineCore
