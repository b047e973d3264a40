// Shadow draws: every receiver is drawn a second time over the lit frame with an overlay that looks
// its pixels up in the shadow maps (map shadows, up to four cascades on units 0 to 3) or in a
// screen-space shadow texture (soft shadows), and the frame is multiplied by the result.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// A handle of 0 means no program has been made yet and kProgramFailed marks one whose creation
// failed, so both count as unusable.
inline bool IsUsable( GFXHandle h ) { return h != 0 && h != GFXDevice::kProgramFailed; }

// A null texture binds handle 0, which leaves the unit without a texture, so callers need no check
// of their own.
void Bind( Ctx *c, uint32_t iUnit, const GFXTexture *p )
{
    c->SetTexture(iUnit, p ? p->GetHardwareHandle() : 0, p ? p->GetDeviceKind() : 0);
}

void Addressing( Ctx *c, uint32_t iUnit, uint32_t iAddress, uint32_t iMin, uint32_t iMag )
{
    c->SetTextureStageState(Ctx::kTSAddressU, iUnit, iAddress);
    c->SetTextureStageState(Ctx::kTSAddressV, iUnit, iAddress);
    c->SetTextureStageState(Ctx::kTSMinFilter, iUnit, iMin);
    c->SetTextureStageState(Ctx::kTSMagFilter, iUnit, iMag);
}

// Colour = the unit's texture, alpha = the vertex colour
void ReplaceStage( Ctx *c, uint32_t iUnit )
{
    c->SetTextureStageState(Ctx::kTSColorOp, iUnit, Ctx::kOpReplace);
    c->SetTextureStageState(Ctx::kTSColorArg0, iUnit, Ctx::kArgTexture);
    c->SetTextureStageState(Ctx::kTSAlphaOp, iUnit, Ctx::kOpReplace);
    c->SetTextureStageState(Ctx::kTSAlphaArg0, iUnit, Ctx::kArgDiffuse);
}

// A start equal to kTextureUnitCount is allowed and does nothing, which happens when the last unit
// in use is the last unit there is.
void UnbindFrom( Ctx *c, uint32_t iFirst )
{
    for (uint32_t i = iFirst; i < Ctx::kTextureUnitCount; ++i) c->SetTexture(i, 0, 0);
}

// Culling from the model matrix: a mirroring one turns the faces' winding
void CullFromModel( Ctx *c, const Matrix44 &m )
{
    // A scale of (-1, 1, 1) has determinant -1, so front faces are culled: the mirrored winding
    // makes the visible faces count as front-facing no longer. A determinant of 0 takes the
    // ordinary back-face setting.
    c->SetRenderState(Ctx::kRSCullFace, m.Determinant33() < 0.0f ? Ctx::kCullFront : Ctx::kCullBack);
}

// The overlay numbers of one map: [lit][colour map][fade] for the unfiltered, 4-tap and 8-tap forms
constexpr uint32_t kOneMapOverlays[3][2][2][2] =
{
    { { { 81, 13 }, { 87, 67 } }, { { 82, 24 }, { 88, 68 } } },
    { { { 83, 47 }, { 89, 69 } }, { { 85, 49 }, { 91, 71 } } },
    { { { 84, 48 }, { 90, 70 } }, { { 86, 50 }, { 92, 72 } } },
};

// Constant layout of an overlay: how many filter offsets follow (t, 2, -1, u), and where
enum OverlayKind : uint8_t { kOneMap, kOneMapSpot, kOneMapFiltered, kCascades, kCascadesFiltered };

} // namespace

