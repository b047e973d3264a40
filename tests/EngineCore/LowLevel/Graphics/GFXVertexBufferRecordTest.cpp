/*
 * Checks the byte records that vertex and index buffers write with Save() and read back with
 * Load(). Most expected records are typed field by field and compared with a saved buffer or
 * loaded into an empty one, so writer and reader are held to a fixed layout and not merely to each
 * other. After a load the tests look at the system copy and, in several places, at the device copy
 * kept by the back end. Warnings reach a file-wide list through the log callback, which the
 * fixture installs before each test and removes afterwards.
 */
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/ByteWriter.h"
#include "support/GFXBufferBackEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

using VB = GFXVertexBuffer;
using IB = GFXIndexBuffer;
// Gives back the one reference that a create call handed out instead of deleting the object.
// Taking the base RefCounter lets the same deleter serve vertex and index buffers.
struct Releaser { void operator()( RefCounter *p ) const { if (p) p->Release(); } };
using VBPtr = std::unique_ptr<VB, Releaser>;
using IBPtr = std::unique_ptr<IB, Releaser>;

// File-wide because the log callback is a plain function and carries no test object. SetUp()
// empties it, so a count taken in one test does not include warnings from another.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Fills the file's stream directly and then rewinds it. Without the Goto(0) the following Load()
// would start behind the last byte added.
void OpenMemory( File &o, const std::vector<uint8_t> &a )
{
    o.OpenForSave("", true);
    if (!a.empty()) o.GetStream().AddData(uint32_t(a.size()), a.data());
    o.Goto(0);
}

// Copies the written bytes out before the file goes out of scope, since GetData() points into its
// stream. The result of Save() is checked with EXPECT because ASSERT macros cannot be used in a
// function that returns a value.
template<class B> std::vector<uint8_t> Saved( B &b, bool bExpected = true )
{
    File o;
    o.OpenForSave("", true);
    EXPECT_EQ(b.Save(o), bExpected);
    const uint8_t *p = o.GetStream().GetData();
    return std::vector<uint8_t>(p, p + o.GetLength());
}

// Hands the buffer back even when Load() is expected to fail, so that callers can examine the
// state a rejected record leaves. The optional offset is the read position after the load and
// shows how many bytes were consumed.
VBPtr LoadedVB( const std::vector<uint8_t> &a, bool bExpected = true, uint32_t *pOffset = nullptr )
{
    VB *p = nullptr;
    EXPECT_TRUE(VB::CreateEmpty(&p));
    File o;
    OpenMemory(o, a);
    EXPECT_EQ(p->Load(o), bExpected);
    if (pOffset) *pOffset = o.GetOffset();
    return VBPtr(p);
}

// A buffer without system data gives an empty vector, so such buffers can be compared without a
// null check at the call.
std::vector<uint8_t> Bytes( const VB &b )
{
    const uint8_t *p = b.GetSystemData();
    return p ? std::vector<uint8_t>(p, p + b.GetBufferSize()) : std::vector<uint8_t>();
}

// The offset counts bytes within one vertex. The stride comes from the buffer itself, because it
// can be larger than the format needs after a format change.
std::vector<float> Floats( const VB &b, uint32_t i, int8_t iOffset, uint32_t n )
{
    std::vector<float> a(n);
    std::memcpy(a.data(), b.GetSystemData() + size_t(i) * b.GetVertexSize() + iOffset, 4 * n);
    return a;
}

VBPtr Make( VB::VertexFormat e, uint32_t n )
{
    VB *p = nullptr;
    EXPECT_TRUE(VB::Create(e, VB::kUsageStatic, 0, n, &p));
    return VBPtr(p);
}

