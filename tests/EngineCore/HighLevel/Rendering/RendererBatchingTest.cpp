// Batching of small shape entries: buffer choice, colours, expansion, indices, the UV and normal
// thresholds, growth, the room rule and refused entries, on buffers filled by the tests.

#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <cstring>

using namespace Corvane::EngineCore;
using VB = GFXVertexBuffer;
using MeshFixtures::Releaser;

namespace Corvane { namespace EngineCore {

// Gives the tests a way to the batching members of Renderer. It keeps a plain pointer and releases
// nothing, so the renderer has to outlive it.
class RendererTestAccess
{
public:
    explicit RendererTestAccess( Renderer *r ) : r(r) { }
    // The default offset (0, 0) and scale (1, 1) leave texture coordinates unchanged, so a test
    // names them only when it is about the UV transform.
    bool Add( VB *s, GFXIndexBuffer *i, VB *c, Vector2 o = Vector2(0, 0), Vector2 k = Vector2(1, 1) ) { return r->AddToCurrentBatch(s, i, c, o, k); }
    void Clear( )                                                   { r->ClearCurrentBatch(); }
    VB *Current( )                                                  { return r->pCurrentBatchVB; }
    GFXIndexBuffer *CurrentIB( )                                    { return r->pCurrentBatchIB; }
    VB *Buffer( int i )                                             { return r->aBatchVBs[i]; }
    GFXIndexBuffer *IndexBuffer( )                                  { return r->pBatchIB; }
    // Replaces the batch buffers, so a pointer obtained from Buffer or IndexBuffer earlier must be
    // fetched again afterwards.
    void Recreate( )                                                { r->DestroyBatchingBuffers(); r->CreateBatchingBuffers(); }
    Renderer *r;
};

}} // namespace Corvane::EngineCore

namespace {

// Reaches the device's capabilities without a cast. Naming the member through a derived class
// satisfies the rule for protected access, and since oCaps is inherited, the resulting member
// pointer has the base type and applies to any GFXDevice.
struct CapsAccess : GFXDevice
{
    static Caps &Of( GFXDevice *d )                                 { return d->*(&CapsAccess::oCaps); }
};

using VBPtr = std::unique_ptr<VB, Releaser>;
using IBPtr = std::unique_ptr<GFXIndexBuffer, Releaser>;

// Vertex i: position (i, 2i, 3i), normal (0, 1, 0), texture coordinates (i / 8, i / 4), colour 0x10203000 + i.
VBPtr Source( VB::VertexFormat e, uint32_t n, uint32_t iColorBase = 0x10203000u )
{
    VB *p = nullptr;
    // A failed creation yields an empty pointer, after releasing whatever Create may have handed
    // back.
    if (!VB::Create(e, VB::kUsageStatic, 0, n, &p)) { if (p) p->Release(); return VBPtr(); }
    // An empty buffer has nothing to write, so it is returned without being locked.
    if (n > 0 && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // Each component is written only if the format has it, which lets one helper fill full
            // vertices as well as buffers that hold nothing but colours.
            if (p->HasPositionInfos()) p->SetPosition(i, float(i), 2.0f * i, 3.0f * i);
            if (p->HasNormalInfos()) p->SetNormal(i, 0.0f, 1.0f, 0.0f);
            if (p->HasTexCoordInfos(0)) p->SetTexCoord(i, 0, i / 8.0f, i / 4.0f);
            // The colour is copied as four raw bytes and Color reads it back the same way, so the
            // value survives whatever the byte order.
            if (p->HasColorInfos()) { const uint32_t c = iColorBase + i; std::memcpy(p->GetLockedData(i) + p->GetColorOffset(), &c, 4); }
        }
        p->Unlock();
    }
    return VBPtr(p);
}

IBPtr Indices( uint8_t iSize, const std::vector<uint32_t> &a )  { return IBPtr(MeshFixtures::MakeIB(iSize, a)); }

