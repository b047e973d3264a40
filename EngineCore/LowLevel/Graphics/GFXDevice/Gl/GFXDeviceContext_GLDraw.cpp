// The OpenGL draws of a device context: client arrays of the bound stream slots, ARB programs with
// their pending constants, one draw call (or one per instance) and the unbinding afterwards (or,
// while bindings are kept, before the next draw that needs another configuration).

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// Generic attributes of the skinning weights, the skinning matrix indices and the tangents
constexpr GLuint kAttribWeights = 1, kAttribMatrixIndices = 5, kAttribTangents = 6;

// A context without a device gets a default-constructed Caps, so callers can read limits without a
// null check. The static object outlives the call, so the returned reference stays valid.
const GFXDevice::Caps &CapsOf( const Ctx *p )
{
    static const GFXDevice::Caps oNone;
    return p->pDevice != nullptr ? *p->pDevice->GetCaps() : oNone;
}

// Pointer argument of a slot: its offset into the bound buffer, else its memory + offset. The
// array buffer binding follows the slot's kind. False when the slot cannot be pointed at.
bool PointSlot( const GLEntryPoints &gl, const Ctx *p, uint32_t iSlot, const void *&pOut )
{
    if (p->hStreamBuffer[iSlot] != 0)
    {
        // Without the buffer entry the slot's buffer cannot be bound, so pOut stays unset and the
        // caller must skip the slot.
        if (!gl.glBindBufferARB) return false;
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, GLuint(p->hStreamBuffer[iSlot]));
        // With an array buffer bound, GL reads the pointer argument as a byte offset: offset 32
        // goes in as address 32.
        pOut = reinterpret_cast<const void *>(uintptr_t(p->iStreamOffset[iSlot]));
        return true;
    }
    // A buffer still bound from the previous slot would make GL take this memory address as an
    // offset into it, so the binding is cleared first.
    if (gl.glBindBufferARB) gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    pOut = static_cast<const uint8_t *>(p->pStreamMemory[iSlot]) + p->iStreamOffset[iSlot];
    return true;
}

// Texture-coordinate slot of a fixed-function unit (kStreamCount: none)
uint32_t UnitStream( const Ctx *p, uint32_t iUnit )
{
    // The lightmap coordinates, when present, take unit 0 and push the others up. With lightmap
    // and second set enabled, units 0, 1, 2 read lightmap, set 0, set 1; without the lightmap they
    // read set 0, set 1, set 0.
    const bool bLightmap = p->IsStreamEnabled(Ctx::kStreamLightmapTexCoord);
    const bool bUV1 = p->IsStreamEnabled(Ctx::kStreamTexCoord1);
    uint32_t iSlot = Ctx::kStreamTexCoord0;
    if (bLightmap)
    {
        if (iUnit == 0)             iSlot = Ctx::kStreamLightmapTexCoord;
        else if (iUnit == 2 && bUV1) iSlot = Ctx::kStreamTexCoord1;
    }
    else if (iUnit == 1 && bUV1)    iSlot = Ctx::kStreamTexCoord1;
    // The lightmap slot and set 1 are chosen only when enabled, so this test decides for set 0,
    // the fallback of the remaining units.
    return p->IsStreamEnabled(iSlot) ? iSlot : Ctx::kStreamCount;
}

// Units visited by the texture-coordinate walk: from 0 while the unit has a texture
uint32_t WalkedUnits( const Ctx *p, const GFXDevice::Caps &caps )
{
    // The limit is signed and may exceed the context's unit array: a negative value becomes 0 and
    // a large one stops at kTextureUnitCount, which keeps the walk inside aTextureUnits.
    const uint32_t iMax = uint32_t(std::clamp(caps.iMaxTextureUnits, 0, int32_t(Ctx::kTextureUnitCount)));
    uint32_t u = 0;
    while (u < iMax && p->aTextureUnits[u].hTexture != 0) ++u;
    // The walk ends at the first gap: textures on units 0 and 2 alone give 1, and unit 2 gets no
    // coordinates.
    return u;
}