// Common start of both shadow passes; the callers differ in the blend factors they hand in and in
// the texture units they set up afterwards. Without a current context nothing is set.
void GFXDevice::SetupShadowPassState( uint32_t iBlendSrc, uint32_t iBlendDst )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return;
    // The reset comes first because everything below is laid on top of it; run later, it could
    // undo those settings.
    Ctx::ResetState(c);
    SetupViewport(1.0f);
    c->SetProjMatrix(oProjMatrix);
    c->SetViewMatrix(oViewMatrix);
    c->SetRenderState(Ctx::kRSFillMode, Ctx::kFillSolid);
    c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeFlat);
    c->SetRenderState(Ctx::kRSBlendEnable, 1);
    c->SetRenderState(Ctx::kRSBlendSrc, iBlendSrc);
    c->SetRenderState(Ctx::kRSBlendDst, iBlendDst);
    c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
    c->SetRenderStateF(Ctx::kRSAlphaRef, 0.0f);
    c->SetRenderState(Ctx::kRSCullEnable, 1);
    // The receivers are drawn over surfaces that the lit frame already holds, so this pass leaves
    // the depth buffer as it is.
    c->SetRenderState(Ctx::kRSDepthWriteEnable, 0);
    c->SetRenderState(Ctx::kRSFogEnable, 1);
    c->SetRenderState(Ctx::kRSFogColor, oFogColor.GetR8G8B8A8());
    c->SetRenderStateF(Ctx::kRSFogDensity, aFogDensity[0]);
    c->SetRenderState(Ctx::kRSLightingEnable, 0);
    c->SetRenderState(Ctx::kRSNormalizeNormals, 0);
    c->SetRenderState(Ctx::kRSDepthBiasEnable, 1);
    // The second draw covers the same surface as the first. The negative bias pulls it slightly
    // towards the viewer, so that it does not flicker against the depth stored by the lit draw.
    c->SetRenderStateF(Ctx::kRSDepthBias, -1.0f);
    c->SetRenderState(Ctx::kRSSlopeScaledDepthBias, bSlopeScaleDepthBias ? 1u : 0u);
    c->SetRenderState(Ctx::kRSCurrentColor, 0x000000FFu);
}

// Puts depth map iMap on unit iUnit and unbinds the units behind the last one it uses. A missing
// context or an index out of range is skipped and still reported as true.
bool GFXDevice::SetupShadowDepthTexture( uint8_t iMap, uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupShadowDepthTexture", iMap, iUnit)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr || iMap >= 4 || iUnit >= Ctx::kTextureUnitCount) return true;
    Bind(c, iUnit, aShadowDepthTextures[iMap]);
    // Border addressing gives a lookup outside the map the border value instead of repeating the
    // map's edge texels across the rest of the scene.
    Addressing(c, iUnit, Ctx::kAddressBorder, Ctx::kFilterNearest, Ctx::kFilterMagNearest);
    c->SetTextureStageState(Ctx::kTSMaxAnisotropy, iUnit, 1);
    uint32_t iLast = iUnit;
    // Without fragment programs the unit itself has to compare depths, so the comparison, the
    // generated coordinates and the stage operations are set here. Otherwise the overlay does that
    // work and binding and sampling state are enough.
    if (oCaps.bFixedFunction)
    {
        c->SetTextureStageState(Ctx::kTSDepthCompare, iUnit, 1);
        c->SetTextureStageState(Ctx::kTSTexGen, iUnit, Ctx::kTexGenEyeLinear);
        ReplaceStage(c, iUnit);
        // The unit after it adds the shadow ambient colour to the compared depth
        const uint32_t iNext = iUnit + 1;
        // The ambient stage is left out when the map sits on the last usable unit; the compared
        // depth then reaches the blend without the ambient colour.
        if (iNext < GetUsableTextureUnitCount())
        {
            // Neither colour argument of this stage reads the texture: it adds the texture factor
            // to the result of the unit before. The dummy merely occupies the unit.
            Bind(c, iNext, pDummyTexture);
            c->SetTextureStageState(Ctx::kTSColorOp, iNext, Ctx::kOpAdd);
            c->SetTextureStageState(Ctx::kTSColorArg0, iNext, Ctx::kArgCurrent);
            c->SetTextureStageState(Ctx::kTSColorArg1, iNext, Ctx::kArgTextureFactor);
            c->SetTextureStageState(Ctx::kTSAlphaOp, iNext, Ctx::kOpReplace);
            c->SetTextureStageState(Ctx::kTSAlphaArg0, iNext, Ctx::kArgCurrent);
            Addressing(c, iNext, Ctx::kAddressClamp, Ctx::kFilterNearest, Ctx::kFilterMagNearest);
            c->SetTextureStageState(Ctx::kTSTexGen, iNext, Ctx::kTexGenNone);
            // The low byte is alpha and is forced to 255, whatever alpha the ambient colour
            // carries.
            c->SetRenderState(Ctx::kRSTextureFactor, oShadowAmbient.GetR8G8B8A8() | 0xFFu);
            iLast = iNext;
        }
    }
    // Clears whatever an earlier pass left on the higher units. It also means that maps must be
    // set up in ascending unit order, since setting up unit 0 after unit 1 would remove the map on
    // unit 1.
    UnbindFrom(c, iLast + 1);
    return true;
}

