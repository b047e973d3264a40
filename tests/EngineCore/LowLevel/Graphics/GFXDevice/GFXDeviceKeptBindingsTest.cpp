// Programs and vertex streams kept bound between like OpenGL draws (recorded): like draws bind
// once, any other configuration rebinds, and every path that needs the fixed-function state gets
// the same unbinding as a draw that keeps nothing.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using R = GLRecorder;
using Texts = std::vector<std::string>;

namespace {

// Each test drives a real context through A, an optional change and further draws, then compares
// the recorded GL calls as text. Runs with keeping off are the reference for runs with keeping on,
// so the tests need no hand-written list of the binding calls.
class GFXDeviceKeptBindings : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = true;
        c.iMaxTextureUnits = 4;
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        // The context is made current under the NULL driver, and the recorder goes in last, so
        // neither this switch nor the reset below is part of a record.
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        Ctx::ResetState(&ctx);
        rec.Install();
    }
    void TearDown( ) override
    {
        rec.Uninstall();
        Ctx::ResetCurrentForTests();
    }

    // Configuration A: a program pair and three streams of buffer 7, unit 0 textured
    void SetA( )
    {
        // Clearing first matters because changes add streams that A does not have, such as the
        // colour stream or the second set of texture coordinates. For the same reason unit 1 is
        // set back to no texture below.
        Ctx::ClearStreams(&ctx);
        ctx.hVertexProgram = 21;
        ctx.hFragmentProgram = 22;
        // The three streams interleave in one 32-byte vertex: bytes 0 to 11, 12 to 23 and 24 to
        // 31. A change of one offset or stride therefore leaves the buffer the same and tests that
        // value alone.
        Ctx::SetStreamBuffer(&ctx, Ctx::kStreamPosition, 7, 0, 32, true);
        Ctx::SetStreamBuffer(&ctx, Ctx::kStreamNormal, 7, 12, 32, true);
        Ctx::SetStreamBuffer(&ctx, Ctx::kStreamTexCoord0, 7, 24, 32, true);
        ctx.aTextureUnits[0].hTexture = 3;
        ctx.aTextureUnits[1].hTexture = 0;
    }
    // Index buffer 9 is bound just before the draw call and 0 after it; the tests use these two
    // calls as marks to cut a record into its parts.
    void DrawOnce( ) { Ctx::DrawIndexed(&ctx, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0, 9, 0, 3); }

    // A, then pChange, then a second draw; with bKeep the bindings are kept and released at the end
    Texts Run( bool bKeep, const std::function<void( )> &fChange )
    {
        // Reset and A come before the record is cleared, so it holds just the two draws and what
        // lies between them. The last switch-off comes before the texts are read, so a kept run's
        // final unbinding is in the record too.
        Ctx::ResetState(&ctx);
        SetA();
        rec.Clear();
        Ctx::KeepDrawBindings(&ctx, bKeep);
        DrawOnce();
        fChange();
        DrawOnce();
        Ctx::KeepDrawBindings(&ctx, false);
        return rec.Texts();
    }

    // The unbinding of A after its draw (the calls past the index buffer's release)
    Texts UnbindOfA( )
    {
        // The record holds two draws, each ending in the index buffer's release. The inner search
        // finds the first release, the outer one starts behind it and finds the second, and what
        // follows is one unbinding of A.
        const Texts a = Run(false, [] { });
        const std::string sEnd = R::Text("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        const auto it = std::find(std::find(a.begin(), a.end(), sEnd) + 1, a.end(), sEnd);
        return Texts(it + 1, a.end());
    }

    GFXDeviceTestAccess d;
    Ctx                 ctx;
    GLRecorder          rec;
};

// True if b occurs in a as one unbroken run in the same order. An empty b is found in any a that
// is not empty, so callers must make sure that b holds something.
bool Contains( const Texts &a, const Texts &b ) { return std::search(a.begin(), a.end(), b.begin(), b.end()) != a.end(); }