// Components of vertex i of a buffer, read from its system copy
Vector3 Position( const VB *p, uint32_t i ) { Vector3 v; std::memcpy(&v.x, p->GetSystemData() + i * p->GetVertexSize() + p->GetPositionOffset(), 12); return v; }
Vector3 Normal  ( const VB *p, uint32_t i ) { Vector3 v; std::memcpy(&v.x, p->GetSystemData() + i * p->GetVertexSize() + p->GetNormalOffset(), 12); return v; }
Vector2 UV      ( const VB *p, uint32_t i ) { Vector2 v; std::memcpy(&v.x, p->GetSystemData() + i * p->GetVertexSize() + p->GetTexCoordOffset(0), 8); return v; }
uint32_t Color  ( const VB *p, uint32_t i ) { uint32_t c; std::memcpy(&c, p->GetSystemData() + i * p->GetVertexSize() + p->GetColorOffset(), 4); return c; }

// Reads two bytes per index, so it fits the renderer's 16-bit batch buffer but not a 32-bit
// source. It stops at the usable count, the part filled so far, rather than at the capacity.
std::vector<uint32_t> BatchIndices( GFXIndexBuffer *p )
{
    std::vector<uint32_t> a;
    const uint8_t *d = p->GetSystemData();
    for (uint32_t i = 0; i < p->GetUsableIndexCount(); ++i) { uint16_t v; std::memcpy(&v, d + 2 * i, 2); a.push_back(v); }
    return a;
}

} // namespace

// Gives each test a renderer with an empty batch and an identity model matrix. A batch stays open
// across adds and its first entry settles its format and whether it has indices, so tests clear it
// before they start an unrelated one.
class RendererBatchingTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        a.r = r.get();
        rec.bRecordOnly = false;                    // the device keeps the model matrix the batch reads
        // With the identity, positions and normals reach the batch unchanged, so tests can compare
        // them with the source values directly.
        SetModel(Matrix44().SetIdentity());
    }
    void TearDown( ) override
    {
        // Has to come before the base teardown, because restoring the flag writes to the device
        // and rebuilds the renderer's buffers.
        SetReversed(false);
        RendererFixture::TearDown();
    }
    void SetModel( const Matrix44 &m )              { Device()->SetModelMatrix(&m, nullptr); }
    // Switches the device between the two vertex layouts. The renderer picks its batch formats
    // when it creates the buffers, so changing the flag alone would leave buffers of the old
    // layout; they are rebuilt after the flag is set. Nothing happens if the layout is already the
    // wanted one.
    void SetReversed( bool b )
    {
        if (CapsAccess::Of(Device()).bReversedVertexLayouts == b) return;
        CapsAccess::Of(Device()).bReversedVertexLayouts = b;
        a.Recreate();
    }
    // Holds null until SetUp points it at the fixture's renderer.
    RendererTestAccess a{ nullptr };
};

TEST_F(RendererBatchingTest, BuffersAtCreation)
{
    for (bool bReversed : { false, true })
    {
        SetReversed(bReversed);
        const VB::VertexFormat aFormats[4] = { VB::kVertexFormatPNT, VB::kVertexFormatPNCT, VB::kVertexFormatTNP, VB::kVertexFormatTCNP };
        for (int i = 0; i < 4; ++i)
        {
            VB *p = a.Buffer(i);
            // Just two of the four slots are filled at a time: 0 and 1 (PNT, PNCT) in the normal
            // layout, 2 and 3 (TNP, TCNP) in the reversed one. The other two must be null.
            ASSERT_EQ(p != nullptr, (i >= 2) == bReversed) << i;
            if (p == nullptr) continue;
            EXPECT_EQ(p->GetVertexFormat(), aFormats[i]);
            // The vertex count is the capacity and the usable count is what has been filled, so a
            // new buffer reports 512 and 0. The index buffer below follows the same scheme with
            // 1024 and 0.
            EXPECT_EQ(p->GetVertexCount(), 512u);
            EXPECT_EQ(p->GetUsableVertexCount(), 0u);
            EXPECT_EQ(p->GetUsage(), VB::kUsageDynamic);
            EXPECT_EQ(p->GetDeviceFlags(), 0u);
        }
        GFXIndexBuffer *b = a.IndexBuffer();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetIndexSize(), 2u);
        EXPECT_EQ(b->GetIndexCount(), 1024u);
        EXPECT_EQ(b->GetUsableIndexCount(), 0u);
        EXPECT_EQ(b->GetUsage(), GFXIndexBuffer::kUsageDynamic);
        EXPECT_EQ(a.Current(), nullptr);
    }
}

