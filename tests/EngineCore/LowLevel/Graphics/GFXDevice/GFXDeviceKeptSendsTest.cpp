// What the commits and draws of a kept OpenGL span leave out (recorded): program constants, the
// projection, the current colour, the material, the light switches and colours and the index
// buffer that the GL holds already. The recorded calls drive a small model of the GL state, which must read the same at
// every draw as with nothing kept, on random sequences of state changes and draws.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using R = GLRecorder;
using Texts = std::vector<std::string>;

namespace {

// The GL state that the commits and draws touch, as the recorded calls leave it. A position of a
// light keeps the model-view matrix it went through (the loaded matrix and each product, as sent).
struct GLModel
{
    using Values = std::vector<float>;

    // Mode and units start at the values a new GL context has, so calls that rely on these
    // defaults are applied correctly.
    GLenum                      eMatrixMode     = GL_MODELVIEW;
    GLenum                      eActiveUnit     = GL_TEXTURE0_ARB;
    GLenum                      eClientUnit     = GL_TEXTURE0_ARB;
    // This is a history, not a product: a load replaces it and each multiplication appends 16
    // floats. An identity load and one product give 32 values, and two models agree only if the
    // same factors came in the same order.
    Values                      aModelView;
    std::map<std::string, Values> oValues;                          // matrices, colour, material, lights
    // A switch without an entry reads as off in On, but the comparison of models still tells it
    // from one that was explicitly disabled.
    std::map<GLenum, bool>      oSwitches;
    std::map<std::string, bool> oArrays;
    GLuint                      aPrograms[2]    = { };              // vertex, fragment
    GLuint                      iIndexBuffer    = 0;
    // Keyed by program and index, so the constants of a program stay with it while another one is
    // bound.
    std::map<std::pair<GLuint, uint32_t>, Values> oLocals;

    // The defaulted comparison covers each member, so a field added to the model takes part
    // without further code.
    bool operator==( const GLModel & ) const = default;

    // A single -1 can't be mistaken for a colour sent by glColor4ub, which stores four values from
    // 0 to 255. Two undefined values compare equal, but an undefined one never matches a colour
    // that was sent again.
    static const Values &Undefined( ) { static const Values v = { -1.0f }; return v; }
    bool On( GLenum e ) const { const auto it = oSwitches.find(e); return it != oSwitches.end() && it->second; }
    // Texture matrices exist per unit, so their key includes the active unit; other modes have one
    // matrix each.
    std::string MatrixKey( ) const { return "matrix " + std::to_string(eMatrixMode) + (eMatrixMode == GL_TEXTURE ? " " + std::to_string(eActiveUnit) : ""); }

    // While the colour material is on, ambient and diffuse follow the current colour. If no colour
    // was sent yet, the lookup creates an empty entry and the material copies that.
    void ColorToMaterial( )
    {
        const Values c = oValues["colour"];
        oValues["material " + std::to_string(GL_AMBIENT)] = c;
        oValues["material " + std::to_string(GL_DIFFUSE)] = c;
    }