// Counterpart of SetupShadowDepthTexture for a map stored as colour. It has no depth comparison
// and no ambient stage, and sets coordinate generation and stage operations on every kind of
// device.
bool GFXDevice::SetupShadowColorTexture( uint8_t iMap, uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupShadowColorTexture", iMap, iUnit)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr || iMap >= 4 || iUnit >= Ctx::kTextureUnitCount) return true;
    Bind(c, iUnit, aShadowColorTextures[iMap]);
    Addressing(c, iUnit, Ctx::kAddressBorder, Ctx::kFilterNearest, Ctx::kFilterMagNearest);
    c->SetTextureStageState(Ctx::kTSTexGen, iUnit, Ctx::kTexGenEyeLinear);
    ReplaceStage(c, iUnit);
    UnbindFrom(c, iUnit + 1);
    return true;
}

// Opens the pass for map shadows: call it before the DrawShadow calls of the receivers and close
// with DrawShadowEnd. The multiplying blend computes frame * overlay, so an overlay value of 1
// leaves a pixel alone and 0.5 halves it.
bool GFXDevice::DrawShadowBegin( bool bAdditive )
{
    VELMO_GFX_JOURNAL_BOOL("DrawShadowBegin", bAdditive)
    // Additive: the overlay adds; else it multiplies the frame
    SetupShadowPassState(bAdditive ? Ctx::kBlendOne : Ctx::kBlendZero, bAdditive ? Ctx::kBlendOne : Ctx::kBlendSrcColor);
    // The maps have to fill the slots from 0 without a gap, because the first empty slot ends the
    // loop. With maps in slots 0 and 2, slot 2 is ignored; DrawShadow counts them in the same way.
    for (uint8_t i = 0; i < 4; ++i)
    {
        // When a slot holds both kinds of map, the depth map is taken. Going upwards also lets map
        // 1 reclaim unit 1, which map 0 may have used for its ambient stage.
        if (aShadowDepthTextures[i] != nullptr)      SetupShadowDepthTexture(i, i);
        else if (aShadowColorTextures[i] != nullptr) SetupShadowColorTexture(i, i);
        else break;
    }
    bDrawingShadow = true;
    return true;
}

// Switches the depth comparison off again, so that later draws sample these units as ordinary
// textures. It looks at the depth maps set now, so they should stay in place from DrawShadowBegin
// until this call.
bool GFXDevice::DrawShadowEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawShadowEnd")
    if (Ctx *c = Ctx::GetCurrent())
        for (uint32_t i = 0; i < 4; ++i)
            if (aShadowDepthTextures[i] != nullptr) c->SetTextureStageState(Ctx::kTSDepthCompare, i, 0);
    bDrawingShadow = false;
    return true;
}

// Creates the special fragment program when missing; its record when usable, else null
const GFXDevice::FragmentProgram *GFXDevice::GetUsableSpecialFragmentProgram( uint64_t iId )
{
    const FragmentProgram *f = FindFragmentProgram(true, iId);
    // A missing record and a record with handle 0 both lead to creation. A record marked
    // kProgramFailed is not 0, so a program that failed once is not built again for each receiver.
    if (f == nullptr || f->iDeviceID == 0)
    {
        CreateSpecialFragmentProgram(iId, nullptr);
        // The first lookup may have returned null, so the record is fetched again after creation.
        f = FindFragmentProgram(true, iId);
    }
    return f != nullptr && IsUsable(f->iDeviceID) ? f : nullptr;
}