void Attribute( const GLEntryPoints &gl, const Ctx *p, uint32_t iSlot, GLuint iIndex, GLint iSize, GLenum eType, GLboolean bNormalized )
{
    const void *pData;
    // PointSlot comes last because it changes the array buffer binding. It has to run just before
    // the pointer call, which takes its buffer from the binding current at that moment.
    if (!p->IsStreamEnabled(iSlot) || !gl.glVertexAttribPointerARB || !gl.glEnableVertexAttribArrayARB || !PointSlot(gl, p, iSlot, pData)) return;
    gl.glVertexAttribPointerARB(iIndex, iSize, eType, bNormalized, GLsizei(p->iStreamStride[iSlot]), pData);
    gl.glEnableVertexAttribArrayARB(iIndex);
}

// Whether the program holds the slot's value already (bit for bit)
bool Holds( const Ctx::GLSentConstants &o, const Ctx::Float4 *pConstants, uint32_t i )
{
    // The known flag is tested first because aValues means nothing for a slot not yet sent to this
    // program. Comparing bits treats 0.0 and -0.0 as different, which costs at most a redundant
    // send.
    return o.oKnown.Get(i) && std::memcmp(&o.aValues[i], &pConstants[i], sizeof(Ctx::Float4)) == 0;
}

// The pending constants of a bound program. Slots that it holds already are left out: the ranged
// call only shrinks from either end, so every slot that it still covers is sent as before.
void ProgramConstants( const GLEntryPoints &gl, GLenum eTarget, Ctx::Float4 *pConstants, uint32_t &iMin, uint32_t &iMax, BitField256 &oDirty,
                       Ctx::GLSentConstants &oSent )
{
    // The pending slots form the half-open range iMin to iMax, and kNoDirtyMin says that there are
    // none.
    if (iMin != Ctx::kNoDirtyMin)
    {
        if (gl.glProgramLocalParameters4fvEXT)
        {
            // With slots 4 to 9 pending (iMin 4, iMax 10) and 4, 5, 7 and 9 already held, a stops
            // at 6 and b at 9. One call then sends 6, 7 and 8, slot 7 being repeated because it
            // lies between two changed ones.
            uint32_t a = iMin, b = iMax;
            while (a < b && Holds(oSent, pConstants, a)) ++a;
            while (b > a && Holds(oSent, pConstants, b - 1)) --b;
            if (a < b) gl.glProgramLocalParameters4fvEXT(eTarget, a, GLsizei(b - a), &pConstants[a].x);
            // The record must cover exactly what the call sent, or Holds would later leave out a
            // value that the program lacks.
            for (uint32_t i = a; i < b; ++i)
            {
                oSent.aValues[i] = pConstants[i];
                oSent.oKnown.Set(i, true);
            }
        }
        else if (gl.glProgramLocalParameter4fvARB)
            for (uint32_t i = iMin; i < iMax; ++i)
            {
                // Sending one slot at a time allows holes, so here the dirty bits also exclude
                // untouched slots inside the range.
                if (!oDirty.Get(i) || Holds(oSent, pConstants, i)) continue;
                gl.glProgramLocalParameter4fvARB(eTarget, i, &pConstants[i].x);
                oSent.aValues[i] = pConstants[i];
                oSent.oKnown.Set(i, true);
            }
    }
    // Range and bits are reset together, so the next call looks only at slots marked after this
    // one.
    iMin = Ctx::kNoDirtyMin;
    iMax = 0;
    oDirty.SetAll(false);
}

} // namespace

