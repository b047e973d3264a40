#include "support/D3DStandIn.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/HlslProgramTexts.h"
#include "support/TempTree.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Strings = std::vector<std::string>;

namespace {

// Warnings are kept with their category in front, as in "2 Special vertex program creation failed
// : ...", so one string comparison checks both the number and the text.
Strings aWarnings;
void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + " " + p); }

// A device of driver 4 or 5 whose window render target's context holds the stand-in's device
class D3DDevice : public GFXDeviceTestAccess
{
public:
    D3DDevice( Driver e, D3DStandIn &s, uint32_t iFeatureLevel = D3D_FEATURE_LEVEL_11_0 )
    {
        SetDriver(e);
        // The call returns the back end registered for this driver until now. It is kept for the
        // destructor, or later tests would go on with the one installed here.
        pOldBackEnd = SetProgramBackEnd(e, e == kDriverDirect3D9 ? GetDirect3D9ProgramBackEnd() : GetDirect3D11ProgramBackEnd());
        pTarget = Memory::New<GFXRenderTarget>();
        pTarget->pDeviceContext = Memory::New<GFXDeviceContext>();
        // One of the two device pointers is filled and the other stays null, so work sent to the
        // wrong API finds no device.
        pTarget->pDeviceContext->pD3D9Device = e == kDriverDirect3D9 ? s.Device9() : nullptr;
        pTarget->pDeviceContext->pD3D11Device = e == kDriverDirect3D11 ? s.Device11() : nullptr;
        pTarget->pDeviceContext->iD3D11FeatureLevel = iFeatureLevel;
        pDefaultRenderTarget = pTarget;
        // Special fragment programs with requirements are all available
        MutableCaps().bVertexPrograms = MutableCaps().bFragmentPrograms = true;
        MutableCaps().bRectangleTextures = MutableCaps().bVolumeTextures = true;
        MutableCaps().iMaxFragmentProgramAluInstructions = 128;
        MutableCaps().iMaxFragmentProgramTexInstructions = 16;
        MutableCaps().iMaxTextureUnits = 8;
        MutableCaps().iMaxVertexProgramParameters = 256;
        MutableCaps().iVersion = 14;
    }
    ~D3DDevice( )
    {
        DestroyVertexPrograms();
        DestroyFragmentPrograms();
        DestroyLinkedPrograms();
        pDefaultRenderTarget = nullptr;
        pTarget->Release();
        SetProgramBackEnd(eDriver, pOldBackEnd);
    }
    using GFXDevice::FindVertexProgram;
    using GFXDevice::FindFragmentProgram;
    using GFXDevice::FindLinkedProgram;

    // Allocated by the constructor and released by the destructor. It is public because a test
    // reaches through it to take the Direct3D device away.
    GFXRenderTarget *pTarget = nullptr;
    const ProgramBackEnd *pOldBackEnd = nullptr;
};

class D3DPrograms : public ::testing::Test
{
protected:
    // Routes warnings to the collector and points the work path into the temporary tree, so that
    // dumped shader texts land under w/Shaders, where the tests look for them.
    void SetUp( ) override
    {
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        t.AddFolder("w");
        Kernel::GetInstance()->SetWorkPath(String((t.Root() + "/w/").c_str()));
    }
    // The callback and the work path are process-wide, so both are reset here; otherwise later
    // tests would still write to this collector and this folder.
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->SetWorkPath(String());
    }
    VelmoTest::TempTree t;
    D3DStandIn s;
};

// One row of the creator table
struct Row
{
    GFXDevice::Driver   eDriver;
    bool                bSpecial;
    bool                bFragment;
    uint64_t            iId;
    // The creator test also cuts the shader profile out of this text, so "main " followed by a
    // six-character profile has to stay in it.
    const char         *pCompile;      // the compile call journalled (before the dump note)
    const char         *pWarning;      // the failure's warning, without the identifier (null: none)
    bool                bMarker;       // a failure stores the failed marker
};