TEST_F(RendererBatchingTest, BatchFormatFollowsTheFirstEntry)
{
    // eBatch is the numeric value of the expected batch format: 1 for PNT, 15 for PNCT, 17 for TNP
    // and 18 for TCNP. A colour buffer moves a format without colours to the one with them, so PNT
    // alone gives 1 but PNT with colours gives 15.
    struct Row { VB::VertexFormat eSource; bool bColorVB, bReversed, bIndexed; uint32_t eBatch; };   // 0: refused
    const Row aRows[] = {
        { VB::kVertexFormatPNT,  false, false, false, 1 },
        { VB::kVertexFormatPNT,  true,  false, true,  15 },
        { VB::kVertexFormatPNCT, false, false, false, 15 },
        { VB::kVertexFormatPNCT, true,  false, true,  15 },
        { VB::kVertexFormatTNP,  false, true,  false, 17 },
        { VB::kVertexFormatTNP,  true,  true,  false, 18 },
        { VB::kVertexFormatTCNP, false, true,  true,  18 },
        { VB::kVertexFormatPNT,  false, true,  false, 0 },  // the device's layouts have no format-1 batch
        { VB::kVertexFormatTNP,  false, false, false, 0 },
        { VB::kVertexFormatPNTT, false, false, false, 0 },  // never batched
        { VB::kVertexFormatPC,   true,  false, false, 0 },
    };
    VBPtr pColors = Source(VB::kVertexFormatC, 3);
    IBPtr pIndices = Indices(2, { 0, 1, 2 });
    for (const Row &w : aRows)
    {
        // Done before the add, since a change of layout replaces the batch buffers. The row before
        // has already cleared its batch.
        SetReversed(w.bReversed);
        VBPtr s = Source(w.eSource, 3);
        const bool bAdded = a.Add(s.get(), w.bIndexed ? pIndices.get() : nullptr, w.bColorVB ? pColors.get() : nullptr);
        EXPECT_EQ(bAdded, w.eBatch != 0) << int(w.eSource) << " " << w.bColorVB;
        // A refused first entry must not open a batch, so the current buffer stays null and is
        // compared as 0.
        EXPECT_EQ(a.Current() ? uint32_t(a.Current()->GetVertexFormat()) : 0u, w.eBatch) << int(w.eSource) << " " << w.bColorVB;
        if (w.eBatch != 0)
        {
            EXPECT_EQ(a.Current()->GetUsableVertexCount(), 3u);
            // Indices on the first entry make the whole batch an indexed one; without them there
            // is no current index buffer.
            EXPECT_EQ(a.CurrentIB(), w.bIndexed ? a.IndexBuffer() : nullptr);
        }
        a.Clear();
        EXPECT_EQ(a.Current(), nullptr);
        EXPECT_EQ(a.CurrentIB(), nullptr);
    }
}

// A batch format with colours takes them from the colour buffer, else from the source itself; a
// vertex with neither is white.
TEST_F(RendererBatchingTest, ColoursComeFromTheColourBufferElseTheSource)
{
    // Each source starts from its own base colour, so the value found in the batch tells which
    // buffer it was taken from.
    VBPtr pPNT = Source(VB::kVertexFormatPNT, 3), pPNCT = Source(VB::kVertexFormatPNCT, 3, 0x40506000u);
    VBPtr pColors = Source(VB::kVertexFormatC, 3, 0x70809000u), pShort = Source(VB::kVertexFormatC, 2);
    struct Row { VB *pSource; VB *pColorVB; uint32_t iFirst; };
    const Row aRows[] = {
        { pPNT.get(),  pColors.get(), 0x70809000u },
        { pPNCT.get(), nullptr,       0x40506000u },
        { pPNCT.get(), pColors.get(), 0x70809000u },
        { pPNCT.get(), pPNCT.get(),   0x40506000u },        // the source as its own colour buffer
    };
    for (const Row &w : aRows)
    {
        ASSERT_TRUE(a.Add(w.pSource, nullptr, w.pColorVB));
        ASSERT_EQ(a.Current()->GetVertexFormat(), VB::kVertexFormatPNCT);
        // Comparing with iFirst + i checks that the colours keep their vertex order, not just that
        // they come from the right buffer.
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Color(a.Current(), i), w.iFirst + i);
        a.Clear();
    }
    // A format-1 entry without colours joining a batch with colours
    ASSERT_TRUE(a.Add(pPNCT.get(), nullptr, nullptr));
    ASSERT_TRUE(a.Add(pPNT.get(), nullptr, nullptr));
    // The first entry filled vertices 0 to 2, so vertex 3 is the first one of the entry without
    // colours.
    EXPECT_EQ(Color(a.Current(), 3), 0xFFFFFFFFu);
    // A colour buffer shorter than the entry is refused and the batch keeps what it held
    EXPECT_FALSE(a.Add(pPNT.get(), nullptr, pShort.get()));
    // Still 3 + 3 vertices: the refused entry added nothing.
    EXPECT_EQ(a.Current()->GetUsableVertexCount(), 6u);
}