// Draws one receiver in four steps: map coordinates, culling and vertex set-up, overlay choice,
// draw. bPlain draws without an overlay. With a direction and a filter the light counts as
// directional even if a position is given too. A failing vertex set-up returns false before
// anything is drawn.
bool GFXDevice::DrawShadow( bool bPlain, const Vector3 *pLightDirection, const Vector3 *pLightPosition, float fLightRange, float fBias, bool bFade )
{
    VELMO_GFX_JOURNAL_BOOL("DrawShadow", bPlain, pLightDirection, pLightPosition, fLightRange, fBias, bFade)
    Ctx *c = Ctx::GetCurrent();

    // 1. The map units: eye-linear coordinates from each map's matrix
    if (c != nullptr) c->SetModelMatrix(oModelMatrix);
    // n ends as the number of maps in use, counted up to the first empty slot. The overlay choice,
    // the constants and the receiver program all depend on it.
    uint32_t n = 0;
    while (n < 4 && (aShadowDepthTextures[n] != nullptr || aShadowColorTextures[n] != nullptr))
    {
        if (c != nullptr)
        {
            c->SetTextureStageState(Ctx::kTSTexGen, n, Ctx::kTexGenEyeLinear);
            c->SetTextureGenPlanes(n, static_cast<const float *>(aShadowMatrices[n]));
        }
        // Written without a context as well, since the vertex set-up below runs in that case too.
        oVPUConfig.aTexGen[n] = 3;
        ++n;
    }
    // With no map there is nothing to look up, so the receiver is skipped successfully. A plain
    // draw goes on, as it needs no map.
    if (n == 0 && !bPlain) return true;

    // 2. Culling and the vertex set-up
    if (c != nullptr) CullFromModel(c, oModelMatrix);
    SetupVPUConfig();
    if (bVertexProgramsInUse) { if (!SetupVPU_PFP()) return false; }
    else if (!SetupVPU_Skinning() || !SetupVPU_Streams()) return false;
    // A device that links program pairs waits until the overlay is known, because the pair is
    // identified by both programs; BindShadowReceiverProgram then selects it.
    if (!oCaps.bLinkedPrograms && bVertexProgramsInUse && !SetupVPU2_PFP()) return false;

    // 3. The overlay and its constants
    const FragmentProgram *pOverlay = nullptr;
    uint64_t iOverlay = 0;
    if (bFragmentProgramsInUse && !bPlain && n > 0) pOverlay = ChooseShadowOverlay(n, pLightDirection, pLightPosition, fLightRange, fBias, bFade, iOverlay);
    if (c != nullptr)
    {
        // Without an overlay the handle is set to 0, so that the program of an earlier draw does
        // not stay active for this one.
        c->hFragmentProgram     = pOverlay ? pOverlay->iDeviceID : 0;
        c->iFragmentProgramData = pOverlay ? pOverlay->iData : 0;
        // An overlay compares the depths itself (through a 2D target); the fixed path and drawing
        // without an overlay keep the unit's comparison
        for (uint32_t i = 0; i < n; ++i)
            if (aShadowDepthTextures[i] != nullptr)
                c->SetTextureStageState(Ctx::kTSDepthCompare, i, (pOverlay == nullptr && oCaps.bFixedFunction) ? 1u : 0u);
    }
    if (pOverlay != nullptr && oCaps.bLinkedPrograms) BindShadowReceiverProgram(n, iOverlay);

    // 4. The draw
    DrawPrimitives();
    PostDrawCleanup();
    return true;
}