    // Scalar arguments come from aArgs, and what a pointer argument pointed to comes from aData.
    // Calls with names not listed here leave the model as it is.
    void Apply( const GLRecorder::Call &c )
    {
        const std::string &n = c.sName;
        const auto Arg = [&c]( size_t i ) { return GLenum(c.aArgs[i]); };
        if (n == "glMatrixMode") eMatrixMode = Arg(0);
        else if (n == "glLoadMatrixf" || n == "glLoadIdentity")
        {
            // Both ways of loading an identity give the same 16 values, so the choice between them
            // makes no difference to the comparison.
            const Values v = n == "glLoadIdentity" ? Values { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } : c.aData;
            if (eMatrixMode == GL_MODELVIEW) aModelView = v; else oValues[MatrixKey()] = v;
        }
        else if (n == "glMultMatrixf")
        {
            Values &m = eMatrixMode == GL_MODELVIEW ? aModelView : oValues[MatrixKey()];
            m.insert(m.end(), c.aData.begin(), c.aData.end());
        }
        else if (n == "glColor4ub")
        {
            oValues["colour"] = { float(c.aArgs[0]), float(c.aArgs[1]), float(c.aArgs[2]), float(c.aArgs[3]) };
            if (On(GL_COLOR_MATERIAL)) ColorToMaterial();
        }
        else if (n == "glMaterialfv" || n == "glMateriali")
        {
            const GLenum e = Arg(1);
            // The colour material owns ambient and diffuse while it is on
            if (On(GL_COLOR_MATERIAL) && (e == GL_AMBIENT || e == GL_DIFFUSE)) return;
            // The face is argument 0, the parameter argument 1 and a scalar value argument 2.
            oValues["material " + std::to_string(e)] = n == "glMateriali" ? Values { float(c.aArgs[2]) } : c.aData;
        }
        else if (n == "glLightModeli" || n == "glLightModelfv")
            oValues["model " + std::to_string(Arg(0))] = n == "glLightModeli" ? Values { float(c.aArgs[1]) } : c.aData;
        else if (n == "glLightfv" || n == "glLightf")
        {
            Values v = n == "glLightf" ? Values { float(c.aArgs[2]) } : c.aData;
            // GL transforms a light's position by the model-view matrix in force when the position
            // is sent. Storing the matrix history with it exposes a position that wasn't sent
            // again after the matrix changed: after an identity load and one product the entry has
            // 4 + 32 = 36 values.
            if (Arg(1) == GL_POSITION) v.insert(v.end(), aModelView.begin(), aModelView.end());
            oValues["light " + std::to_string(Arg(0)) + " " + std::to_string(Arg(1))] = v;
        }
        else if (n == "glEnable" || n == "glDisable")
        {
            // This must be read before the switch is written, because only the change from off to
            // on copies the current colour into the material.
            const bool bWasOn = On(GL_COLOR_MATERIAL);
            oSwitches[Arg(0)] = n == "glEnable";
            if (Arg(0) == GL_COLOR_MATERIAL && !bWasOn && On(GL_COLOR_MATERIAL)) ColorToMaterial();
        }
        else if (n == "glActiveTextureARB") eActiveUnit = Arg(0);
        else if (n == "glClientActiveTextureARB") eClientUnit = Arg(0);
        else if (n == "glEnableClientState" || n == "glDisableClientState")
            oArrays[std::to_string(Arg(0)) + (Arg(0) == GL_TEXTURE_COORD_ARRAY ? " " + std::to_string(eClientUnit) : "")] = n == "glEnableClientState";
        else if (n == "glBindBufferARB" && Arg(0) == GL_ELEMENT_ARRAY_BUFFER_ARB) iIndexBuffer = GLuint(c.aArgs[1]);
        else if (n == "glBindProgramARB") aPrograms[Arg(0) == GL_VERTEX_PROGRAM_ARB ? 0 : 1] = GLuint(c.aArgs[1]);
        else if (n == "glProgramLocalParameters4fvEXT" || n == "glProgramLocalParameter4fvARB")
        {
            // The constants go to the program bound to the target at this moment, so an upload
            // made before the right bind lands under another program and shows as a difference.
            const GLuint iProgram = aPrograms[Arg(0) == GL_VERTEX_PROGRAM_ARB ? 0 : 1];
            const uint32_t iFirst = uint32_t(c.aArgs[1]);
            // The entry for a single constant has no count argument. Both forms fill the same
            // entries: first 2 with count 3 writes indices 2, 3 and 4 from floats 0 to 3, 4 to 7
            // and 8 to 11.
            const uint32_t iCount = n == "glProgramLocalParameters4fvEXT" ? uint32_t(c.aArgs[2]) : 1;
            for (uint32_t i = 0; i < iCount; ++i)
                oLocals[{ iProgram, iFirst + i }] = Values(c.aData.begin() + 4 * i, c.aData.begin() + 4 * i + 4);
        }
    }

