// OpenGL program back-end: ARB vertex and fragment programs through the device's GL table
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// Static functions that GetOpenGLProgramBackEnd puts in the device's table. A Create function
// turns an identifier into program text, compiles it and adds the record to the matching cache; a
// Compile function only fills the record it is given. Between them, Load leaves the new program
// bound so that Query can read its counts, and the Compile function unbinds it at the end.
struct GLProgramBackEnd
{
    using VertexProgram     = GFXDevice::VertexProgram;
    using FragmentProgram   = GFXDevice::FragmentProgram;

    // Covers every table entry that Load, Unload and Query use, which is why those call through
    // the table without testing. The Compile functions must pass this check before they reach
    // them.
    static bool HasEntries( )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        return gl.glGenProgramsARB && gl.glBindProgramARB && gl.glProgramStringARB && gl.glGetProgramivARB && gl.glDeleteProgramsARB
            && gl.glGetIntegerv && gl.glGetString;
    }

    // Fits a queried count into the 16-bit fields of the program records: -1 becomes 0 and 70000
    // becomes 65535, where a plain cast would wrap 70000 to 4464.
    static uint16_t Clamp16( GLint v ) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); }

    // Generates, loads and checks one program; the name (bound) on success, 0 on failure
    static GLuint Load( GLenum eTarget, const char *pText, bool &bUnderNativeLimits )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        const bool bFragment = eTarget == GL_FRAGMENT_PROGRAM_ARB;
        GLuint iName = 0;
        GFXDeviceContext::ReleaseCurrentDrawBindings();      // loading rebinds the program target
        gl.glGenProgramsARB(1, &iName);
        gl.glBindProgramARB(eTarget, iName);
        gl.glProgramStringARB(eTarget, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(pText)), pText);
        // GL gives an error position of -1 when the last program string loaded without error. It
        // belongs to the latest load, so it has to be read before another program string is
        // loaded.
        GLint iPosition = -1, iNative = 0;
        gl.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &iPosition);
        // This query goes by target, not by name, so the program must still be bound. The answer
        // reaches the caller through bUnderNativeLimits and matters only when a name is returned.
        gl.glGetProgramivARB(eTarget, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &iNative);
        bUnderNativeLimits = iNative != 0;
        if (iPosition != -1)
        {
            const char *pError = reinterpret_cast<const char *>(gl.glGetString(GL_PROGRAM_ERROR_STRING_ARB));
            Log::WarningF(bFragment ? 2 : 1, bFragment ? "Fragment Program Compilation error (%#.8x) : \"%s\" (line %d)"
                                                       : "Vertex Program Compilation error (%#.8x) : \"%s\" (line %d)",
                          iName, pError ? pError : "", int(iPosition));
            // The name was generated before the text was known to be good, so a rejected text must
            // give it back here.
            Unload(eTarget, iName);
            return 0;
        }
        return iName;
    }

    // Serves programs that are given up while still being set up: it clears the target and then
    // deletes the name. Programs already handed to the device go through DestroyProgram instead.
    static void Unload( GLenum eTarget, GLuint iName )
    {
        GFXDeviceContext::ReleaseCurrentDrawBindings();
        GLEntryPoints::oTable.glBindProgramARB(eTarget, 0);
        GLEntryPoints::oTable.glDeleteProgramsARB(1, &iName);
    }

    // Reads one value of the program bound to eTarget at that moment. v starts at 0, and GL leaves
    // it alone when it rejects the query, so an unsupported count comes out as 0.
    static GLint Query( GLenum eTarget, GLenum e )
    {
        GLint v = 0;
        GLEntryPoints::oTable.glGetProgramivARB(eTarget, e, &v);
        return v;
    }

    // The caller creates t before Load and calls this before its Query calls, so the added time
    // covers loading the text and not the reading of counts. Programs that failed to load, and
    // fragment programs refused for their native limits, are not counted.
    static void CountCompile( GFXDevice &d, Timer &t )
    {
        t.Update();
        ++d.aFrameCounts[GFXDevice::kStatCompiledShaders];
        d.aFrameTimes[GFXDevice::kStatCompileTime] += t.GetElapsed();
    }

    static bool CompileVertexProgram( GFXDevice &d, VertexProgram &o, const char *pText, const Buffer * )
    {
        // Each failing return comes before o is written, so on false the caller's record is
        // unchanged.
        if (!HasEntries() || !pText) return false;
        Timer t;
        bool bNative = false;
        const GLuint iName = Load(GL_VERTEX_PROGRAM_ARB, pText, bNative);
        if (!iName) return false;
        CountCompile(d, t);
        // A vertex program beyond the hardware's native limits is kept with a warning, whereas
        // CompileFragmentProgram refuses one.
        if (!bNative) Log::Warning(1, "Vertex Program under native limits ");
        o.iDeviceID     = iName;
        o.iInstructions = Clamp16(Query(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB));
        o.iParameters   = Clamp16(Query(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_PARAMETERS_ARB));
        o.iAttributes   = Clamp16(Query(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_ATTRIBS_ARB));
        o.iTemporaries  = Clamp16(Query(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_TEMPORARIES_ARB));
        (void)Query(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_ADDRESS_REGISTERS_ARB);
        o.iLength       = Clamp16(Query(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB));
        // Has to follow the last Query, because the counts are those of whatever program the
        // target holds.
        GLEntryPoints::oTable.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        return true;
    }

    static bool CompileFragmentProgram( GFXDevice &d, FragmentProgram &o, const char *pText, const Buffer * )
    {
        if (!HasEntries() || !pText) return false;
        Timer t;
        bool bNative = false;
        const GLuint iName = Load(GL_FRAGMENT_PROGRAM_ARB, pText, bNative);
        if (!iName) return false;
        // Beyond the native limits the driver may fall back to running the program in software,
        // for every pixel it covers. The program loaded, but it is deleted again and reported as a
        // failure, which the creators then record like a compile error.
        if (!bNative)
        {
            Log::Warning(2, "Fragment Program under native limits");
            Unload(GL_FRAGMENT_PROGRAM_ARB, iName);
            return false;
        }
        CountCompile(d, t);
        o.iDeviceID         = iName;
        o.iTexInstructions  = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_TEX_INSTRUCTIONS_ARB));
        o.iAluInstructions  = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_ALU_INSTRUCTIONS_ARB));
        o.iTexIndirections  = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_TEX_INDIRECTIONS_ARB));
        o.iParameters       = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_PARAMETERS_ARB));
        o.iAttributes       = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_ATTRIBS_ARB));
        o.iTemporaries      = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_TEMPORARIES_ARB));
        o.iLength           = Clamp16(Query(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB));
        GLEntryPoints::oTable.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        return true;
    }

    // The memo of failed generic programs of this frame
    static bool FailedThisFrame( GFXDevice &d, bool bFragment, uint64_t iId )
    {
        // bFragment picks the list: index 0 holds vertex identifiers and index 1 fragment ones.
        // The search is linear, over a list that Fail stops growing at 4096 entries.
        const Array<uint64_t, 0> &a = d.aFailedThisFrame[bFragment];
        for (uint32_t i = 0; i < a.GetCount(); ++i)
            if (a[i] == iId) return true;
        return false;
    }
    // Always returns false, so that a creator can record the failure and report it in a single
    // return statement.
    static bool Fail( GFXDevice &d, bool bFragment, uint64_t iId )
    {
        // Bounded: past this many distinct failures in a frame the rest are simply tried again
        Array<uint64_t, 0> &a = d.aFailedThisFrame[bFragment];
        if (a.GetCount() < 4096) a.Add(iId);
        return false;
    }

    // Looks the identifier up first: true / false when an entry (or the failed marker) exists
    static bool Found( GFXHandle iDeviceID, bool &bResult )
    {
        // The return value says whether the lookup settled the matter, and bResult says how. A
        // handle of 0 returns false and leaves bResult alone, so the caller goes on to compile;
        // kProgramFailed returns true with bResult false; another handle returns true with bResult
        // true.
        if (!iDeviceID) return false;
        bResult = iDeviceID != GFXDevice::kProgramFailed;
        return true;
    }

    static bool CreateGenericVertexProgram( GFXDevice &d, uint64_t iId, const Buffer * )
    {
        // Only the failure list is consulted here, not the cache of finished programs as in the
        // special creators.
        if (!d.oCaps.bVertexPrograms || FailedThisFrame(d, false, iId)) return false;
        uint16_t iMatrices = 0;
        const char *pText = d.GenGenericVertexProgramString_ARBVP(iId, &iMatrices, BitField32(0x100));
        VertexProgram o;
        // An empty text from the generator counts as a failure just like a compile error. Both are
        // listed, so FailedThisFrame turns the identifier away before its text is generated again.
        if (!*pText || !CompileVertexProgram(d, o, pText, nullptr)) return Fail(d, false, iId);
        d.DumpProgramToFile(iId, pText, false, false);
        // CompileVertexProgram does not fill this field: the matrix count is known to the text
        // generator, not queried from GL. It must be set before the record goes into the cache
        // below.
        o.iMatrices = iMatrices;
        // The 64-bit identifier is printed as two 32-bit halves of eight digits each: 0x123456789
        // splits into 00000001 and 23456789 and reads 0x0000000123456789.
        Log::MessageF(2, "Created generic vertex program %d : 0x%08x%08x (Ins:%d, Par:%d, Tmp:%d, Mat:%d)", int(o.iDeviceID),
                      uint32_t(iId >> 32), uint32_t(iId), o.iInstructions, o.iParameters, o.iTemporaries, o.iMatrices);
        Memory::AddDeviceAlloc(0, o.iLength);
        return d.oProgramCaches.oGenericVertex.Add(iId, o);
    }

    static bool CreateSpecialVertexProgram( GFXDevice &d, uint64_t iId, const Buffer * )
    {
        if (!d.oCaps.bVertexPrograms) return false;
        bool bFound = false;
        // An identifier that already has an entry is answered from it, so asking twice neither
        // compiles twice nor adds a second record.
        if (Found(d.GetSpecialVertexProgramDeviceID(iId), bFound)) return bFound;
        const char *pText = GFXDevice::GenSpecialVertexProgramString_ARBVP(iId);
        VertexProgram o;
        if (!*pText || !CompileVertexProgram(d, o, pText, nullptr)) return false;
        d.DumpProgramToFile(iId, pText, true, false);
        Log::MessageF(2, "Created special vertex program %d : 0x%08x%08x (Ins:%d, Par:%d, Tmp:%d)", int(o.iDeviceID),
                      uint32_t(iId >> 32), uint32_t(iId), o.iInstructions, o.iParameters, o.iTemporaries);
        Memory::AddDeviceAlloc(0, o.iLength);
        return d.oProgramCaches.oSpecialVertex.Add(iId, o);
    }

    static bool CreateGenericFragmentProgram( GFXDevice &d, uint64_t iId, const Buffer * )
    {
        // The flag true selects the fragment list, so a vertex identifier with the same value does
        // not block this one.
        if (!d.oCaps.bFragmentPrograms || FailedThisFrame(d, true, iId)) return false;
        const char *pText = d.GenGenericFragmentProgramString_ARBFP(iId, BitField32(0));
        FragmentProgram o;
        if (!*pText || !CompileFragmentProgram(d, o, pText, nullptr)) return Fail(d, true, iId);
        d.DumpProgramToFile(iId, pText, false, true);
        Log::MessageF(2, "Created generic fragment program : 0x%08x%08x (ALUIns:%d, TEXIns:%d, TEXInd:%d, Par:%d, Att:%d, Tmp:%d)",
                      uint32_t(iId >> 32), uint32_t(iId), o.iAluInstructions, o.iTexInstructions, o.iTexIndirections,
                      o.iParameters, o.iAttributes, o.iTemporaries);
        Memory::AddDeviceAlloc(0, o.iLength);
        return d.oProgramCaches.oGenericFragment.Add(iId, o);
    }

    static bool CreateSpecialFragmentProgram( GFXDevice &d, uint64_t iId, const Buffer * )
    {
        if (!d.oCaps.bFragmentPrograms) return false;
        bool bFound = false;
        if (Found(d.GetSpecialFragmentProgramDeviceID(iId), bFound)) return bFound;
        const char *pText = d.GenSpecialFragmentProgramString_ARBFP(iId);
        FragmentProgram o;
        if (!pText || !*pText || !CompileFragmentProgram(d, o, pText, nullptr))
        {
            // A failed special program is remembered in the cache itself, as a record whose handle
            // is kProgramFailed. Found recognises the marker on a later request and answers false
            // without generating the text. Generic failures go into the frame's list instead.
            FragmentProgram oFailed;
            oFailed.iDeviceID = GFXDevice::kProgramFailed;
            d.oProgramCaches.oSpecialFragment.Add(iId, oFailed);
            return false;
        }
        d.DumpProgramToFile(iId, pText, true, true);
        Log::MessageF(2, "Created special fragment program : 0x%08x%08x (ALUIns:%d, TEXIns:%d, TEXInd:%d, Par:%d, Att:%d, Tmp:%d)",
                      uint32_t(iId >> 32), uint32_t(iId), o.iAluInstructions, o.iTexInstructions, o.iTexIndirections,
                      o.iParameters, o.iAttributes, o.iTemporaries);
        Memory::AddDeviceAlloc(0, o.iLength);
        return d.oProgramCaches.oSpecialFragment.Add(iId, o);
    }

    // ARB vertex and fragment programs are bound to separate targets and never linked together, so
    // linked programs are refused. The functions exist to give the table's linked entries
    // something to point at.
    static bool CreateLinkedProgram( GFXDevice &, const uint128 & )     { return false; }
    static bool DestroyLinkedProgram( GFXDevice &, GFXHandle )          { return false; }

    // One function serves both kinds, since GL deletes a program by its name alone. The failed
    // marker is refused along with 0: it is no GL name, and passing it on could delete an
    // unrelated program. The table entry is tested here because this call does not go through
    // HasEntries.
    static bool DestroyProgram( GFXHandle iDeviceID )
    {
        if (!iDeviceID || iDeviceID == GFXDevice::kProgramFailed || !GLEntryPoints::oTable.glDeleteProgramsARB) return false;
        const GLuint iName = GLuint(iDeviceID);
        GFXDeviceContext::ReleaseCurrentDrawBindings();      // its name may come back for another program
        GLEntryPoints::oTable.glDeleteProgramsARB(1, &iName);
        return true;
    }
    static bool DestroyVertexProgram( GFXDevice &, GFXHandle iDeviceID )    { return DestroyProgram(iDeviceID); }
    static bool DestroyFragmentProgram( GFXDevice &, GFXHandle iDeviceID )  { return DestroyProgram(iDeviceID); }
};