// Picks the first usable overlay from a list ordered by cost and then uploads its constants in the
// layout that overlay expects. Returns null, with iChosen untouched, when no candidate can be
// used. The caller guarantees n >= 1, so the last branches deal with exactly one map.
const GFXDevice::FragmentProgram *GFXDevice::ChooseShadowOverlay( uint32_t n, const Vector3 *pLightDirection, const Vector3 *pLightPosition,
                                                                  float fLightRange, float fBias, bool bFade, uint64_t &iChosen )
{
    const bool bNA = bShadowNormalAttenuation;
    const GFXTexture *pMap = aShadowDepthTextures[0] ? aShadowDepthTextures[0] : aShadowColorTextures[0];
    const float fWidth = pMap ? float(pMap->GetWidth()) : 0.0f;
    // Filter radius in texture coordinates, where u is one texel. For a 1024 wide map and a scale
    // of 2, t is 2/1024 = 0.00195 and u is 0.00098. Without a width both are 0, which also turns
    // filtering off below.
    const float t = fWidth > 0.0f ? fShadowPCFScale / fWidth : 0.0f;
    const float u = fWidth > 0.0f ? 1.0f / fWidth : 0.0f;
    // Reciprocal length of the fade band: clipping at 100 and fading from 80 gives 1/20 = 0.05.
    // The lower bound prevents a division by zero when both distances are equal and caps k at
    // 1000.
    const float k = 1.0f / std::max(fShadowClipDistance - fShadowFadeDistance, 0.001f);
    // On the Direct3D drivers the filter offsets are uploaded already multiplied by t. Elsewhere
    // they are plain units, and t is passed beside them in its own constant.
    const float a = (eDriver == kDriverDirect3D9 || eDriver == kDriverDirect3D11) ? t : 1.0f;
    // Sample counts other than 4 and 8 fall back to the unfiltered overlays.
    const bool bFiltered = t > 1e-10f && (iShadowPCFSamples == 8 || iShadowPCFSamples == 4);
    const uint32_t iTaps = bFiltered ? iShadowPCFSamples : 0;

    // Candidates, the costliest filter first: 8 taps, 4 taps, none
    uint32_t aCandidates[3] = { }, nCandidates = 0;
    OverlayKind eKind = kCascades;
    if (n == 4)
    {
        // With 8 taps and no normal attenuation the list becomes 23, 22, 21, so a device that
        // cannot run the first still gets a softer or a plain shadow. Two and three maps have
        // unfiltered overlays alone.
        if (iTaps == 8) aCandidates[nCandidates++] = bNA ? 34 : 23;
        if (iTaps >= 4) aCandidates[nCandidates++] = bNA ? 33 : 22;
        aCandidates[nCandidates++] = bNA ? 32 : 21;
    }
    else if (n == 3) aCandidates[nCandidates++] = bNA ? 29 : 18;
    else if (n == 2) aCandidates[nCandidates++] = bNA ? 26 : 15;
    else if (!(pLightDirection != nullptr && iTaps != 0) && pLightPosition != nullptr && fLightRange > 0.0f)
    {
        // A spot light; a direction with a filter takes the directional overlays first
        aCandidates[nCandidates++] = bNA ? 25 : 14;
        eKind = kOneMapSpot;
    }
    else
    {
        // Only a direction is filtered; a spot light of range 0 is a directional one
        const bool bColorMap = aShadowColorTextures[0] != nullptr;
        const uint32_t iFilter = pLightDirection != nullptr ? (iTaps == 8 ? 2 : iTaps == 4 ? 1 : 0) : 0;
        // Walks down from the wanted filter to none while the other choices stay fixed. For 8 taps
        // on a fading depth map without normal attenuation this gives 48, 47, 13.
        for (int f = int(iFilter); f >= 0; --f) aCandidates[nCandidates++] = kOneMapOverlays[f][bNA][bColorMap][bFade];
        eKind = kOneMap;
    }

    const FragmentProgram *p = nullptr;
    uint32_t iId = 0;
    // iId is assigned as part of the call, so after the loop it holds the number of the overlay
    // that was found.
    for (uint32_t i = 0; i < nCandidates && p == nullptr; ++i) p = GetUsableSpecialFragmentProgram(iId = aCandidates[i]);
    if (p == nullptr) return nullptr;
    iChosen = iId;

    // Taps of the chosen overlay (a fallback has fewer)
    uint32_t iChosenTaps = 0;
    // The tap count is read back from the number of the overlay, not from the setting. If 23 was
    // wanted but 22 was found, the constants must be those of the 4-tap form.
    if (iId == 23 || iId == 34 || iId == 48 || iId == 50 || iId == 84 || iId == 86 || iId == 70 || iId == 72 || iId == 90 || iId == 92) iChosenTaps = 8;
    else if (iId == 22 || iId == 33 || iId == 47 || iId == 49 || iId == 83 || iId == 85 || iId == 69 || iId == 71 || iId == 89 || iId == 91) iChosenTaps = 4;
    if (iChosenTaps != 0) eKind = n == 4 ? kCascadesFiltered : kOneMapFiltered;

    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return p;
    uint32_t L = 0;
    // Slot and register advance together, the register being the slot plus 5, so the order of the
    // Put calls is the constant layout. Inserting one moves all that follow.
    const auto Put = [&]( float x, float y, float z, float w ) { c->SetFragmentProgramConstant(L, 5 + L, x, y, z, w); ++L; };
    Put(oShadowAmbient.GetRF(), oShadowAmbient.GetGF(), oShadowAmbient.GetBF(), 1.0f);
    if (eKind == kCascades || eKind == kCascadesFiltered)
    {
        // The split distances take register 6 and push the fade constant to 7; with one map the
        // fade constant is in 6.
        Put(aShadowSplitDistances[0], aShadowSplitDistances[1], aShadowSplitDistances[2], aShadowSplitDistances[3]);
        Put(fShadowFadeDistance, k, 0.0f, fBias);
    }
    else Put(fShadowFadeDistance, k, 0.0f, fBias);
    switch (eKind)
    {
    case kCascades:         Put(1.0f, 0.0f, 0.1f, -0.5f); break;
    case kOneMap:           Put(1.0f, 0.001f, 0.1f, -0.5f); break;
    case kOneMapSpot:
        // pLightPosition can be dereferenced here because this kind is chosen only after it was
        // tested against null.
        Put(pLightPosition->x, pLightPosition->y, pLightPosition->z, fLightRange);
        Put(1.0f, 0.00005f, 0.1f, -0.5f);
        break;
    case kOneMapFiltered: case kCascadesFiltered:
        Put(t, 2.0f, -1.0f, u);
        Put(a, a, 0.0f, 0.0f);
        Put(-a, a, 0.0f, 0.0f);
        // The 4-tap form gets two offsets, the 8-tap form these two as well. With four cascades
        // and 8 taps the slots run from 0 to 7 and the registers from 5 to 12, still clear of
        // register 15.
        if (iChosenTaps == 8) { Put(2.0f * a, 0.0f, 0.0f, 0.0f); Put(0.0f, 2.0f * a, 0.0f, 0.0f); }
        break;
    }
    // Normal attenuation: the direction towards the light after the last constant, register 15
    if (bNA && eKind != kOneMapSpot)
    {
        // The light direction points away from the light, hence the negation. Without a direction
        // a zero vector is uploaded, so that the register does not keep an older value.
        const Vector3 v = pLightDirection ? -*pLightDirection : Vector3(0.0f, 0.0f, 0.0f);
        c->SetFragmentProgramConstant(L, 15, v.x, v.y, v.z, 0.0f);
    }
    return p;
}

