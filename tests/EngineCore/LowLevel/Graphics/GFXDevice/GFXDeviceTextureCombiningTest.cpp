// Fixed-function texture combining: the stage states each unit receives by effect type and device
// capabilities, lowering to the plain base map, skipped stages and units left unbound.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Entries read "category:text", so one comparison checks both, as in "2:FFP : Material
// texture...".
std::vector<std::string> gWarnings;
void OnWarning( int iCategory, const char *pText ) { gWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

// Answers only the scripted names; everything else runs
class ScriptedJournal : public GFXRecordingDevice
{
public:
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        // The base class sees the call first, so calls that get a scripted answer are still
        // recorded. Its return value is ignored, because the script alone decides whether the real
        // call runs.
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        auto it = oAnswers.find(pName);
        // Each name has a queue of answers and every call takes one from the front. With { 0 } the
        // first call is answered 0, and from the second call on the queue is empty and the real
        // code runs.
        if (it == oAnswers.end() || it->second.empty()) return false;
        iAnswer = it->second.front();
        it->second.pop_front();
        return true;
    }
};

// A marker outside the operation and argument values that Describe knows, written before a run to
// show which stages were never set.
constexpr uint32_t kUnset = 0xEE;

// "B M2(V,T) M(K,T)": the unit's map (by texture), colour stage, alpha stage
std::string Describe( const Ctx &c, uint32_t u )
{
    const Ctx::TextureUnit &t = c.aTextureUnits[u];
    std::string s;
    switch (t.hTexture)
    {
    // The handles are those of the fixture's textures. Any other handle is printed as a number, so
    // a stray 77 appears as "X77" in the failure text.
    case 11: s = "B"; break;
    case 12: s = "E"; break;
    case 15: s = "L"; break;
    case 99: s = "D"; break;
    default: s = "X" + std::to_string(t.hTexture); break;
    }
    static const char *const kOps[] = { "M", "M2", "A", "L", "S", "Bump" };
    static const char *const kArgs[] = { "V", "P", "K", "T", "T0", "T1" };
    // Arguments are the state values 6 to 11, so 9 gives kArgs[3], "T". Values outside the range
    // print "?" and fail the comparison instead of reading past the table.
    auto Arg = [&]( uint32_t k ) { const uint32_t v = t.aStates[k]; return std::string(v >= 6 && v <= 11 ? kArgs[v - 6] : "?"); };
    auto Op = [&]( uint32_t iOp, uint32_t a0, uint32_t a1, uint32_t a2 )
    {
        const uint32_t o = t.aStates[iOp];
        std::string r = std::string(o < 6 ? kOps[o] : "?") + "(" + Arg(a0);
        // The number of arguments depends on the operation: replace prints one, interpolate three
        // and the rest two, as in "S(P)", "L(P,T,P)" and "M2(V,T)".
        if (o != Ctx::kOpReplace) r += "," + Arg(a1);
        if (o == Ctx::kOpInterpolate) r += "," + Arg(a2);
        return r + ")";
    };
    // A bound unit whose colour operation was never written is described by its map alone, which
    // is what the "no combining, type 2" row expects.
    if (t.aStates[Ctx::kTSColorOp] == kUnset) return s;
    // The alpha stage passes 0 as its third argument, because in kRows only colour stages
    // interpolate.
    return s + " " + Op(Ctx::kTSColorOp, Ctx::kTSColorArg0, Ctx::kTSColorArg1, Ctx::kTSColorArg2)
             + " " + Op(Ctx::kTSAlphaOp, Ctx::kTSAlphaArg0, Ctx::kTSAlphaArg1, 0);
}

// Holds the one reference that Create hands out and releases it at the end of the scope. Do not
// copy it: both copies would release that same reference.
struct MaterialRef
{
    MaterialRef( ) { GFXMaterial::Create(&p); }
    ~MaterialRef( ) { p->Release(); }
    GFXMaterial *operator->( ) const { return p; }
    GFXMaterial *p = nullptr;
};

// Bits that Run turns into device capabilities. A row removes one with a mask: kAll & ~kCross is
// 15 - 4 = 11, which leaves combining, add and bump mapping.
enum CapBits : uint8_t { kCombine = 1, kAdd = 2, kCross = 4, kBump = 8, kAll = 15 };

