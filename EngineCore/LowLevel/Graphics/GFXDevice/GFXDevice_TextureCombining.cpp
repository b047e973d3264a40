// Fixed-function texture combining: without fragment programs the material's maps go to texture
// units in order and each unit's combiner stage blends its texture with the vertex colour, the
// previous stage or the texture factor (which carries the opacity). Effects the device cannot
// combine are drawn as the plain base map.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

constexpr int kLogRendering = 2;

// Names the map a stage samples; Combiner::Add turns it into the matching Setup...Texture call.
enum StageMap : uint8_t { kStageLightMap, kStageBase, kStageEffect, kStageDummy };

// One combiner stage: colour op and sources, alpha op and sources. F stands for the vertex colour
// on unit 0 and the previous stage after it.
constexpr uint32_t V = Ctx::kArgDiffuse, P = Ctx::kArgCurrent, K = Ctx::kArgTextureFactor, T = Ctx::kArgTexture;
// F is a marker outside the real arguments. Combiner::Add replaces it before anything reaches the
// context.
constexpr uint32_t T0 = Ctx::kArgTexture0, T1 = Ctx::kArgTexture1, F = 0xFF;
constexpr uint32_t Mod = Ctx::kOpModulate, Mod2 = Ctx::kOpModulate2x, Add = Ctx::kOpAdd, Lerp = Ctx::kOpInterpolate;
constexpr uint32_t Sel = Ctx::kOpReplace, Bump = Ctx::kOpBumpEnvMap;

// Arguments an operation does not read are written as 0 in the tables below, and Combiner::Add
// does not send them.
struct Stage
{
    StageMap    eMap;
    uint32_t    iColorOp, c0, c1, c2;
    uint32_t    iAlphaOp, a0, a1;
};

// Hands out texture units in order, starting at 0. The order of the Add calls is therefore the
// order of the stages, and it decides what "current" means in each of them.
class Combiner
{
public:
    Combiner( GFXDevice &d, Ctx &c, uint32_t iUnits ) : d(d), c(c), iUnits(iUnits) { }

    // Binds the stage's map to the next unit and sets its states; a map that cannot be bound
    // leaves its unit to the next stage. Returns the unit used, or -1.
    int Add( const Stage &s )
    {
        // Running out of units drops the stage without an error, so callers that need every stage
        // check the unit count beforehand.
        if (iNext >= iUnits) return -1;
        bool bBound = false;
        switch (s.eMap)
        {
        case kStageLightMap:    bBound = d.SetupLightMapTexture(iNext); break;
        case kStageBase:        bBound = d.SetupBaseTexture(iNext); break;
        case kStageEffect:      bBound = d.SetupEffectTexture(iNext); break;
        case kStageDummy:       bBound = d.SetupDummyTexture(iNext); break;
        }
        if (!bBound) return -1;
        // The unit is taken only once the map is bound, so the stages stay contiguous.
        const uint32_t u = iNext++;
        auto Arg = [u]( uint32_t a ) { return a == F ? (u == 0 ? V : P) : a; };
        c.SetTextureStageState(Ctx::kTSColorOp, u, s.iColorOp);
        c.SetTextureStageState(Ctx::kTSColorArg0, u, Arg(s.c0));
        // Replace reads one argument, interpolation three and the other operations two.
        if (s.iColorOp != Sel) c.SetTextureStageState(Ctx::kTSColorArg1, u, Arg(s.c1));
        if (s.iColorOp == Lerp) c.SetTextureStageState(Ctx::kTSColorArg2, u, Arg(s.c2));
        c.SetTextureStageState(Ctx::kTSAlphaOp, u, s.iAlphaOp);
        c.SetTextureStageState(Ctx::kTSAlphaArg0, u, Arg(s.a0));
        if (s.iAlphaOp != Sel) c.SetTextureStageState(Ctx::kTSAlphaArg1, u, Arg(s.a1));
        return int(u);
    }
    // The map alone, no stage state (devices without combining)
    void Bind( StageMap e )
    {
        if (iNext < iUnits && e == kStageBase && d.SetupBaseTexture(iNext)) ++iNext;
    }
    void SetBumpMatrix( int u, float m00, float m01, float m10, float m11 )
    {
        // Accepts the -1 of a failed Add, so the two calls can be nested without a test in
        // between.
        if (u < 0) return;
        float *b = c.aTextureUnits[u].aBumpMatrix;
        b[0] = m00; b[1] = m01; b[2] = m10; b[3] = m11;
    }
    uint32_t Next( ) const  { return iNext; }
    uint32_t Units( ) const { return iUnits; }

private:
    GFXDevice  &d;
    Ctx        &c;
    uint32_t    iUnits;
    uint32_t    iNext   = 0;
};

} // namespace