// On a device that links pairs: the receiver vertex program of the map count (skinned in the
// program or not, with the eye normal or not) and the pair with the overlay
void GFXDevice::BindShadowReceiverProgram( uint32_t n, uint64_t iOverlay )
{
    Ctx *c = Ctx::GetCurrent();
    // Vertices skinned on the processor arrive already blended, so they count as unskinned here.
    const uint32_t w = bSkinningByVertexProgram ? oVPUConfig.iSkinWeights : 0;
    const bool bNA = bShadowNormalAttenuation;
    // Plain programs are numbered 10 to 17, two for each map count. The skinned ones follow in
    // blocks of eight, four weights without and four with the eye normal: two maps, eye normal and
    // 3 weights give 17 + 8 + 4 + 3 = 32. More than 4 weights would run into the next group.
    const uint32_t iPlain = 10 + 2 * (n - 1) + (bNA ? 1 : 0);
    const uint32_t iSkinned = 17 + 8 * (n - 1) + (bNA ? 4 : 0) + w;
    const uint64_t iVertex = w > 0 ? iSkinned : iPlain;

    const VertexProgram *v = FindVertexProgram(true, iVertex);
    if (v == nullptr || v->iDeviceID == 0)
    {
        CreateSpecialVertexProgram(iVertex, nullptr);
        v = FindVertexProgram(true, iVertex);
    }
    const LinkedProgram *l = nullptr;
    if (v != nullptr && IsUsable(v->iDeviceID))
    {
        if (c != nullptr)
        {
            c->hVertexProgram = v->iDeviceID;
            c->aVertexProgramData[0] = reinterpret_cast<GFXHandle>(v->pByteCode);
            c->aVertexProgramData[1] = v->iByteCodeSize;
        }
        const uint128 k = GetLinkedProgramID(iVertex, iOverlay);
        l = FindLinkedProgram(true, k);
        // A pair is linked when it is first needed and found by its key afterwards.
        if (l == nullptr)
        {
            CreateSpecialLinkedProgram(k);
            l = FindLinkedProgram(true, k);
        }
    }
    // The programs are created even without a context; only the binding needs one.
    if (c == nullptr) return;
    // Without a usable pair the fields are cleared, so that the code and tables of the previous
    // receiver's pair are not used with this overlay.
    c->pLinkedProgramCode       = l ? l->pByteCode : nullptr;
    c->iLinkedProgramEntryCount = l ? l->iEntryCount : 0;
    c->iLinkedProgramReserved   = 0;
    for (uint32_t i = 0; i < 3; ++i) c->aLinkedProgramTables[i] = l ? l->aTables[i] : nullptr;
}

