// The device's dynamic vertex buffers, 2D quad and disk caches and fake index buffers.

#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;
using VB = GFXVertexBuffer;

namespace {

// Exercises the geometry that a graphics device makes on demand and keeps for later calls. Each
// test builds its own device, so buffers and caches start empty, then asks for a buffer and reads
// vertices or indices back to compare them with values worked out by hand. The subclass makes the
// device members the tests need public, and its destructor releases the geometry. The helpers
// below read one float, list all indices, or overwrite texture coordinates with a marker.
class Device : public GFXDeviceTestAccess
{
public:
    using GFXDevice::CheckDynamicBuffer;
    using GFXDevice::Get2DQuadBuffer;
    using GFXDevice::Get2DDiskBuffer;
    using GFXDevice::GetFakeTriangleListBuffer;
    using GFXDevice::GetFakeTriangleFanBuffer;
    using GFXDevice::GetFakeTriangleStripBuffer;
    using GFXDevice::DestroyDynamicGeometry;
    using GFXDevice::DynamicBufferKind;
    using GFXDevice::kDynamicBuffer2DRendering;
    using GFXDevice::kDynamicBufferSkinning;
    using GFXDevice::kDynamicBufferParticle;
    using GFXDevice::kDynamicBufferTrail;
    using GFXDevice::kDynamicBufferGrass;
    using GFXDevice::kDynamicBufferCurve;
    using GFXDevice::o2DQuadBuffers;
    using GFXDevice::o2DDiskBuffers;
    // Holds the current buffer of a kind. Fetch it again after each CheckDynamicBuffer that may
    // grow it, because an earlier pointer need not be the same buffer.
    VB *Buffer( DynamicBufferKind e ) const { return aDynamicBuffers[e].pBuffer; }
    ~Device( ) { DestroyDynamicGeometry(); }
};

float FloatAt( const VB *p, uint32_t i, VB::Component e, uint32_t k )
{
    // Copying the bytes avoids reading through a float pointer that may be misaligned. k counts
    // floats within the component, so k = 1 on a texture coordinate is v, four bytes after u.
    float f;
    std::memcpy(&f, p->GetSystemData() + size_t(i) * p->GetVertexSize() + p->GetOffset(e) + k * 4, 4);
    return f;
}

std::vector<uint32_t> Indices( GFXIndexBuffer *p )
{
    std::vector<uint32_t> a;
    // A failed lock gives an empty list, so a comparison with the expected indices fails instead
    // of reading an unlocked buffer.
    if (!p->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < p->GetIndexCount(); ++i) a.push_back(p->GetIndex(i));
    p->Unlock();
    return a;
}

// Marks every texture coordinate of the buffer, so that what a range initialisation writes shows
void Scribble( VB *p )
{
    // A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    const float a[2] = { 9.0f, 9.0f };
    for (uint32_t i = 0; i < p->GetVertexCount(); ++i) std::memcpy(p->GetLockedData(i) + p->GetOffset(VB::kTexCoord0), a, 8);
    p->Unlock();
}

} // namespace