// Three format-1 vertices: positions, normals, texture coordinates
const float kPos[3][3] = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 2.0f, -1.0f }, { 0.5f, 1.0f, 0.0f } };
// Axis-aligned unit normals use just the components 0 and 1, which become 0 and 32767 and lose
// nothing in 16 bits.
const float kNrm[3][3] = { { 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
const float kTex[3][2] = { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.25f } };

// The same buffer's quantised record, typed field by field
std::vector<uint8_t> QuantisedFormat1Record( )
{
    ByteWriter w;
    w.U32(0xFFFFFFFFu).U8(2).U32(3).U8(32).U8(1).U8(1);
    w.F32(0.0f).F32(0.0f).F32(-1.0f).F32(1.0f).F32(2.0f).F32(1.0f);    // position minimum, range
    w.F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f);                          // texture set 0 minimum, range
    // Each position word is (value - minimum) / range * 65535. For this vertex z is (0 - -1) / 1,
    // hence 65535, while x and y sit on their minimum and give 0.
    w.U16(0).U16(0).U16(65535).I16(0).I16(0).I16(32767).U16(0).U16(0);
    w.U16(65535).U16(65535).U16(0).I16(32767).I16(0).I16(0).U16(65535).U16(65535);
    // These words pin the rounding. 0.5 * 65535 = 32767.5 is stored as 32767, whereas 0.25 * 65535
    // = 16383.75 is stored as 16384: the nearest integer, with the tie going down.
    w.U16(32767).U16(32767).U16(65535).I16(0).I16(32767).I16(0).U16(32767).U16(16384);
    return w.Data();
}

// The device is declared before the back end and therefore constructed first and destroyed last.
// Buffers held by local pointers in a test body are released before either of them goes away.
class GFXVertexBufferRecordTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { aWarnings.clear(); Log::SetWarningCallback(OnWarning); }
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); }

    GFXBufferTestDevice oDevice;
    GFXBufferBackEnd    oBackEnd;
};

} // namespace

TEST_F(GFXVertexBufferRecordTest, QuantisedFormat1MatchesTheTypedRecord)
{
    VBPtr b = Make(VB::kVertexFormatPNT, 3);
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    for (uint32_t i = 0; i < 3; ++i) { b->SetPosition(i, kPos[i]); b->SetNormal(i, kNrm[i]); b->SetTexCoord(i, 0, kTex[i]); }
    b->Unlock();
    // Writer against the typed bytes; the second half of the test feeds the same bytes to the
    // reader, so a mistake shared by both cannot cancel out.
    EXPECT_EQ(Saved(*b), QuantisedFormat1Record());

    VBPtr c = LoadedVB(QuantisedFormat1Record());
    ASSERT_EQ(c->GetVertexCount(), 3u);
    EXPECT_EQ(c->GetVertexFormat(), VB::kVertexFormatPNT);
    EXPECT_EQ(c->GetUsableVertexCount(), 3u);
    const float aRange[3] = { 1.0f, 2.0f, 1.0f };
    for (uint32_t i = 0; i < 3; ++i)
    {
        const std::vector<float> p = Floats(*c, i, 0, 3), n = Floats(*c, i, 12, 3), t = Floats(*c, i, 24, 2);
        // One quantisation step is range / 65535, about 1.53e-5 of the range. Rounding costs at
        // most half of that, about 7.6e-6, which fits the 1e-5 tolerance; y has a range of 2 and
        // so gets twice the allowance.
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(p[a], kPos[i][a], 1e-5f * aRange[a]) << i;
        EXPECT_EQ(n, std::vector<float>(kNrm[i], kNrm[i] + 3)) << i;       // unit normals come back exactly
        for (int a = 0; a < 2; ++a) EXPECT_NEAR(t[a], kTex[i][a], 1e-5f) << i;
    }
    // The device must receive the decoded 32-byte vertices, not the 16-byte quantised ones from
    // the record.
    EXPECT_EQ(oBackEnd.oCopies.at(c->GetDeviceHandle()).aBytes, Bytes(*c));
}