// Opens the pass for soft shadows, whose screen-space texture is expected in colour slot 0.
// Without it the call returns false before any state is changed. The projection and view matrices
// must already be those of the frame, as they are built into the texture matrix here.
bool GFXDevice::DrawSoftShadowBegin( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSoftShadowBegin")
    GFXTexture *p = aShadowColorTextures[0];
    if (p == nullptr) return false;
    SetupShadowPassState(Ctx::kBlendZero, Ctx::kBlendSrcColor);

    // Clip space to the shadow texture: normalised, or pixels of a half-size rectangle texture
    const GFXViewport v = pCurrentRenderTarget ? *pCurrentRenderTarget->GetViewport() : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    float e[16] = { };
    if (p->GetDeviceKind() & Ctx::kTextureKindRectangle)
    {
        const float W = float(iSurfaceWidth), H = float(iSurfaceHeight);
        // Clip space runs from -1 to 1. For a full viewport and a width of 1280, e[0] and e[12]
        // are both 320, so -1 maps to pixel 0 and 1 to pixel 640, half the surface width.
        e[0]  = v.fWidth * W * 0.25f;
        e[5]  = v.fHeight * H * 0.25f;
        e[12] = e[0] + 0.5f * W * v.fX;
        e[13] = e[5] + 0.5f * H * v.fY;
    }
    else
    {
        // Normalised form of the same mapping: a full viewport gives 0.5 and 0.5, which takes -1
        // to 0 and 1 to 1.
        e[0]  = 0.5f * v.fWidth;
        e[5]  = 0.5f * v.fHeight;
        e[12] = v.fX + 0.5f * v.fWidth;
        e[13] = v.fY + 0.5f * v.fHeight;
    }
    e[10] = 1.0f;
    e[15] = 1.0f;
    // Holds everything that is the same for all receivers; DrawSoftShadow has just the model
    // matrix left to multiply in.
    oSoftShadowTextureMatrix = Matrix44(e) * oProjMatrix * oViewMatrix;

    if (Ctx *c = Ctx::GetCurrent())
    {
        Bind(c, 0, p);
        Addressing(c, 0, Ctx::kAddressClamp, Ctx::kFilterLinear, Ctx::kFilterMagLinear);
        c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenEyeLinear);
        ReplaceStage(c, 0);
        UnbindFrom(c, 1);
    }
    bDrawingShadow = true;
    return true;
}

// Draws one receiver between DrawSoftShadowBegin and DrawSoftShadowEnd. No overlay is involved:
// unit 0 supplies the colour and the blend multiplies the frame by it.
bool GFXDevice::DrawSoftShadow( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSoftShadow")
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        c->SetModelMatrix(oModelMatrix);
        Matrix44 m = oSoftShadowTextureMatrix * oModelMatrix;
        // The transpose puts the four numbers of each coordinate's plane next to each other, as
        // the plane array is passed on as one run of floats.
        m.Transpose();
        c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenEyeLinear);
        c->SetTextureGenPlanes(0, static_cast<const float *>(m));
        CullFromModel(c, oModelMatrix);
    }
    oVPUConfig.aTexGen[0] = 3;
    // When the vertex set-up fails the receiver is left out and the call still returns true,
    // whereas DrawShadow returns false in that case.
    if (!SetupVPU()) return true;
    if (bVertexProgramsInUse && !SetupVPU2_PFP()) return true;
    if (c != nullptr)
    {
        c->hFragmentProgram = 0;
        c->iFragmentProgramData = 0;
    }
    DrawPrimitives();
    PostDrawCleanup();
    return true;
}

// There is no depth comparison to switch off here, so clearing the flag is enough.
bool GFXDevice::DrawSoftShadowEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSoftShadowEnd")
    bDrawingShadow = false;
    return true;
}

}} // namespace Corvane::EngineCore