bool GFXDevice::SetupFPU_FFP( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupFPU_FFP")
    Ctx *pc = Ctx::GetCurrent();
    if (pc == nullptr) return true;
    Ctx &c = *pc;
    // The opacity travels in the alpha of the texture factor. The black colour part has no effect,
    // because no stage below uses K as a colour argument.
    c.SetRenderState(Ctx::kRSTextureFactor, GFXColor(0.0f, 0.0f, 0.0f, fFinalOpacity).GetR8G8B8A8());
    Combiner oStages(*this, c, GetUsableTextureUnitCount());
    uint8_t &iType = oFPUConfig.iEffectType;

    if (!oCaps.bTextureCombine)
    {
        // Without combining, only the base map can be shown, and effect type 0 binds nothing at
        // all.
        if (iType != 0) oStages.Bind(kStageBase);
    }
    else
    {
        // The lightmap stage adds its texture to the vertex colour, so it needs the add operation;
        // without it the lightmap is skipped.
        const bool bLightMapWanted = oFPUConfig.bLightMap && oCaps.bTextureEnvAdd;
        const bool bCrossbar = oCaps.bTextureEnvCrossbar;
        const uint32_t iUnits = oStages.Units();
        // This stage is added first wherever it is used, so it reads the vertex colour directly.
        // It passes the vertex alpha on, and the next stage finds the lit colour in P.
        const Stage oLightMap = { kStageLightMap, Add, V, T, 0, Sel, V, 0 };
        auto LightMapStage = [&]( ) { if (bLightMapWanted) oStages.Add(oLightMap); };

        // Lowering to the plain base map chooses again.
        bool bLowered = false;
        // Each case asks whether its stages fit. Types 2, 8 and 9 need two units, or three with a
        // lightmap; types 3, 4, 6 and 7 need a third unit only without crossbar and have no place
        // for a lightmap; type 5 takes three.
        switch (iType)
        {
        case 2: case 8: case 9:     bLowered = bLightMapWanted && iUnits < 3; break;
        case 3: case 4:             bLowered = bLightMapWanted || (!bCrossbar && iUnits < 3); break;
        case 6: case 7:             bLowered = oFPUConfig.bLightMap || !oCaps.bTextureEnvAdd || (!bCrossbar && iUnits < 3); break;
        case 5:                     bLowered = !oCaps.bEnvironmentBumpMapping || iUnits < 3; break;
        case 10:                    bLowered = true; break;
        default:                    break;
        }
        // iType is a reference into oFPUConfig, so the lowered type is also what later readers of
        // the configuration see.
        if (bLowered) iType = 1;

        switch (iType)
        {
        case 0:
            LightMapStage();
            // The doubled product keeps a mid-grey texture neutral: 0.5 times a vertex colour of
            // 0.8, times 2, gives 0.8 again.
            oStages.Add({ kStageDummy, Mod2, F, T, 0, Mod, K, oFPUConfig.bVertexAlpha ? V : T });
            break;
        case 1:
            LightMapStage();
            // Opacity, texture alpha and vertex alpha may all count, but one stage multiplies only
            // two of them. At full opacity the factor K can be left out and one stage is enough;
            // otherwise a dummy stage multiplies the vertex alpha in, provided a unit is left.
            if (!oFPUConfig.bVertexAlpha)            oStages.Add({ kStageBase, Mod2, F, T, 0, Mod, K, T });
            else if (!bTextureAlphaBlending)         oStages.Add({ kStageBase, Mod2, F, T, 0, Mod, K, V });
            else if (fFinalOpacity > 0.999999f)      oStages.Add({ kStageBase, Mod2, F, T, 0, Mod, V, T });
            else
            {
                oStages.Add({ kStageBase, Mod2, F, T, 0, Mod, K, T });
                if (oStages.Next() < iUnits) oStages.Add({ kStageDummy, Sel, P, 0, 0, Mod, P, V });
            }
            break;
        case 2: case 8: case 9:
        {
            // Type 2 doubles in its effect stage, so its base stage must not double as well. For
            // types 8 and 9 the base stage does the doubling.
            const uint32_t iBaseOp = iType == 2 ? Mod : Mod2;
            if (bLightMapWanted) { LightMapStage(); oStages.Add({ kStageBase, iBaseOp, P, T, 0, Mod, K, T }); }
            else                 oStages.Add({ kStageBase, iBaseOp, V, T, 0, Mod, K, T });
            if (iType == 2)      oStages.Add({ kStageEffect, Mod2, P, T, 0, Sel, P, 0 });
            else if (iType == 8) oStages.Add({ kStageEffect, Sel, P, 0, 0, Mod, P, T });
            else                 oStages.Add({ kStageEffect, Lerp, P, T, P, Mod, P, T });
            break;
        }
        case 3: case 4: case 6: case 7:
            if (bCrossbar)
            {
                // With crossbar, unit 0 can already read the texture of unit 1, so both maps are
                // mixed in the first stage and the second is free to apply vertex colour and
                // opacity.
                if (iType == 3)      oStages.Add({ kStageBase, Lerp, T0, T1, V, Sel, T0, 0 });
                else if (iType == 4) oStages.Add({ kStageBase, Lerp, T1, T0, T1, Sel, T0, 0 });
                else                 oStages.Add({ kStageBase, Add, T0, T1, 0, Sel, T0, 0 });
                oStages.Add({ kStageEffect, Mod2, P, V, 0, Mod, P, K });
            }
            else
            {
                // Without crossbar a stage sees only its own texture and the previous result. The
                // base map is passed through first, mixed with the effect map next, and a dummy
                // stage then applies vertex colour and opacity.
                oStages.Add({ kStageBase, Sel, T, 0, 0, Sel, T, 0 });
                if (iType == 3)      oStages.Add({ kStageEffect, Lerp, P, T, V, Sel, P, 0 });
                else if (iType == 4) oStages.Add({ kStageEffect, Lerp, T, P, T, Sel, P, 0 });
                else                 oStages.Add({ kStageEffect, Add, T, P, 0, Sel, P, 0 });
                oStages.Add({ kStageDummy, Mod2, P, V, 0, Mod, P, K });
            }
            break;
        case 5:
        {
            // Something has to fill unit 0 so that the base stage finds a colour in P. Without a
            // lightmap, the dummy stage supplies the vertex colour and the opacity.
            if (bLightMapWanted) LightMapStage();
            else                 oStages.Add({ kStageDummy, Sel, V, 0, 0, Sel, K, 0 });
            const float k = pMaterial ? pMaterial->GetTextureEffectParameter(0) : 0.0f;
            const Stage oBase = { kStageBase, Mod2, P, T, 0, Mod, T, P };
            const Stage oBumped = { kStageEffect, Bump, T, P, 0, Sel, P, 0 };
            // In Direct3D 9 a bump stage shifts the coordinates of the stage that follows it, so
            // there the bump map must come before the base map. The other drivers take the reverse
            // order and a matrix with other signs.
            if (eDriver == kDriverDirect3D9)
            {
                oStages.SetBumpMatrix(oStages.Add(oBumped), k, k, -k, -k);
                oStages.Add(oBase);
            }
            else
            {
                oStages.Add(oBase);
                oStages.SetBumpMatrix(oStages.Add(oBumped), k, -k, -k, k);
            }
            break;
        }
        default:
            // No stage was added, so the loop below unbinds every usable unit, and the method
            // still returns true.
            Log::Warning(kLogRendering, "FFP : Material texture combinaison not currently supported");
            break;
        }
    }

    // Units past the stages keep nothing bound.
    for (uint32_t u = oStages.Next(); u < oStages.Units(); ++u)
        if (c.aTextureUnits[u].hTexture != 0) c.SetTexture(u, 0, 0);
    return true;
}

}} // namespace Corvane::EngineCore