// The table is built on the first call, and later calls return the same address. It is a static
// object, so callers must not free it.
const GFXDevice::ProgramBackEnd *GetOpenGLProgramBackEnd( )
{
    static const GFXDevice::ProgramBackEnd oBackEnd = []
    {
        GFXDevice::ProgramBackEnd b;
        b.pCompileVertexProgram         = &GLProgramBackEnd::CompileVertexProgram;
        b.pCompileFragmentProgram       = &GLProgramBackEnd::CompileFragmentProgram;
        b.pCreateGenericVertexProgram   = &GLProgramBackEnd::CreateGenericVertexProgram;
        b.pCreateSpecialVertexProgram   = &GLProgramBackEnd::CreateSpecialVertexProgram;
        b.pCreateGenericFragmentProgram = &GLProgramBackEnd::CreateGenericFragmentProgram;
        b.pCreateSpecialFragmentProgram = &GLProgramBackEnd::CreateSpecialFragmentProgram;
        // Generic and special linked programs share one function, as both are refused alike.
        b.pCreateGenericLinkedProgram   = &GLProgramBackEnd::CreateLinkedProgram;
        b.pCreateSpecialLinkedProgram   = &GLProgramBackEnd::CreateLinkedProgram;
        b.pDestroyVertexProgram         = &GLProgramBackEnd::DestroyVertexProgram;
        b.pDestroyFragmentProgram       = &GLProgramBackEnd::DestroyFragmentProgram;
        b.pDestroyLinkedProgram         = &GLProgramBackEnd::DestroyLinkedProgram;
        return b;
    }();
    return &oBackEnd;
}

}} // namespace Corvane::EngineCore