TEST_F(GFXVertexBufferRecordTest, RawQuantisedAndLegacyRecords)
{
    // Format 6 keeps the raw body
    VBPtr b = Make(VB::kVertexFormatPCT, 2);
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    b->SetPosition(1, 1.0f, 2.0f, 3.0f);
    b->SetTexCoord(1, 0, 0.5f, 0.5f);
    b->Unlock();
    ByteWriter w;
    // The last byte before the body is the body mode, 0 for raw. The body is then the vertex
    // memory unchanged, 2 * 24 bytes.
    w.U32(0xFFFFFFFFu).U8(2).U32(2).U8(24).U8(6).U8(0).Bytes(Bytes(*b));
    EXPECT_EQ(Saved(*b), w.Data());
    EXPECT_EQ(Bytes(*LoadedVB(w.Data())), Bytes(*b));

    // Format 9 with a constant second texture set reads it back exactly
    VBPtr n = Make(VB::kVertexFormatPNTT, 4);
    ASSERT_TRUE(n->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    for (uint32_t i = 0; i < 4; ++i)
    {
        // y is the same for the four vertices, so its range is 0. The reader must then return the
        // stored minimum, which is why 3.0 is compared exactly below.
        n->SetPosition(i, 0.1f * float(i), 3.0f, -7.25f * float(i));
        n->SetNormal(i, 0.0f, 0.0f, 1.0f);
        n->SetTexCoord(i, 0, float(i) / 3.0f, 1.0f);
        n->SetTexCoord(i, 1, 0.123456f, -9.5f);
    }
    n->Unlock();
    const std::vector<uint8_t> aSaved = Saved(*n);
    // 11 bytes of head, 1 body-mode byte, 56 bytes of minima and ranges (24 for the position, 16
    // for each of two texture sets), then 20 bytes per vertex: 6 position, 6 normal, 4 for each
    // texture set. Vertex data thus starts at 68 and the first normal at 74.
    ASSERT_EQ(aSaved.size(), 11u + 1 + 56 + 4 * 20);
    EXPECT_EQ(aSaved[11], 1);
    VBPtr m = LoadedVB(aSaved);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Floats(*m, i, 32, 2), (std::vector<float>{ 0.123456f, -9.5f }));
        EXPECT_EQ(Floats(*m, i, 4, 1)[0], 3.0f);
        EXPECT_EQ(Floats(*m, i, 12, 3), (std::vector<float>{ 0.0f, 0.0f, 1.0f }));
    }

    // Version 1: no body-mode byte
    ByteWriter v1;
    v1.U32(0xFFFFFFFFu).U8(1).U32(1).U8(8).U8(7).F32(0.25f).F32(0.75f);
    VBPtr p = LoadedVB(v1.Data());
    EXPECT_EQ(Floats(*p, 0, 0, 2), (std::vector<float>{ 0.25f, 0.75f }));

    // Without marker; size 4 means the colour-only format whatever the format byte says
    ByteWriter v0;
    // Format byte 7 alone would mean 8-byte texture coordinates, so the test shows that the size
    // byte wins. The body is 12 * 4 = 48 bytes.
    v0.U32(12).U8(4).U8(7).Fill(48, 0x5A);
    uint32_t iOffset = 0;
    VBPtr q = LoadedVB(v0.Data(), true, &iOffset);
    EXPECT_EQ(q->GetVertexFormat(), VB::kVertexFormatC);
    EXPECT_EQ(q->GetVertexCount(), 12u);
    // 4 bytes of count, 1 of size and 1 of format, then the 48 body bytes.
    EXPECT_EQ(iOffset, 54u);
    EXPECT_EQ(Bytes(*q), std::vector<uint8_t>(48, 0x5A));

    // No vertices: the record ends after its format byte
    ByteWriter e;
    // The trailing 0xEE must stay unread. With a count of 0 there is no body-mode byte, so reading
    // stops at offset 11 and whatever follows the record in a larger file keeps its place.
    e.U32(0xFFFFFFFFu).U8(2).U32(0).U8(32).U8(1).U8(0xEE);
    VBPtr r = LoadedVB(e.Data(), true, &iOffset);
    EXPECT_EQ(iOffset, 11u);
    EXPECT_EQ(r->GetSystemData(), nullptr);
    EXPECT_EQ(r->GetVertexFormat(), VB::kVertexFormatPNT);
    // Saving an empty buffer reports failure and writes no bytes at all, not even a head.
    EXPECT_TRUE(Saved(*r, false).empty());

    // A normal (0, 0, 1) is stored as 32767 on z
    EXPECT_EQ(std::vector<uint8_t>(aSaved.begin() + 68 + 6, aSaved.begin() + 68 + 12), (std::vector<uint8_t>{ 0, 0, 0, 0, 0xFF, 0x7F }));
}