// Two drivers, generic or special, vertex or fragment: eight rows. The rows are not symmetrical.
// Generic Direct3D 9 programs fail without a warning and without a marker, while the special
// Direct3D 11 fragment program stores the marker but warns of nothing.
const Row kRows[] =
{
    { GFXDevice::kDriverDirect3D9,  false, false, 0x3e07,     "D3DXCompileShader main vs_3_0 0",     nullptr, false },
    { GFXDevice::kDriverDirect3D9,  true,  false, 3,          "D3DXCompileShader main vs_3_0 0",     "2 Created special vertex program failed : ", true },
    { GFXDevice::kDriverDirect3D9,  false, true,  0x40001101, "D3DXCompileShader main ps_3_0 0",     nullptr, false },
    { GFXDevice::kDriverDirect3D9,  true,  true,  3,          "D3DXCompileShader main ps_3_0 0",     "2 Created special fragment program failed : ", true },
    { GFXDevice::kDriverDirect3D11, false, false, 0x3e07,     "D3DCompile main vs_4_0 4096",         "2 Generic vertex program creation failed : ", true },
    { GFXDevice::kDriverDirect3D11, true,  false, 3,          "D3DCompile main vs_4_0 4096",         "2 Special vertex program creation failed : ", true },
    { GFXDevice::kDriverDirect3D11, false, true,  0x40001101, "D3DCompile main ps_4_0 4096",         "2 Generic fragment program creation failed : ", true },
    { GFXDevice::kDriverDirect3D11, true,  true,  3,          "D3DCompile main ps_4_0 4096",         nullptr, true },
};

std::string Name( const Row &r )
{
    char a[96];
    std::snprintf(a, sizeof a, "%s %s %s", r.eDriver == GFXDevice::kDriverDirect3D9 ? "Direct3D 9" : "Direct3D 11",
                  r.bSpecial ? "special" : "generic", r.bFragment ? "fragment" : "vertex");
    return a;
}

// Prints the identifier in two 32-bit halves, as the warnings do: 0x40001101 becomes
// 0x0000000040001101. That is 18 characters and the terminator, which fits the 24 bytes.
std::string IdText( uint64_t i )
{
    char a[24];
    std::snprintf(a, sizeof a, "0x%08x%08x", unsigned(i >> 32), unsigned(i));
    return a;
}

// Picks one of the four creators from the row's two flags, so the scenarios below can treat all
// rows alike. A null pCode means that no precompiled code is offered.
bool Create( D3DDevice &d, const Row &r, const Buffer *pCode )
{
    if (r.bFragment) return r.bSpecial ? d.CreateSpecialFragmentProgram(r.iId, pCode) : d.CreateGenericFragmentProgram(r.iId, pCode);
    return r.bSpecial ? d.CreateSpecialVertexProgram(r.iId, pCode) : d.CreateGenericVertexProgram(r.iId, pCode);
}

// Gives 0 when the cache has no entry, which the test tells apart from an entry holding
// kProgramFailed. The first means the creator will try again, the second that it has given up.
GFXHandle DeviceID( D3DDevice &d, const Row &r )
{
    if (r.bFragment) { const GFXDevice::FragmentProgram *p = d.FindFragmentProgram(r.bSpecial, r.iId); return p ? p->iDeviceID : 0; }
    const GFXDevice::VertexProgram *p = d.FindVertexProgram(r.bSpecial, r.iId);
    return p ? p->iDeviceID : 0;
}

} // namespace