TEST_F(GFXDeviceKeptBindings, LikeDrawsBindOnceAndReleaseAsOneDrawWould)
{
    const Texts aPlain = Run(false, [] { });
    const Texts aKept = Run(true, [] { });
    // Kept: the first draw's binding and index buffer, two draws, the second draw's unbinding
    const std::string sBegin = R::Text("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 9);
    const std::string sEnd = R::Text("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    const auto itEnd1 = std::find(aPlain.begin(), aPlain.end(), sEnd);
    const auto itDraw2 = std::find(itEnd1, aPlain.end(), sBegin) + 1;
    // The plain record reads bind, index 9, draw, index 0, unbind, then the same again. Taking it
    // up to the first index 0 and again from the second draw call gives bind, index 9, draw, draw,
    // index 0, unbind. All that falls away is the first unbinding and the second binding.
    Texts aExpected(aPlain.begin(), itEnd1);
    aExpected.insert(aExpected.end(), itDraw2, aPlain.end());
    EXPECT_EQ(aKept, aExpected);
    EXPECT_LT(aKept.size(), aPlain.size());
    EXPECT_EQ(std::count(aKept.begin(), aKept.end(), R::Text("glBindProgramARB", GL_VERTEX_PROGRAM_ARB, 21)), 1);
    EXPECT_EQ(std::count(aKept.begin(), aKept.end(), R::Text("glEnableClientState", GL_VERTEX_ARRAY)), 1);
    EXPECT_EQ(std::count(aKept.begin(), aKept.end(), R::Text("glDisable", GL_VERTEX_PROGRAM_ARB)), 1);
    EXPECT_FALSE(ctx.AreDrawBindingsLive());

    // Constants set between like draws still reach the bound program, without a rebind
    const Texts aConstants = Run(true, [this] { ctx.SetVertexProgramConstant(2, 2, 1, 2, 3, 4); });
    EXPECT_EQ(std::count(aConstants.begin(), aConstants.end(), R::Text("glBindProgramARB", GL_VERTEX_PROGRAM_ARB, 21)), 1);
    // The search wants the upload directly followed by the draw call that itDraw2 points to, so
    // the constant has to arrive before the second draw, not just somewhere in the record. The
    // range 2 to 2 is sent as first index 2, count 1.
    EXPECT_TRUE(Contains(aConstants, { R::TextData("glProgramLocalParameters4fvEXT", { 1, 2, 3, 4 }, GL_VERTEX_PROGRAM_ARB, 2, 1), *itDraw2 }));
}

TEST_F(GFXDeviceKeptBindings, AnotherConfigurationRebindsExactlyAsWithoutKeeping)
{
    const uint8_t aData[64] = { };
    struct Row { const char *pName; std::function<void( Ctx & )> fChange; };
    // Each row moves away from A in something the bindings depend on, and most leave the rest
    // alone: the stride row keeps buffer 7 and offset 12 and only goes from 32 to 36.
    const Row aRows[] = {
        { "other vertex program",   []( Ctx &c ) { c.hVertexProgram = 31; } },
        { "other fragment program", []( Ctx &c ) { c.hFragmentProgram = 32; } },
        { "no programs",            []( Ctx &c ) { c.hVertexProgram = c.hFragmentProgram = 0; } },
        { "other buffer",           []( Ctx &c ) { Ctx::SetStreamBuffer(&c, Ctx::kStreamPosition, 8, 0, 32, true); } },
        { "other stride",           []( Ctx &c ) { Ctx::SetStreamBuffer(&c, Ctx::kStreamNormal, 7, 12, 36, true); } },
        { "other offset",           []( Ctx &c ) { Ctx::SetStreamBuffer(&c, Ctx::kStreamTexCoord0, 7, 20, 32, true); } },
        { "memory stream",          [&]( Ctx &c ) { Ctx::SetStreamMemory(&c, Ctx::kStreamColor, aData, 0, 4, false); } },
        { "stream dropped",         []( Ctx &c ) { Ctx::SetStreamBuffer(&c, Ctx::kStreamNormal, 0, 0, 0, true); } },
        { "second unit walked",     [&]( Ctx &c ) { c.aTextureUnits[1].hTexture = 4; Ctx::SetStreamMemory(&c, Ctx::kStreamTexCoord1, aData, 8, 16, true); } },
        { "unit 0 untextured",      []( Ctx &c ) { c.aTextureUnits[0].hTexture = 0; } },
    };
    for (const Row &r : aRows)
    {
        // Run sets up A again each time, so no row sees what an earlier row changed.
        const Texts aPlain = Run(false, [&] { r.fChange(ctx); });
        const Texts aKept = Run(true, [&] { r.fChange(ctx); });
        // Equality of the whole records also fixes the order: A is unbound completely, then the
        // new configuration is bound, as if the first draw had released its bindings itself.
        EXPECT_EQ(aKept, aPlain) << r.pName;
        EXPECT_FALSE(ctx.AreDrawBindingsLive()) << r.pName;
    }
}

TEST_F(GFXDeviceKeptBindings, PathsNeedingTheFixedFunctionReleaseTheBindings)
{
    const Texts aUnbind = UnbindOfA();
    // An empty sequence would make the searches below succeed without proving anything.
    ASSERT_FALSE(aUnbind.empty());
    GFXDevice::Variants v;
    InstallGLResourceVariants(v);
    // A second context on the same device, needed for the context switch row.
    Ctx other;
    other.pDevice = &d;
    struct Row { const char *pName; std::function<void( )> fAction; };
    const Row aRows[] = {
        { "keeping turned off",     [&] { Ctx::KeepDrawBindings(&ctx, false); } },
        { "explicit release",       [&] { Ctx::ReleaseDrawBindings(&ctx); } },
        { "public stream bind",     [&] { Ctx::BindStreams(&ctx); } },
        { "public program unbind",  [&] { Ctx::UnbindPrograms(&ctx); } },
        { "state reset",            [&] { Ctx::ResetState(&ctx); } },
        { "end of scene",           [&] { Ctx::BeginScene(&ctx); Ctx::EndScene(&ctx); } },
        { "present",                [&] { Ctx::Present(&ctx); } },
        { "context switch",         [&] { Ctx::SetCurrent(&other); } },
        { "immediate-mode points",  [&] { const float p[3] = { }; d.DrawPoints(p, 1, 12, GFXColor(), 2); } },
        { "program deleted",        [&] { GetOpenGLProgramBackEnd()->pDestroyVertexProgram(d, 21); } },
        { "buffer deleted",         [&] { GFXHandle h = 7; v.pDestroyHardwareVertexBuffer(d, h); } },
        { "render to texture",      [&] { v.pEnableRenderToTexture(d, 1); } },
        { "back to the window",     [&] { v.pDisableRenderToTexture(d); } },
    };
    for (const Row &r : aRows)
    {
        // The context switch row leaves the other context current, so each row first puts this one
        // back.
        Ctx::SetCurrent(&ctx);
        Ctx::ResetState(&ctx);
        SetA();
        Ctx::KeepDrawBindings(&ctx, true);
        DrawOnce();
        // Without live bindings before the action, the check for released ones after it would pass
        // for nothing.
        ASSERT_TRUE(ctx.AreDrawBindingsLive()) << r.pName;
        // From here on, an unbinding in the record can only come from the action.
        rec.Clear();
        r.fAction();
        EXPECT_FALSE(ctx.AreDrawBindingsLive()) << r.pName;
        EXPECT_TRUE(Contains(rec.Texts(), aUnbind)) << r.pName;
        Ctx::KeepDrawBindings(&ctx, false);
        EXPECT_TRUE(Contains(rec.Texts(), aUnbind)) << r.pName;     // nothing undone twice
        // Counting over the action and the switch-off together shows a second unbinding, which the
        // search above would not notice.
        EXPECT_EQ(rec.Count("glDisableClientState") , std::count_if(aUnbind.begin(), aUnbind.end(), []( const std::string &s ) {
            return s.rfind("glDisableClientState", 0) == 0; })) << r.pName;
    }
    Ctx::SetCurrent(nullptr);
    // The other context lives on this test's stack, so it must not stay registered once the test
    // returns.
    Ctx::ForgetCurrent(&other);
}

TEST_F(GFXDeviceKeptBindings, NothingKeptOnOtherBackEnds)
{
    // Keeping is asked for while OpenGL is active and the driver changes afterwards, so the draw
    // itself has to heed the active driver and not just the request.
    Ctx::KeepDrawBindings(&ctx, true);
    SetA();
    GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
    rec.Clear();
    DrawOnce();
    EXPECT_FALSE(ctx.AreDrawBindingsLive());
    EXPECT_TRUE(rec.aCalls.empty());
    Ctx::KeepDrawBindings(nullptr, true);                               // no context: nothing at all
    Ctx::ReleaseDrawBindings(nullptr);
    GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
}

} // namespace