// One run: the inputs, then the expected result. aUnits has one description for each bound unit,
// starting at unit 0, and iFinalType is the effect type left in the configuration, which differs
// from iType when the effect was lowered.
struct Row
{
    const char             *pName;
    uint8_t                 iType;
    uint8_t                 iCaps;
    uint32_t                iUnits;
    bool                    bLightMap, bVertexAlpha, bBaseAlpha;
    float                   fOpacity;
    GFXDevice::Driver       eDriver;
    std::vector<std::string> aUnits;
    uint8_t                 iFinalType;
};

const GFXDevice::Driver GL = GFXDevice::kDriverOpenGL, DX9 = GFXDevice::kDriverDirect3D9;
// Where a light map gets a unit it is unit 0. The unit after it then starts from P, the previous
// result, instead of V: "B M2(V,T)" becomes "B M2(P,T)".
const std::string LM = "L A(V,T) S(V)";

// The unit counts are chosen around the limits. Type 3 fits in two units with the crossbar, since
// unit 0 can read T0 and T1 together. Without it three units are needed, so with two the effect
// falls back to type 1, the plain base map.
const Row kRows[] = {
    { "type 0", 0, kAll, 4, false, false, false, 1, GL, { "D M2(V,T) M(K,T)" }, 0 },
    { "type 0, vertex alpha", 0, kAll, 4, false, true, false, 1, GL, { "D M2(V,T) M(K,V)" }, 0 },
    { "type 0, light map", 0, kAll, 4, true, false, false, 1, GL, { LM, "D M2(P,T) M(K,T)" }, 0 },
    { "type 0, light map without add", 0, kAll & ~kAdd, 4, true, false, false, 1, GL, { "D M2(V,T) M(K,T)" }, 0 },
    { "type 1", 1, kAll, 4, false, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 1, vertex alpha, base alpha unused", 1, kAll, 4, false, true, false, 0.5f, GL, { "B M2(V,T) M(K,V)" }, 1 },
    { "type 1, vertex alpha, base alpha, opaque", 1, kAll, 4, false, true, true, 1, GL, { "B M2(V,T) M(V,T)" }, 1 },
    { "type 1, vertex alpha, base alpha, translucent", 1, kAll, 4, false, true, true, 0.5f, GL, { "B M2(V,T) M(K,T)", "D S(P) M(P,V)" }, 1 },
    { "type 1, translucent, one unit", 1, kAll, 1, false, true, true, 0.5f, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 2", 2, kAll, 4, false, false, false, 1, GL, { "B M(V,T) M(K,T)", "E M2(P,T) S(P)" }, 2 },
    { "type 2, light map", 2, kAll, 4, true, false, false, 1, GL, { LM, "B M(P,T) M(K,T)", "E M2(P,T) S(P)" }, 2 },
    { "type 2, light map, two units", 2, kAll, 2, true, false, false, 1, GL, { LM, "B M2(P,T) M(K,T)" }, 1 },
    { "type 8", 8, kAll, 4, false, false, false, 1, GL, { "B M2(V,T) M(K,T)", "E S(P) M(P,T)" }, 8 },
    { "type 8, light map", 8, kAll, 3, true, false, false, 1, GL, { LM, "B M2(P,T) M(K,T)", "E S(P) M(P,T)" }, 8 },
    { "type 9, light map", 9, kAll, 3, true, false, false, 1, GL, { LM, "B M2(P,T) M(K,T)", "E L(P,T,P) M(P,T)" }, 9 },
    { "type 3, crossbar", 3, kAll, 2, false, false, false, 1, GL, { "B L(T0,T1,V) S(T0)", "E M2(P,V) M(P,K)" }, 3 },
    { "type 3, no crossbar", 3, kAll & ~kCross, 3, false, false, false, 1, GL, { "B S(T) S(T)", "E L(P,T,V) S(P)", "D M2(P,V) M(P,K)" }, 3 },
    { "type 3, no crossbar, two units", 3, kAll & ~kCross, 2, false, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 3, light map", 3, kAll, 4, true, false, false, 1, GL, { LM, "B M2(P,T) M(K,T)" }, 1 },
    { "type 4, crossbar", 4, kAll, 4, false, false, false, 1, GL, { "B L(T1,T0,T1) S(T0)", "E M2(P,V) M(P,K)" }, 4 },
    { "type 4, no crossbar", 4, kAll & ~kCross, 4, false, false, false, 1, GL, { "B S(T) S(T)", "E L(T,P,T) S(P)", "D M2(P,V) M(P,K)" }, 4 },
    { "type 6, crossbar", 6, kAll, 4, false, false, false, 1, GL, { "B A(T0,T1) S(T0)", "E M2(P,V) M(P,K)" }, 6 },
    { "type 7, no crossbar", 7, kAll & ~kCross, 4, false, false, false, 1, GL, { "B S(T) S(T)", "E A(T,P) S(P)", "D M2(P,V) M(P,K)" }, 7 },
    { "type 6, light map, with add", 6, kAll, 4, true, false, false, 1, GL, { LM, "B M2(P,T) M(K,T)" }, 1 },
    { "type 6, light map, without add", 6, kAll & ~kAdd, 4, true, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 6, without add", 6, kAll & ~kAdd, 4, false, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 5, OpenGL", 5, kAll, 4, false, false, false, 1, GL, { "D S(V) S(K)", "B M2(P,T) M(T,P)", "E Bump(T,P) S(P)" }, 5 },
    { "type 5, Direct3D 9", 5, kAll, 4, false, false, false, 1, DX9, { "D S(V) S(K)", "E Bump(T,P) S(P)", "B M2(P,T) M(T,P)" }, 5 },
    { "type 5, light map", 5, kAll, 4, true, false, false, 1, GL, { LM, "B M2(P,T) M(T,P)", "E Bump(T,P) S(P)" }, 5 },
    { "type 5, no bump mapping", 5, kAll & ~kBump, 4, false, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 5, two units", 5, kAll, 2, false, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 10", 10, kAll, 4, false, false, false, 1, GL, { "B M2(V,T) M(K,T)" }, 1 },
    { "type 11", 11, kAll, 4, false, false, false, 1, GL, { }, 11 },
    { "no combining, type 2", 2, 0, 4, false, false, false, 1, GL, { "B" }, 2 },
    { "no combining, type 0", 0, 0, 4, false, false, false, 1, GL, { }, 0 },
};

class TextureCombining : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The device's own driver decides the stage layout, as the two orders of type 5 show. The
        // static active driver is the null one, and no back-end is initialised in this fixture.
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::ResetCurrentForTests();
        d.SetDummyTexture(&oDummy);
        d.SetLightMap(&oLightMap);
        m->SetEffectMap0Texture(&oBase);
        m->SetEffectMap1Texture(&oEffect);
        // This 0.25 is the k from which the test builds the expected bump matrices.
        m->SetTextureEffectParameter(0, 0.25f);
        d.SetMaterial(m.p);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        // Members are destroyed in reverse order, so the textures go before the material and the
        // device. Both have to let go of them here.
        d.SetMaterial(nullptr);
        d.SetLightMap(nullptr);
        d.SetDummyTexture(nullptr);
        m->SetEffectMap0Texture(nullptr);
        m->SetEffectMap1Texture(nullptr);
        Ctx::ResetCurrentForTests();
    }
    // A fresh context with every unit holding a stray texture, then the stages of the row
    std::unique_ptr<Ctx> Run( const Row &r )
    {
        auto c = std::make_unique<Ctx>();
        c->pDevice = &d;
        // Current is a plain pointer to a context that the caller will own, so each caller resets
        // it before that context is destroyed.
        Ctx::SetCurrent(c.get());
        // Handle 77 belongs to no fixture texture. A unit that the set-up forgets to unbind keeps
        // it and fails the check for 0.
        for (uint32_t u = 0; u < 8; ++u) c->SetTexture(u, 77, 0);
        // Relies on the colour and alpha states being numbered without a gap from kTSColorOp to
        // kTSAlphaArg2.
        for (Ctx::TextureUnit &t : c->aTextureUnits)
            for (uint32_t k = Ctx::kTSColorOp; k <= Ctx::kTSAlphaArg2; ++k) t.aStates[k] = kUnset;
        GFXDevice::Caps &k = d.MutableCaps();
        k.bTextureCombine = r.iCaps & kCombine;
        k.bTextureEnvAdd = r.iCaps & kAdd;
        k.bTextureEnvCrossbar = r.iCaps & kCross;
        k.bEnvironmentBumpMapping = r.iCaps & kBump;
        k.iMaxTextureUnits = int32_t(r.iUnits);
        d.SetDriver(r.eDriver);
        // Built anew for each row, because the set-up writes a lowered effect type back into it.
        d.oFPUConfig = GFXDevice::FPUConfig();
        d.oFPUConfig.iEffectType = r.iType;
        d.oFPUConfig.bLightMap = r.bLightMap;
        d.oFPUConfig.bVertexAlpha = r.bVertexAlpha;
        d.bTextureAlphaBlending = r.bBaseAlpha;
        d.fFinalOpacity = r.fOpacity;
        EXPECT_TRUE(d.SetupFPU_FFP());
        return c;
    }

    GFXDeviceTestAccess     d;
    MaterialRef             m;
    DrawFixtures::Texture   oDummy { 99 }, oBase { 11 }, oEffect { 12 }, oLightMap { 15 };
};

} // namespace