// Runs each row through five scenarios, 40 passes in all, and works out the expected journal from
// the row instead of listing it by hand.
TEST_F(D3DPrograms, CreatorTableRowByRow)
{
    enum Scenario { kCompiles, kCompileFails, kCreationFails, kCodeRejected, kCodeAccepted };
    Buffer oCode;
    // Three bytes, without the string's terminator; the size shows up again in the journal as
    // "D3DXCreateBuffer 3".
    oCode.AddData(3, "PRE");
    for (const Row &r : kRows)
        for (Scenario e : { kCompiles, kCompileFails, kCreationFails, kCodeRejected, kCodeAccepted })
        {
            SCOPED_TRACE(Name(r) + ", scenario " + std::to_string(int(e)));
            s.aCalls.clear();
            aWarnings.clear();
            s.bCompileFails = e == kCompileFails;
            s.bCreateFails = e == kCreationFails;
            s.sRejectedCode = e == kCodeRejected ? "PRE" : "";
            char aName[22];
            GFXDevice::FormatProgramName(r.bSpecial ? 'S' : 'G', r.iId, r.bFragment, aName);
            s.sDumpPath = t.Path(std::string("w/Shaders/") + aName);
            // The scenarios of a row share one file name. A dump left by the previous pass would
            // break the check that accepted precompiled code writes none.
            std::remove(s.sDumpPath.c_str());
            // A new device for each scenario starts with empty program caches. With an old one the
            // creator would find the earlier entry and call nothing.
            auto d = std::make_unique<D3DDevice>(r.eDriver, s);
            d->EnableShadersDumping(true);
            // Both counters are read before the creator runs, because the checks below compare
            // against them and not against fixed numbers.
            const uint32_t iCompiledBefore = d->FrameCount(GFXDeviceTestAccess::kStatCompiledShaders);
            const uint64_t iDeviceBytes = Memory::GetDeviceAllocSize();

            const bool bCode = e == kCodeRejected || e == kCodeAccepted;
            const bool bResult = Create(*d, r, bCode ? &oCode : nullptr);
            const char *pCreate = r.bFragment ? "CreatePixelShader" : "CreateVertexShader";
            const std::string sCompile = std::string(r.pCompile) + " dumped";
            // Takes the six characters after "main ". In "D3DCompile main vs_4_0 4096 dumped" the
            // word starts at 11, so the cut starts at 16 and gives "vs_4_0".
            const std::string sProfile = sCompile.substr(sCompile.find("main ") + 5, 6);
            const std::string sCompiled = std::string(pCreate) + " hlsl " + sProfile;
            Strings aExpected;
            // Direct3D 9 first copies precompiled code into a D3DX buffer, Direct3D 11 passes it
            // on directly. Rejected code on Direct3D 9 thus gives four entries: buffer, refused
            // create, compile, create.
            if (bCode && r.eDriver == GFXDevice::kDriverDirect3D9) aExpected.push_back("D3DXCreateBuffer 3");
            if (bCode) aExpected.push_back(std::string(pCreate) + " PRE");
            if (e != kCodeAccepted) aExpected.push_back(sCompile);
            if (e != kCompileFails && e != kCodeAccepted) aExpected.push_back(sCompiled);
            EXPECT_EQ(s.aCalls, aExpected);

            // Rejected code still counts as success, since the compiled text takes its place.
            // Failure is left to the two scenarios that break the compilation or the creation.
            const bool bSucceeds = e != kCompileFails && e != kCreationFails;
            EXPECT_EQ(bResult, bSucceeds);
            const GFXHandle h = DeviceID(*d, r);
            if (bSucceeds)
            {
                EXPECT_NE(h, 0u);
                EXPECT_NE(h, GFXDevice::kProgramFailed);
                EXPECT_TRUE(aWarnings.empty());
                // One more compiled shader is counted for any success, including accepted
                // precompiled code that never went through the compiler.
                EXPECT_EQ(d->FrameCount(GFXDeviceTestAccess::kStatCompiledShaders), iCompiledBefore + 1);
                // The precompiled code, when accepted, goes without text and dump
                EXPECT_EQ(t.Exists(std::string("w/Shaders/") + aName), e != kCodeAccepted);
                if (!r.bFragment)
                {
                    const GFXDevice::VertexProgram *v = d->FindVertexProgram(r.bSpecial, r.iId);
                    ASSERT_NE(v->pByteCode, nullptr);
                    // The kept code is raw bytes, so the string is built from pointer and size
                    // rather than up to a terminator.
                    const std::string sKept(reinterpret_cast<const char *>(v->pByteCode->GetData()), v->pByteCode->GetDataSize());
                    EXPECT_EQ(sKept, e == kCodeAccepted ? "PRE" : sCompiled.substr(sCompiled.find("hlsl")));
                    // Both drivers keep the vertex code, but the separate size is filled for
                    // Direct3D 11 alone. There it is 3 for "PRE" and 11 for "hlsl vs_4_0"; on
                    // Direct3D 9 it stays 0.
                    EXPECT_EQ(v->iByteCodeSize, r.eDriver == GFXDevice::kDriverDirect3D11 ? sKept.size() : 0u);
                }
            }
            else
            {
                // Without a marker there is no usable handle and DeviceID gives 0. The second
                // creation below depends on this difference.
                EXPECT_EQ(h, r.bMarker ? GFXDevice::kProgramFailed : 0u);
                EXPECT_EQ(aWarnings, r.pWarning ? Strings { r.pWarning + IdText(r.iId) } : Strings { });
                EXPECT_EQ(d->FrameCount(GFXDeviceTestAccess::kStatCompiledShaders), iCompiledBefore);
            }
            // The Direct3D creators count nothing in the device memory
            EXPECT_EQ(Memory::GetDeviceAllocSize(), iDeviceBytes);

            // Looked up first: an entry answers at once; no entry tries again
            s.aCalls.clear();
            // With the failure switches off, a second attempt would succeed if it were made. A
            // false answer can then come from the stored marker alone.
            s.bCompileFails = s.bCreateFails = false;
            const bool bAgain = Create(*d, r, nullptr);
            if (bSucceeds || r.bMarker)
            {
                EXPECT_EQ(bAgain, bSucceeds);
                EXPECT_TRUE(s.aCalls.empty());
            }
            else
            {
                EXPECT_TRUE(bAgain);
                // The retry is a full one: one compile entry and one create entry.
                EXPECT_EQ(s.aCalls.size(), 2u);
            }
        }
    // The device of each scenario has been destroyed by now, so a count above zero would mean a
    // shader or buffer that its destructor missed.
    EXPECT_EQ(s.GetLiveObjects(), 0);
}

