/*
 * Implements a graphics context that records requested state in plain memory and hands the work to
 * whichever back-end GFXDevice::GetActiveDriver reports. The setters mostly write into shared
 * arrays, and many of them also note what changed in dirty masks, dirty ranges or a growing
 * texture unit count. CommitState passes that record to the back-end and then makes the requested
 * render states the applied ones. Bindings kept between draws are a second piece of shared state,
 * so operations that would disturb them, such as switching context, resetting, ending a scene or
 * presenting, go through ReleaseDrawBindings first.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

GFXDeviceContext *GFXDeviceContext::pCurrent = nullptr;

namespace {

// Render states are stored as 32-bit words, so a float state holds its bit pattern rather than a
// converted integer. For 1.0f the sign is 0, the biased exponent is 127 and the mantissa is 0,
// which gives 127 << 23 = 0x3F800000.
constexpr uint32_t kOneF = 0x3F800000u;                     // 1.0f

// Render-state values after ResetState, by index
constexpr uint32_t kResetValues[GFXDeviceContext::kRenderStateCount] = {
    0, 0x100, 0x200, 0, 0x1000, 0, 0, 15, 0, 0, 0, 0, 0x000000FF, 0, 0, 0,                  // A0..A15
    0, 0, 0xFFFFFFFFu, 0x8000, 0, 0xFFFFFFFFu, 0x40000, 0x40000, 0x40000, 0x4000000,        // A16..A25
    0x2000000, 0x100, 0x800, 0, 0, kOneF,                                                   // A26..A31
    0, 0, 0x000000FF, 0, 64, 0x000000FF, 0, 0, 0, 0, 0, 0, 0, 0, 32, 16, 1, 0, 0, 0, 0,     // B0..B20
};

// Values that ResetState leaves as they are: the current colour and fog parameters 2 and 3
constexpr bool KeptByReset( uint32_t n )
{
    // These three keep their requested value across a reset, yet ResetState still flags them dirty
    // along with the rest, because it sets both dirty masks to all ones.
    return n == GFXDeviceContext::kRSCurrentColor || n == GFXDeviceContext::kRSFogParam2 || n == GFXDeviceContext::kRSFogParam3;
}

// Copied as a block into a unit's aStates, so the position of each value is the stage state index
// that SetTextureStageState takes. Inserting an entry shifts the meaning of all those after it.
constexpr uint32_t kStageResetValues[GFXDeviceContext::kStageStateCount] = {
    15, 4, 7, 7, 7, 7, 15, 4, 7, 7, 7, 7, 31, 19, 19, 23, 29, 1, 0, 0, 0, 0,
};

} // namespace

GFXDeviceContext::GFXDeviceContext( )
{
    // A new context starts from the same defaults as an explicit reset, so defaults changed in
    // ResetState apply here as well.
    ResetState(this);
}

//--------------------------------------------------------------------------------------------------
// Current context and context-level dispatch

bool GFXDeviceContext::SetCurrent( GFXDeviceContext *p )
{
    // Bindings kept in the context being left are undone while its GL context is still current.
    if (pCurrent != p) ReleaseDrawBindings(pCurrent);
    // Only the null back-end assigns pCurrent in this function; the other drivers leave the switch
    // to their own SetCurrent functions. A driver that is not built yields false with pCurrent
    // unchanged, although the old context's bindings have already been released by then. Passing
    // the context that is already current skips that release, so its kept bindings survive.
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:  return SetCurrent_GL(p);
    case GFXDevice::kDriverDirect3D9: return SetCurrent_DX9(p);
    case GFXDevice::kDriverDirect3D11: return SetCurrent_DX11(p);
    // The null back-end talks to no interface: the context only becomes the target of the
    // device's state writes.
    case GFXDevice::kDriverNULL:    pCurrent = p; return true;
    default:                        return false;   // back-end not built
    }
}

// Returns the recorded state to defaults without sending the new values itself. They are only
// marked dirty here, and a later CommitState passes them on. Null is accepted and ignored.
void GFXDeviceContext::ResetState( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    // Comes before any field is overwritten, so the bindings are undone while the context still
    // describes the streams and programs they were made from.
    ReleaseDrawBindings(p);
    p->oProjMatrix.SetIdentity();
    p->oViewMatrix.SetIdentity();
    p->oModelMatrix.SetIdentity();

    p->hVertexProgram = 0;
    p->aVertexProgramData[0] = p->aVertexProgramData[1] = 0;
    p->hFragmentProgram = 0;
    p->iFragmentProgramData = 0;
    // This is the empty form of the dirty ranges. The maximum is one past the last dirty entry, so
    // 0 means none, and the minimum starts at a sentinel that std::min replaces on the first
    // write.
    p->iVPDirtyIdMin = p->iVPDirtySlotMin = p->iFPDirtySlotMin = kNoDirtyMin;
    p->iVPDirtyIdMax = p->iVPDirtySlotMax = p->iFPDirtySlotMax = 0;
    p->oVPDirtySlots.SetAll(false);
    p->oFPDirtySlots.SetAll(false);

    // Without a device the count stays 0, so the loop over texture units below does nothing and
    // their stored contents are left alone.
    uint32_t iUnits = 0;
    if (p->pDevice != nullptr)
    {
        const GFXDevice::Caps *c = p->pDevice->GetCaps();
        // The larger of the two caps wins, so a device reporting 8 texture units and 16 image
        // units gives 16, as long as the array has that many. The clamp turns a negative cap into
        // 0 and keeps the loop below inside aTextureUnits.
        iUnits = uint32_t(std::clamp(std::max(c->iMaxTextureUnits, c->iMaxFragmentProgramTextureImageUnits), 0, int32_t(kTextureUnitCount)));
    }
    p->iTextureUnitCount = iUnits;

    std::memset(p->pStreamMemory, 0, sizeof(p->pStreamMemory));
    std::memset(p->hStreamBuffer, 0, sizeof(p->hStreamBuffer));
    std::memset(p->iStreamStride, 0, sizeof(p->iStreamStride));
    std::memset(p->iStreamOffset, 0, sizeof(p->iStreamOffset));
    p->iStreamEnabled = p->iStreamInMainBuffer = 0;
    p->iFVF = 0;
    p->pInstanceMatrices = nullptr;
    p->pInstanceQueries = nullptr;
    p->iInstanceCount = 0;

    for (uint32_t n = 0; n < kRenderStateCount; ++n)
        if (!KeptByReset(n)) p->aRequested[n] = kResetValues[n];
    // Every bit is set, including those of states whose value did not change, so nothing is
    // assumed about what the back-end currently holds.
    p->iDirtyA = p->iDirtyB = 0xFFFFFFFFu;

    // Covers only the units counted above. For those, the texture handle and stage states are
    // reset, while the texture kind, matrix and generation planes keep their old contents.
    for (uint32_t u = 0; u < iUnits; ++u)
    {
        TextureUnit &t = p->aTextureUnits[u];
        t.hTexture = 0;
        std::memcpy(t.aStates, kStageResetValues, sizeof(t.aStates));
        t.iDirtyStates = 0xFFFFFFFFu;
    }

    p->aDirLights.RemoveAll(false);
    p->aPntLights.RemoveAll(false);
}

void GFXDeviceContext::CommitState( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    if (p->pDevice != nullptr)
    {
        // The back-end runs before the copy and the clearing of the masks below, so it can still
        // see which states are dirty and what was applied before. Doing it the other way round
        // would leave it nothing to compare.
        switch (GFXDevice::GetActiveDriver())
        {
        case GFXDevice::kDriverOpenGL:  CommitState_GL(p); break;
        case GFXDevice::kDriverDirect3D9: CommitState_DX9(p); break;
        case GFXDevice::kDriverDirect3D11: CommitState_DX11(p); break;
        default:                        break;          // null back-end: nothing to send
        }
    }
    // On every back-end the requested block becomes the applied one.
    std::memcpy(p->aApplied, p->aRequested, sizeof(p->aApplied));
    // Cleared even when no device is attached, since the applied block now equals the requested
    // one.
    p->iDirtyA = p->iDirtyB = 0;
}

bool GFXDeviceContext::BeginScene( GFXDeviceContext *p )
{
    // Scenes do not nest: a second begin without an end between them returns false and changes
    // nothing.
    if (p == nullptr || (p->iFlags & kFlagInsideScene)) return false;
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:
    // OpenGL and Direct3D 11 have no begin-scene call to make, so the flag alone records the open
    // scene that EndScene checks for.
    case GFXDevice::kDriverDirect3D11:  p->iFlags |= kFlagInsideScene; return true;
    case GFXDevice::kDriverDirect3D9:   return BeginScene_DX9(p);
    default:                            return false;   // null back-end: no scene to open
    }
}

bool GFXDeviceContext::EndScene( GFXDeviceContext *p )
{
    if (p == nullptr || !(p->iFlags & kFlagInsideScene)) return false;
    // Kept bindings do not outlive the scene. This happens only after the check above, so an
    // unmatched EndScene leaves them in place.
    ReleaseDrawBindings(p);
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:
    case GFXDevice::kDriverDirect3D11:  p->iFlags &= ~kFlagInsideScene; return true;
    case GFXDevice::kDriverDirect3D9:   return EndScene_DX9(p);
    default:                            return false;
    }
}

void GFXDeviceContext::Present( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    ReleaseDrawBindings(p);
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:  Present_GL(p); break;
    case GFXDevice::kDriverDirect3D9: Present_DX9(p); break;
    case GFXDevice::kDriverDirect3D11: Present_DX11(p); break;
    default:                        break;              // null back-end: nothing to show
    }
}

void GFXDeviceContext::Clear( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor,
                              bool bWriteRed, bool bWriteGreen, bool bWriteBlue, bool bWriteAlpha )
{
    if (p == nullptr) return;
    switch (GFXDevice::GetActiveDriver())
    {
    // Only the OpenGL path receives the four colour write flags; the Direct3D paths are given just
    // the buffer choices and the clear colour.
    case GFXDevice::kDriverOpenGL:  Clear_GL(p, bColor, bDepth, bStencil, oClearColor, bWriteRed, bWriteGreen, bWriteBlue, bWriteAlpha); break;
    case GFXDevice::kDriverDirect3D9: Clear_DX9(p, bColor, bDepth, bStencil, oClearColor); break;
    case GFXDevice::kDriverDirect3D11: Clear_DX11(p, bColor, bDepth, bStencil, oClearColor); break;
    default:                        break;              // null back-end: nothing to clear
    }
}

// The bFinish flag reaches only the OpenGL path. Direct3D 9 has no case here, so it takes the
// default branch and does nothing.
void GFXDeviceContext::Flush( GFXDeviceContext *p, bool bFinish )
{
    if (p == nullptr) return;
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:  Flush_GL(bFinish); break;
    case GFXDevice::kDriverDirect3D11: Flush_DX11(p); break;
    default:                        break;              // null back-end: nothing pending
    }
}

//--------------------------------------------------------------------------------------------------
// Setters

void GFXDeviceContext::SetViewportRect( uint32_t x, uint32_t y, uint32_t w, uint32_t h )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetViewportRect", x, y, w, h)
    SetRenderState(kRSViewportX, x);
    // A rectangle is four separate render states, so it takes effect like any other state at
    // commit rather than at this call.
    SetRenderState(kRSViewportY, y);
    SetRenderState(kRSViewportWidth, w);
    SetRenderState(kRSViewportHeight, h);
}

void GFXDeviceContext::SetScissorRect( uint32_t x, uint32_t y, uint32_t w, uint32_t h )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetScissorRect", x, y, w, h)
    SetRenderState(kRSScissorX, x);
    SetRenderState(kRSScissorY, y);
    SetRenderState(kRSScissorWidth, w);
    SetRenderState(kRSScissorHeight, h);
}

void GFXDeviceContext::SetBlendPreset( uint32_t iMode )
{
    // Sets only the source and destination factors. With additive blending, preset 0 is ordinary
    // transparency, preset 1 multiplies the destination by the source colour (0.5 over 0.8 gives
    // 0.4), and preset 2 adds the source scaled by its alpha. An unknown mode leaves both factors
    // as they were.
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetBlendPreset", iMode)
    switch (iMode)
    {
    case 0: SetRenderState(kRSBlendSrc, kBlendSrcAlpha); SetRenderState(kRSBlendDst, kBlendInvSrcAlpha); break;
    case 1: SetRenderState(kRSBlendSrc, kBlendZero);     SetRenderState(kRSBlendDst, kBlendSrcColor);    break;
    case 2: SetRenderState(kRSBlendSrc, kBlendSrcAlpha); SetRenderState(kRSBlendDst, kBlendOne);         break;
    default: break;
    }
}

void GFXDeviceContext::SetTexture( uint32_t iUnit, GFXHandle hTexture, uint8_t iKind )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetTexture", iUnit, hTexture, iKind)
    if (iUnit >= kTextureUnitCount) return;
    TextureUnit &t = aTextureUnits[iUnit];
    // The comparison looks at the handle alone, so passing the same texture with a different iKind
    // does not update the stored kind.
    if (hTexture == t.hTexture) return;
    t.hTexture = hTexture;
    t.iTextureKind = iKind;
    // The count is a high-water mark, not the number of bound textures. Setting unit 3 on a
    // context with count 1 makes it 4, which brings units 1 and 2 into the range as well. Setters
    // only raise it; ResetState sets it afresh.
    iTextureUnitCount = std::max(iTextureUnitCount, iUnit + 1);
}

// Copies 16 floats, so the caller's matrix may go away afterwards, but the pointer must be valid
// for all 16 whenever the unit is in range. Neither a dirty bit nor the unit count is touched.
void GFXDeviceContext::SetTextureMatrix( uint32_t iUnit, const float *pMatrix )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetTextureMatrix", iUnit, pMatrix)
    if (iUnit < kTextureUnitCount) std::memcpy(aTextureUnits[iUnit].aTextureMatrix, pMatrix, sizeof(float) * 16);
}

// Takes 16 floats, room for four planes of four components, under the same pointer rule as
// SetTextureMatrix.
void GFXDeviceContext::SetTextureGenPlanes( uint32_t iUnit, const float *pPlanes )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetTextureGenPlanes", iUnit, pPlanes)
    if (iUnit < kTextureUnitCount) std::memcpy(aTextureUnits[iUnit].aTexGenPlanes, pPlanes, sizeof(float) * 16);
}

void GFXDeviceContext::SetTextureStageState( uint32_t iState, uint32_t iUnit, uint32_t iValue )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetTextureStageState", iState, iUnit, iValue)
    if (iUnit >= kTextureUnitCount || iState >= kStageStateCount) return;
    TextureUnit &t = aTextureUnits[iUnit];
    // An unchanged value returns early, so it neither sets a dirty bit nor raises the unit count.
    if (t.aStates[iState] == iValue) return;
    t.aStates[iState] = iValue;
    // One bit per state index, which requires kStageStateCount to stay at or below 32. Setting
    // state 5, for example, ORs in 0x20.
    t.iDirtyStates |= 1u << iState;
    iTextureUnitCount = std::max(iTextureUnitCount, iUnit + 1);
}

void GFXDeviceContext::RebindTextureUnit( uint32_t iUnit )
{
    // Changes no texture or state; it only makes sure the unit lies within the counted range.
    if (iUnit < kTextureUnitCount) iTextureUnitCount = std::max(iTextureUnitCount, iUnit + 1);
}

void GFXDeviceContext::ForgetTexture( GFXHandle hTexture )
{
    // Handle 0 means no texture, so without this check every empty unit would match.
    if (hTexture == 0) return;
    // Walks the whole array rather than stopping at iTextureUnitCount or at the first match,
    // because one texture may sit in several units and the count may have been lowered by a reset.
    for (uint32_t u = 0; u < kTextureUnitCount; ++u)
    {
        TextureUnit &t = aTextureUnits[u];
        if (t.hTexture != hTexture) continue;
        t.hTexture = 0;
        t.iTextureKind = 0;
        // Raises the count so that the unit just emptied falls within the counted range.
        iTextureUnitCount = std::max(iTextureUnitCount, u + 1);
    }
}

// Lights accumulate: each call appends one, duplicates included, until RemoveAllLights or
// ResetState empties the list.
void GFXDeviceContext::AddDirLight( GFXColor c, const Vector3 &vDirection )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::AddDirLight", c, vDirection)
    DirLight l;
    l.oColor = c;
    l.oDirection = vDirection;
    aDirLights.Add(l);
}

void GFXDeviceContext::AddPntLight( GFXColor c, const Vector3 &vPosition, float fAttenuation )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::AddPntLight", c, vPosition, fAttenuation)
    PntLight l;
    l.oColor = c;
    l.oPosition = vPosition;
    l.fAttenuation = fAttenuation;
    aPntLights.Add(l);
}

void GFXDeviceContext::SetVertexProgramConstant( uint32_t iSlot, uint32_t iId, float x, float y, float z, float w )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetVertexProgramConstant", iSlot, iId, x, y, z, w)
    if (pDevice != nullptr && pDevice->bProgramConstantsByName) iSlot = iId;
    // The banks hold 256 entries: anything beyond is ignored.
    if (iSlot >= kConstantCount || iId >= kConstantCount) return;
    // When the device addresses constants by name, the slot has been replaced by the id before the
    // range check, so only the id has to be below 256 in that mode.
    oVPConstants[iSlot] = { x, y, z, w };
    // The narrowing loses nothing, because the check above has limited iId to 255.
    iVPConstantIds[iSlot] = uint8_t(iId);
    // Ids and slots have separate half-open ranges, since the two numbers can differ. After a
    // reset, writing slot 5 with id 9 gives slots [5, 6) and ids [9, 10); then slot 2 with id 12
    // widens them to [2, 6) and [9, 13).
    iVPDirtyIdMin   = std::min(iVPDirtyIdMin, iId);
    iVPDirtyIdMax   = std::max(iVPDirtyIdMax, iId + 1);
    iVPDirtySlotMin = std::min(iVPDirtySlotMin, iSlot);
    iVPDirtySlotMax = std::max(iVPDirtySlotMax, iSlot + 1);
    // The range may span slots that were never written, such as 3 and 4 in the example above; the
    // per-slot bits tell those apart.
    oVPDirtySlots.Set(iSlot, true);
}

// Works like SetVertexProgramConstant on a separate bank, but tracks dirty entries by slot only,
// with no id range.
void GFXDeviceContext::SetFragmentProgramConstant( uint32_t iSlot, uint32_t iId, float x, float y, float z, float w )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetFragmentProgramConstant", iSlot, iId, x, y, z, w)
    if (pDevice != nullptr && pDevice->bProgramConstantsByName) iSlot = iId;
    if (iSlot >= kConstantCount || iId >= kConstantCount) return;
    oFPConstants[iSlot] = { x, y, z, w };
    iFPConstantIds[iSlot] = uint8_t(iId);
    iFPDirtySlotMin = std::min(iFPDirtySlotMin, iSlot);
    iFPDirtySlotMax = std::max(iFPDirtySlotMax, iSlot + 1);
    oFPDirtySlots.Set(iSlot, true);
}

//--------------------------------------------------------------------------------------------------
// Vertex streams, instancing and draws

namespace {

// Which slots a main-buffer setter marks: colour and tangents as the caller says, lightmap never
constexpr uint16_t kMainBufferSlots = (1u << GFXDeviceContext::kStreamPosition) | (1u << GFXDeviceContext::kStreamNormal)
                                    | (1u << GFXDeviceContext::kStreamTexCoord0) | (1u << GFXDeviceContext::kStreamTexCoord1)
                                    | (1u << GFXDeviceContext::kStreamWeights) | (1u << GFXDeviceContext::kStreamMatrixIndices);

inline void MarkStream( uint16_t &iMask, uint32_t iSlot, bool b )
{
    // The shift and the complement are computed as 32-bit values, so the cast brings the result
    // back to the 16-bit mask. Slots must therefore stay below 16.
    iMask = uint16_t(b ? (iMask | (1u << iSlot)) : (iMask & ~(1u << iSlot)));
}

inline bool InMainBuffer( uint32_t iSlot, bool bInMainBuffer )
{
    // The caller's flag counts for these two slots only. Position, for instance, is reported as in
    // the main buffer even when the caller passes false.
    if (iSlot == GFXDeviceContext::kStreamColor || iSlot == GFXDeviceContext::kStreamTangent) return bInMainBuffer;
    return (kMainBufferSlots >> iSlot) & 1u;
}

} // namespace

// Stores the pointer, not the data, so the memory must stay valid for as long as draws may read
// the stream. A null pointer switches the slot off.
void GFXDeviceContext::SetStreamMemory( GFXDeviceContext *p, uint32_t iSlot, const void *pData, uint32_t iOffset, uint32_t iStride,
                                        bool bInMainBuffer )
{
    if (p == nullptr || iSlot >= kStreamCount) return;
    p->pStreamMemory[iSlot] = pData;
    // A slot has one source at a time: setting memory drops the buffer handle, and SetStreamBuffer
    // drops the pointer in the same way.
    p->hStreamBuffer[iSlot] = 0;
    p->iStreamOffset[iSlot] = iOffset;
    p->iStreamStride[iSlot] = iStride;
    MarkStream(p->iStreamEnabled, iSlot, pData != nullptr);
    MarkStream(p->iStreamInMainBuffer, iSlot, InMainBuffer(iSlot, bInMainBuffer));
}

// Counterpart of SetStreamMemory for a buffer object, where a handle of 0 switches the slot off.
void GFXDeviceContext::SetStreamBuffer( GFXDeviceContext *p, uint32_t iSlot, GFXHandle hBuffer, uint32_t iOffset, uint32_t iStride,
                                        bool bInMainBuffer )
{
    if (p == nullptr || iSlot >= kStreamCount) return;
    p->pStreamMemory[iSlot] = nullptr;
    p->hStreamBuffer[iSlot] = hBuffer;
    p->iStreamOffset[iSlot] = iOffset;
    p->iStreamStride[iSlot] = iStride;
    MarkStream(p->iStreamEnabled, iSlot, hBuffer != 0);
    MarkStream(p->iStreamInMainBuffer, iSlot, InMainBuffer(iSlot, bInMainBuffer));
}

// Forgets the stream description only. It does not undo live bindings, which is the job of
// ReleaseDrawBindings and UnbindStreams.
void GFXDeviceContext::ClearStreams( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    std::memset(p->pStreamMemory, 0, sizeof(p->pStreamMemory));
    std::memset(p->hStreamBuffer, 0, sizeof(p->hStreamBuffer));
    std::memset(p->iStreamStride, 0, sizeof(p->iStreamStride));
    std::memset(p->iStreamOffset, 0, sizeof(p->iStreamOffset));
    p->iStreamEnabled = p->iStreamInMainBuffer = 0;
    p->iFVF = 0;
}

// Both arrays are borrowed, so they must outlive the draws that use them, until ClearInstancing or
// ResetState drops the pointers. Queries are optional and may be null. A refused call leaves any
// earlier instancing setup in force.
bool GFXDeviceContext::SetInstancing( GFXDeviceContext *p, uint32_t iCount, const Matrix44 *pMatrices, const GFXHandle *pQueries )
{
    // Without matrices every instance would read through null: refused like a count of 0.
    if (p == nullptr || iCount == 0 || pMatrices == nullptr) return false;
    p->iInstanceCount = iCount;
    p->pInstanceMatrices = pMatrices;
    p->pInstanceQueries = pQueries;
    return true;
}

void GFXDeviceContext::ClearInstancing( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    p->iInstanceCount = 0;
    p->pInstanceMatrices = nullptr;
    p->pInstanceQueries = nullptr;
}

void GFXDeviceContext::RemoveAllLights( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    p->aDirLights.RemoveAll(false);
    p->aPntLights.RemoveAll(false);
}

// Forwards the call unchanged to OpenGL or Direct3D 9. This layer neither commits pending state
// nor releases kept bindings before the draw.
void GFXDeviceContext::DrawIndexed( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                    uint32_t iIndexOffset, GFXHandle hIndexBuffer, uint32_t iMin, uint32_t iMax )
{
    if (p == nullptr) return;
    if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) DrawIndexed_GL(p, ePrimitive, iCount, eIndexType, iIndexOffset, hIndexBuffer, iMin, iMax);
    else if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D9) DrawIndexed_DX9(p, ePrimitive, iCount, eIndexType, iIndexOffset, hIndexBuffer, iMin, iMax);
}

void GFXDeviceContext::DrawIndexedFromMemory( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                              const void *pIndices, uint32_t iMin, uint32_t iMax )
{
    if (p == nullptr) return;
    if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) DrawIndexedFromMemory_GL(p, ePrimitive, iCount, eIndexType, pIndices, iMin, iMax);
    else if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D9) DrawIndexedFromMemory_DX9(p, ePrimitive, iCount, eIndexType, pIndices, iMin, iMax);
}

// Non-indexed counterpart of DrawIndexed, with the same choice of back-ends.
void GFXDeviceContext::Draw( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iFirst, uint32_t iCount )
{
    if (p == nullptr) return;
    if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) Draw_GL(p, ePrimitive, iFirst, iCount);
    else if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D9) Draw_DX9(p, ePrimitive, iFirst, iCount);
}

void GFXDeviceContext::KeepDrawBindings( GFXDeviceContext *p, bool bKeep )
{
    if (p == nullptr) return;
    p->bGLKeepBindings = bKeep;
    // Forgotten in both directions, so a change of mode never starts from an old record of what
    // was sent. Turning keeping off also undoes whatever is still bound.
    p->oGLSent.Forget();
    if (!bKeep) ReleaseDrawBindings(p);
}

// The common step before anything that changes bindings by another route. It can be called
// repeatedly: once the live flag is down, only the sent record is cleared again.
void GFXDeviceContext::ReleaseDrawBindings( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    p->oGLSent.Forget();                                // whatever releases may touch what the commits sent
    if (!p->bGLBindingLive) return;
    // Lowered before the unbind, so a nested call made during it would return early instead of
    // unbinding twice.
    p->bGLBindingLive = false;
    if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) Unbind_GL(p);
    // Cleared after Unbind_GL, which can therefore still read which index buffer was bound.
    p->hGLIndexBuffer = 0;
}

void GFXDeviceContext::BindStreams( GFXDeviceContext *p )
{
    // Explicit binding starts from a released state, so kept bindings from earlier draws do not
    // mix with the ones made here. Null is harmless because ReleaseDrawBindings checks for it
    // itself.
    ReleaseDrawBindings(p);
    if (p != nullptr && GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) BindStreams_GL(p);
}

void GFXDeviceContext::UnbindStreams( GFXDeviceContext *p )
{
    ReleaseDrawBindings(p);
    if (p != nullptr && GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) UnbindStreams_GL(p);
}

void GFXDeviceContext::BindPrograms( GFXDeviceContext *p )
{
    // Programs are bound on OpenGL and Direct3D 9, whereas the stream pair above acts on OpenGL
    // only; the release comes first in all four functions.
    ReleaseDrawBindings(p);
    if (p != nullptr && GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) BindPrograms_GL(p);
    else if (p != nullptr && GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D9) BindPrograms_DX9(p);
}

void GFXDeviceContext::UnbindPrograms( GFXDeviceContext *p )
{
    ReleaseDrawBindings(p);
    if (p != nullptr && GFXDevice::GetActiveDriver() == GFXDevice::kDriverOpenGL) UnbindPrograms_GL(p);
    else if (p != nullptr && GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D9) UnbindPrograms_DX9(p);
}

// Turns a vertex or index count into whole primitives, dropping leftovers: 7 gives 2 triangles as
// a list and 5 as a strip or fan. The guards on strips and fans stop the unsigned subtraction from
// wrapping to a huge count when n is too small. Unlisted types return n itself, one primitive per
// vertex.
uint32_t GFXDeviceContext::ComputePrimitiveCount( uint32_t ePrimitive, uint32_t n )
{
    switch (ePrimitive)
    {
    case 2:             return n / 2;                       // line list
    case 3:             return n ? n - 1 : 0;               // line strip
    case 4:             return n / 3;                       // triangle list
    case 5: case 6:     return n >= 2 ? n - 2 : 0;          // triangle strip, fan
    default:            return n;
    }
}

// Linear, case-sensitive search that returns the first match, so a duplicate name later in the
// table is not reached. Null entries are skipped, and -1 means not found or a null name.
int32_t GFXDeviceContext::FindName( const char *pName, const NameTable &oTable )
{
    if (pName == nullptr) return -1;
    for (uint32_t i = 0; i < oTable.iCount; ++i)
        if (oTable.pNames[i] != nullptr && std::strcmp(oTable.pNames[i], pName) == 0) return int32_t(i);
    return -1;
}

}} // namespace Corvane::EngineCore
