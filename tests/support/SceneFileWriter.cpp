/*
 * Builds the bytes of a scene file as a given version lays them out, from a set of values. File
 * walks one fixed order of sections and tests the version before most of them, while Record makes
 * the object entries that File wraps in sections. The tests follow file order, not version order,
 * so a block must stay where it is even if its number looks out of sequence. Above 42 only the
 * header's version changes.
 */
#include "support/SceneFileWriter.h"

namespace VelmoTest {

// Returns the bare entry without an enclosing section; the caller adds that, both for sub-records
// here and for the object lists in File.
ByteWriter SceneFileWriter::Record( uint32_t iType, uint32_t iID, const std::vector<ByteWriter> &aSubs, bool bInGroup )
{
    ByteWriter w;
    w.U32(iType).U8(52).U8(0).U16(0).U32(iID).U32(bInGroup ? 0x21 : 0x1);
    w.F32(100.0f).F32(100.0f).F32(125.0f).F32(0.5f).U32(bInGroup ? 0x1F0001 : 0x1F0000);
    for (float x : { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f }) w.F32(x);
    w.Str("").BeginSection().EndSection();
    // Only types with bit 0x2 carry a sub-record list. For them the count is written even when it
    // is 0; for other types aSubs is ignored.
    if (iType & 0x2)
    {
        w.BeginSection().U32(uint32_t(aSubs.size()));
        for (const ByteWriter &s : aSubs) w.BeginSection().Bytes(s.Data()).EndSection();
        w.EndSection();
    }
    w.BeginSection().U32(0).EndSection();
    return w;
}

ByteWriter SceneFileWriter::File( uint8_t v, const Values &o )
{
    ByteWriter w;
    w.Header("NcX", v);
    if (v >= 24)
    {
        w.BeginSection().U32(uint32_t(o.aReferences.size()));
        for (const auto &r : o.aReferences) w.U8(r.first).Str(r.second);
        w.EndSection();
    }
    if (v >= 10)
    {
        w.BeginSection().F32(o.aVisibility[0]).F32(o.aVisibility[1]);
        // Later versions append to the same section: version 10 has 2 floats, 14 has 4, 26 has 8,
        // 27 has 9 and 28 has 11.
        if (v >= 14) w.F32(o.aVisibility[2]).F32(o.aVisibility[3]);
        if (v >= 26) w.F32(o.aVisibility[4]).F32(o.aVisibility[5]).F32(o.aVisibility[6]).F32(o.aVisibility[7]);
        if (v >= 27) w.F32(o.aVisibility[8]);
        if (v >= 28) w.F32(o.aVisibility[9]).F32(o.aVisibility[10]);
        w.EndSection();
    }
    // Not gated as a whole: even version 1 has this section, with just the density and colour.
    w.BeginSection().F32(o.fFogDensity).U32(o.iFogColor);
    if (v >= 21) w.U8(o.iFogFlags).F32(o.fHeightFogLevel);
    if (v >= 38) w.F32(o.fHeightFogFactor).F32(o.fDistanceFogStart);
    w.EndSection();
    auto Four = [&w]( const float *a ) { w.BeginSection().F32(a[0]).F32(a[1]).F32(a[2]).F32(a[3]).EndSection(); };
    if (v >= 17) Four(o.aLevels);
    if (v >= 17) Four(o.aSaturation);
    if (v >= 32) w.BeginSection().F32(o.fContrast).F32(1.0f).F32(1.0f).EndSection();
    if (v >= 42) w.BeginSection().F32(o.fGamma).EndSection();
    if (v >= 13)
    {
        w.BeginSection().F32(o.aBloom[0]).F32(o.aBloom[1]).F32(o.aBloom[2]);
        if (v >= 15) w.F32(o.aBloom[3]);
        if (v >= 25) w.F32(o.aBloom[4]);
        w.EndSection();
    }
    if (v >= 20) Four(o.aMonochrome);
    if (v >= 29)
    {
        w.BeginSection();
        for (float x : o.aSSAO) w.F32(x);
        w.EndSection();
        w.BeginSection();
        // Five floats from version 29, eight from 37.
        for (uint32_t i = 0; i < (v >= 37 ? 8u : 5u); ++i) w.F32(o.aOutline[i]);
        w.EndSection();
    }
    if (v >= 2) w.BeginSection().U32(o.iAmbient).EndSection();
    if (v >= 3)
    {
        w.BeginSection().U32(o.iBackground);
        if (v >= 11) w.Str(o.sBackground);
        if (v >= 23) w.F32(o.vUVOffset.x).F32(o.vUVOffset.y).F32(o.vUVScale.x).F32(o.vUVScale.y);
        w.EndSection();
    }
    if (v >= 19)
    {
        w.BeginSection().U32(o.iSkyBox);
        for (const std::string &s : o.aSkyBox) w.Str(s);
        w.EndSection();
    }
    if (v >= 31)
    {
        const float *a = o.aOcean;
        // The 17 floats of the array are split by integers: 0 to 2, the grid, 3 to 8, two words,
        // then 9 to 16.
        w.BeginSection().U8(o.iOceanPresent).F32(a[0]).F32(a[1]).F32(a[2]).U16(o.iOceanGrid);
        for (uint32_t i = 3; i < 9; ++i) w.F32(a[i]);
        w.U32(o.iOceanReflection).U32(o.iOceanFog);
        for (uint32_t i = 9; i < 17; ++i) w.F32(a[i]);
        w.Str(o.sFoam);
        // These three tests use a plain greater-than, so the fields start at versions 33, 36 and
        // 40.
        if (v > 32) w.F32(o.fOceanReflectorOffset);
        if (v > 35) w.F32(o.fOceanDepthAttenuation);
        if (v > 39) w.U16(o.iOceanFlags);
        w.EndSection();
    }
    if (v >= 4)
    {
        w.BeginSection().U32(o.iShadowAmbient);
        if (v >= 34) w.U8(o.iAttenuationMode);
        w.EndSection();
    }

    std::vector<ByteWriter> aDummies;
    for (uint32_t id : o.aObjectIDs) aDummies.push_back(Record(0, id));
    std::vector<ByteWriter> aGroups;
    // IDs 7 (the group) and 8 (its child) are fixed, so aObjectIDs should avoid them when bGroup
    // is set and unique IDs matter.
    if (o.bGroup) aGroups.push_back(Record(0x2, 7, { Record(0, 8, { }, true) }));
    auto List = [&w, &o]( const std::vector<ByteWriter> &a )
    {
        // A nonzero override replaces only the number: 5 with two records writes 5, then two
        // records. Zero means the real count, so an override cannot force 0.
        w.U32(o.iObjectCountOverride ? o.iObjectCountOverride : uint32_t(a.size()));
        for (const ByteWriter &r : a) w.BeginSection().Bytes(r.Data()).EndSection();
    };
    if (v >= 7)
    {
        // From version 7 one list holds everything, plain objects before groups. Earlier versions
        // have groups first in a list of their own, and any override then applies to both lists.
        std::vector<ByteWriter> aAll = aDummies;
        aAll.insert(aAll.end(), aGroups.begin(), aGroups.end());
        List(aAll);
    }
    else
    {
        List(aGroups);
        List(aDummies);
        for (int i = 0; i < 5; ++i) w.U32(0);
    }
    if (v >= 6) w.U32(o.iActiveCamera);
    if (v >= 12)
    {
        w.BeginSection().U32(o.iTagCountOverride ? o.iTagCountOverride : uint32_t(o.aTags.size()));
        for (const auto &t : o.aTags) w.Str(t.first).U32(t.second);
        w.EndSection();
    }
    if (v >= 8) w.BeginSection().U8(6).F32(1.0f).U32(0).U32(0).U32(0).EndSection();     // no navigation mesh
    if (v >= 9) w.BeginSection().U8(1).U32(0).EndSection();
    if (v >= 16) w.BeginSection().U8(2).U32(0).EndSection();
    if (v >= 18)
    {
        w.BeginSection();
        // A supplied block goes in as it is, whatever v is, but only when bTerrain is set. Without
        // a terrain the section is still there, empty.
        if (o.bTerrain && !o.sTerrainBlock.empty()) w.Chars(o.sTerrainBlock);
        else if (o.bTerrain)
        {
            // A terrain without chunks, as version 39 writes it: every section there, each empty
            w.U8(39).BeginSection();
            for (int i = 0; i < 6; ++i) w.F32(0.0f);
            w.U16(0).U16(0).U16(0).U8(32).U16(0).U16(0).U16(0).EndSection();
            w.BeginSection().U16(0).EndSection();
            w.BeginSection().U32(0).U32(0).U32(0).U32(0).U16(0).EndSection();
            w.BeginSection().U16(0).EndSection().BeginSection().U16(0).EndSection();
            w.BeginSection().U16(0).U16(0).EndSection().U32(0);
        }
        w.EndSection();
    }
    if (v >= 22)
    {
        w.BeginSection();
        if (o.bSectors)
        {
            // The extra fields of versions 30 and 35 come before or between the older ones, so the
            // order of these lines is the layout. Without sectors the section stays empty.
            if (v >= 30) w.U32(0x6);
            w.U16(3).U16(2).F32(1).F32(2).F32(3);
            if (v >= 35) w.U16(600).U16(1).F32(-1).F32(-2).F32(-3).F32(1).F32(2).F32(3);
            w.U32(1).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U8(0).F32(0.0f).U32(0);
            w.F32(-100).F32(-100).F32(-100).F32(100).F32(100).F32(100);
            if (v >= 39) w.F32(-500).F32(-500).F32(-500).F32(500).F32(500).F32(500);
        }
        w.EndSection();
    }
    w.BeginSection().EndSection();
    return w;
}

} // namespace VelmoTest
