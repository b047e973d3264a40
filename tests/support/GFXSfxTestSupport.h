#pragma once
// Table-driven tests of the post-effect passes on the recording device. Each row calls one pass
// between DrawSfxBegin and DrawSfxEnd on a device with programs (capabilities reset per row) and
// checks: the answer, the program pair bound, every custom parameter written (slot, register and
// exact floats, as the journal prints them), texture units after the pass (texture, filters,
// addressing) and the blend states.
//
//   RunTable({ { "ByPass", [](Env &e) { return e.d.DrawSfxByPass(&e.oPow2, kSfxBlendTypeAdd, 1.0f); }, true, 58, 6,
//                { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0, 0, 0, 1) }, { U(0, 11, Ctx::kFilterLinear) },
//                { 1, Ctx::kBlendOne, Ctx::kBlendOne } } });

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXSpecialDrawFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace GFXSfxTest {

using namespace Corvane::EngineCore;
using GFXSpecialDraw::SizedTexture;

// A volume texture of n x n x n texels
struct VolumeTexture : SizedTexture
{
    VolumeTexture( GFXHandle h, uint16_t n ) : SizedTexture(h, n, n)
    {
        iDepth = n;
        iStateFlags = uint8_t(iStateFlags | kState3D);
    }
};

inline std::string Constant( const char *pKind, uint32_t iSlot, uint32_t iRegister, float x, float y, float z, float w )
{
    char a[200];
    std::snprintf(a, sizeof(a), "GFXDeviceContext::Set%sProgramConstant(%u, %u, %.9g, %.9g, %.9g, %.9g)", pKind, iSlot, iRegister,
                  double(x), double(y), double(z), double(w));
    return a;
}
// uVPCustomN: local N, register 64 + N; uFPCustomN: local N, register 5 + N
inline std::string VP( uint32_t n, float x, float y, float z, float w ) { return Constant("Vertex", n, 64 + n, x, y, z, w); }
inline std::string FP( uint32_t n, float x, float y, float z, float w ) { return Constant("Fragment", n, 5 + n, x, y, z, w); }

// A unit after the pass: texture handle, minification and magnification as one choice, addressing
struct UnitCheck
{
    uint32_t    iUnit;
    GFXHandle   hTexture;
    uint32_t    iMin;               // kFilterLinear or kFilterNearest (magnification follows)
    uint32_t    iAddress    = GFXDeviceContext::kAddressClamp;
};
inline UnitCheck U( uint32_t iUnit, GFXHandle h, uint32_t iMin, uint32_t iAddress = GFXDeviceContext::kAddressClamp )
{
    return { iUnit, h, iMin, iAddress };
}
struct BlendCheck { uint32_t iEnable, iSrc, iDst; };

class Fixture;
// What a row's call reaches
struct Env
{
    GFXSpecialDraw::Device     &d;
    CountingProgramBackEnd     &oPrograms;
    GFXDeviceContext           *ctx;
    SizedTexture               &oPow2, &oNpot, &oWide;
    VolumeTexture              &oVolume, &oVolume8;
    GFXRecordingDevice         *pRec        = nullptr;      // the journal of the row's call
};

struct PassRow
{
    PassRow( const char *pN, std::function<bool( Env & )> fn, bool b, uint64_t v = 0, uint64_t f = 0, std::vector<std::string> c = { },
             std::vector<UnitCheck> u = { }, BlendCheck o = { 0, GFXDeviceContext::kBlendSrcAlpha, GFXDeviceContext::kBlendInvSrcAlpha },
             uint32_t n = 1, std::function<void( Env & )> fnC = { } )
        : pName(pN), fnCall(std::move(fn)), bOK(b), iVertex(v), iFragment(f), aConstants(std::move(c)), aUnits(std::move(u)), oBlend(o),
          iDraws(n), fnCheck(std::move(fnC)) { }
    const char                     *pName;
    std::function<bool( Env & )>    fnCall;
    bool                            bOK             = false;
    uint64_t                        iVertex         = 0;
    uint64_t                        iFragment       = 0;
    std::vector<std::string>        aConstants;
    std::vector<UnitCheck>          aUnits;
    BlendCheck                      oBlend          = { 0, GFXDeviceContext::kBlendSrcAlpha, GFXDeviceContext::kBlendInvSrcAlpha };
    uint32_t                        iDraws          = 1;
    std::function<void( Env & )>    fnCheck;        // further checks after the pass
};

class Fixture : public GFXSpecialDraw::Fixture
{
protected:
    Env MakeEnv( ) { return { d, oPrograms, ctx, oPow2, oNpot, oWide, oVolume, oVolume8, nullptr }; }

    void RunTable( const std::vector<PassRow> &aRows )
    {
        using Ctx = GFXDeviceContext;
        for (const PassRow &r : aRows)
        {
            SCOPED_TRACE(r.pName);
            UsePrograms(false);
            d.MutableCaps().bNonPowerOfTwoTextures = false;
            d.MutableCaps().iMaxTextureUnits = 4;
            ASSERT_TRUE(d.DrawSfxBegin());
            const uint32_t iDraws = d.Draws();
            GFXRecordingDevice rec;
            Env e = MakeEnv();
            e.pRec = &rec;
            const bool bOK = r.fnCall(e);
            EXPECT_EQ(bOK, r.bOK);
            EXPECT_EQ(d.Draws() - iDraws, bOK ? r.iDraws : 0u);
            if (bOK && r.iDraws > 0)
            {
                EXPECT_NE(ctx->hVertexProgram, 0u);
                EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(r.iVertex)) << std::hex << r.iVertex;
                EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(r.iFragment)) << std::hex << r.iFragment;
                std::vector<std::string> aSeen;
                for (const std::string &s : rec.aCalls)
                    if (s.rfind("GFXDeviceContext::SetVertexProgramConstant(", 0) == 0
                        || s.rfind("GFXDeviceContext::SetFragmentProgramConstant(", 0) == 0)
                        aSeen.push_back(s);
                std::vector<std::string> aWanted = r.aConstants;
                std::sort(aSeen.begin(), aSeen.end());
                std::sort(aWanted.begin(), aWanted.end());
                EXPECT_EQ(aSeen, aWanted);
                for (const UnitCheck &u : r.aUnits)
                {
                    const Ctx::TextureUnit &t = ctx->aTextureUnits[u.iUnit];
                    EXPECT_EQ(t.hTexture, u.hTexture) << "unit " << u.iUnit;
                    EXPECT_EQ(t.aStates[Ctx::kTSMinFilter], u.iMin) << "unit " << u.iUnit;
                    EXPECT_EQ(t.aStates[Ctx::kTSMagFilter], u.iMin == Ctx::kFilterNearest ? uint32_t(Ctx::kFilterMagNearest)
                                                                                           : uint32_t(Ctx::kFilterMagLinear)) << "unit " << u.iUnit;
                    EXPECT_EQ(t.aStates[Ctx::kTSAddressU], u.iAddress) << "unit " << u.iUnit;
                    EXPECT_EQ(t.aStates[Ctx::kTSAddressV], u.iAddress) << "unit " << u.iUnit;
                }
                EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendEnable), r.oBlend.iEnable);
                EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendSrc), r.oBlend.iSrc);
                EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), r.oBlend.iDst);
                if (r.fnCheck) r.fnCheck(e);
            }
            d.DrawSfxEnd();
            // Rows stay independent: failures and cached programs go
            oPrograms.oFailVertex.clear();
            oPrograms.oFailFragment.clear();
            d.DestroyVertexPrograms();
            d.DestroyFragmentPrograms();
        }
    }

    SizedTexture    oPow2 { 11, 256, 256 }, oNpot { 12, 640, 480 }, oWide { 13, 512, 256 };
    VolumeTexture   oVolume { 14, 16 }, oVolume8 { 15, 8 };
};

} // namespace GFXSfxTest
