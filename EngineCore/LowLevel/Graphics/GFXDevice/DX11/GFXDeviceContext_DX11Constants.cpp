// Direct3D 11: the fixed-function inputs of the generated programs, written into the context's
// constant banks before each draw (the register layout those programs read).

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <bit>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

struct V3 { float x, y, z; };

V3 Normalised( V3 v )
{
    const float f = v.x * v.x + v.y * v.y + v.z * v.z;
    if (f <= 1e-10f) return { 0.0f, 0.0f, 0.0f };
    const float s = 1.0f / std::sqrt(f);
    return { v.x * s, v.y * s, v.z * s };
}

// Row vector times the matrix (storage e[4 * row + column]); bPoint adds the translation row
V3 TransformedBy( const Matrix44 &m, const Vector3 &v, bool bPoint )
{
    const float *e = m;
    V3 o { v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9], v.x * e[2] + v.y * e[6] + v.z * e[10] };
    if (bPoint) { o.x += e[12]; o.y += e[13]; o.z += e[14]; }
    return o;
}

float Channel( uint32_t v, int i ) { return float((v >> (24 - 8 * i)) & 0xFFu); }

} // namespace

void GFXDeviceContext::WriteConstants_DX11( GFXDeviceContext *p )
{
    Float4 *r = p->oVPConstants;
    const uint32_t *s = p->aRequested;
    auto Row = []( Float4 &o, const float *f ) { o = { f[0], f[1], f[2], f[3] }; };

    // Model-view, its inverse's first three rows, model-view-projection (transposed: register i
    // holds column i of the row-vector matrix)
    const Matrix44 oModelView = p->oViewMatrix * p->oModelMatrix;
    Matrix44 t;
    t.SetTransposed(oModelView);
    for (int i = 0; i < 4; ++i) Row(r[i], static_cast<const float *>(t) + 4 * i);
    Matrix44 oInverse;
    oInverse.SetInverse(oModelView);
    for (int i = 0; i < 3; ++i) Row(r[4 + i], static_cast<const float *>(oInverse) + 4 * i);
    t.SetTransposed(p->oProjMatrix * oModelView);
    for (int i = 0; i < 4; ++i) Row(r[7 + i], static_cast<const float *>(t) + 4 * i);

    // Coordinate generation planes and texture matrices of units 0 to 3
    for (uint32_t u = 0; u < 4; ++u)
    {
        const TextureUnit &o = p->aTextureUnits[u];
        if (o.aStates[kTSTexGen] != kTexGenNone)
            for (uint32_t k = 0; k < 4; ++k) Row(r[12 + 4 * k + u], o.aTexGenPlanes + 4 * k);
        if (o.aStates[kTSTextureMatrix] != 0)
        {
            const float *m = o.aTextureMatrix;
            r[28 + u] = { m[0], m[4], m[8], m[12] };
            r[32 + u] = { m[1], m[5], m[9], m[13] };
        }
    }

    const uint32_t iEmissive = s[kRSMaterialEmissive];
    r[37] = { Channel(iEmissive, 0) / 255.0f, Channel(iEmissive, 1) / 255.0f, Channel(iEmissive, 2) / 255.0f, Channel(iEmissive, 3) / 255.0f };

    if (s[kRSLightingEnable] != 0)
    {
        const float fShininess = float(s[kRSMaterialShininess]);
        const uint32_t iSpecular = s[kRSMaterialSpecular], iDiffuse = s[kRSMaterialDiffuse];
        r[38] = { fShininess, 0.0f, 0.0f, 0.0f };
        r[39] = { Channel(iSpecular, 0) / 255.0f, Channel(iSpecular, 1) / 255.0f, Channel(iSpecular, 2) / 255.0f, fShininess };
        auto Lit = [iDiffuse]( GFXColor c, int i ) { return Channel(c.GetR8G8B8A8(), i) * Channel(iDiffuse, i) / (255.0f * 255.0f); };
        const uint32_t nDir = p->aDirLights.GetCount();
        // The registers end at 255: lights that would pass it are left out
        for (uint32_t i = 0; i < nDir && 42 + 4 * i < kConstantCount; ++i)
        {
            const DirLight &l = p->aDirLights[i];
            const V3 d = Normalised(TransformedBy(p->oViewMatrix, l.oDirection, false));
            const V3 h = Normalised({ -d.x, -d.y, 1.0f - d.z });
            r[40 + 4 * i] = { -d.x, -d.y, -d.z, 0.0f };
            r[41 + 4 * i] = { h.x, h.y, h.z, 0.0f };
            r[42 + 4 * i] = { Lit(l.oColor, 0), Lit(l.oColor, 1), Lit(l.oColor, 2), 0.0f };
        }
        for (uint32_t j = 0; j < p->aPntLights.GetCount() && 43 + 4 * nDir + 4 * j < kConstantCount; ++j)
        {
            const PntLight &l = p->aPntLights[j];
            const V3 q = TransformedBy(p->oViewMatrix, l.oPosition, true);
            r[42 + 4 * nDir + 4 * j] = { Lit(l.oColor, 0), Lit(l.oColor, 1), Lit(l.oColor, 2), l.fAttenuation };
            r[43 + 4 * nDir + 4 * j] = { q.x, q.y, q.z, l.fAttenuation };
        }
    }

    if (s[kRSAlphaTestEnable] != 0) p->oFPConstants[2].x = std::bit_cast<float>(s[kRSAlphaRef]) + 0.001f;
}

}} // namespace Corvane::EngineCore
