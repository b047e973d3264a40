/*
 * Runs frames of the full-screen effects on a recording device and compares the calls with
 * expected text. A frame is prepare, the depth-based pass and the colour-based pass; the journal
 * records the device calls and answers the draws and copies itself. Trace() keeps the calls that
 * matter and turns addresses and handles into short names, and Draws() and Names() condense that
 * list further. The target remembers history and buffers from one frame to the next, so tests
 * often run a first frame, clear the journal and check the second.
 */
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXRenderTargetFixture.h"
#include "support/GFXRenderTargetTestAccess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using RT = GFXRenderTargetTestAccess;
using T = GFXRenderTarget;
using Strings = std::vector<std::string>;

namespace {

// Records every device call; the passes and the target's copies are answered (true unless scripted),
// everything else runs on the fake back-end
class EffectJournal : public GFXRecordingDevice
{
public:
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        const std::string s(pName);
        // The prefix also takes in DrawSfxBegin and DrawSfxEnd, which is what lets a test script a
        // failing begin.
        if (s.rfind("DrawSfx", 0) != 0 && s != "CopyToTexture") return false;
        auto it = oScript.find(s);
        // Scripted answers are used up one per call, and an empty queue falls back to 1. A script
        // of { 0 } therefore fails the first call and no later one.
        if (it != oScript.end() && !it->second.empty()) { iAnswer = it->second.front(); it->second.pop_front(); }
        else iAnswer = 1;
        return true;
    }
    std::map<std::string, std::deque<int64_t>> oScript;
};

class GFXRenderTargetEffects : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        f.b.oDevice.EnableFragmentPrograms(true);
        t = f.Make(640, 360);
        ASSERT_TRUE(t->EnableFSFXSupport(true));
        j.Clear();
    }

    // The calls that make up the effects, textures and objects by name
    Strings Trace( )
    {
        // Built anew for each trace, because textures are made on demand and can be replaced
        // between frames.
        std::map<std::string, std::string> oNames;
        auto Name = [&]( const void *p, const char *n ) {
            char a[32];
            std::snprintf(a, sizeof(a), "@%p", p);
            if (p) oNames[a] = n;
        };
        // The letters go in pairs of one size: A and B half the target, C and D a quarter, E and F
        // a sixteenth.
        static const char *const aBlur[] = { "A", "B", "C", "D", "E", "F" };
        for (uint32_t i = 0; i < 2; ++i) { Name(RT::ColorCopy(*t, i), i ? "cc1" : "cc0"); Name(RT::DepthCopy(*t, i), i ? "dc1" : "dc0"); }
        for (uint32_t i = 0; i < 6; ++i) Name(RT::BlurTexture(*t, i), aBlur[i]);
        Name(RT::BloomTexture(*t), "bloom");
        Name(RT::MotionBlurTexture(*t), "mb");
        Name(RT::PackedDepthTexture(*t), "packed");
        Name(RT::NormalTexture(*t), "normal");
        // Handles print as plain numbers, so they have a map of their own that is consulted only
        // for the calls taking one. Replacing a bare 3 throughout the text would also hit other
        // arguments.
        std::map<std::string, std::string> oObjects;
        for (uint32_t i = 0; i < 6; ++i) oObjects[std::to_string(RT::BlurObject(*t, i))] = aBlur[i];
        oObjects[std::to_string(RT::BloomObject(*t))] = "bloom";
        oObjects[std::to_string(RT::MotionBlurObject(*t))] = "mb";
        oObjects[std::to_string(RT::PackedDepthObject(*t))] = "packed";
        for (uint32_t i = 0; i < 2; ++i) oObjects[std::to_string(RT::OffscreenFramebuffer(*t, i))] = i ? "fb1" : "fb0";

        Strings a;
        for (std::string s : j.Texts())
        {
            const std::string sName = s.substr(0, s.find('('));
            const bool bObject = sName == "EnableRenderToTexture" || sName == "EnableRenderToFramebuffer";
            // Of the clears only the form with nine arguments is kept, told by its eight commas.
            const bool bKeep = sName.rfind("DrawSfx", 0) == 0 || sName == "CopyToTexture" || bObject ||
                               sName == "DisableRenderToTexture" || sName == "DisableRenderToFramebuffer" ||
                               (sName == "Clear" && std::count(s.begin(), s.end(), ',') == 8);
            if (!bKeep) continue;
            if (sName == "DrawSfxBegin" || sName == "DrawSfxEnd") continue;     // checked on their own
            // Each address is replaced wherever it occurs. The short names contain no @, so the
            // search comes to an end.
            for (auto &o : oNames)
                for (size_t k; (k = s.find(o.first)) != std::string::npos;) s.replace(k, o.first.size(), o.second);
            if (bObject)
            {
                // Cuts out what stands between the parentheses: the name and one character are
                // skipped, and both parentheses come off the length. A handle without a known name
                // stays a number.
                const std::string sArg = s.substr(sName.size() + 1, s.size() - sName.size() - 2);
                if (oObjects.count(sArg)) s = sName + "(" + oObjects[sArg] + ")";
            }
            a.push_back(s);
        }
        return a;
    }
    // The draws and copies, each with the render-to-texture object it goes into ("C: DrawSfx...")
    Strings Draws( )
    {
        Strings a;
        std::string sInto;
        for (const std::string &s : Trace())
        {
            // The prefix is 22 characters long and the closing parenthesis one more, so
            // "EnableRenderToTexture(C)" leaves "C", and the following draws read "C: ..." until
            // the target is left.
            if (s.rfind("EnableRenderToTexture(", 0) == 0) { sInto = s.substr(22, s.size() - 23) + ": "; continue; }
            if (s.rfind("DisableRenderToTexture", 0) == 0) { sInto.clear(); continue; }
            if (s.rfind("EnableRenderToFramebuffer", 0) == 0 || s.rfind("DisableRenderToFramebuffer", 0) == 0) continue;
            if (s == "Clear(1, 1, 1, 0, 255, 1, 1, 1, 1)") continue;   // the scene's framebuffer cleared before the scene
            a.push_back(sInto + s);
        }
        return a;
    }
    // Only the names
    Strings Names( )
    {
        Strings a;
        for (const std::string &s : Trace()) a.push_back(s.substr(0, s.find('(')));
        return a;
    }
    // No scene is drawn between the steps, so the trace holds the effects' work alone. Prepare
    // comes first because it decides whether the scene goes into a framebuffer, which the later
    // passes then read.
    void Frame( )
    {
        t->PrepareFSFX();
        t->PerformDepthBasedFSFX();
        t->PerformColorBasedFSFX();
    }

    RenderTargetFixture f;
    T                  *t = nullptr;
    EffectJournal       j;
};

} // namespace

