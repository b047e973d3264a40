/*
 * Runs the OpenGL program back-end on the ARB program entry points that ArbProgramHarness
 * resolves, and checks what it creates, logs, caches and deletes. The fixture changes the global
 * GLEntryPoints table so that three entries are local substitutes, which count or alter a call and
 * pass it on to the driver. The tests read the back-end's behaviour from the file-level counters
 * and lists that these substitutes and the log callbacks fill. SetUp must clear that shared state
 * before a test, and TearDown must destroy the programs before it puts the old table back.
 */
#include "support/ArbProgramHarness.h"
#include "support/TestNeeds.h"
#include "support/GFXDeviceTestAccess.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The log callbacks have no parameter for a user pointer, so the captured text goes to file-level
// lists, which SetUp clears between tests.
std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.emplace_back(p); }
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Substitutes that count and steer the driver's answers
GLEntryPoints::PFN_glGetProgramivARB    pRealGetProgramiv   = nullptr;
// The driver's functions behind the substitutes below, which call them directly; SetUp has to load
// them before a program call goes through the table.
GLEntryPoints::PFN_glProgramStringARB   pRealProgramString  = nullptr;
GLEntryPoints::PFN_glDeleteProgramsARB  pRealDeletePrograms = nullptr;
// While set, the native-limits query answers 0, so a program that compiled well looks too large
// for the hardware.
bool bOverNativeLimits = false;
// Counts the program texts handed to the driver, so it also counts compiles that fail.
int iProgramStrings = 0;
// Deleted names in the order of their deletion; one test compares the order too.
std::vector<GLuint> aDeleted;

void GLAPIENTRY GetProgramiv( GLenum eTarget, GLenum e, GLint *p )
{
    // The driver answers first, so that the other queries keep their real values and just the
    // native-limits answer is replaced.
    pRealGetProgramiv(eTarget, e, p);
    if (bOverNativeLimits && e == GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB) *p = 0;
}
void GLAPIENTRY ProgramString( GLenum eTarget, GLenum eFormat, GLsizei n, const void *p ) { ++iProgramStrings; pRealProgramString(eTarget, eFormat, n, p); }
void GLAPIENTRY DeletePrograms( GLsizei n, const GLuint *p ) { aDeleted.insert(aDeleted.end(), p, p + n); pRealDeletePrograms(n, p); }

class GLProgramsMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // Without a harness bInstalled stays false, so TearDown does not restore a table that was
        // never saved.
        if (!ArbProgramHarness::Get()) return;
        oSaved = GLEntryPoints::oTable;
        GLEntryPoints &gl = GLEntryPoints::oTable;
        const auto Load = []( auto &f, const char *pName ) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(ArbProgramHarness::GetProcAddress(pName)); };
        Load(gl.glGenProgramsARB, "glGenProgramsARB");
        Load(gl.glBindProgramARB, "glBindProgramARB");
        // These three go to the pReal pointers, not to the table, whose entries receive the
        // substitutes further down.
        Load(pRealProgramString, "glProgramStringARB");
        Load(pRealGetProgramiv, "glGetProgramivARB");
        Load(pRealDeletePrograms, "glDeleteProgramsARB");
        Load(gl.glGetIntegerv, "glGetIntegerv");
        Load(gl.glGetString, "glGetString");
        gl.glProgramStringARB = &ProgramString;
        gl.glGetProgramivARB = &GetProgramiv;
        gl.glDeleteProgramsARB = &DeletePrograms;
        bOverNativeLimits = false;
        iProgramStrings = 0;
        aDeleted.clear();
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        // The back-end is registered on the class, not on this device, so the previous one is kept
        // for TearDown to register again.
        pPrevious = GFXDevice::SetProgramBackEnd(GFXDevice::kDriverOpenGL, GetOpenGLProgramBackEnd());
        d->SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &k = d->MutableCaps();
        k.bVertexPrograms = k.bFragmentPrograms = k.bRectangleTextures = k.bVolumeTextures = true;
        k.iMaxTextureUnits = 8;
        k.iMaxVertexProgramParameters = 256;
        k.iMaxFragmentProgramAluInstructions = 128;
        k.iMaxFragmentProgramTexInstructions = 16;
        k.iVersion = 14;
        bInstalled = true;
    }
    void TearDown( ) override
    {
        if (!bInstalled) return;
        // The deletions must still go through the loaded entries; once oSaved is back, they would
        // reach whatever the table held before the test.
        d->DestroyVertexPrograms();
        d->DestroyFragmentPrograms();
        d.reset();
        GFXDevice::SetProgramBackEnd(GFXDevice::kDriverOpenGL, pPrevious);
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        GLEntryPoints::oTable = oSaved;
    }
    // Held by pointer so that TearDown can end the device before it restores the back-end and the
    // table; a plain member would outlive both steps.
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
    GLEntryPoints oSaved;
    const GFXDevice::ProgramBackEnd *pPrevious = nullptr;
    bool bInstalled = false;
};

} // namespace