// Checks which source text a special program gets on Direct3D 11: a stored HLSL text if there is
// one, else the ARB assembly translated to HLSL, else the program fails.
TEST_F(D3DPrograms, StoredTextsComeBeforeTranslation)
{
    struct Case { bool bFragment; uint64_t iId; enum { kStored, kTranslated, kFails } e; };
    const Case kCases[] =
    {
        { true, 13, Case::kStored }, { false, 5, Case::kStored }, { false, 21, Case::kStored },
        { true, 4, Case::kTranslated }, { true, 0x10006, Case::kTranslated },
        { true, 98, Case::kFails }, { false, 56, Case::kFails },
    };
    // Opens the translator and the assembly generator to the test, so the expected text comes from
    // the same functions and not from a copy.
    class Device : public D3DDevice
    {
    public:
        using D3DDevice::D3DDevice;
        using GFXDevice::TranslateProgramString_ARB_to_HLSL;
        using GFXDevice::GenSpecialFragmentProgramString_ARBFP;
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(std::string(c.bFragment ? "fragment " : "vertex ") + IdText(c.iId));
        char aName[22];
        GFXDevice::FormatProgramName('S', c.iId, c.bFragment, aName);
        const std::string sDump = std::string("w/Shaders/") + aName;
        std::remove(t.Path(sDump).c_str());
        s.aCalls.clear();
        auto d = std::make_unique<Device>(GFXDevice::kDriverDirect3D11, s);
        d->EnableShadersDumping(true);
        const bool bResult = c.bFragment ? d->CreateSpecialFragmentProgram(c.iId, nullptr) : d->CreateSpecialVertexProgram(c.iId, nullptr);
        if (c.e == Case::kFails)
        {
            // Neither a stored nor an assembly text: the failed marker, nothing compiled
            EXPECT_FALSE(bResult);
            // The entry is used without a null check because a failed special program on Direct3D
            // 11 leaves one behind, holding the marker.
            const GFXHandle h = c.bFragment ? d->FindFragmentProgram(true, c.iId)->iDeviceID : d->FindVertexProgram(true, c.iId)->iDeviceID;
            EXPECT_EQ(h, GFXDevice::kProgramFailed);
            EXPECT_TRUE(s.aCalls.empty());
            continue;
        }
        ASSERT_TRUE(bResult);
        ASSERT_TRUE(t.Exists(sDump));
        // The dump holds the text handed to the compiler, so reading it back shows which source
        // was chosen.
        const std::string sCompiled = t.Read(sDump);
        // The translated branch calls the fragment generator whatever bFragment says, which fits
        // because both kTranslated rows are fragment programs. A vertex row would need its own
        // branch.
        if (c.e == Case::kStored)
            EXPECT_EQ(sCompiled, c.bFragment ? VelmoTest::HlslLookups::GenSpecialFragmentProgramString_HLSL(c.iId) : VelmoTest::HlslLookups::GenSpecialVertexProgramString_HLSL(c.iId));
        else
            EXPECT_EQ(sCompiled, d->TranslateProgramString_ARB_to_HLSL(c.iId, d->GenSpecialFragmentProgramString_ARBFP(c.iId)));
    }
    EXPECT_EQ(s.GetLiveObjects(), 0);
}