TEST_F(GFXRenderTargetEffects, NoEffectDrawsNothing)
{
    Frame();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(j.Count("DrawSfxBegin"), 0u);
    // The history bits mark motion, bloom and velocity blur as new
    EXPECT_EQ(t->GetFSFXStateFlags() & 0x43u, 0x43u);
}

TEST_F(GFXRenderTargetEffects, LevelsAloneDrawsAColourWithoutCopy)
{
    t->EnableFSFX(T::kFSFXTypeLevels, true);
    t->SetFSFXParameter(T::kFSFXParamLevelsMaster, 0.5f);
    t->SetFSFXParameter(T::kFSFXParamLevelsRed, 1.0f);
    t->SetFSFXParameter(T::kFSFXParamLevelsGreen, 0.5f);
    t->SetFSFXParameter(T::kFSFXParamLevelsBlue, 0.0f);
    Frame();
    // With m = 0.5, red 1 gives (0.5 + 0.5) x 0.5 = 0.5, green 0.5 gives 0.75 x 0.5 = 0.375 and
    // blue 0 gives 0.5 x 0.5 = 0.25.
    const GFXColor c(0.5f, 0.375f, 0.25f, 1.0f);               // (1 - m + m x level) x 0.5
    EXPECT_EQ(Trace(), (Strings{ "DrawSfxColor(" + std::to_string(c.GetR8G8B8A8()) + ", 3, 1)" }));
    EXPECT_EQ(j.Count("DrawSfxBegin"), 1u);
    EXPECT_EQ(j.Count("DrawSfxEnd"), 1u);
}