TEST_F(GFXVertexBufferRecordTest, WriterFallsBackToTheRawBody)
{
    struct Case { const char *pName; float fBad; int iWord; };
    // iWord is the 4-byte word of the last vertex that gets the bad value: 0 is position x, 1
    // position y, 4 normal y and 7 the second texture coordinate.
    const Case aCases[] =
    {
        { "NaN position",       NAN,        0 },
        { "infinite normal",    INFINITY,   4 },
        { "NaN texture",        NAN,        7 },
        { "overflowing range",  3.0e38f,    1 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        VBPtr b = Make(VB::kVertexFormatPNT, 3);
        ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
        for (uint32_t i = 0; i < 3; ++i) { b->SetPosition(i, kPos[i]); b->SetNormal(i, kNrm[i]); b->SetTexCoord(i, 0, kTex[i]); }
        // Both ends are finite here, but 3.0e38 - (-3.0e38) = 6.0e38 exceeds the largest float, so
        // the range itself becomes infinite and cannot be stored.
        if (c.iWord == 1) b->SetPosition(0, 0.0f, -3.0e38f, 0.0f);
        // Written through the locked memory so that the value arrives bit for bit, whichever
        // component the word belongs to.
        std::memcpy(b->GetLockedData(2) + 4 * c.iWord, &c.fBad, 4);
        b->Unlock();
        const std::vector<uint8_t> a = Saved(*b);
        ASSERT_EQ(a.size(), 12u + 96);
        EXPECT_EQ(a[11], 0);
        // Compared as bytes because a NaN is unequal to itself as a float. The raw body must keep
        // its bit pattern.
        EXPECT_EQ(std::vector<uint8_t>(a.begin() + 12, a.end()), Bytes(*b));
    }
}

TEST_F(GFXVertexBufferRecordTest, ReversedLayoutsAndConvertedBuffers)
{
    // With this capability set, a load moves the components into the reversed order. The record on
    // disk stays in the forward order.
    oDevice.MutableCaps().bReversedVertexLayouts = true;
    VBPtr b = LoadedVB(QuantisedFormat1Record());
    EXPECT_EQ(b->GetVertexFormat(), VB::kVertexFormatTNP);
    // The texture coordinates now come first, followed by the normal at byte 8 and the position at
    // byte 20. Vertex 1 is used so that a wrong stride would show as well.
    EXPECT_EQ(Floats(*b, 1, 0, 2), (std::vector<float>{ 1.0f, 1.0f }));
    EXPECT_EQ(Floats(*b, 1, 8, 3), (std::vector<float>{ 1.0f, 0.0f, 0.0f }));
    EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).aBytes, Bytes(*b));

    ByteWriter w6, w3, w11;
    w6.U32(0xFFFFFFFFu).U8(2).U32(1).U8(24).U8(6).U8(0).F32(1.0f).F32(2.0f).F32(3.0f).U32(0x44332211u).F32(0.5f).F32(0.25f);
    VBPtr c = LoadedVB(w6.Data());
    EXPECT_EQ(c->GetVertexFormat(), VB::kVertexFormatTCP);
    EXPECT_EQ(Floats(*c, 0, 12, 3), (std::vector<float>{ 1.0f, 2.0f, 3.0f }));
    // A colour-only vertex has a single component and nothing to reorder, so it keeps its format
    // and must not warn.
    w3.U32(0xFFFFFFFFu).U8(2).U32(1).U8(4).U8(3).U8(0).U32(7);
    EXPECT_EQ(LoadedVB(w3.Data())->GetVertexFormat(), VB::kVertexFormatC);
    EXPECT_TRUE(aWarnings.empty());
    // This format has no reversed partner. The load still succeeds in the forward layout and
    // reports that with one warning.
    w11.U32(0xFFFFFFFFu).U8(2).U32(1).U8(52).U8(11).U8(0).Fill(52);
    EXPECT_EQ(LoadedVB(w11.Data())->GetVertexFormat(), VB::kVertexFormatPNCTTT);
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0].rfind("Could not find suitable reversed vertex format", 0), 0u);
    // Switched off before the next part, which expects the loaded buffer to stay in the forward
    // format 1.
    oDevice.MutableCaps().bReversedVertexLayouts = false;

    // A buffer converted from 9 to 1 keeps its 40-byte vertices through a save and a load.
    VBPtr d = Make(VB::kVertexFormatPNTT, 2);
    ASSERT_TRUE(d->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    d->SetPosition(1, 1.0f, 2.0f, 3.0f);
    d->SetTexCoord(1, 1, 7.0f, 8.0f);
    d->Unlock();
    ASSERT_TRUE(d->ChangeVertexFormat(VB::kVertexFormatPNT));
    const std::vector<uint8_t> a = Saved(*d);
    VBPtr e = LoadedVB(a);
    EXPECT_EQ(e->GetVertexSize(), 40u);
    EXPECT_EQ(e->GetVertexFormat(), VB::kVertexFormatPNT);
    // Bytes 32 to 39 of each vertex no longer belong to a component of format 1, yet they still
    // hold the old second texture set (7 and 8 in vertex 1) and have to survive the round trip.
    EXPECT_EQ(Bytes(*e), Bytes(*d));
    EXPECT_EQ(Saved(*e), a);
}