TEST_F(TextureCombining, StagesByEffectTypeAndCapabilities)
{
    for (const Row &r : kRows)
    {
        SCOPED_TRACE(r.pName);
        gWarnings.clear();
        std::unique_ptr<Ctx> c = Run(r);
        std::vector<std::string> aGot;
        uint32_t u = 0;
        // Stops at the first unbound unit, and the loop below requires the remaining ones to be
        // unbound too. For "type 2" with four units, 0 and 1 are described and 2 and 3 must hold
        // 0, so a gap cannot hide a bound unit.
        for (; u < r.iUnits && c->aTextureUnits[u].hTexture != 0; ++u) aGot.push_back(Describe(*c, u));
        EXPECT_EQ(aGot, r.aUnits);
        for (; u < r.iUnits; ++u) EXPECT_EQ(c->aTextureUnits[u].hTexture, 0u) << "unit " << u;
        EXPECT_EQ(d.oFPUConfig.iEffectType, r.iFinalType);
        EXPECT_EQ(c->GetRenderState(Ctx::kRSTextureFactor), GFXColor(0.0f, 0.0f, 0.0f, r.fOpacity).GetR8G8B8A8());
        // Only the type 11 row goes above 10: it warns, binds nothing and keeps its type. Type 10
        // is lowered to 1 without a warning.
        EXPECT_EQ(gWarnings, r.iType > 10 ? std::vector<std::string>{ "2:FFP : Material texture combinaison not currently supported" }
                                          : std::vector<std::string>{ });
        if (r.iType == 5 && r.iFinalType == 5)
        {
            // The effect map's unit depends on the driver: Direct3D 9 places it before the base
            // map, in unit 1, while the OpenGL rows have it in unit 2, with or without a light
            // map.
            const float *b = c->aTextureUnits[r.eDriver == DX9 ? 1 : 2].aBumpMatrix;
            const float k = 0.25f;
            const std::vector<float> e = r.eDriver == DX9 ? std::vector<float>{ k, k, -k, -k } : std::vector<float>{ k, -k, -k, k };
            EXPECT_EQ(std::vector<float>(b, b + 4), e);
        }
        Ctx::ResetCurrentForTests();
    }
}

TEST_F(TextureCombining, StageWhoseMapCannotBeBoundIsSkipped)
{
    ScriptedJournal j;
    j.oAnswers["SetupBaseTexture"] = { 0 };
    // Run reads only the inputs, so the expected units can stay empty here.
    const Row r = { "type 2, base unbindable", 2, kAll, 4, false, false, false, 1, GL, { }, 2 };
    std::unique_ptr<Ctx> c = Run(r);
    // The effect stage moves down to unit 0: a skipped stage uses up no unit. Its states are the
    // same as in the full "type 2" row.
    EXPECT_EQ(Describe(*c, 0), "E M2(P,T) S(P)");
    EXPECT_EQ(c->aTextureUnits[1].hTexture, 0u);
    Ctx::ResetCurrentForTests();
}