TEST_F(GFXRenderTargetEffects, ContrastAloneReadsTheFramebufferItDrewInto)
{
    t->EnableFSFX(T::kFSFXTypeContrast, true);
    t->SetFSFXParameter(T::kFSFXParamContrastMaster, 0.75f);
    t->PrepareFSFX();                                           // first frame makes framebuffer 0
    j.Clear();
    // fb0 has cc0 as its colour texture, so the scene is already in cc0 when the contrast reads it
    // and no CopyToTexture appears. The framebuffer is left before the draw, since a texture
    // cannot be reliably read while it is being drawn into.
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "EnableRenderToFramebuffer(fb0)", "Clear(1, 1, 1, 0, 255, 1, 1, 1, 1)", "DisableRenderToFramebuffer()",
                                 "DrawSfxContrast(cc0, 0, 0.75)" }));
}

TEST_F(GFXRenderTargetEffects, SingleSourceInDirectModeCopiesTheFrameOnce)
{
    Kernel *k = Kernel::GetInstance();
    const Kernel::Mode eSaved = k->GetMode();
    k->eMode = Kernel::kModeAuthoring;                          // no framebuffer shortcut
    t->EnableFSFX(T::kFSFXTypeGamma, true);
    t->EnableFSFX(T::kFSFXTypeMonochrome, true);
    t->SetFSFXParameter(T::kFSFXParamGammaMaster, 2.0f);
    Frame();
    k->eMode = eSaved;
    // Monochrome runs first although gamma was enabled first. Each draw changes the frame, so each
    // one needs its own copy.
    EXPECT_EQ(Names(), (Strings{ "CopyToTexture", "DrawSfxMonochrome", "CopyToTexture", "DrawSfxGamma" }));
    EXPECT_EQ(Trace()[3], "DrawSfxGamma(cc0, 2)");
    EXPECT_EQ(Trace()[1].substr(0, 24), "DrawSfxMonochrome(cc0, 1");
}

TEST_F(GFXRenderTargetEffects, MotionBlurSwitchedOnBlendsWithFactorZeroFirst)
{
    Kernel *k = Kernel::GetInstance();
    const Kernel::Mode eSaved = k->GetMode();
    k->eMode = Kernel::kModeAuthoring;
    t->EnableFSFX(T::kFSFXTypeMotionBlur, true);
    t->SetFSFXParameter(T::kFSFXParamMotionBlurAmount, 2.0f);   // lowered to 0.99
    Frame();
    // The first blend has factor 0, so whatever the new texture holds adds nothing; the copy after
    // it stores the frame for the next blend.
    EXPECT_EQ(Trace(), (Strings{ "DrawSfxByPass(mb, 1, 0)", "CopyToTexture(mb)" }));
    j.Clear();
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "DrawSfxByPass(mb, 1, 0.99000001)", "CopyToTexture(mb)" }));
    t->EnableFSFX(T::kFSFXTypeMotionBlur, false);               // off for a frame: history gone
    Frame();
    t->EnableFSFX(T::kFSFXTypeMotionBlur, true);
    j.Clear();
    Frame();
    EXPECT_EQ(Trace()[0], "DrawSfxByPass(mb, 1, 0)");
    k->eMode = eSaved;
}

TEST_F(GFXRenderTargetEffects, OffscreenWithAndWithoutBlit)
{
    // On the null back-end the buffer swap only flips the index (OpenGL also leaves the framebuffer)
    ASSERT_TRUE(t->EnableOffscreenRendering(true));
    t->SetOffscreenRenderingBlitToScreen(true);
    t->PrepareFSFX();
    j.Clear();
    t->PerformColorBasedFSFX();
    // The buffer drawn goes to the window after the swap
    EXPECT_EQ(Trace(), (Strings{ "DrawSfxColorCopy(cc0, 0)" }));
    EXPECT_EQ(t->GetOffscreenRenderingBufferIndex(), 1);

    t->SetOffscreenRenderingBlitToScreen(false);
    t->PrepareFSFX();
    j.Clear();
    t->PerformColorBasedFSFX();
    EXPECT_TRUE(Trace().empty());

    // Gamma as the last effect in offscreen mode: swap, read the other buffer, draw into the window
    t->SetOffscreenRenderingBlitToScreen(true);
    t->EnableFSFX(T::kFSFXTypeGamma, true);
    t->EnableFSFX(T::kFSFXTypeContrast, true);
    t->PrepareFSFX();
    j.Clear();
    t->PerformColorBasedFSFX();
    // The frame without a blit swapped as well, so the index is 0 again and the scene lies in cc0.
    // Contrast reads cc0 into fb1, then gamma reads the result from cc1.
    EXPECT_EQ(Trace(), (Strings{ "EnableRenderToFramebuffer(fb1)", "DrawSfxContrast(cc0, 0, 0)", "DrawSfxGamma(cc1, 0)" }));
}