    // After a draw, values fed by an enabled colour array are undefined
    void AfterDraw( )
    {
        if (!oArrays[std::to_string(GL_COLOR_ARRAY)]) return;
        // If a kept span wrongly took its last colour as still current and left out glColor4ub,
        // this value would remain at the next draw while the plain run has a real colour there.
        oValues["colour"] = Undefined();
        if (On(GL_COLOR_MATERIAL))
        {
            oValues["material " + std::to_string(GL_AMBIENT)] = Undefined();
            oValues["material " + std::to_string(GL_DIFFUSE)] = Undefined();
        }
    }
};

// The differences of two models, one line each
std::string Differences( const GLModel &a, const GLModel &b )
{
    std::string s;
    auto Line = [&s]( const std::string &k ) { s += k + "\n"; };
    if (a.eMatrixMode != b.eMatrixMode) Line("matrix mode");
    if (a.eActiveUnit != b.eActiveUnit) Line("active unit");
    if (a.aModelView != b.aModelView) Line("model-view");
    // This loop reports keys that b lacks or holds with another value; the next reports only keys
    // that a lacks, so no key is listed twice.
    for (const auto &[k, v] : a.oValues) if (b.oValues.count(k) == 0 || b.oValues.at(k) != v) Line(k);
    for (const auto &[k, v] : b.oValues) if (a.oValues.count(k) == 0) Line(k);
    if (a.oSwitches != b.oSwitches) Line("switches");
    if (a.oArrays != b.oArrays) Line("arrays");
    if (a.aPrograms[0] != b.aPrograms[0] || a.aPrograms[1] != b.aPrograms[1]) Line("programs");
    if (a.oLocals != b.oLocals) Line("program locals");
    if (a.iIndexBuffer != b.iIndexBuffer) Line("index buffer");
    return s;
}

// The names of the calls at which the model is sampled.
bool IsDraw( const std::string &n ) { return n == "glDrawRangeElementsEXT" || n == "glDrawElements" || n == "glDrawArrays"; }

// The model as each draw of the recorded calls sees it
std::vector<GLModel> StatesAtDraws( const std::vector<GLRecorder::Call> &aCalls )
{
    std::vector<GLModel> a;
    GLModel m;
    for (const GLRecorder::Call &c : aCalls)
    {
        m.Apply(c);
        if (!IsDraw(c.sName)) continue;
        // The copy is taken before AfterDraw, since the values a draw leaves undefined matter only
        // to later draws.
        a.push_back(m);
        m.AfterDraw();
    }
    return a;
}

// Runs the same seeded sequence with and without keeping and compares the modelled GL state at
// each draw, not the calls themselves, which are meant to differ.
class GFXDeviceKeptSends : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = true;
        c.bTextureCombine = true;
        c.iMaxTextureUnits = 2;
        ctx.pDevice = &d;
        InstallGLResourceVariants(v);
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        rec.Install();
    }
    void TearDown( ) override
    {
        rec.Uninstall();
        Ctx::ResetCurrentForTests();
    }

    void Start( bool bKeep )
    {
        // Ends the span of an earlier run first, so that its unbinding falls before the record is
        // cleared and does not count for this run.
        Ctx::KeepDrawBindings(&ctx, false);
        // Constants keep their values through a reset: every run starts from the same
        std::fill(std::begin(ctx.oVPConstants), std::end(ctx.oVPConstants), Ctx::Float4 { });
        std::fill(std::begin(ctx.oFPConstants), std::end(ctx.oFPConstants), Ctx::Float4 { });
        Ctx::ResetState(&ctx);
        ctx.SetRenderState(Ctx::kRSCurrentColor, 0xFFFFFFFFu);         // the one value a reset keeps
        Ctx::ClearStreams(&ctx);
        Ctx::SetStreamBuffer(&ctx, Ctx::kStreamPosition, 7, 0, 32, true);
        Ctx::SetStreamBuffer(&ctx, Ctx::kStreamNormal, 7, 12, 32, true);
        // The model also starts afresh for each record, so calls made during this preparation are
        // unknown to both runs alike.
        rec.Clear();
        Ctx::KeepDrawBindings(&ctx, bKeep);
    }
    // The commit has to come first: it sends the changed states, which the draw then uses.
    void Draw( GFXHandle hIndexBuffer = 9 )
    {
        Ctx::CommitState(&ctx);
        Ctx::DrawIndexed(&ctx, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0, hIndexBuffer, 0, 3);
    }
    // Changes one diagonal element and element 14, the z translation in GL's layout. Even a factor
    // of 1 is not the identity, because element 14 becomes 1.
    static Matrix44 Scaled( float f ) { Matrix44 m; m.SetIdentity(); m.e[0] = f; m.e[14] = f; return m; }
    static GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

    // One random change of what a draw uses, an index buffer update, a draw (of either index buffer,
    // or from memory) or a release in the middle of the span
    void Step( std::mt19937 &g )
    {
        // The standard fixes the numbers mt19937 yields for a seed, and a plain remainder keeps
        // them so, where a library distribution could differ between implementations.
        auto Pick = [&g]( uint32_t n ) { return uint32_t(g() % n); };
        // With just two colours to pick from, many changes set the value already there, which is
        // the case where a kept span can leave a call out.
        static const uint32_t kColors[2] = { 0xFF8040FFu, 0x10203040u };
        static const uint16_t kIndices[6] = { 0, 1, 2, 2, 1, 3 };
        // Picks 15 and 16 have no case and fall to the default, so three picks in 17 draw. That
        // makes about ten draws in 60 steps, with several changes between them.
        switch (Pick(17))
        {
        case 0:  ctx.SetRenderState(Ctx::kRSCurrentColor, kColors[Pick(2)]); break;
        case 1:  ctx.SetRenderState(Ctx::kRSMaterialAmbient, kColors[Pick(2)]); break;
        case 2:  ctx.SetRenderState(Ctx::kRSMaterialDiffuse, kColors[Pick(2)]); break;
        case 3:  ctx.SetRenderState(Ctx::kRSLightingEnable, Pick(4) != 0); break;
        case 4:  ctx.SetRenderState(Ctx::kRSColorMaterial, Pick(3) == 0); break;
        case 5:
        {
            // Starting from none, a step ends with zero to three lights: up to two directional and
            // one point light. Fewer lights than before means that some have to be switched off
            // again.
            Ctx::RemoveAllLights(&ctx);
            const uint32_t nD = Pick(3), nP = Pick(2);
            for (uint32_t i = 0; i < nD; ++i) ctx.AddDirLight(Color(kColors[Pick(2)]), Vector3(0.0f, float(Pick(2)), -1.0f));
            for (uint32_t i = 0; i < nP; ++i) ctx.AddPntLight(Color(kColors[Pick(2)]), Vector3(1.0f, 2.0f, float(Pick(2))), 0.5f);
            break;
        }
        case 6:  ctx.SetProjMatrix(Scaled(float(1 + Pick(2)))); break;
        case 7:  ctx.SetModelMatrix(Scaled(float(1 + Pick(3)))); break;
        case 8:
        {
            const Matrix44 m = Scaled(float(2 + Pick(2)));
            ctx.SetTexture(0, Pick(2) ? 5 : 0, 0);
            ctx.SetTextureMatrix(0, static_cast<const float *>(m));
            ctx.SetTextureStageState(Ctx::kTSTextureMatrix, 0, Pick(2));
            break;
        }
        // Half the time the colour array is dropped. A draw with it leaves the current colour
        // undefined, so the next draw without it needs the colour sent again even if the state
        // never changed.
        case 9:  Ctx::SetStreamBuffer(&ctx, Ctx::kStreamColor, Pick(2) ? 7 : 0, 24, 32, false); break;
        case 10:
        {
            // Zero stands for no program, so a sequence meets a vertex program alone, a fragment
            // program alone, both and neither.
            static const GFXHandle kVertex[3] = { 0, 21, 31 }, kFragment[2] = { 0, 22 };
            ctx.hVertexProgram = kVertex[Pick(3)];
            ctx.hFragmentProgram = kFragment[Pick(2)];
            break;
        }
        case 11:
        {
            // Sets one constant of six, with two possible values for its first component, so both
            // repeats and gaps between changed indices occur.
            const uint32_t i = Pick(6);
            const float f = float(Pick(2));
            if (Pick(2)) ctx.SetVertexProgramConstant(i, i, f, 1.0f, 2.0f, 3.0f);
            else         ctx.SetFragmentProgramConstant(i, i, f, 1.0f, 2.0f, 3.0f);
            break;
        }
        case 12: Ctx::ReleaseDrawBindings(&ctx); break;
        // The update uses the same two buffers as the draws, so it can fall on the one a kept span
        // has bound, and must not leave a wrong index buffer for the next draw.
        case 13: v.pUpdateHardwareIndexBuffer(d, 9 + Pick(2), 0, sizeof(kIndices), kIndices, Pick(2)); break;
        case 14:
            // GL takes the pointer as a memory address only while no index buffer is bound, so a
            // buffer kept from an earlier draw has to be unbound here.
            Ctx::CommitState(&ctx);
            Ctx::DrawIndexedFromMemory(&ctx, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices, 0, 3);
            break;
        default: Draw(9 + Pick(2)); break;
        }
    }

    // The calls of one random sequence, kept or not
    std::vector<GLRecorder::Call> Run( uint32_t iSeed, bool bKeep )
    {
        // A new generator from the same seed gives the kept and the plain run the same steps.
        std::mt19937 g(iSeed);
        Start(bKeep);
        for (int i = 0; i < 60; ++i) Step(g);
        // Makes sure that each sequence has a draw and that changes made after the last random
        // draw are checked too.
        Draw();
        Ctx::KeepDrawBindings(&ctx, false);
        return rec.aCalls;
    }

    // Adds to the counts without clearing them, so callers pass zeros. A failed assertion leaves
    // only this function, and the caller still goes on to its own check.
    void ExpectSameStatesAtDraws( size_t &nKept, size_t &nPlain )
    {
        for (uint32_t iSeed = 1; iSeed <= 300; ++iSeed)
        {
            const std::vector<GLRecorder::Call> aPlain = Run(iSeed, false);
            const std::vector<GLRecorder::Call> aKept = Run(iSeed, true);
            const std::vector<GLModel> a = StatesAtDraws(aPlain), b = StatesAtDraws(aKept);
            // Equal numbers of draws are needed before the loop may index both lists with i.
            ASSERT_EQ(a.size(), b.size()) << iSeed;
            for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(a[i] == b[i]) << "seed " << iSeed << ", draw " << i << ":\n" << Differences(a[i], b[i]);
            nPlain += aPlain.size();
            nKept += aKept.size();
        }
    }

    GFXDeviceTestAccess d;
    Ctx                 ctx;
    GLRecorder          rec;
    GFXDevice::Variants v;
};