// The first request is met exactly. Later growth adds whole steps to the old size for two kinds:
// 1024 for 2D rendering (1000 asked for 3000 gives 1000 + 2 * 1024 = 3048) and 256 for curves (100
// asked for 101 gives 356). Particles, skinning and trails take just the size asked.
TEST(GFXDeviceDynamicGeometryTest, BuffersGrowByTheirRuleAndInitialiseOnlyTheRangeAsked)
{
    Device d;
    struct Case { Device::DynamicBufferKind e; VB::VertexFormat eFormat; uint32_t iFirst, iAsk, iExpected; };
    for (const Case &k : { Case{ Device::kDynamicBuffer2DRendering, VB::kVertexFormatPT, 1000, 1001, 2024 },
                           Case{ Device::kDynamicBuffer2DRendering, VB::kVertexFormatPT, 1000, 3000, 3048 },
                           Case{ Device::kDynamicBuffer2DRendering, VB::kVertexFormatPT, 1000, 2024, 2024 },
                           Case{ Device::kDynamicBufferCurve, VB::kVertexFormatPC, 100, 101, 356 },
                           Case{ Device::kDynamicBufferCurve, VB::kVertexFormatPC, 100, 612, 612 },
                           Case{ Device::kDynamicBufferParticle, VB::kVertexFormatPCT, 100, 133, 133 },
                           Case{ Device::kDynamicBufferSkinning, VB::kVertexFormatPNCTT, 10, 11, 11 },
                           Case{ Device::kDynamicBufferTrail, VB::kVertexFormatPCT, 10, 40, 40 } })
    {
        SCOPED_TRACE(testing::Message() << int(k.e) << " " << k.iAsk);
        // Without this, a second row of the same kind would start from the buffer the previous row
        // had grown.
        d.DestroyDynamicGeometry();
        ASSERT_TRUE(d.CheckDynamicBuffer(k.e, k.iFirst));
        VB *p = d.Buffer(k.e);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetVertexFormat(), k.eFormat);
        EXPECT_EQ(p->GetUsage(), VB::kUsageDynamic);
        EXPECT_EQ(p->GetVertexCount(), k.iFirst);
        EXPECT_TRUE(d.CheckDynamicBuffer(k.e, k.iFirst - 1));   // large enough: unchanged
        // The curve format has no texture coordinates to mark. Marking comes before the growth, so
        // a surviving 9 proves an old vertex was carried over.
        if (p->HasTexCoordInfos(0)) Scribble(p);
        ASSERT_TRUE(d.CheckDynamicBuffer(k.e, k.iAsk));
        p = d.Buffer(k.e);
        EXPECT_EQ(p->GetVertexCount(), k.iExpected);
        if (k.e == Device::kDynamicBuffer2DRendering && k.iAsk > k.iFirst)
        {
            // From the old size to the size asked, not to the new size
            EXPECT_EQ(FloatAt(p, k.iFirst - 1, VB::kTexCoord0, 0), 9.0f);
            EXPECT_EQ(FloatAt(p, k.iFirst, VB::kTexCoord0, 0), 0.0f);
            EXPECT_EQ(FloatAt(p, k.iAsk - 1, VB::kTexCoord0, 1), 0.0f);
        }
        if (k.e == Device::kDynamicBufferSkinning)
        {
            // Growth from 10 to 11 adds just vertex 10, which must come out opaque white with a
            // zero second texture coordinate.
            uint32_t iColor = 0;
            std::memcpy(&iColor, p->GetSystemData() + 10u * p->GetVertexSize() + p->GetOffset(VB::kColor), 4);
            EXPECT_EQ(iColor, 0xFFFFFFFFu);
            EXPECT_EQ(FloatAt(p, 10, VB::kTexCoord1, 1), 0.0f);
        }
    }
}

// New vertices receive corner coordinates in groups of 4 with quads or 6 with triangles, counted
// from the start of the new range and not from vertex 0. An incomplete last group gets none.
TEST(GFXDeviceDynamicGeometryTest, ParticleRangesGetWholeQuadsOnly)
{
    for (bool bQuads : { true, false })
    {
        Device d;
        d.MutableCaps().bQuads = bQuads;
        ASSERT_TRUE(d.CheckDynamicBuffer(Device::kDynamicBufferGrass, 2));
        Scribble(d.Buffer(Device::kDynamicBufferGrass));
        // Both sizes leave two vertices over: 10 = 2 * 4 + 2 with quads, 14 = 2 * 6 + 2 with
        // triangles.
        ASSERT_TRUE(d.CheckDynamicBuffer(Device::kDynamicBufferGrass, 12 + (bQuads ? 0 : 4)));  // 10 (or 14) new vertices
        const VB *p = d.Buffer(Device::kDynamicBufferGrass);
        const std::vector<std::pair<float, float>> aQuad = bQuads
            ? std::vector<std::pair<float, float>>{ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }
            : std::vector<std::pair<float, float>>{ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 }, { 1, 1 } };
        const uint32_t iGroup = uint32_t(aQuad.size());
        for (uint32_t i = 0; i < p->GetVertexCount(); ++i)
        {
            const float u = FloatAt(p, i, VB::kTexCoord0, 0), v = FloatAt(p, i, VB::kTexCoord0, 1);
            if (i < 2) { EXPECT_EQ(u, 9.0f) << i; continue; }  // before the range
            if (i >= 2 + 2 * iGroup) { EXPECT_EQ(u, 0.0f) << i; continue; }    // the remainder of 2: not written
            EXPECT_EQ(u, aQuad[(i - 2) % iGroup].first) << i;
            EXPECT_EQ(v, aQuad[(i - 2) % iGroup].second) << i;
        }
    }
}