TEST_F(RendererBatchingTest, IndexedEntryExpandsIntoABatchWithoutIndices)
{
    VBPtr pFirst = Source(VB::kVertexFormatPNT, 4), pCube = Source(VB::kVertexFormatPNT, 8);
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7 };
    IBPtr pIdx = Indices(2, aIdx);
    // The first entry has no indices, which makes the batch unindexed, so the indexed entry after
    // it has to be written out vertex by vertex.
    ASSERT_TRUE(a.Add(pFirst.get(), nullptr, nullptr));
    ASSERT_TRUE(a.Add(pCube.get(), pIdx.get(), nullptr));
    EXPECT_EQ(a.CurrentIB(), nullptr);
    EXPECT_EQ(a.Current()->GetUsableVertexCount(), 16u);         // 4 + 12: one vertex per index
    EXPECT_EQ(a.IndexBuffer()->GetUsableIndexCount(), 0u);
    // Vertex 4 + j must be the source vertex that index j names. For j = 5 the index is 3, so
    // batch vertex 9 is at (3, 6, 9).
    for (uint32_t j = 0; j < 12; ++j) EXPECT_EQ(Position(a.Current(), 4 + j), Vector3(float(aIdx[j]), 2.0f * aIdx[j], 3.0f * aIdx[j])) << j;
}

TEST_F(RendererBatchingTest, IndexedBatchShiftsSourceIndicesAndNumbersOthersInSequence)
{
    VBPtr pQuad = Source(VB::kVertexFormatPNT, 4), pTri = Source(VB::kVertexFormatPNT, 3);
    IBPtr p16 = Indices(2, { 0, 1, 2, 2, 1, 3 }), p32 = Indices(4, { 3, 2, 1 });
    ASSERT_TRUE(a.Add(pQuad.get(), p16.get(), nullptr));
    ASSERT_TRUE(a.Add(pQuad.get(), p32.get(), nullptr));                         // 32-bit source indices too
    ASSERT_TRUE(a.Add(pTri.get(), nullptr, nullptr));
    ASSERT_EQ(a.CurrentIB(), a.IndexBuffer());
    EXPECT_EQ(a.Current()->GetUsableVertexCount(), 11u);
    // Each entry's indices are raised by the number of vertices already in the batch. The second
    // quad starts at 4, turning 3, 2, 1 into 7, 6, 5. The triangle has no indices and starts at 8,
    // so it gets 8, 9, 10.
    EXPECT_EQ(BatchIndices(a.CurrentIB()), (std::vector<uint32_t>{ 0, 1, 2, 2, 1, 3, 7, 6, 5, 8, 9, 10 }));
    // Batch vertex 10 is the triangle's vertex 2, since 8 + 2 = 10.
    EXPECT_EQ(Position(a.Current(), 10), Vector3(2, 4, 6));
}