TEST_F(GFXRenderTargetEffects, AFailingBeginSkipsTheDraw)
{
    t->EnableFSFX(T::kFSFXTypeLevels, true);
    t->EnableFSFX(T::kFSFXTypeSaturation, true);
    j.oScript["DrawSfxBegin"] = { 0 };
    Frame();
    // Levels is skipped without an end; Saturation draws
    EXPECT_EQ(Names(), (Strings{ "DrawSfxColor" }));
    EXPECT_EQ(j.Count("DrawSfxBegin"), 2u);
    EXPECT_EQ(j.Count("DrawSfxEnd"), 1u);
    // Both effects draw through DrawSfxColor, so the name does not tell which one ran. The second
    // argument does: Levels passes 3, Saturation 4.
    EXPECT_NE(Trace()[0].find(", 4, 1)"), std::string::npos);
}

TEST_F(GFXRenderTargetEffects, RestoringTheColourNeedsTheCopyAndPrograms)
{
    EXPECT_FALSE(t->RestoreFramebufferColorFromCopyTexture());  // no copy yet
    ASSERT_NE(t->GetFSFXColorCopyTexture(true), nullptr);
    j.Clear();
    EXPECT_TRUE(t->RestoreFramebufferColorFromCopyTexture());
    EXPECT_EQ(Trace(), (Strings{ "DrawSfxColorCopy(cc0, 0)" }));
    // The copy exists by now, so the refusal comes from the missing programs alone.
    f.b.oDevice.EnableFragmentPrograms(false);
    EXPECT_FALSE(t->RestoreFramebufferColorFromCopyTexture());
}

namespace {

// Bloom parameters: exposure 1.5, threshold 0.5, one blur pass, colouring 0.25, feedback 0.75
void SetBloom( T *t )
{
    t->EnableFSFX(T::kFSFXTypeBloom, true);
    t->SetFSFXParameter(T::kFSFXParamBloomExposure, 1.5f);
    t->SetFSFXParameter(T::kFSFXParamBloomThreshold, 0.5f);
    // The fraction is cut off and not rounded, so 1.9 gives one pass.
    t->SetFSFXParameter(T::kFSFXParamBloomBlurPasses, 1.9f);
    t->SetFSFXParameter(T::kFSFXParamBloomColoring, 0.25f);
    t->SetFSFXParameter(T::kFSFXParamBloomMotionBlur, 0.75f);
}

// A pass goes into the partner texture and back, C to D to C and E to F to E, so each result ends
// where it began. Then C and E are drawn into bloom, in that order.
const Strings kBloomBlurs = { "D: DrawSfxBlurU(C, 0, 1, 2)", "C: DrawSfxBlurV(D, 0, 1, 2)", "F: DrawSfxBlurU(E, 0, 1, 2)",
                              "E: DrawSfxBlurV(F, 0, 1, 2)", "bloom: DrawSfxByPass(C, 0, 0.5)", "bloom: DrawSfxByPass(E, 4, 0.25)" };

Strings Join( std::initializer_list<Strings> l )
{
    Strings a;
    for (const Strings &s : l) a.insert(a.end(), s.begin(), s.end());
    return a;
}

} // namespace

TEST_F(GFXRenderTargetEffects, BloomFirstFrameThenWithHistory)
{
    SetBloom(t);
    t->SetFSFXBloomUseHighQualityDownsampling(false);
    Frame();                                                    // bloom alone: the scene went into framebuffer 0
    EXPECT_EQ(Draws(), Join({ { "C: DrawSfxHiPass(cc0, 0, 1, 0.5, 0.25)", "E: DrawSfxColorCopy(C, 0)" }, kBloomBlurs,
                              { "DrawSfxSaturation(cc0, 0, 1, bloom, 1.5)" } }));
    j.Clear();
    Frame();
    // The last frame's bloom is now an input of the high-pass, together with the feedback 0.75.
    EXPECT_EQ(Draws()[0], "C: DrawSfxHiPass2(cc0, bloom, 0.75, 0.5, 0.25)");

    // High quality: downsampled into A first, then E from C
    t->SetFSFXBloomUseHighQualityDownsampling(true);
    j.Clear();
    Frame();
    EXPECT_EQ(Draws(), Join({ { "A: DrawSfxColorDownsample(cc0)", "C: DrawSfxDownsampleHiPass2(A, bloom, 0.75, 0.5, 0.25)",
                                "E: DrawSfxColorDownsample(C)" }, kBloomBlurs, { "DrawSfxSaturation(cc0, 0, 1, bloom, 1.5)" } }));
    t->EnableFSFX(T::kFSFXTypeBloom, false);                    // a frame without bloom: history gone
    Frame();
    t->EnableFSFX(T::kFSFXTypeBloom, true);
    j.Clear();
    Frame();
    EXPECT_EQ(Draws()[1], "C: DrawSfxDownsampleHiPass(A, 0, 1, 0.5, 0.25)");
}