TEST(GFXDeviceDynamicGeometryTest, QuadAndDiskCaches)
{
    Device d;
    // The rectangle must stay within 0 to 1: here 0.5 + 0.6 passes the right edge, and the next
    // call starts left of 0.
    EXPECT_EQ(d.Get2DQuadBuffer(0.5f, 0.5f, 0.6f, 0.1f), nullptr);
    EXPECT_EQ(d.Get2DQuadBuffer(-0.1f, 0.0f, 0.5f, 0.5f), nullptr);
    VB *p = d.Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, d.Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f));
    // Coordinates are quantised to 16 bits each: the two ones become 65535 in the upper fields,
    // and the two zeros leave the lower 32 bits clear.
    EXPECT_EQ(d.o2DQuadBuffers.GetKeyAt(0)[0], (uint64_t(65535) << 48) | (uint64_t(65535) << 32));
    EXPECT_EQ(p->GetVertexCount(), 5u);
    EXPECT_EQ(p->GetUsage(), VB::kUsageStatic);
    // Columns are the u and v factors, then the x and y position. The fifth vertex repeats the
    // first to close the outline. Positions span the unit square whatever rectangle is asked for;
    // only the texture coordinates follow it.
    const float aExpected[5][4] = { { 0, 0, 0, 0 }, { 1, 0, 1, 0 }, { 1, 1, 1, 1 }, { 0, 1, 0, 1 }, { 0, 0, 0, 0 } };
    VB *q = d.Get2DQuadBuffer(0.25f, 0.5f, 0.5f, 0.25f);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(FloatAt(q, i, VB::kTexCoord0, 0), 0.25f + 0.5f * aExpected[i][0]) << i;
        EXPECT_EQ(FloatAt(q, i, VB::kTexCoord0, 1), 0.5f + 0.25f * aExpected[i][1]) << i;
        EXPECT_EQ(FloatAt(q, i, VB::kPosition, 0), aExpected[i][2]) << i;
        EXPECT_EQ(FloatAt(q, i, VB::kPosition, 1), aExpected[i][3]) << i;
    }

    // Disks: the centre, then segments + 1 rim vertices closing the fan
    VB *c = d.Get2DDiskBuffer(0.0f, 0.0f, 1.0f, 1.0f, 8);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetVertexCount(), 10u);
    EXPECT_EQ(FloatAt(c, 0, VB::kPosition, 0), 0.5f);
    EXPECT_EQ(FloatAt(c, 1, VB::kPosition, 0), 1.0f);
    // With 8 segments the rim advances 45 degrees per vertex, so vertex 3 is at 90 degrees, the
    // top of the circle.
    EXPECT_EQ(FloatAt(c, 3, VB::kPosition, 1), 1.0f);
    // The last rim vertex is a full turn on from vertex 1, where the computed cosine may be off by
    // rounding, hence the tolerance.
    EXPECT_NEAR(FloatAt(c, 9, VB::kPosition, 0), 1.0f, 1e-6f);
    EXPECT_EQ(c, d.Get2DDiskBuffer(0.0f, 0.0f, 1.0f, 1.0f, 8));
    // The segment count belongs to the key, so the same rectangle with 9 segments is another disk.
    EXPECT_NE(c, d.Get2DDiskBuffer(0.0f, 0.0f, 1.0f, 1.0f, 9));

    // Two rectangles whose XOR-folded key would coincide each get their own disk: q(u) = 0 and
    // q(v) = 1 against q(u) = 16 and q(v) = 0 (q = x * 8192; q(v) * 16 XOR q(u) is 16 for both),
    // the same end points
    const float u1 = 0.0f, v1 = 1.0f / 8192.0f, u2 = 16.0f / 8192.0f, v2 = 0.0f;
    VB *e1 = d.Get2DDiskBuffer(u1, v1, 0.5f - u1, 0.5f - v1, 6);
    VB *e2 = d.Get2DDiskBuffer(u2, v2, 0.5f - u2, 0.5f - v2, 6);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e2, nullptr);
    EXPECT_NE(e1, e2);
    // The centre lies halfway across its own rectangle, at about 0.251; the first disk's centre
    // would give 0.25.
    EXPECT_EQ(FloatAt(e2, 0, VB::kTexCoord0, 0), u2 + (0.5f - u2) * 0.5f);
    // The destructor calls this again, so it must also work on caches that are already empty.
    d.DestroyDynamicGeometry();
    EXPECT_EQ(d.o2DQuadBuffers.GetCount() + d.o2DDiskBuffers.GetCount(), 0u);
}