TEST_F(GLProgramsMesa, GenericProgramsAreCreatedCountedAndDestroyed)
{
    VELMO_MESA_HARNESS(h)
    (void)h;
    // Baselines, so that the checks measure what these two programs add, whatever was allocated
    // before.
    const uint32_t iSize = Memory::GetDeviceAllocSize(), iCount = Memory::GetDeviceAllocCount();
    ASSERT_TRUE(d->CreateGenericVertexProgram(0, nullptr));
    ASSERT_TRUE(d->CreateGenericFragmentProgram(0x100, nullptr));
    ASSERT_EQ(aMessages.size(), 2u);
    int a[6] = { };
    char cEnd = 0;
    // Six conversions are five numbers and the closing character. sscanf would count a wrong
    // character as well, so cEnd is compared separately.
    EXPECT_EQ(std::sscanf(aMessages[0].c_str(), "Created generic vertex program %d : 0x0000000000000000 (Ins:%d, Par:%d, Tmp:%d, Mat:%d%c",
                          &a[0], &a[1], &a[2], &a[3], &a[4], &cEnd), 6) << aMessages[0];
    EXPECT_GT(a[0], 0);
    EXPECT_GT(a[1], 0);
    EXPECT_EQ(a[4], 0);
    EXPECT_EQ(cEnd, ')');
    EXPECT_EQ(std::sscanf(aMessages[1].c_str(), "Created generic fragment program : 0x0000000000000100 (ALUIns:%d, TEXIns:%d, TEXInd:%d, Par:%d, Att:%d, Tmp:%d%c",
                          &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &cEnd), 7) << aMessages[1];
    EXPECT_GT(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_GT(a[4], 0);
    const GFXDevice::VertexProgram *v = d->GetProgramCaches().oGenericVertex.Get(0);
    const GFXDevice::FragmentProgram *f = d->GetProgramCaches().oGenericFragment.Get(0x100);
    ASSERT_TRUE(v && f);
    EXPECT_GT(v->iInstructions, 0);
    EXPECT_GT(v->iLength, 0);
    EXPECT_GT(f->iAluInstructions, 0);
    // Device memory grows by the iLength of both programs, booked as one allocation for each of
    // them.
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize + v->iLength + f->iLength);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount + 2);
    EXPECT_EQ(d->FrameCount(GFXDeviceTestAccess::kStatCompiledShaders), 2u);
    EXPECT_GE(d->FrameTime(GFXDeviceTestAccess::kStatCompileTime), 0.0f);
    // Copied out first, because v and f point at cached programs and must not be read after the
    // destruction.
    const GFXHandle iVertexName = v->iDeviceID, iFragmentName = f->iDeviceID;
    d->DestroyVertexPrograms();
    d->DestroyFragmentPrograms();
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize);
    EXPECT_EQ(aDeleted, (std::vector<GLuint>{ GLuint(iVertexName), GLuint(iFragmentName) }));
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(GLProgramsMesa, SyntaxErrorWarnsWithTheDriverTextAndDeletesTheName)
{
    VELMO_MESA_HARNESS(h)
    (void)h;
    GFXDevice::VertexProgram v;
    EXPECT_FALSE(d->CompileVertexProgram(v, "!!ARBvp1.0\nMOV result.position, nothing;\nEND", nullptr));
    ASSERT_EQ(aWarnings.size(), 1u);
    unsigned iName = 0;
    int iLine = -1;
    // Only the name is converted, so a result of 1 says nothing about the text behind it; the line
    // number is searched for separately.
    EXPECT_EQ(std::sscanf(aWarnings[0].c_str(), "Vertex Program Compilation error (0x%8x) : \"", &iName), 1) << aWarnings[0];
    // The last match is taken, because the driver's own text stands before it and could contain a
    // similar piece.
    const size_t iLinePos = aWarnings[0].rfind("\" (line ");
    ASSERT_NE(iLinePos, std::string::npos) << aWarnings[0];
    EXPECT_EQ(std::sscanf(aWarnings[0].c_str() + iLinePos, "\" (line %d)", &iLine), 1);
    EXPECT_GT(iLine, 0);
    EXPECT_EQ(aDeleted.size(), 1u);
    EXPECT_EQ(v.iDeviceID, 0u);
    GFXDevice::FragmentProgram f;
    EXPECT_FALSE(d->CompileFragmentProgram(f, "!!ARBfp1.0\nFOO;\nEND", nullptr));
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[1].rfind("Fragment Program Compilation error (0x", 0), 0u) << aWarnings[1];
    EXPECT_EQ(aDeleted.size(), 2u);
    EXPECT_EQ(d->FrameCount(GFXDeviceTestAccess::kStatCompiledShaders), 0u);
}