TEST_F(GFXDeviceKeptSends, LikeDrawsSendTheUnchangedValuesOnce)
{
    Start(true);
    ctx.hVertexProgram = 21;
    ctx.hFragmentProgram = 22;
    ctx.SetRenderState(Ctx::kRSLightingEnable, 1);
    ctx.AddDirLight(Color(0xFFFFFFFFu), Vector3(0.0f, 0.0f, -1.0f));
    ctx.SetFragmentProgramConstant(0, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    Draw();
    rec.Clear();
    // The same value as before: the constant is set again but must not be sent again.
    ctx.SetFragmentProgramConstant(0, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    ctx.SetModelMatrix(Scaled(2.0f));
    Draw();
    // The second draw: its model-view matrix, the light's position through it, the draw itself
    const Texts t = rec.Texts();
    const Matrix44 m = Scaled(2.0f);
    const float *p = static_cast<const float *>(m);
    const std::vector<float> kIdentity = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // The count carries the proof: light colour, material, current colour, projection, constants
    // and index buffer are all missing. The position's last component of 0 marks a directional
    // light, and it goes again because the model-view matrix changed.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(Texts(t.begin(), t.begin() + 3),
              (Texts { R::TextData("glLoadMatrixf", kIdentity), R::TextData("glMultMatrixf", std::vector<float>(p, p + 16)),
                       R::TextData("glLightfv", { 0, 0, -1, 0 }, GL_LIGHT0, GL_POSITION) }));
    EXPECT_EQ(t[3].rfind("glDraw", 0), 0u);

    // A changed constant goes, alone; after a release everything goes again
    rec.Clear();
    ctx.SetFragmentProgramConstant(0, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    // Index 0 repeats its value and index 1 is new, so the expected upload starts at 1 with a
    // count of 1.
    ctx.SetFragmentProgramConstant(1, 1, 5.0f, 6.0f, 7.0f, 8.0f);
    Draw();
    const Texts u = rec.Texts();
    EXPECT_EQ(rec.Count("glProgramLocalParameters4fvEXT"), 1u);
    EXPECT_NE(std::find(u.begin(), u.end(), R::TextData("glProgramLocalParameters4fvEXT", { 5, 6, 7, 8 }, GL_FRAGMENT_PROGRAM_ARB, 1, 1)), u.end());
    Ctx::ReleaseDrawBindings(&ctx);
    // Cleared after the release, so the counts below hold only what the next draw sends and not
    // the unbinding.
    rec.Clear();
    ctx.SetFragmentProgramConstant(1, 1, 5.0f, 6.0f, 7.0f, 8.0f);
    Draw();
    EXPECT_EQ(rec.Count("glColor4ub"), 1u);
    EXPECT_EQ(rec.Count("glMaterialfv"), 2u);
    EXPECT_EQ(rec.Count("glLightModeli"), 1u);
    EXPECT_EQ(rec.Count("glEnable"), 3u);                               // the light and both program targets
    // One of eight lights is in use and the other seven are switched off. The program targets
    // aren't among these calls, because the span is still kept after the draw.
    EXPECT_EQ(rec.Count("glDisable"), 7u);
    EXPECT_EQ(rec.Count("glBindProgramARB"), 2u);
    EXPECT_EQ(rec.Count("glProgramLocalParameters4fvEXT"), 1u);         // a program just bound holds nothing known
}

TEST_F(GFXDeviceKeptSends, GLStateAtEveryDrawAsWithNothingKept)
{
    size_t nKept = 0, nPlain = 0;
    ExpectSameStatesAtDraws(nKept, nPlain);
    // The comparison of states would also pass if keeping saved nothing at all.
    EXPECT_LT(nKept, nPlain);                                           // with fewer calls
}

TEST_F(GFXDeviceKeptSends, ConstantsOneByOneWithoutTheRangedEntry)
{
    // Without this entry the constants go one per call through glProgramLocalParameter4fvARB,
    // which the model stores under the same keys.
    GLEntryPoints::oTable.glProgramLocalParameters4fvEXT = nullptr;
    size_t nKept = 0, nPlain = 0;
    ExpectSameStatesAtDraws(nKept, nPlain);
    EXPECT_LT(nKept, nPlain);
}

TEST_F(GFXDeviceKeptSends, NothingLeftOutWithoutKeeping)
{
    // The counterpart to the like draws above: the second draw repeats the first with nothing
    // changed, and the counts show that all of it is sent again.
    Start(false);
    ctx.hVertexProgram = 21;
    ctx.SetRenderState(Ctx::kRSLightingEnable, 1);
    ctx.AddDirLight(Color(0xFFFFFFFFu), Vector3(0.0f, 0.0f, -1.0f));
    ctx.SetVertexProgramConstant(0, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    Draw();
    rec.Clear();
    ctx.SetVertexProgramConstant(0, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    Draw();
    // The constant has the value the program already holds, and still goes.
    EXPECT_EQ(rec.Count("glProgramLocalParameters4fvEXT"), 1u);
    EXPECT_EQ(rec.Count("glColor4ub"), 1u);
    EXPECT_EQ(rec.Count("glMaterialfv"), 2u);
    EXPECT_EQ(rec.Count("glLightModeli"), 1u);
    EXPECT_EQ(rec.Count("glMatrixMode"), 2u);
    EXPECT_EQ(rec.Count("glActiveTextureARB"), 1u);
    EXPECT_EQ(rec.Count("glDisable"), 8u);                              // seven lights, then the program target
}

} // namespace
