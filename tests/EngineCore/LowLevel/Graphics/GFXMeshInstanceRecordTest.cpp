/*
 * Checks how GFXMeshInstance reads and writes its binary record: the current layout byte by byte,
 * older versions, and damaged input. Record() lays out the bytes of a chosen version from a
 * Contents, Load() feeds bytes to an instance through a File, and Saved() returns what the
 * instance writes. Records refer to meshes and materials by name, so the fixture first puts its
 * own factory and device into the Kernel and creates the named resources there. Warnings are
 * collected in a list shared by the tests, and TearDown() checks that no resource is still
 * referenced.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/ByteWriter.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/MeshFixtures.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using MI = GFXMeshInstance;
using VB = GFXVertexBuffer;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// At file scope because the warning callback is a plain function and can't carry a fixture
// pointer. SetUp() clears it, and the table tests clear it again before each case.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

bool Warned( const std::string &s )
{
    return std::any_of(aWarnings.begin(), aWarnings.end(), [&]( const std::string &w ) { return w == s; });
}

// A colour-buffer record of n vertices (vertex k: bytes k, 1, 2, 200), raw
ByteWriter &ColorRecord( ByteWriter &w, uint32_t n, uint8_t iFormat = 3 )
{
    const uint8_t iSize = VB::GetFormatVertexSize(iFormat);
    w.U32(0xFFFFFFFFu).U8(2).U32(n).U8(iSize).U8(iFormat);
    // A buffer without vertices ends with its header: neither this byte nor a body follows.
    if (n) w.U8(0);
    for (uint32_t k = 0; k < n; ++k)
    {
        w.U8(uint8_t(k)).U8(1).U8(2).U8(200);
        // Pads the vertex to the size of its format: format 3 has 4 bytes and needs none, format 7
        // has 8 and gets 4. The subtraction is unsigned, so the format needs at least 4 bytes.
        w.Fill(iSize - 4u);
    }
    return w;
}

// A lightmap-coordinate record of n vertices (vertex k: k / 2, 1)
ByteWriter &LightMapRecord( ByteWriter &w, uint32_t n )
{
    w.U32(0xFFFFFFFFu).U8(2).U32(n).U8(8).U8(7);
    if (n) w.U8(0);
    for (uint32_t k = 0; k < n; ++k) w.F32(0.5f * k).F32(1.0f);
    return w;
}

// What a record of some version holds; buffer entries are vertex counts, 0 for none
struct Contents
{
    // The defaults suit the fixture's "Box", two subsets of three vertices: colours for subset 0,
    // lightmap coordinates for subset 1. Versions 9 and 10 store fOpacity, versions from 11 on
    // store iOpacity.
    uint32_t                iOptions    = 0x27;
    uint8_t                 iOpacity    = 200;
    float                   fOpacity    = 0.5f;
    std::string             sMesh       = "Box";
    std::vector<std::string> aMaterials = { "Red", "Blue" };        // "" stands for an empty entry
    std::vector<uint32_t>   aColors     = { 3, 0 };
    std::vector<uint32_t>   aLightMaps  = { 0, 3 };
    uint8_t                 iColorFormat = 3;
};

// The order of the ifs is the order of the bytes, and each bound is a version at which the layout
// changes. Version 20, for example, has options, one opacity byte, then sections for mesh,
// materials and colours; the lightmap section starts with version 23.
ByteWriter Record( uint8_t v, const Contents &s )
{
    ByteWriter w;
    if (v >= 2) w.U32(s.iOptions);
    if (v >= 11) w.U8(s.iOpacity);
    else if (v >= 9) w.F32(s.fOpacity).F32(123.0f);
    // Filler that the reader has to skip: two bytes in versions 11 to 13, one in 14, none from 15
    // on. A wrong skip would garble the mesh name that follows.
    if (v >= 11 && v <= 13) w.U8(0xEE).U8(0xEE);
    if (v == 14) w.U8(0xEE);
    if (v >= 46) w.U16(0x0102);
    if (v >= 48) w.U16(0x0304);
    if (v >= 5) w.BeginSection().Str(s.sMesh).EndSection();
    if (v >= 4)
    {
        w.BeginSection().U32(uint32_t(s.aMaterials.size()));
        // A leading 0 marks an empty slot and 255 one with content, so later entries keep their
        // index. The buffer lists below use the same marks.
        for (const std::string &m : s.aMaterials) { if (m.empty()) w.U8(0); else w.U8(255).Str(m); }
        w.EndSection();
    }
    if (v >= 4) w.BeginSection();
    w.U32(uint32_t(s.aColors.size()));
    for (uint32_t n : s.aColors) { if (n == 0) w.U8(0); else ColorRecord(w.U8(255), n, s.iColorFormat); }
    if (v >= 4) w.EndSection();
    if (v >= 23)
    {
        w.BeginSection().U32(uint32_t(s.aLightMaps.size()));
        for (uint32_t n : s.aLightMaps) { if (n == 0) w.U8(0); else LightMapRecord(w.U8(255), n); }
        w.EndSection();
    }
    return w;
}

class GFXMeshInstanceRecordTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        // The Kernel is a singleton that outlives the test, so its pointers are saved here for
        // TearDown(). The swap has to come before the test loads a record, as names are to be
        // found in oFactory.
        pSavedFactory = k->pResourceFactory;
        k->pResourceFactory = &oFactory;
        pSavedDevice = k->pGFXDevice;
        k->pGFXDevice = &oDevice;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        pMesh = Mesh("Box", { 3, 3 });
        pRed = Material("Red");
        pRed->SetPreLightingReceiver(true);                         // vertex colours with their alpha: kept as loaded
        pRed->SetUseVertexAlphaOpacity(true);
        pBlue = Material("Blue");
        pBlue->SetPreLightingReceiver(true);
        pBlue->SetPreLightingType(GFXMaterial::kPreLightingTypeLightmap);
    }
    // The instances local to the test body are gone by now. Once the fixture's own references are
    // released, a count above zero means that a load, save or setter kept a reference too many.
    // The factory is checked before the Kernel gets its old pointers back.
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        for (Resource *p : aHeld) p->Release();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        k->pGFXDevice = pSavedDevice;
        k->pResourceFactory = pSavedFactory;
        k->SetWorkPath(String());
    }
    // Makes one subset per count. The vertices are zero, since these tests depend on their number,
    // not their place. aHeld keeps the reference until TearDown().
    GFXMesh *Mesh( const char *pName, const std::vector<uint32_t> &aCounts )
    {
        GFXMesh *m = static_cast<GFXMesh *>(oFactory.CreatePersistantResource(Resource::kTypeMesh, String(pName)));
        for (uint32_t n : aCounts) MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, std::vector<MeshFixtures::P3>(n));
        aHeld.push_back(m);
        return m;
    }
    GFXMaterial *Material( const char *pName )
    {
        GFXMaterial *p = static_cast<GFXMaterial *>(oFactory.CreatePersistantResource(Resource::kTypeMaterial, String(pName)));
        aHeld.push_back(p);
        return p;
    }
    // Writes the bytes to a stream, rewinds and loads. AddData() is skipped for an empty record,
    // which the cut loop at the end produces with n = 0. The pack name is in force just for the
    // load.
    static bool Load( MI &o, const ByteWriter &w, uint8_t v, const char *pPack = nullptr )
    {
        File f;
        f.OpenForSave("", true);
        if (w.Size()) f.GetStream().AddData(uint32_t(w.Size()), w.Ptr());
        f.Goto(0);
        if (pPack) Kernel::GetInstance()->PushPackName(String(pPack));
        const bool b = o.Load(f, v);
        if (pPack) Kernel::GetInstance()->PopPackName();
        return b;
    }
    // Takes a non-const instance because Save() can trim it, as SaveTrimsToTheMesh shows. The
    // bytes are copied with their length, as they contain zeros, before Discard().
    static std::string Saved( MI &o )
    {
        File f;
        f.OpenForSave("", true);
        EXPECT_TRUE(o.Save(f));
        std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
        f.Discard();
        return s;
    }
    // Returns the first byte of each vertex, where ColorRecord() wrote the vertex number; a null
    // or empty buffer gives an empty vector.
    static std::vector<uint8_t> ColorsOf( VB *p )
    {
        std::vector<uint8_t> a;
        if (p && p->GetVertexCount() && p->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone))
        {
            for (uint32_t k = 0; k < p->GetVertexCount(); ++k) a.push_back(p->GetLockedData(k)[0]);
            p->Unlock();
        }
        return a;
    }

public:
    // Public because the lambdas in the Versions test use these through a
    // GFXMeshInstanceRecordTest reference. They sit in the class that TEST_F derives, where
    // protected members can't be reached through a base reference.
    TempTree                t;
    ResourceFactory         oFactory;
    GFXDeviceTestAccess     oDevice;
    ResourceFactory        *pSavedFactory = nullptr;
    GFXDevice              *pSavedDevice = nullptr;
    std::vector<Resource *> aHeld;
    GFXMesh                *pMesh = nullptr;
    GFXMaterial            *pRed = nullptr, *pBlue = nullptr;
};

} // namespace

TEST_F(GFXMeshInstanceRecordTest, Version52TypedByteByByte)
{
    // Typed by hand so that a mistake shared by Record() and the reader can't cancel out; Record()
    // itself is checked against it below. Numbers are little-endian: 02 01 is mask 0x0102, and C8
    // is opacity 200.
    const ByteWriter w = ByteWriter().Hex("27 00 00 00  C8  02 01  04 03")
        .BeginSection().Str("Box").EndSection()
        .BeginSection().U32(2).U8(255).Str("Red").U8(255).Str("Blue").EndSection()
        .BeginSection().U32(2).U8(255).Hex("FFFFFFFF 02 03000000 04 03 00  00 01 02 C8  01 01 02 C8  02 01 02 C8").U8(0).EndSection()
        .BeginSection().U32(2).U8(0).U8(255).Hex("FFFFFFFF 02 03000000 08 07 00").F32(0).F32(1).F32(0.5f).F32(1).F32(1).F32(1).EndSection();
    EXPECT_EQ(Record(52, Contents()).Data(), w.Data());

    MI o;
    ASSERT_TRUE(Load(o, w, 52));
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_EQ(o.GetRenderOptions(), 0x27u);
    EXPECT_EQ(o.GetOpacityByte(), 200);
    EXPECT_EQ(o.GetLightMask().GetBits(), 0x0102);
    EXPECT_EQ(o.GetProjectorMask().GetBits(), 0x0304);
    EXPECT_EQ(o.GetMesh(), pMesh);
    EXPECT_EQ(o.GetMaterial(0), pRed);
    EXPECT_EQ(o.GetMaterial(1), pBlue);
    EXPECT_EQ(ColorsOf(o.GetColorVB(0)), (std::vector<uint8_t>{ 0, 1, 2 }));
    EXPECT_EQ(o.GetColorVB(1), nullptr);
    ASSERT_NE(o.GetLightMapVB(1), nullptr);
    EXPECT_EQ(o.GetLightMapVB(1)->GetVertexCount(), 3u);
    EXPECT_EQ(o.GetBuiltRuntimeInterleavedVB(0), nullptr);          // the device builds them on demand
    EXPECT_EQ(Saved(o), w.String());

    // A device that draws instances from interleaved buffers gets them at load
    oDevice.MutableCaps().bInterleaveAtLoad = true;
    MI q;
    ASSERT_TRUE(Load(q, w, 52));
    EXPECT_NE(q.GetBuiltRuntimeInterleavedVB(0), nullptr);
    EXPECT_EQ(q.GetBuiltRuntimeInterleavedVB(1), nullptr);          // lightmap without texture: its own buffer
}

TEST_F(GFXMeshInstanceRecordTest, SaveLoadRoundTrip)
{
    MI o;
    o.SetMesh(pMesh);
    o.SetRenderOption(MI::RenderOption(0x55), true);
    o.SetOpacity(0.25f);
    o.GetLightMask().SetBits(0xABCD);
    o.GetProjectorMask().SetBits(0x1234);
    o.SetMaterial(0, pRed);
    o.SetMaterial(1, pBlue);
    VB *c = nullptr, *l = nullptr;
    ASSERT_TRUE(VB::Create(VB::kVertexFormatC, VB::kUsageStatic, 0, 3, &c));
    ASSERT_TRUE(VB::Create(VB::kVertexFormatT, VB::kUsageStatic, 0, 3, &l));
    o.SetColorVB(0, c);
    o.SetLightMapVB(1, l);
    // The instance holds its own references, so the buffers stay usable through o after this.
    c->Release();
    l->Release();
    const std::string s = Saved(o);

    MI q;
    ByteWriter w;
    w.Chars(s);
    ASSERT_TRUE(Load(q, w, 52));
    EXPECT_EQ(q.GetRenderOptions(), 0x55u);
    EXPECT_EQ(q.GetOpacityByte(), o.GetOpacityByte());
    EXPECT_EQ(q.GetLightMask().GetBits(), 0xABCD);
    EXPECT_EQ(q.GetProjectorMask().GetBits(), 0x1234);
    EXPECT_EQ(q.GetMesh(), pMesh);
    EXPECT_EQ(q.GetMaterial(1), pBlue);
    EXPECT_EQ(MeshFixtures::VertexBytes(q.GetColorVB(0)), MeshFixtures::VertexBytes(o.GetColorVB(0)));
    EXPECT_EQ(MeshFixtures::VertexBytes(q.GetLightMapVB(1)), MeshFixtures::VertexBytes(o.GetLightMapVB(1)));
    EXPECT_EQ(Saved(q), s);

    // A mesh that is not persistent, and no mesh, are stored as empty names
    MI none;
    // The 17 bytes are options (4), opacity (1), two masks (2 each), the mesh section's length (4)
    // and a name length of 0 (4). The section length is 4 because it covers that name length.
    EXPECT_EQ(Saved(none).substr(0, 17), ByteWriter().Hex("00000000 FF 0100 0100 04000000 00000000").String());
}

TEST_F(GFXMeshInstanceRecordTest, Versions)
{
    using Check = void (*)( GFXMeshInstanceRecordTest &, MI & );
    struct Case { uint8_t v; Contents s; Check pCheck; };
    auto S = []( auto f ) { Contents s; f(s); return s; };
    // The versions lie on both sides of layout changes, such as 22 and 23 for lightmaps or 32 and
    // 33 for the option bits. Check is a plain function pointer, so the lambdas capture nothing
    // and get the fixture as an argument.
    const Case kCases[] = {
        { 10, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) {
            EXPECT_EQ(o.GetRenderOptions(), 0x02u);                 // billboard bits only
            // 0.5 * 255 = 127.5, cut to 127.
            EXPECT_EQ(o.GetOpacityByte(), 127);                     // float 0.5, next float skipped
            EXPECT_EQ(o.GetLightMask().GetBits(), 1);
            EXPECT_EQ(o.GetMaterialCount(), 2u);
            EXPECT_EQ(o.GetLightMapVBCount(), 0u); } },
        { 8, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_EQ(o.GetOpacityByte(), 255); EXPECT_NE(o.GetMesh(), nullptr); } },
        { 12, Contents(), []( GFXMeshInstanceRecordTest &t, MI &o ) { EXPECT_EQ(o.GetOpacityByte(), 200); EXPECT_EQ(o.GetMesh(), t.pMesh); } },
        { 14, Contents(), []( GFXMeshInstanceRecordTest &t, MI &o ) { EXPECT_EQ(o.GetMesh(), t.pMesh); EXPECT_EQ(o.GetMaterial(1), t.pBlue); } },
        { 15, Contents(), []( GFXMeshInstanceRecordTest &t, MI &o ) { EXPECT_EQ(o.GetMesh(), t.pMesh); EXPECT_EQ(ColorsOf(o.GetColorVB(0)).size(), 3u); } },
        { 22, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_EQ(o.GetLightMapVBCount(), 0u); EXPECT_NE(o.GetColorVB(0), nullptr); } },
        { 23, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_NE(o.GetLightMapVB(1), nullptr); } },
        { 32, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_EQ(o.GetRenderOptions(), 0x02u); } },
        { 33, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_EQ(o.GetRenderOptions(), 0x27u); EXPECT_EQ(o.GetLightMask().GetBits(), 1); } },
        { 46, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_EQ(o.GetLightMask().GetBits(), 0x0102); EXPECT_EQ(o.GetProjectorMask().GetBits(), 1); } },
        { 4, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) { EXPECT_EQ(o.GetMesh(), nullptr); EXPECT_EQ(o.GetMaterialCount(), 2u); } },
        { 3, Contents(), []( GFXMeshInstanceRecordTest &, MI &o ) {      // colour buffers without a section
            EXPECT_EQ(o.GetMaterialCount(), 0u);
            EXPECT_EQ(o.GetColorVBCount(), 2u);                     // without a mesh Optimize keeps them
            EXPECT_EQ(ColorsOf(o.GetColorVB(0)).size(), 3u); } },
        { 52, S([]( Contents &s ) { s.aColors = { 3, 3, 3 }; }), []( GFXMeshInstanceRecordTest &, MI &o ) {
            EXPECT_TRUE(Warned("Invalid mesh instance vertex colors : discarded (Box.msh)"));
            EXPECT_EQ(o.GetColorVBCount(), 3u);
            EXPECT_EQ(o.GetColorVB(2), nullptr); } },
        { 52, S([]( Contents &s ) { s.aColors = { 2 }; }), []( GFXMeshInstanceRecordTest &, MI &o ) {
            // Two colours on a three-vertex subset: the missing vertex is added as zero, giving 0,
            // 1, 0. A surplus buffer, as in the case above, is dropped instead.
            EXPECT_TRUE(Warned("Invalid mesh instance vertex colors : fixed (Box.msh)"));
            EXPECT_EQ(ColorsOf(o.GetColorVB(0)), (std::vector<uint8_t>{ 0, 1, 0 })); } },
        { 52, S([]( Contents &s ) { s.sMesh = ""; }), []( GFXMeshInstanceRecordTest &, MI &o ) {
            EXPECT_TRUE(Warned("Trying to load a mesh instance with empty mesh name"));
            EXPECT_EQ(o.GetMesh(), nullptr);
            EXPECT_EQ(o.GetMaterial(1) != nullptr, true); } },
        { 52, S([]( Contents &s ) { s.sMesh = "Nowhere"; s.aMaterials = { "", "Gone", "Red" }; }), []( GFXMeshInstanceRecordTest &t, MI &o ) {
            EXPECT_TRUE(Warned("Trying to load a mesh instance with unknown mesh name"));
            EXPECT_TRUE(Warned("Invalid material 'Gone', discarding it."));
            // Neither the empty entry nor the unknown "Gone" closes up the list, so "Red" stays at
            // index 2.
            EXPECT_EQ(o.GetMaterialCount(), 3u);
            EXPECT_EQ(o.GetMaterial(2), t.pRed); } },
    };
    for (const Case &c : kCases)
    {
        aWarnings.clear();
        MI o;
        const ByteWriter w = Record(c.v, c.s);
        ASSERT_TRUE(Load(o, w, c.v)) << int(c.v);
        SCOPED_TRACE(int(c.v));
        c.pCheck(*this, o);
    }
}

TEST_F(GFXMeshInstanceRecordTest, OldVertexColorsPromoteTheSharedMaterial)
{
    // "Plain" is not set up for prelighting. Loading version-20 vertex colours changes the
    // material itself, which other users of it see too, so the later cases each take a fresh
    // material.
    GFXMaterial *m = Material("Plain");
    Contents s;
    s.aMaterials = { "Plain", "Red" };
    s.aColors = { 3, 3 };
    MI o;
    ASSERT_TRUE(Load(o, Record(20, s), 20));
    EXPECT_TRUE(m->IsPreLightingReceiver());
    EXPECT_EQ(m->GetPreLightingType(), GFXMaterial::kPreLightingTypeVertexColors);
    EXPECT_NE(o.GetColorVB(0), nullptr);                            // kept by Optimize now
    EXPECT_EQ(ColorsOf(o.GetColorVB(0)), (std::vector<uint8_t>{ 0, 1, 2 }));

    // A dynamic-lighting receiver, or a version-24 record, promotes nothing
    GFXMaterial *d = Material("Dyn");
    d->SetDynLightingReceiver(true);
    s.aMaterials = { "Dyn" };
    s.aColors = { 3 };
    MI q;
    ASSERT_TRUE(Load(q, Record(20, s), 20));
    EXPECT_FALSE(d->IsPreLightingReceiver());
    GFXMaterial *p = Material("Later");
    s.aMaterials = { "Later" };
    MI r;
    ASSERT_TRUE(Load(r, Record(24, s), 24));
    EXPECT_FALSE(p->IsPreLightingReceiver());
}

TEST_F(GFXMeshInstanceRecordTest, SaveTrimsToTheMesh)
{
    MI o;
    o.SetMesh(pMesh);
    GFXMaterial *c = Material("Caster");
    c->SetDynLightingShadowCaster(true);
    // Setting at the current count appends, which gives four materials for a mesh of two subsets.
    // The shadow caster is in slot 3, past the last subset, yet counts until Save() cuts the list.
    for (GFXMaterial *m : { pRed, pBlue, pRed, c }) o.SetMaterial(o.GetMaterialCount(), m);
    EXPECT_TRUE(o.IsDynShadowCaster());
    const std::string s = Saved(o);
    EXPECT_EQ(o.GetMaterialCount(), 2u);
    EXPECT_FALSE(o.IsDynShadowCaster());                            // counts follow the trimmed materials
    // One reference is left, the fixture's: trimming released the one held by the instance.
    EXPECT_EQ(c->GetRefCount(), 1u);
    MI q;
    ByteWriter w;
    w.Chars(s);
    ASSERT_TRUE(Load(q, w, 52));
    EXPECT_EQ(q.GetMaterialCount(), 2u);
}

TEST_F(GFXMeshInstanceRecordTest, NamesUnderThePack)
{
    GFXMesh *m = Mesh("pack/Box", { 3, 3 });
    GFXMaterial *r = Material("pack/Red");
    MI o;
    // The record says "Box" and "Red". With "pack/" pushed these must find "pack/Box" and
    // "pack/Red", although resources with the bare names exist as well.
    ASSERT_TRUE(Load(o, Record(52, Contents()), 52, "pack/"));
    EXPECT_EQ(o.GetMesh(), m);
    EXPECT_EQ(o.GetMaterial(0), r);
}

TEST_F(GFXMeshInstanceRecordTest, HostileRecords)
{
    GFXMesh *big = Mesh("Big", { 120 });
    (void)big;
    // A null pWarning means that no text is checked, not that the load has to be silent.
    struct Case { const char *pName; ByteWriter w; bool bLoads; const char *pWarning; };
    Contents s;
    auto Header = []( ByteWriter &w ) -> ByteWriter & { return w.U32(0).U8(255).U16(1).U16(1); };
    std::vector<Case> aCases;
    {
        // The counts promise billions of entries, but the sections end right after them. The load
        // has to succeed all the same.
        ByteWriter w; Header(w).BeginSection().Str("Box").EndSection().BeginSection().U32(0xFFFFFFFFu).EndSection()
            .BeginSection().U32(0x7FFFFFFFu).U8(0).EndSection().BeginSection().U32(1000000000u).EndSection();
        aCases.push_back({ "huge counts", w, true, nullptr });
    }
    {
        Contents f; f.iColorFormat = 1; f.aColors = { 3 };
        aCases.push_back({ "format-1 colour buffer", Record(52, f), true, "Could not load mesh instance vertex colors (Box.msh)" });
    }
    {
        ByteWriter w; Header(w).BeginSection().Str("Big").EndSection().BeginSection().U32(0).EndSection()
            .BeginSection().U32(0).EndSection().BeginSection().U32(1).U8(255);
        LightMapRecord(w, 50).EndSection();
        aCases.push_back({ "50-vertex lightmap on a 120-vertex subset", w, true, "Invalid mesh instance lightmap UVs : fixed (Big.msh)" });
    }
    {
        ByteWriter w; Header(w).BeginSection().Str("Box").EndSection().BeginSection().U32(0).EndSection()
            .BeginSection().U32(1).U8(255);
        ColorRecord(w, 3, 7).EndSection().BeginSection().U32(0).EndSection();
        aCases.push_back({ "lightmap layout in the colour section", w, true, "Could not load mesh instance vertex colors (Box.msh)" });
    }
    {
        // The name's length runs past its section but the section itself is intact, so the load
        // succeeds. In the next case the section's own length runs past the record, and the whole
        // load fails.
        ByteWriter w; Header(w).BeginSection().Str("Box").EndSection().BeginSection().U32(1).U8(255).U32(0x7FFFFFF0u).EndSection()
            .BeginSection().U32(0).EndSection().BeginSection().U32(0).EndSection();
        aCases.push_back({ "name past its section", w, true, nullptr });
    }
    {
        ByteWriter w; Header(w).U32(0x7FFFFFF0u).Str("Box");
        aCases.push_back({ "section past the record", w, false, "Truncated mesh instance record" });
    }
    {
        // 0x10000000 vertices of 4 bytes would take 1 GiB, while the section ends right after the
        // header.
        ByteWriter w; Header(w).BeginSection().Str("Box").EndSection().BeginSection().U32(0).EndSection()
            .BeginSection().U32(2).U8(255).U32(0xFFFFFFFFu).U8(2).U32(0x10000000u).U8(4).U8(3).U8(0).EndSection()
            .BeginSection().U32(0).EndSection();
        aCases.push_back({ "colour body past the section", w, true, "Could not load mesh instance vertex colors (Box.msh)" });
    }
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        MI o;
        EXPECT_EQ(Load(o, c.w, 52), c.bLoads) << c.pName;
        if (c.pWarning) { EXPECT_TRUE(Warned(c.pWarning)) << c.pName; }
        // These extra checks are chosen by the start of the case's name, so renaming a case would
        // drop them without a failure.
        if (std::string(c.pName).find("50-vertex") == 0)
        {
            o.SetLightMapTexture(nullptr);
            ASSERT_NE(o.GetLightMapVB(0), nullptr);
            EXPECT_EQ(o.GetLightMapVB(0)->GetVertexCount(), 120u);
        }
        if (std::string(c.pName).find("format-1") == 0) { EXPECT_EQ(o.GetColorVB(0), nullptr); }
    }

    // Every cut of a valid record loads or fails cleanly
    const ByteWriter full = Record(52, Contents());
    // The result of Load() is ignored because a cut may go either way. What counts is that the
    // loop gets through, and TearDown() then finds references that a load broken off halfway has
    // kept.
    for (size_t n = 0; n < full.Size(); ++n)
    {
        ByteWriter w;
        w.Bytes(full.Ptr(), n);
        MI o;
        Load(o, w, 52);
    }
}