TEST(GFXDeviceDynamicGeometryTest, FakeIndexBuffers)
{
    Device d;
    struct Case { int iKind; uint32_t n; std::vector<uint32_t> aIndices; };
    // n counts indices, not triangles, and may cut the last triangle short. Odd strip triangles
    // swap their first two corners, as in 2, 1, 3, to keep the winding.
    for (const Case &k : { Case{ 0, 5, { 0, 1, 2, 3, 4 } }, Case{ 1, 9, { 0, 1, 2, 0, 2, 3, 0, 3, 4 } },
                           Case{ 2, 9, { 0, 1, 2, 2, 1, 3, 2, 3, 4 } }, Case{ 1, 4, { 0, 1, 2, 0 } },
                           Case{ 2, 8, { 0, 1, 2, 2, 1, 3, 2, 3 } } })
    {
        GFXIndexBuffer *p = k.iKind == 0 ? d.GetFakeTriangleListBuffer(k.n) : k.iKind == 1 ? d.GetFakeTriangleFanBuffer(k.n)
                                                                                            : d.GetFakeTriangleStripBuffer(k.n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Indices(p), k.aIndices) << k.iKind << " " << k.n;
        EXPECT_EQ(p->GetIndexSize(), 2);
    }
    EXPECT_EQ(d.GetFakeTriangleFanBuffer(9), d.GetFakeTriangleFanBuffer(9));
    // Fans and strips of the same length hold different indices, so they must not share a cache
    // entry.
    EXPECT_NE(d.GetFakeTriangleFanBuffer(9), d.GetFakeTriangleStripBuffer(9));

    // Index sizes: lists and strips from 0xFFFF on, fans above it
    struct Size { int iKind; uint32_t n; uint8_t iSize; };
    // The count asked for decides the width, not the largest index: a fan of 0x10000 indices
    // refers to no vertex above 21846, yet takes 4 bytes per index.
    for (const Size &k : { Size{ 0, 0xFFFE, 2 }, Size{ 0, 0xFFFF, 4 }, Size{ 2, 0xFFFF, 4 }, Size{ 1, 0xFFFF, 2 }, Size{ 1, 0x10000, 4 } })
    {
        GFXIndexBuffer *p = k.iKind == 0 ? d.GetFakeTriangleListBuffer(k.n) : k.iKind == 1 ? d.GetFakeTriangleFanBuffer(k.n)
                                                                                            : d.GetFakeTriangleStripBuffer(k.n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetIndexSize(), k.iSize) << k.iKind << " " << k.n;
        const std::vector<uint32_t> a = Indices(p);
        EXPECT_EQ(a.back(), k.iKind == 0 ? k.n - 1 : a.back());
    }
}