TEST_F(GLProgramsMesa, OverNativeLimitsKeepsVertexAndRefusesFragmentPrograms)
{
    VELMO_MESA_HARNESS(h)
    (void)h;
    bOverNativeLimits = true;
    EXPECT_TRUE(d->CreateSpecialVertexProgram(58, nullptr));
    // std::count compares whole strings, so the space at the end of the expected text matters; the
    // fragment message below has none.
    EXPECT_EQ(std::count(aWarnings.begin(), aWarnings.end(), "Vertex Program under native limits "), 1);
    EXPECT_FALSE(d->CreateSpecialFragmentProgram(6, nullptr));
    EXPECT_EQ(std::count(aWarnings.begin(), aWarnings.end(), "Fragment Program under native limits"), 1);
    EXPECT_EQ(d->GetSpecialFragmentProgramDeviceID(6), GFXDevice::kProgramFailed);
    // The one deletion is the refused fragment program; the vertex program was kept in spite of
    // its warning.
    EXPECT_EQ(aDeleted.size(), 1u);
    // The failed marker answers at once, without a compile
    const int iBefore = iProgramStrings;
    EXPECT_FALSE(d->CreateSpecialFragmentProgram(6, nullptr));
    EXPECT_TRUE(d->CreateSpecialVertexProgram(58, nullptr));
    EXPECT_EQ(iProgramStrings, iBefore);
    // A number without a text stores the failed marker too
    EXPECT_FALSE(d->CreateSpecialFragmentProgram(46, nullptr));
    EXPECT_EQ(d->GetSpecialFragmentProgramDeviceID(46), GFXDevice::kProgramFailed);
}

TEST_F(GLProgramsMesa, FailingGenericProgramCompilesOncePerFrame)
{
    VELMO_MESA_HARNESS(h)
    (void)h;
    bOverNativeLimits = true;       // every fragment program is refused
    for (int iFrame = 0; iFrame < 3; ++iFrame)
    {
        // The counters run on through all frames, so each frame is measured as a difference.
        const int iBefore = iProgramStrings;
        const size_t iWarnings = aWarnings.size();
        for (int i = 0; i < 100; ++i) EXPECT_FALSE(d->CreateGenericFragmentProgram(0x100, nullptr));
        EXPECT_EQ(iProgramStrings - iBefore, 1) << "frame " << iFrame;
        EXPECT_EQ(aWarnings.size() - iWarnings, 1u) << "frame " << iFrame;
        // The refused program is not in the cache, so the limit of one compile per frame cannot
        // come from a cached entry.
        EXPECT_EQ(d->GetProgramCaches().oGenericFragment.GetCount(), 0u);
        // Ends the frame, after which the program may be tried once more: three frames with 100
        // requests each make three compiles.
        d->Swap();
    }
}