// Levels 9.1 and 9.2 share the level_9_1 profiles, 9.3 has its own, and from 10.0 up the plain 4_0
// profiles are used, even on an 11.0 device.
TEST_F(D3DPrograms, Direct3D11ProfileFollowsTheFeatureLevel)
{
    struct Case { uint32_t iLevel; const char *pVertex; const char *pFragment; };
    const Case kCases[] =
    {
        { D3D_FEATURE_LEVEL_9_1,  "vs_4_0_level_9_1", "ps_4_0_level_9_1" },
        { D3D_FEATURE_LEVEL_9_2,  "vs_4_0_level_9_1", "ps_4_0_level_9_1" },
        { D3D_FEATURE_LEVEL_9_3,  "vs_4_0_level_9_3", "ps_4_0_level_9_3" },
        { D3D_FEATURE_LEVEL_10_0, "vs_4_0", "ps_4_0" },
        { D3D_FEATURE_LEVEL_11_0, "vs_4_0", "ps_4_0" },
    };
    for (const Case &c : kCases)
    {
        D3DDevice d(GFXDevice::kDriverDirect3D11, s, c.iLevel);
        s.aCalls.clear();
        // These programs are locals and never enter the device's caches. The device's destructor
        // does not know them, so the test destroys them itself.
        GFXDevice::VertexProgram v;
        GFXDevice::FragmentProgram f;
        EXPECT_TRUE(d.CompileVertexProgram(v, "void main() {}", nullptr));
        EXPECT_TRUE(d.CompileFragmentProgram(f, "void main() {}", nullptr));
        EXPECT_EQ(s.aCalls, (Strings { std::string("D3DCompile main ") + c.pVertex + " 4096", std::string("CreateVertexShader hlsl ") + c.pVertex,
                                       std::string("D3DCompile main ") + c.pFragment + " 4096", std::string("CreatePixelShader hlsl ") + c.pFragment }));
        EXPECT_TRUE(d.DestroyVertexProgram(v.iDeviceID));
        EXPECT_TRUE(d.DestroyFragmentProgram(f.iDeviceID));
        // DestroyVertexProgram receives just the handle, so the code copy attached to the program
        // is a separate allocation and is freed here.
        if (v.pByteCode) Memory::Delete(v.pByteCode);
    }
    EXPECT_EQ(s.GetLiveObjects(), 0);
}