TEST_F(GFXRenderTargetEffects, BloomWithAPartialViewportClearsAndRestores)
{
    SetBloom(t);
    t->GetViewport()->Set(0.0f, 0.0f, 0.5f, 1.0f);
    Kernel *k = Kernel::GetInstance();
    const Kernel::Mode eSaved = k->GetMode();
    k->eMode = Kernel::kModeAuthoring;                          // direct mode with a frame copy
    // Two frames stay in one journal, so the check on HiPass2 below also covers the second, where
    // a history would be used if there were one.
    Frame();
    Frame();
    // Put back before the ASSERT, which leaves the test on failure and would carry authoring mode
    // into later ones.
    k->eMode = eSaved;
    const Strings a = Draws();
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], "CopyToTexture(cc0)");
    EXPECT_EQ(a[1].substr(0, 9), "A: Clear(");
    EXPECT_EQ(a[a.size() - 2], "DrawSfxColorCopy(cc0, 0)");   // the frame back from its copy
    EXPECT_EQ(a.back(), "DrawSfxSaturation(cc0, 0, 1, bloom, 1.5)");
    // The clear leaves no history: every frame uses the plain high-pass
    for (const std::string &s : a) EXPECT_EQ(s.find("HiPass2"), std::string::npos) << s;
    EXPECT_EQ(t->GetViewport()->fWidth, 0.5f);
}

TEST_F(GFXRenderTargetEffects, VelocityBlurStoresTheMatrixFirst)
{
    t->EnableFSFX(T::kFSFXTypeVelocityBlur, true);
    t->SetFSFXParameter(T::kFSFXParamVelocityBlurAmount, 0.5f);
    Matrix44 m;
    m.SetIdentity();
    t->SetFSFXViewProjMatrix(m);
    Frame();
    // The copies are made but nothing is drawn, because there is no matrix of an earlier frame to
    // compare with yet.
    EXPECT_EQ(Draws(), (Strings{ "CopyToTexture(cc0)", "CopyToTexture(dc0)" }));
    j.Clear();
    Frame();
    ASSERT_EQ(Draws().size(), 3u);
    // The matrix is passed by address, which changes from run to run, so only the part before it
    // is compared.
    EXPECT_EQ(Draws()[2].substr(0, 39), "DrawSfxVelocityBlur(cc0, 0, 0.5, dc0, @");
}

TEST_F(GFXRenderTargetEffects, DistortionMeshWithAClear)
{
    GFXMesh *pMesh = nullptr;
    ASSERT_TRUE(GFXMesh::Create(&pMesh));
    t->SetFSFXDistortionMesh(pMesh);
    t->EnableFSFX(T::kFSFXTypeDistortionMesh, true);
    t->SetFSFXParameter(T::kFSFXParamDistortionMeshClearBefore, 1.0f);
    t->SetFSFXParameter(T::kFSFXParamDistortionMeshClearRed, 1.0f);
    Kernel *k = Kernel::GetInstance();
    const Kernel::Mode eSaved = k->GetMode();
    k->eMode = Kernel::kModeAuthoring;
    Frame();
    k->eMode = eSaved;
    const std::string sRed = std::to_string(GFXColor(1.0f, 0.0f, 0.0f, 1.0f).GetR8G8B8A8());
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0], "CopyToTexture(cc0)");               // copied before the clear wipes the frame
    EXPECT_EQ(Draws()[1], "Clear(1, 0, 0, 0, " + sRed + ", 1, 1, 1, 1)");
    EXPECT_EQ(Draws()[2].substr(0, 28), "DrawSfxDistortionMesh(cc0, @");
    pMesh->Release();
}