TEST_F(RendererBatchingTest, UVTransformOnlyBeyondTheThreshold)
{
    struct Row { Vector2 vOffset, vScale; float u, v; };      // expected coordinates of vertex 2 (0.25, 0.5)
    // The first two rows differ from the identity by about 5e-7, which must be ignored. Applying
    // them would still show in an exact float comparison, for example as 0.2500005 instead of
    // 0.25. In the next two, 0.25 * 2 gives 0.5 and 0.25 + 0.5 gives 0.75.
    const Row aRows[] = {
        { Vector2(0, 0),     Vector2(1, 1.0000005f), 0.25f, 0.5f },
        { Vector2(5e-7f, 0), Vector2(1, 1),          0.25f, 0.5f },
        { Vector2(0, 0),     Vector2(2, 1),          0.5f,  0.5f },
        { Vector2(0.5f, 0),  Vector2(1, 1),          0.75f, 0.5f },
        { Vector2(0, 1),     Vector2(1, -1),         0.25f, 0.5f },
    };
    VBPtr s = Source(VB::kVertexFormatPNT, 3);
    for (const Row &w : aRows)
    {
        // The transform is passed with the entry, so each row opens a batch of its own and vertex
        // 2 is always the one to look at.
        ASSERT_TRUE(a.Add(s.get(), nullptr, nullptr, w.vOffset, w.vScale));
        const Vector2 uv = UV(a.Current(), 2);
        EXPECT_EQ(uv.x, w.u) << w.vOffset.x << " " << w.vScale.x;
        EXPECT_EQ(uv.y, w.v) << w.vOffset.y << " " << w.vScale.y;
        a.Clear();
    }
}