TEST_F(D3DPrograms, Direct3D11CompilerFallsBackToD3DX11ElseFails)
{
    GFXDevice::FragmentProgram f;
    // Hides D3DCompile. The D3DX 11 compiler then gets the same entry point, profile and flags, as
    // the journal shows.
    s.bNoD3DCompile = true;
    {
        D3DDevice d(GFXDevice::kDriverDirect3D11, s);
        EXPECT_TRUE(d.CompileFragmentProgram(f, "float4 main() : COLOR { return 0; }", nullptr));
        EXPECT_EQ(s.aCalls, (Strings { "D3DX11CompileFromMemory main ps_4_0 4096", "CreatePixelShader hlsl ps_4_0" }));
        EXPECT_TRUE(d.DestroyFragmentProgram(f.iDeviceID));
    }
    s.bNoD3DX11Compile = true;
    s.aCalls.clear();
    {
        D3DDevice d(GFXDevice::kDriverDirect3D11, s);
        EXPECT_FALSE(d.CompileFragmentProgram(f, "float4 main() : COLOR { return 0; }", nullptr));
        EXPECT_TRUE(s.aCalls.empty());
        // The same program object was compiled and destroyed in the block above, so this zero is
        // not simply its initial value.
        EXPECT_EQ(f.iDeviceID, 0u);
    }
}

TEST_F(D3DPrograms, AssemblyIsAcceptedOnDirect3D9AndRefusedOnDirect3D11)
{
    {
        D3DDevice d(GFXDevice::kDriverDirect3D9, s);
        GFXDevice::VertexProgram v;
        GFXDevice::FragmentProgram f;
        // A text that starts with a shader version goes to the assembler instead of the HLSL
        // compiler, as the "D3DXAssembleShader" entries confirm.
        EXPECT_TRUE(d.CompileVertexProgram(v, "vs_2_0\nmov oPos, v0\n", nullptr));
        EXPECT_TRUE(d.CompileFragmentProgram(f, "ps_2_0\nmov oC0, c0\n", nullptr));
        EXPECT_EQ(s.aCalls, (Strings { "D3DXAssembleShader 0", "CreateVertexShader asm", "D3DXAssembleShader 0", "CreatePixelShader asm" }));
        EXPECT_TRUE(d.DestroyVertexProgram(v.iDeviceID));
        EXPECT_TRUE(d.DestroyFragmentProgram(f.iDeviceID));
        EXPECT_FALSE(d.DestroyFragmentProgram(0));
        // Zero is refused for a fragment program but accepted for a linked one.
        EXPECT_TRUE(d.DestroyLinkedProgram(0));
        Memory::Delete(v.pByteCode);
    }
    s.aCalls.clear();
    {
        D3DDevice d(GFXDevice::kDriverDirect3D11, s);
        GFXDevice::VertexProgram v;
        GFXDevice::FragmentProgram f;
        // Refused before any library call: the journal stays empty, so the text never reaches a
        // compiler.
        EXPECT_FALSE(d.CompileVertexProgram(v, "vs_4_0\nmov o0, v0\n", nullptr));
        EXPECT_FALSE(d.CompileFragmentProgram(f, "ps_4_0\nmov o0, v0\n", nullptr));
        EXPECT_TRUE(s.aCalls.empty());
    }
    EXPECT_EQ(s.GetLiveObjects(), 0);
}