TEST_F(GFXVertexBufferRecordTest, MalformedRecordsFailCleanly)
{
    const std::vector<uint8_t> aQuantised = QuantisedFormat1Record();
    // Writes a complete version 2 head with the raw body mode. Cases append their own body, so
    // each can be wrong in just one respect.
    auto Hdr = []( uint32_t n, uint8_t iSize, uint8_t iFormat ) { ByteWriter w; w.U32(0xFFFFFFFFu).U8(2).U32(n).U8(iSize).U8(iFormat).U8(0); return w; };
    struct Case { const char *pName; std::vector<uint8_t> a; };
    // Several cases sit one step beyond a limit. 3 * 32 = 96 bytes are announced and 95 present; 5
    // * 8 = 40 and 39 present. Size 103 exceeds what format 16 needs and its bytes are present, so
    // it fails only as no multiple of 4. Colour-only vertices have none of the components that the
    // quantised body packs above, so a length check alone would not stop a count of 16777216.
    const Case aCases[] =
    {
        { "format 0",                   Hdr(1, 32, 0).Fill(32).Data() },
        { "format 22",                  Hdr(1, 32, 22).Fill(32).Data() },
        { "size below the table",       Hdr(2, 31, 1).Fill(62).Data() },
        { "count x size past the end",  Hdr(3, 32, 1).Fill(95).Data() },
        { "count 0xFFFFFFFF",           Hdr(0xFFFFFFFFu, 252, 14).Fill(64).Data() },
        { "size not whole words",       Hdr(1, 103, 16).Fill(103).Data() },
        { "truncated quantised body",   std::vector<uint8_t>(aQuantised.begin(), aQuantised.end() - 1) },
        { "quantised, no header",       std::vector<uint8_t>(aQuantised.begin(), aQuantised.begin() + 14) },
        { "truncated head",             { 0xFF, 0xFF, 0xFF, 0xFF, 2, 1, 0 } },
        { "legacy past the end",        ByteWriter().U32(5).U8(8).U8(7).Fill(39).Data() },
        { "quantised colour-only",      ByteWriter().U32(0xFFFFFFFFu).U8(2).U32(0x01000000u).U8(32).U8(3).U8(1).Data() },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        aWarnings.clear();
        // A failed load must leave an empty buffer that refuses locks, has no device copy and has
        // logged the reason.
        VBPtr b = LoadedVB(c.a, false);
        EXPECT_EQ(b->GetVertexCount(), 0u);
        EXPECT_EQ(b->GetSystemData(), nullptr);
        EXPECT_FALSE(b->IsSoftware());
        EXPECT_FALSE(aWarnings.empty());
        EXPECT_FALSE(b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    }
    // A rejected load also empties a buffer that held vertices.
    VBPtr b = Make(VB::kVertexFormatPNT, 4);
    File o;
    OpenMemory(o, Hdr(1, 32, 0).Fill(32).Data());
    EXPECT_FALSE(b->Load(o));
    EXPECT_EQ(b->GetVertexCount(), 0u);
    // The device copy made by Make() has to go together with the vertices. The buffers from the
    // loop were already released at the end of each pass.
    EXPECT_TRUE(oBackEnd.oCopies.empty());
}

TEST_F(GFXVertexBufferRecordTest, IndexRecords)
{
    IB *p = nullptr;
    ASSERT_TRUE(IB::Create(2, IB::kUsageStatic, 0, 3, &p));
    IBPtr b(p);
    ASSERT_TRUE(b->Lock(IB::kLockModeWrite, 0, 0, IB::kLockOptionNone));
    for (uint32_t i = 0; i < 3; ++i) b->SetIndex(i, 7 - i);
    b->Unlock();
    ByteWriter w;
    // Index records carry no format byte: marker, version, count and index size make a head of 10
    // bytes, followed by the indices.
    w.U32(0xFFFFFFFFu).U8(1).U32(3).U8(2).U16(7).U16(6).U16(5);
    EXPECT_EQ(Saved(*b), w.Data());

    // Counterpart of LoadedVB() for index buffers; it too returns the buffer after a failed load.
    auto Load = []( const std::vector<uint8_t> &a, bool bExpected )
    {
        IB *q = nullptr;
        EXPECT_TRUE(IB::CreateEmpty(&q));
        File o;
        OpenMemory(o, a);
        EXPECT_EQ(q->Load(o), bExpected);
        return IBPtr(q);
    };
    IBPtr c = Load(w.Data(), true);
    // Minimum and maximum are not part of the record, so the loaded buffer must work them out from
    // the indices 7, 6 and 5.
    EXPECT_EQ(c->GetIndexMin(), 5u);
    EXPECT_EQ(c->GetIndexMax(), 7u);
    EXPECT_EQ(c->GetShadowUsableIndexCount(), 3u);
    EXPECT_EQ(oBackEnd.oCopies.at(c->GetDeviceHandle()).aBytes, (std::vector<uint8_t>{ 7, 0, 6, 0, 5, 0 }));

    // Without marker: count 3, size 2, six bytes
    IBPtr d = Load(ByteWriter().U32(3).U8(2).U16(0).U16(1).U16(2).Data(), true);
    ASSERT_TRUE(d->Lock(IB::kLockModeRead, 0, 0, IB::kLockOptionNone));
    EXPECT_EQ(d->GetIndex(2), 2u);
    d->Unlock();
    // A count of 0 is a valid record and loads as an empty buffer, although saving that buffer
    // again is refused.
    IBPtr e = Load(ByteWriter().U32(0xFFFFFFFFu).U8(1).U32(0).U8(4).Data(), true);
    EXPECT_EQ(e->GetIndexCount(), 0u);
    Saved(*e, false);

    struct Case { const char *pName; std::vector<uint8_t> a; };
    // The size 3 case supplies its full 2 * 3 = 6 bytes, so only the index size can be the reason
    // to reject it. For the count 0xFFFFFFFF, the body length plus the 10-byte head is 6 when cut
    // to 32 bits, which would seem to fit the record; the check needs wider arithmetic.
    const Case aCases[] =
    {
        { "index size 3",       ByteWriter().U32(0xFFFFFFFFu).U8(1).U32(2).U8(3).Fill(6).Data() },
        { "index size 0",       ByteWriter().U32(0xFFFFFFFFu).U8(1).U32(2).U8(0).Data() },
        { "past the end",       ByteWriter().U32(0xFFFFFFFFu).U8(1).U32(4).U8(4).Fill(15).Data() },
        { "count 0xFFFFFFFF",   ByteWriter().U32(0xFFFFFFFFu).U8(1).U32(0xFFFFFFFFu).U8(4).Fill(16).Data() },
        { "truncated head",     ByteWriter().U32(0xFFFFFFFFu).U8(1).U16(2).Data() },
    };
    for (const Case &k : aCases)
    {
        SCOPED_TRACE(k.pName);
        aWarnings.clear();
        IBPtr f = Load(k.a, false);
        EXPECT_EQ(f->GetIndexCount(), 0u);
        EXPECT_EQ(f->GetSystemData(), nullptr);
        EXPECT_FALSE(aWarnings.empty());
    }
}