// Points GL at each enabled stream and switches its array on. Each pointer call must directly
// follow its PointSlot, since slots may live in different buffers or in memory. The array buffer
// of the last slot stays bound until UnbindStreamsOf clears it.
void GFXDeviceContext::BindStreams_GL( GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const GFXDevice::Caps &caps = CapsOf(p);
    const void *pData;

    // Weights are normalized, so a byte of 255 reaches the program as 1.0. The matrix indices
    // further down are not, so a byte of 7 arrives as 7.0.
    Attribute(gl, p, kStreamWeights, kAttribWeights, 4, GL_UNSIGNED_BYTE, GL_TRUE);
    if (p->IsStreamEnabled(kStreamNormal) && PointSlot(gl, p, kStreamNormal, pData))
    {
        gl.glNormalPointer(GL_FLOAT, GLsizei(p->iStreamStride[kStreamNormal]), pData);
        gl.glEnableClientState(GL_NORMAL_ARRAY);
    }
    Attribute(gl, p, kStreamTangent, kAttribTangents, 4, GL_FLOAT, GL_FALSE);

    if (caps.bMultitexture && gl.glClientActiveTextureARB)
    {
        const uint32_t n = WalkedUnits(p, caps);
        for (uint32_t u = 0; u < n; ++u)
        {
            const uint32_t iSlot = UnitStream(p, u);
            if (iSlot == kStreamCount) continue;
            // The pointer and the enable below act on the client-active unit, so the unit has to
            // be selected before both.
            gl.glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
            if (!PointSlot(gl, p, iSlot, pData)) continue;
            gl.glTexCoordPointer(2, GL_FLOAT, GLsizei(p->iStreamStride[iSlot]), pData);
            gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    else if (p->IsStreamEnabled(kStreamTexCoord0) && PointSlot(gl, p, kStreamTexCoord0, pData))
    {
        // Without multitexturing there is a single coordinate array; it takes set 0 whether or not
        // a texture is bound.
        gl.glTexCoordPointer(2, GL_FLOAT, GLsizei(p->iStreamStride[kStreamTexCoord0]), pData);
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    Attribute(gl, p, kStreamMatrixIndices, kAttribMatrixIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE);
    if (p->IsStreamEnabled(kStreamColor) && PointSlot(gl, p, kStreamColor, pData))
    {
        gl.glColorPointer(4, GL_UNSIGNED_BYTE, GLsizei(p->iStreamStride[kStreamColor]), pData);
        gl.glEnableClientState(GL_COLOR_ARRAY);
    }
    if (p->IsStreamEnabled(kStreamPosition) && PointSlot(gl, p, kStreamPosition, pData))
    {
        gl.glVertexPointer(3, GL_FLOAT, GLsizei(p->iStreamStride[kStreamPosition]), pData);
        gl.glEnableClientState(GL_VERTEX_ARRAY);
    }
}

// Takes a snapshot of what BindStreams_GL and BindPrograms_GL work from, so that BeginDraw_GL can
// compare configurations and a later unbind can undo the right one. Textures count only through
// the units walked and their streams: swapping one texture for another leaves the snapshot equal.
GFXDeviceContext::GLDrawBinding GFXDeviceContext::CaptureBinding_GL( const GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const GFXDevice::Caps &caps = CapsOf(p);
    GLDrawBinding b;
    b.hVertexProgram = p->hVertexProgram;
    b.hFragmentProgram = p->hFragmentProgram;
    for (uint32_t i = 0; i < kStreamCount; ++i)
    {
        b.pStreamMemory[i] = p->pStreamMemory[i];
        b.hStreamBuffer[i] = p->hStreamBuffer[i];
        b.iStreamStride[i] = p->iStreamStride[i];
        b.iStreamOffset[i] = p->iStreamOffset[i];
    }
    b.iStreamEnabled = p->iStreamEnabled;
    // This must stay the same condition as in BindStreams_GL, or the unbinding would switch off
    // coordinate arrays on other units than those switched on.
    b.bUnitWalk = caps.bMultitexture && gl.glClientActiveTextureARB;
    if (b.bUnitWalk)
    {
        b.iWalkedUnits = uint8_t(WalkedUnits(p, caps));
        for (uint32_t u = 0; u < b.iWalkedUnits; ++u) b.aUnitStreams[u] = uint8_t(UnitStream(p, u));
    }
    return b;
}

namespace {

using Binding = GFXDeviceContext::GLDrawBinding;

bool Enabled( const Binding &b, uint32_t iSlot ) { return (b.iStreamEnabled >> iSlot) & 1u; }

// Works from a snapshot because, while bindings are kept, the context may already name the next
// draw's programs when the old ones are unbound.
void UnbindProgramsOf( const GLEntryPoints &gl, const Binding &b )
{
    if (!gl.glBindProgramARB) return;
    if (b.hFragmentProgram != 0)
    {
        gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        gl.glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    if (b.hVertexProgram != 0)
    {
        gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        gl.glDisable(GL_VERTEX_PROGRAM_ARB);
    }
}

// Mirrors BindStreams_GL from the snapshot alone. A stream added to one of the two needs its
// counterpart in the other, or its array stays enabled for later draws.
void UnbindStreamsOf( const GLEntryPoints &gl, const Binding &b )
{
    const bool bAttribs = gl.glDisableVertexAttribArrayARB != nullptr;
    if (Enabled(b, Ctx::kStreamWeights) && bAttribs) gl.glDisableVertexAttribArrayARB(kAttribWeights);
    if (Enabled(b, Ctx::kStreamNormal))              gl.glDisableClientState(GL_NORMAL_ARRAY);
    if (Enabled(b, Ctx::kStreamTangent) && bAttribs) gl.glDisableVertexAttribArrayARB(kAttribTangents);
    if (b.bUnitWalk)
    {
        for (uint32_t u = 0; u < b.iWalkedUnits; ++u)
        {
            // kStreamCount marks a unit that was walked but had no stream, so no array was enabled
            // on it.
            if (b.aUnitStreams[u] == Ctx::kStreamCount) continue;
            gl.glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
            gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    else if (Enabled(b, Ctx::kStreamTexCoord0)) gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (Enabled(b, Ctx::kStreamMatrixIndices) && bAttribs) gl.glDisableVertexAttribArrayARB(kAttribMatrixIndices);
    if (Enabled(b, Ctx::kStreamColor)) gl.glDisableClientState(GL_COLOR_ARRAY);
    if (gl.glBindBufferARB) gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (Enabled(b, Ctx::kStreamPosition)) gl.glDisableClientState(GL_VERTEX_ARRAY);
}

// The index buffer that a live binding's draws left bound goes back to none
void ReleaseIndexBuffer( const GLEntryPoints &gl, Ctx *p )
{
    if (p->hGLIndexBuffer == 0) return;
    if (gl.glBindBufferARB) gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    p->hGLIndexBuffer = 0;
}

// The pending constants of the bound programs
void SendConstants( const GLEntryPoints &gl, Ctx *p )
{
    // A target without a program is left out and its constants stay pending until a draw that has
    // one.
    if (p->hVertexProgram != 0)
        ProgramConstants(gl, GL_VERTEX_PROGRAM_ARB, p->oVPConstants, p->iVPDirtySlotMin, p->iVPDirtySlotMax, p->oVPDirtySlots, p->oGLSentVP);
    if (p->hFragmentProgram != 0)
        ProgramConstants(gl, GL_FRAGMENT_PROGRAM_ARB, p->oFPConstants, p->iFPDirtySlotMin, p->iFPDirtySlotMax, p->oFPDirtySlots, p->oGLSentFP);
}

} // namespace

// Captures the configuration anew, so streams and textures must not have changed since
// BindStreams_GL. EndDraw_GL meets this by running straight after the draw.
void GFXDeviceContext::UnbindStreams_GL( GFXDeviceContext *p )
{
    UnbindStreamsOf(GLEntryPoints::oTable, CaptureBinding_GL(p));
}

// Undoes the recorded oGLBinding, not the context's present state. It leaves bGLBindingLive as it
// was; BeginDraw_GL follows it with a new binding.
void GFXDeviceContext::Unbind_GL( GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    ReleaseIndexBuffer(gl, p);
    UnbindProgramsOf(gl, p->oGLBinding);
    UnbindStreamsOf(gl, p->oGLBinding);
}

// Prepares GL for one draw. Without kept bindings everything is bound here and undone in
// EndDraw_GL. With them, the snapshot is compared with the live one, and an equal configuration
// costs only its pending constants.
void GFXDeviceContext::BeginDraw_GL( GFXDeviceContext *p )
{
    // A colour array leaves the current colour undefined
    if (p->IsStreamEnabled(kStreamColor)) p->oGLSent.bColor = false;
    if (!p->bGLKeepBindings)
    {
        BindStreams_GL(p);
        BindPrograms_GL(p);
        return;
    }
    const GLDrawBinding b = CaptureBinding_GL(p);
    if (p->bGLBindingLive && b == p->oGLBinding)
    {
        // BindPrograms_GL binds nothing without this entry, so there would be no program to
        // receive constants.
        if (GLEntryPoints::oTable.glBindProgramARB) SendConstants(GLEntryPoints::oTable, p);
        return;
    }
    // The old configuration goes first: a colour array enabled for the last draw would otherwise
    // still feed a draw that has no colour stream.
    if (p->bGLBindingLive) Unbind_GL(p);
    BindStreams_GL(p);
    BindPrograms_GL(p);
    p->oGLBinding = b;
    p->bGLBindingLive = true;
}

void GFXDeviceContext::EndDraw_GL( GFXDeviceContext *p )
{
    if (p->bGLKeepBindings) return;
    UnbindPrograms_GL(p);
    UnbindStreams_GL(p);
}

void GFXDeviceContext::BindPrograms_GL( GFXDeviceContext *p )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (!gl.glBindProgramARB) return;
    if (p->hVertexProgram != 0)
    {
        gl.glEnable(GL_VERTEX_PROGRAM_ARB);
        gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, GLuint(p->hVertexProgram));
        // The record describes one program at a time. Kept across a switch, it would let Holds
        // skip a value that only the previous program received.
        p->oGLSentVP.oKnown.SetAll(false);                          // a program's own values, unknown here
        // The parameter calls address the program bound to the target, so this has to come after
        // the bind.
        ProgramConstants(gl, GL_VERTEX_PROGRAM_ARB, p->oVPConstants, p->iVPDirtySlotMin, p->iVPDirtySlotMax, p->oVPDirtySlots, p->oGLSentVP);
    }
    if (p->hFragmentProgram != 0)
    {
        gl.glEnable(GL_FRAGMENT_PROGRAM_ARB);
        gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(p->hFragmentProgram));
        p->oGLSentFP.oKnown.SetAll(false);
        ProgramConstants(gl, GL_FRAGMENT_PROGRAM_ARB, p->oFPConstants, p->iFPDirtySlotMin, p->iFPDirtySlotMax, p->oFPDirtySlots, p->oGLSentFP);
    }
}

// Only the two handles are filled in, as UnbindProgramsOf reads nothing else of the snapshot.
void GFXDeviceContext::UnbindPrograms_GL( GFXDeviceContext *p )
{
    GLDrawBinding b;
    b.hVertexProgram = p->hVertexProgram;
    b.hFragmentProgram = p->hFragmentProgram;
    UnbindProgramsOf(GLEntryPoints::oTable, b);
}

void GFXDeviceContext::DrawCalls_GL( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                     const void *pIndices, uint32_t iMin, uint32_t iMax, bool bIndexed, uint32_t iFirst )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const GFXDevice::Caps &caps = CapsOf(p);
    // The range call is used only for 16-bit indices within the device's limits. iMax >= iMin has
    // to precede the subtraction, which is unsigned: 5 - 9 would wrap to 4294967292. The 64-bit
    // comparisons keep large counts and negative limits from changing sign.
    const bool bRange = bIndexed && eIndexType == GL_UNSIGNED_SHORT && caps.bDrawRangeElements && gl.glDrawRangeElementsEXT
                     && int64_t(iCount) <= int64_t(caps.iMaxElementsIndices) && iMax != 0xFFFFFFFFu
                     && iMax >= iMin && int64_t(iMax - iMin) <= int64_t(caps.iMaxElementsVertices);
    auto Call = [&]( )
    {
        if (!bIndexed)  gl.glDrawArrays(GLenum(ePrimitive), GLint(iFirst), GLsizei(iCount));
        else if (bRange) gl.glDrawRangeElementsEXT(GLenum(ePrimitive), iMin, iMax, GLsizei(iCount), GLenum(eIndexType), pIndices);
        else            gl.glDrawElements(GLenum(ePrimitive), GLsizei(iCount), GLenum(eIndexType), pIndices);
    };
    // No instances or no matrices means one plain draw with the modelview matrix left alone.
    if (p->iInstanceCount == 0 || p->pInstanceMatrices == nullptr)
    {
        Call();
        return;
    }
    const bool bQueries = p->pInstanceQueries != nullptr && gl.glBeginQueryARB && gl.glEndQueryARB;
    for (uint32_t i = 0; i < p->iInstanceCount; ++i)
    {
        gl.glMatrixMode(GL_MODELVIEW);
        // The multiplication works on the current matrix, so the view is reloaded for each
        // instance; otherwise instance 1 would also carry the transform of instance 0. Vertices go
        // through the instance matrix first, then the view.
        gl.glLoadMatrixf(static_cast<const float *>(p->oViewMatrix));
        gl.glMultMatrixf(static_cast<const float *>(p->pInstanceMatrices[i]));
        // Each query encloses a single draw, so its sample count belongs to instance i alone.
        if (bQueries) gl.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, GLuint(p->pInstanceQueries[i]));
        Call();
        if (bQueries) gl.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
    }
}

void GFXDeviceContext::DrawIndexed_GL( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                       uint32_t iIndexOffset, GFXHandle hIndexBuffer, uint32_t iMin, uint32_t iMax )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    BeginDraw_GL(p);
    // Without the buffer entry the indices cannot be read from the buffer: nothing is drawn.
    // A live binding keeps the index buffer bound for the next draw (released with the binding).
    if (gl.glBindBufferARB)
    {
        // The bind is skipped only if a live binding left this same buffer bound. When
        // BeginDraw_GL replaced the binding, Unbind_GL reset hGLIndexBuffer to 0, and the buffer
        // is bound again.
        if (!(p->bGLBindingLive && p->hGLIndexBuffer == hIndexBuffer)) gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLuint(hIndexBuffer));
        DrawCalls_GL(p, ePrimitive, iCount, eIndexType, reinterpret_cast<const void *>(uintptr_t(iIndexOffset)), iMin, iMax, true, 0);
        if (p->bGLBindingLive) p->hGLIndexBuffer = hIndexBuffer;
        else                   gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    EndDraw_GL(p);
}

void GFXDeviceContext::DrawIndexedFromMemory_GL( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                                 const void *pIndices, uint32_t iMin, uint32_t iMax )
{
    BeginDraw_GL(p);
    // BeginDraw_GL releases the index buffer only when the configuration changes, so it is
    // released here too; with one bound, GL would read pIndices as an offset.
    ReleaseIndexBuffer(GLEntryPoints::oTable, p);                    // indices from memory: no buffer bound
    // Null indices skip the draw but not EndDraw_GL, which has to undo what BeginDraw_GL bound.
    if (pIndices != nullptr) DrawCalls_GL(p, ePrimitive, iCount, eIndexType, pIndices, iMin, iMax, true, 0);
    EndDraw_GL(p);
}

void GFXDeviceContext::Draw_GL( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iFirst, uint32_t iCount )
{
    BeginDraw_GL(p);
    // The index type, pointer and range are placeholders that DrawCalls_GL ignores when bIndexed
    // is false.
    DrawCalls_GL(p, ePrimitive, iCount, 0, nullptr, 0, 0, false, iFirst);
    EndDraw_GL(p);
}

}} // namespace Corvane::EngineCore