// A linked pair is a cache entry that joins an existing vertex and fragment program. Creating it
// compiles nothing, but both programs must already be there.
TEST_F(D3DPrograms, LinkedPairsReferToTheVertexCode)
{
    for (GFXDevice::Driver e : { GFXDevice::kDriverDirect3D9, GFXDevice::kDriverDirect3D11 })
    {
        D3DDevice d(e, s);
        const uint128 kGeneric = GFXDevice::GetLinkedProgramID(0x3e07, 0x40001101);
        EXPECT_FALSE(d.CreateGenericLinkedProgram(kGeneric));                  // neither program exists
        ASSERT_TRUE(d.CreateGenericVertexProgram(0x3e07, nullptr));
        // The vertex program alone is not enough. These early failures leave no marker either,
        // because the same identifier succeeds once the fragment program exists.
        EXPECT_FALSE(d.CreateGenericLinkedProgram(kGeneric));
        ASSERT_TRUE(d.CreateGenericFragmentProgram(0x40001101, nullptr));
        s.aCalls.clear();
        EXPECT_TRUE(d.CreateGenericLinkedProgram(kGeneric));
        EXPECT_TRUE(s.aCalls.empty());                                         // nothing compiles
        const GFXDevice::LinkedProgram *l = d.FindLinkedProgram(false, kGeneric);
        ASSERT_NE(l, nullptr);
        // The pointers are equal: the pair borrows the vertex program's code and holds no copy.
        // Freeing it through the pair as well would release it twice.
        EXPECT_EQ(l->pByteCode, d.FindVertexProgram(false, 0x3e07)->pByteCode);
        EXPECT_EQ(l->iEntryCount, 0u);

        const uint128 kSpecial = GFXDevice::GetLinkedProgramID(3, 3);
        EXPECT_FALSE(d.CreateSpecialLinkedProgram(kSpecial));
        ASSERT_TRUE(d.CreateSpecialVertexProgram(3, nullptr));
        ASSERT_TRUE(d.CreateSpecialFragmentProgram(3, nullptr));
        EXPECT_TRUE(d.CreateSpecialLinkedProgram(kSpecial));
        EXPECT_TRUE(d.CreateSpecialLinkedProgram(kSpecial));                    // already there
        // Two successful calls leave one entry, so the second was answered from the cache.
        EXPECT_EQ(d.GetProgramCaches().oSpecialLinked.GetCount(), 1u);
        EXPECT_TRUE(d.DestroyLinkedProgram(1));
    }
    EXPECT_EQ(s.GetLiveObjects(), 0);
}

TEST_F(D3DPrograms, AGenericDirect3D9ProgramThatFailsIsTriedAgainOnTheNextDraw)
{
    D3DDevice d(GFXDevice::kDriverDirect3D9, s);
    s.bCompileFails = true;
    EXPECT_FALSE(d.CreateGenericVertexProgram(0x3e07, nullptr));
    EXPECT_FALSE(d.CreateGenericVertexProgram(0x3e07, nullptr));
    // Two failed calls give two compile entries. With a stored marker the second call would have
    // added nothing.
    EXPECT_EQ(s.aCalls.size(), 2u);
    s.bCompileFails = false;
    EXPECT_TRUE(d.CreateGenericVertexProgram(0x3e07, nullptr));
    // Destroying the programs releases the shader objects and the code copies
    d.DestroyVertexPrograms();
    // The device is still in scope here, so the release is the work of DestroyVertexPrograms and
    // not of the destructor.
    EXPECT_EQ(s.GetLiveObjects(), 0);
    EXPECT_EQ(d.GetProgramCaches().oGenericVertex.GetCount(), 0u);
}

TEST_F(D3DPrograms, WithoutADeviceNothingCompiles)
{
    D3DDevice d(GFXDevice::kDriverDirect3D9, s);
    // The context stays and just its device pointer is cleared, so the compile path itself has to
    // notice the missing device.
    d.pTarget->pDeviceContext->pD3D9Device = nullptr;
    GFXDevice::FragmentProgram f;
    EXPECT_FALSE(d.CompileFragmentProgram(f, "float4 main() : COLOR { return 0; }", nullptr));
    EXPECT_FALSE(d.CreateGenericFragmentProgram(0x100, nullptr));
    EXPECT_TRUE(s.aCalls.empty());
}