// Runs one source through three model matrices, each taking a different path for normals: copied,
// transformed and renormalised, or only transformed.
TEST_F(RendererBatchingTest, VerticesAreCarriedToGlobalSpace)
{
    const float c = std::cos(0.6f), sn = std::sin(0.6f);
    Matrix44 mTranslation; mTranslation.CreateTranslation(1, 2, 3);
    Matrix44 mScale;       mScale.CreateScale(2, 2, 2); mScale.SetTranslation(1, 0, 0);
    // A turn of 0.6 radians about the y axis with a shift of 5 along z. The shift must move
    // positions but leave normals alone.
    Matrix44 mRotation;    mRotation.Set(Vector3(c, 0, -sn), Vector3(0, 1, 0), Vector3(sn, 0, c), Vector3(0, 0, 5));
    struct Row { const char *sName; const Matrix44 *m; bool bIdentity33; bool bUnitNormals; };
    const Row aRows[] = {
        { "translation", &mTranslation, true,  false },     // normals copied as they are (length 2)
        { "scale 2",     &mScale,       false, true  },     // renormalised
        { "rotation",    &mRotation,    false, false },     // determinant 1: transformed, not renormalised
    };
    // Source normals of length 2, so that a renormalisation shows
    VBPtr s = Source(VB::kVertexFormatPNT, 3);
    ASSERT_TRUE(s->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    // Odd vertices get the normal (0, 2, 0) and even ones (0, 0, 2). The rotation leaves the first
    // unchanged and turns the second, so both outcomes are covered.
    for (uint32_t i = 0; i < 3; ++i) s->SetNormal(i, 0.0f, 2.0f * (i & 1), 2.0f * (1 - (i & 1)));
    s->Unlock();
    for (const Row &w : aRows)
    {
        // The matrix has to be set before the add, because vertices are transformed as they are
        // copied into the batch.
        SetModel(*w.m);
        ASSERT_TRUE(a.Add(s.get(), nullptr, nullptr)) << w.sName;
        for (uint32_t i = 0; i < 3; ++i)
        {
            const Vector3 p(float(i), 2.0f * i, 3.0f * i), n(0.0f, 2.0f * (i & 1), 2.0f * (1 - (i & 1)));
            const Vector3 vExpectedP = w.bIdentity33 ? p + w.m->GetTranslation() : w.m->TransformVector34(p);
            EXPECT_EQ(Position(a.Current(), i), vExpectedP) << w.sName << " " << i;
            const Vector3 vN = Normal(a.Current(), i);
            // A length of 2 tells the cases apart. The translation keeps it, the scale would make
            // it 4 without the step that brings it back to 1, and the rotation keeps it at 2 while
            // changing the direction.
            if (w.bIdentity33) EXPECT_EQ(vN, n) << w.sName;
            else if (w.bUnitNormals) EXPECT_NEAR(vN.Length(), 1.0f, 1e-6f) << w.sName;
            else EXPECT_EQ(vN, w.m->TransformVector33(n)) << w.sName;
        }
        a.Clear();
    }
}

TEST_F(RendererBatchingTest, BuffersGrowAndNeverShrink)
{
    VBPtr s32 = Source(VB::kVertexFormatPNT, 32);
    // Sixteen entries of 32 fill the 512 vertices exactly, so the seventeenth is the one that
    // forces the growth.
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(a.Add(s32.get(), nullptr, nullptr));
    EXPECT_EQ(a.Current()->GetVertexCount(), 32768u);            // 544 > 512: the larger of 1024 and 32768
    EXPECT_EQ(a.Current()->GetUsableVertexCount(), 544u);
    // Vertex 543 is 16 * 32 + 31, the last vertex of the seventeenth entry. Vertex 0, checked
    // next, was written before the buffer grew.
    EXPECT_EQ(Position(a.Current(), 543), Vector3(31, 62, 93));  // kept across the growth
    EXPECT_EQ(Position(a.Current(), 0), Vector3(0, 0, 0));
    a.Clear();
    // Clearing resets the filled count but keeps the capacity, so later batches of this size need
    // no further growth.
    EXPECT_EQ(a.Buffer(0)->GetVertexCount(), 32768u);
    EXPECT_EQ(a.Buffer(0)->GetUsableVertexCount(), 0u);

    // Indices: 1024 grow to 32768
    VBPtr s4 = Source(VB::kVertexFormatPNT, 4);
    IBPtr pIdx = Indices(2, std::vector<uint32_t>(600, 3));
    // One entry of 600 indices fits in 1024, but two make 1200, so the second add has to enlarge
    // the index buffer.
    ASSERT_TRUE(a.Add(s4.get(), pIdx.get(), nullptr));
    ASSERT_TRUE(a.Add(s4.get(), pIdx.get(), nullptr));
    EXPECT_EQ(a.IndexBuffer()->GetIndexCount(), 32768u);
    EXPECT_EQ(a.IndexBuffer()->GetUsableIndexCount(), 1200u);
    // The last index belongs to the second entry, whose vertices start at 4, so its source value 3
    // becomes 7.
    EXPECT_EQ(BatchIndices(a.IndexBuffer())[1199], 7u);
    a.Clear();
    EXPECT_EQ(a.IndexBuffer()->GetIndexCount(), 32768u);

    // An entry larger than twice the buffer gets all the room it needs
    VBPtr pBig = Source(VB::kVertexFormatPNT, 70000);
    // False covers two outcomes, an entry that was refused and one that was added but filled the
    // batch. The usable count is what tells them apart.
    EXPECT_FALSE(a.Add(pBig.get(), nullptr, nullptr));          // added, but no room for more
    EXPECT_EQ(a.Current()->GetVertexCount(), 70000u);
    EXPECT_EQ(a.Current()->GetUsableVertexCount(), 70000u);
    EXPECT_EQ(Position(a.Current(), 69999), Vector3(69999, 139998, 209997));
    a.Clear();
}

// The add answers false once fewer than eight more entries of 32 vertices or indices fit under 32768.
TEST_F(RendererBatchingTest, RoomRule)
{
    VBPtr s32 = Source(VB::kVertexFormatPNT, 32);
    // Eight entries of 32 take 256, so the limit is 32768 - 256 = 32512. After 1015 entries the
    // batch holds 32480 vertices and still has room; the next one brings it to exactly 32512,
    // which already counts as full.
    for (int i = 1; i <= 1015; ++i) ASSERT_TRUE(a.Add(s32.get(), nullptr, nullptr)) << i;
    EXPECT_FALSE(a.Add(s32.get(), nullptr, nullptr));
    EXPECT_EQ(a.Current()->GetUsableVertexCount(), 32512u);
    a.Clear();

    VBPtr s4 = Source(VB::kVertexFormatPNT, 4);
    IBPtr p36 = Indices(2, std::vector<uint32_t>(36, 1));
    // Here the indices reach the limit first, as 904 entries have only 3616 vertices. The count of
    // 32508 is still below 32512, and one more entry of 36 passes it at 32544.
    for (int i = 1; i <= 903; ++i) ASSERT_TRUE(a.Add(s4.get(), p36.get(), nullptr)) << i;     // 32508 indices
    EXPECT_FALSE(a.Add(s4.get(), p36.get(), nullptr));
    EXPECT_EQ(a.CurrentIB()->GetUsableIndexCount(), 32544u);
    a.Clear();
}

// Indices come from files: one past the entry's vertices refuses the entry, and the batch is left as
// it was (counts and bytes).
TEST_F(RendererBatchingTest, EntryWithABadIndexIsRefused)
{
    VBPtr s8 = Source(VB::kVertexFormatPNT, 8), pFixed = Source(VB::kVertexFormatPNT, 8), pHuge = Source(VB::kVertexFormatPNT, 70000);
    pFixed->SetUseFixedPointValues(true);
    IBPtr pGood = Indices(2, { 0, 1, 7 });
    // With eight vertices, 8 is the first index out of range. The other two would look valid after
    // a 16-bit wrap: 0xFFFF raised by the 8 vertices already present becomes 7, and 0x80000000 cut
    // to 16 bits becomes 0. The range check must therefore use the full source value.
    IBPtr aBad[] = { Indices(2, { 0, 1, 8 }), Indices(2, { 0xFFFF, 1, 2 }), Indices(4, { 0, 0x80000000u, 1 }) };
    // Both kinds of batch are tried, because one shifts the indices and the other uses them to
    // fetch vertices.
    for (bool bIndexedBatch : { true, false })
    {
        ASSERT_TRUE(a.Add(s8.get(), bIndexedBatch ? pGood.get() : nullptr, nullptr));
        // Taken after the good entry is in, so that the comparison further down covers its
        // vertices and indices.
        const std::vector<uint8_t> aBefore = MeshFixtures::VertexBytes(a.Current());
        const std::vector<uint32_t> aIndicesBefore = BatchIndices(a.IndexBuffer());
        for (IBPtr &b : aBad)
        {
            EXPECT_FALSE(a.Add(s8.get(), b.get(), nullptr)) << bIndexedBatch;
            EXPECT_EQ(a.Current()->GetUsableVertexCount(), 8u);
            // The good entry left 3 indices in the indexed batch. An unindexed batch never fills
            // the index buffer, so it stays at 0.
            EXPECT_EQ(a.IndexBuffer()->GetUsableIndexCount(), bIndexedBatch ? 3u : 0u);
        }
        EXPECT_FALSE(a.Add(pFixed.get(), nullptr, nullptr));                     // fixed-point values
        // Vertices that 16-bit indices cannot reach
        EXPECT_EQ(a.Add(pHuge.get(), nullptr, nullptr), false);
        if (bIndexedBatch) { EXPECT_EQ(a.Current()->GetUsableVertexCount(), 8u); }
        else               { EXPECT_EQ(a.Current()->GetUsableVertexCount(), 70008u); }
        // The unindexed batch has just grown by the huge entry, so only the indexed one can still
        // be compared with its earlier bytes.
        if (bIndexedBatch)
        {
            EXPECT_EQ(MeshFixtures::VertexBytes(a.Current()), aBefore);
            EXPECT_EQ(BatchIndices(a.IndexBuffer()), aIndicesBefore);
        }
        a.Clear();
    }
}

TEST_F(RendererBatchingTest, SteadyBatchesAllocateNothing)
{
    VBPtr s = Source(VB::kVertexFormatPNT, 24);
    IBPtr pIdx = Indices(2, std::vector<uint32_t>(36, 5));
    // Entry 0 has indices, so the batch is indexed and the odd entries are numbered in sequence.
    // One pass makes 100 * 24 = 2400 vertices and 50 * 36 + 50 * 24 = 3000 indices, more than the
    // initial 512 and 1024 but well below the room limit.
    auto Fill = [&] { for (int i = 0; i < 100; ++i) a.Add(s.get(), (i & 1) ? nullptr : pIdx.get(), nullptr); a.Clear(); };
    Fill();                                         // the first batch sizes the buffers
    // Read after the first pass, so the growth it caused is already counted and any later
    // difference comes from the repeated passes.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    for (int i = 0; i < 20; ++i) Fill();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    // The size is compared along with the count, so replacing a block with a larger one would show
    // even if the number of blocks stayed equal.
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}
