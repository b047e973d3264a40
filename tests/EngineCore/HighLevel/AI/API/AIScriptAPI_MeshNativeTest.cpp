// Package "mesh" through its native callbacks, in the headless script world: meshes of two subsets
// (support/ShapeFixtures.h: subset 0 eight vertices unindexed, subset 1 four vertices with six
// 16-bit indices, format 1). Vertex access needs a lock, of any mode, as in the script twin; indices
// and levels follow the script twin's operations; the morph callbacks take the destination's subset number for all three.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/NativeCallHarness.h"
#include "support/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// Holds two equal meshes and the harness for a test. The callbacks are called by name through I,
// inside w.Within, with arguments built by N, B, T and M; the buffers are then examined directly
// through the mesh pointers.
class AIScriptAPI_MeshNativeTest : public ::testing::Test
{
protected:
    // The names matter: getResourceHandle finds a mesh by its name, and the parity test reaches
    // the second mesh from the script as "NativeB".
    void SetUp( ) override
    {
        pMesh = ShapeFixtures::MakeTwoSubsetMesh(false, "NativeA");
        pOther = ShapeFixtures::MakeTwoSubsetMesh(false, "NativeB");
    }
    // Gives back the fixture's reference to each mesh. The pointers are not cleared, so whoever
    // calls this by hand must call SetUp again before the test ends, as the parity test does.
    void TearDown( ) override
    {
        if (pMesh) pMesh->Release();
        if (pOther) pOther->Release();
    }

    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable B( bool b )             { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    // Not static, because the handle is made by this fixture's harness. The tests call it inside
    // w.Within and make their handles anew in each block.
    VLMX::AIVariable M( GFXMesh *p )                { return w.MakeHandle(AIStack::kHandleMesh, p); }
    // Gives the results as text: "nil, nil, nil" for three nils and an empty text for no results.
    std::string I( const char *pName, const std::vector<VLMX::AIVariable> &a ) { return w.Invoke(pName, a); }

    NativeCallHarness w;
    // One reference to each is held from SetUp to TearDown, so the meshes can still be examined
    // after w.Within has returned.
    GFXMesh *pMesh = nullptr, *pOther = nullptr;
};

// Every vertex callback under each lock mode, and without a lock: any lock lets both setters and
// getters through (the rule of the script binding), none lets nothing through
TEST_F(AIScriptAPI_MeshNativeTest, VertexAccessNeedsALockOfAnyMode)
{
    // A mode of -1 means that the row takes no lock. The two flags say whether writes must reach
    // the buffer and whether reads must give values instead of nil.
    struct Row { int iMode; bool bWrites, bReads; };
    const Row aRows[] = { { -1, false, false }, { 1, true, true }, { 2, true, true }, { 3, true, true }, { 0, true, true } };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.iMode);
        w.Within([&]( )
        {
            const VLMX::AIVariable m = M(pMesh);
            // The rows share one mesh, so the four vertices are first zeroed under a lock;
            // otherwise a row could pass on values left by the one before. A failed ASSERT leaves
            // just this lambda, and the checks after Within still run.
            ASSERT_EQ(I("mesh.lockSubsetVertexBuffer", { m, N(1), N(3) }), "true");
            for (int i = 0; i < 4; ++i)
            {
                I("mesh.setSubsetVertexPosition", { m, N(1), N(float(i)), N(0), N(0), N(0) });
                I("mesh.setSubsetVertexNormal", { m, N(1), N(float(i)), N(0), N(0), N(0) });
                I("mesh.setSubsetVertexTexCoord", { m, N(1), N(float(i)), N(0), N(0), N(0) });
            }
            // Ends the preparing lock, so that the row's own mode, or no lock at all, is what the
            // calls below meet.
            I("mesh.unlockSubsetVertexBuffer", { m, N(1) });
            if (r.iMode >= 0) { ASSERT_EQ(I("mesh.lockSubsetVertexBuffer", { m, N(1), N(float(r.iMode)) }), "true"); }
            I("mesh.setSubsetVertexPosition", { m, N(1), N(3), N(1), N(2), N(3) });      // the last vertex
            I("mesh.setSubsetVertexNormal", { m, N(1), N(3), N(4), N(5), N(6) });
            I("mesh.setSubsetVertexTexCoord", { m, N(1), N(3), N(0), N(7), N(8) });
            // Must be dropped: the buffer has four vertices, so index 4 would write beyond its
            // end.
            I("mesh.setSubsetVertexPosition", { m, N(1), N(4), N(9), N(9), N(9) });      // one past it
            // Must not fall back to set 0, whose 7 and 8 are read back below.
            I("mesh.setSubsetVertexTexCoord", { m, N(1), N(3), N(1), N(9), N(9) });      // a set the format lacks
            // A failed read still gives one nil for each component, three for a position or normal
            // and two for a texture pair.
            const std::string sNil3 = "nil, nil, nil", sNil2 = "nil, nil";
            // Without a lock the answer is nil even though the buffer holds zeros, so a refused
            // read can be told from a zero vertex.
            EXPECT_EQ(I("mesh.getSubsetVertexPosition", { m, N(1), N(3) }), r.bReads ? (r.bWrites ? "1, 2, 3" : "0, 0, 0") : sNil3);
            EXPECT_EQ(I("mesh.getSubsetVertexNormal", { m, N(1), N(3) }), r.bReads ? (r.bWrites ? "4, 5, 6" : "0, 0, 0") : sNil3);
            EXPECT_EQ(I("mesh.getSubsetVertexTexCoord", { m, N(1), N(3), N(0) }), r.bReads ? (r.bWrites ? "7, 8" : "0, 0") : sNil2);
            EXPECT_EQ(I("mesh.getSubsetVertexPosition", { m, N(1), N(4) }), sNil3);
            EXPECT_EQ(I("mesh.getSubsetVertexTexCoord", { m, N(1), N(3), N(1) }), sNil2);
            // The mesh has subsets 0 and 1, so 2 names none.
            EXPECT_EQ(I("mesh.getSubsetVertexPosition", { m, N(2), N(0) }), sNil3);
            // A number in place of the mesh handle is treated as no mesh.
            EXPECT_EQ(I("mesh.getSubsetVertexPosition", { N(1), N(1), N(0) }), sNil3);
            // Runs for the row without a lock as well, so it also covers unlocking a buffer that
            // isn't locked.
            I("mesh.unlockSubsetVertexBuffer", { m, N(1) });
        });
        // Nothing past the buffer's 128 bytes was touched (ASan) and the bytes hold what was allowed
        const GFXVertexBuffer *v = pMesh->GetSubsetAt(1)->GetVB();
        float a[8];
        // Vertex 3 starts at byte 96 and its eight floats end at 128: position in 0 to 2, normal
        // in 3 to 5, texture pair in 6 and 7. So a[0] is the position's x and a[7] the second
        // texture coordinate.
        std::memcpy(a, v->GetSystemData() + 3 * 32, sizeof a);
        EXPECT_EQ(a[0], r.bWrites ? 1.0f : 0.0f);
        EXPECT_EQ(a[7], r.bWrites ? 8.0f : 0.0f);
    }
}

// The bytes after the setters: position, normal and the texture pair of format 1 as little-endian floats
TEST_F(AIScriptAPI_MeshNativeTest, SettersWriteAHandWrittenVertex)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable m = M(pMesh);
        // Replaces the fixture's eight vertices with a buffer of two, so the vertex written below
        // is the last one.
        ASSERT_EQ(I("mesh.createSubsetVertexBuffer", { m, N(0), N(2) }), "true");
        ASSERT_EQ(I("mesh.lockSubsetVertexBuffer", { m, N(0), N(2) }), "true");
        // The numbers used here are exact in binary, so the expected bytes need no tolerance.
        I("mesh.setSubsetVertexPosition", { m, N(0), N(1), N(1.5f), N(-2), N(0.25f) });
        I("mesh.setSubsetVertexNormal", { m, N(0), N(1), N(0), N(1), N(0) });
        I("mesh.setSubsetVertexTexCoord", { m, N(0), N(1), N(0), N(0.5f), N(0.75f) });
        I("mesh.unlockSubsetVertexBuffer", { m, N(0) });
    });
    // For example 1.5 is 0x3FC00000 and is stored lowest byte first as 00 00 C0 3F.
    const std::vector<uint8_t> aWanted = {
        0x00, 0x00, 0xC0, 0x3F,  0x00, 0x00, 0x00, 0xC0,  0x00, 0x00, 0x80, 0x3E,     // 1.5, -2, 0.25
        0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x80, 0x3F,  0x00, 0x00, 0x00, 0x00,     // 0, 1, 0
        0x00, 0x00, 0x00, 0x3F,  0x00, 0x00, 0x40, 0x3F,                               // 0.5, 0.75
    };
    const GFXVertexBuffer *v = pMesh->GetSubsetAt(0)->GetVB();
    // The offsets below rest on a 32-byte vertex, so a different size has to stop the test here.
    ASSERT_EQ(v->GetVertexSize(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(v->GetSystemData() + 32, v->GetSystemData() + 64), aWanted);
    // Vertex 0 was never written: the new buffer starts as zeros, and the setters for vertex 1
    // left it alone.
    EXPECT_EQ(std::vector<uint8_t>(v->GetSystemData(), v->GetSystemData() + 32), std::vector<uint8_t>(32, 0));
}

TEST_F(AIScriptAPI_MeshNativeTest, LevelsIndicesAndScreenSizes)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable m = M(pMesh);
        // Subset 0 is unindexed and has no level, while subset 1 has one.
        EXPECT_EQ(I("mesh.getSubsetLODCount", { m, N(0) }) + "|" + I("mesh.getSubsetLODCount", { m, N(1) }), "0|1");
        // A level can be created at an existing number, which replaces it, or at the current
        // count, which appends it. With no levels yet, 1 would leave a gap.
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(1), N(3) }), "false");         // m = 0
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(0), N(3) }), "true");
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(1), N(3) }), "true");          // appended
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(1), N(5), B(true) }), "true"); // replaced, 4-byte
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(2), N(3), B(false) }), "true");
        // Three levels exist now, so 3 would append but 4 is refused.
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(4), N(3) }), "false");
        EXPECT_EQ(I("mesh.createSubsetIndexBuffer", { m, N(0), N(-1), N(3) }), "false");
        EXPECT_EQ(I("mesh.getSubsetLODCount", { m, N(0) }), "3");
        // The count is 5, from the second call for level 1, so the buffer was replaced and not
        // kept.
        EXPECT_EQ(I("mesh.getSubsetIndexCount", { m, N(0), N(1) }), "5");
        for (int l = 0; l < 3; ++l)
        {
            ASSERT_EQ(I("mesh.lockSubsetIndexBuffer", { m, N(0), N(float(l)), N(3) }), "true");
            // 70000 doesn't fit 16 bits: levels 0 and 2 keep 70000 - 65536 = 4464, while the
            // 4-byte level 1 keeps the full value. The levels stay locked for the reads that
            // follow.
            I("mesh.setSubsetIndexValue", { m, N(0), N(float(l)), N(2), N(70000) });
        }
        EXPECT_EQ(I("mesh.getSubsetIndexValue", { m, N(0), N(0), N(2) }) + "|" + I("mesh.getSubsetIndexValue", { m, N(0), N(1), N(2) }) + "|" +
                  I("mesh.getSubsetIndexValue", { m, N(0), N(2), N(2) }) + "|" + I("mesh.getSubsetIndexValue", { m, N(0), N(2), N(3) }),
                  "4464|70000|4464|nil");
        I("mesh.unlockSubsetIndexBuffer", { m, N(0), N(0) });
        EXPECT_EQ(I("mesh.getSubsetIndexValue", { m, N(0), N(0), N(2) }), "nil");              // unlocked
        // Removing a middle level empties it but keeps its place: the count stays 3, and level 2
        // doesn't move down.
        I("mesh.destroySubsetIndexBuffer", { m, N(0), N(1) });
        EXPECT_EQ(I("mesh.getSubsetLODCount", { m, N(0) }) + "|" + I("mesh.getSubsetIndexCount", { m, N(0), N(1) }), "3|0");
    });
    const GFXMeshSubset *s = pMesh->GetSubsetAt(0);
    // The subset's own count is one lower than the 3 that the callback reports for it, so the two
    // numbers are not interchangeable.
    ASSERT_EQ(s->GetLODCount(), 2u);
    EXPECT_EQ(s->GetLODScreenSize(0), 0.0f);
    // The quotient is narrowed to float exactly as written, since the comparison allows no
    // tolerance.
    EXPECT_EQ(s->GetLODScreenSize(1), float(1.0 / 2.5));
    // Level 2 is still found at index 2 after level 1 was destroyed, and it kept its 16-bit
    // indices.
    EXPECT_EQ(s->GetIB(2)->GetIndexSize(), 2u);
}

// The destination's subset number is used in all three meshes
TEST_F(AIScriptAPI_MeshNativeTest, MorphUsesOneSubsetNumber)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable a = M(pMesh), b = M(pOther);
        // Gives all four target vertices the same position, so the expected result depends on just
        // one base vertex.
        I("mesh.lockSubsetVertexBuffer", { b, N(1), N(2) });
        for (int i = 0; i < 4; ++i) I("mesh.setSubsetVertexPosition", { b, N(1), N(float(i)), N(10), N(20), N(30) });
        I("mesh.unlockSubsetVertexBuffer", { b, N(1) });
        // Base: subset 1 of a (the quad), target: subset 1 of b; the numbers 0 and 7 are not used
        I("mesh.morphSubsetVertexPositions", { a, N(1), a, N(0), b, N(7), N(0.5f) });
        // The getter needs a lock, and the target and destination buffers are unlocked while the
        // morph runs.
        I("mesh.lockSubsetVertexBuffer", { a, N(1), N(1) });
        // Halfway from the base vertex (1, 1, 0) to (10, 20, 30): 1 + 4.5, 1 + 9.5 and 0 + 15. The
        // destination is its own base here, so the morph works in place.
        EXPECT_EQ(I("mesh.getSubsetVertexPosition", { a, N(1), N(2) }), "5.5, 10.5, 15");
        I("mesh.unlockSubsetVertexBuffer", { a, N(1) });
        I("mesh.morphSubsetVertexPositions", { a, N(2), a, N(0), b, N(0), N(1) });            // subset 2 missing: nothing
        // The base is a text and not a mesh handle. With a factor of 1, a morph that went ahead
        // would leave 10, 20, 30, so the unchanged position below proves that both calls did
        // nothing.
        I("mesh.morphSubsetVertexPositions", { a, N(1), T("x"), N(1), b, N(1), N(1) });
        I("mesh.lockSubsetVertexBuffer", { a, N(1), N(1) });
        EXPECT_EQ(I("mesh.getSubsetVertexPosition", { a, N(1), N(2) }), "5.5, 10.5, 15");
        I("mesh.unlockSubsetVertexBuffer", { a, N(1) });
    });
}

TEST_F(AIScriptAPI_MeshNativeTest, ResourceHandlesAndCounts)
{
    // Compared again at the end: looking the mesh up by name and passing handles to it must leave
    // no reference behind.
    const uint32_t iStart = pMesh->GetRefCount();
    w.Within([&]( )
    {
        EXPECT_EQ(I("mesh.getResourceHandle", { T("NativeA") }), "<h:16>");
        EXPECT_EQ(I("mesh.getResourceHandle", { T("Nothing") }), "nil");
        EXPECT_EQ(I("mesh.getResourceHandle", { }), "nil");
        // Two texts joined, not the number twenty: 2 for the mesh and 0 for an argument that is no
        // mesh.
        EXPECT_EQ(I("mesh.getSubsetCount", { M(pMesh) }) + I("mesh.getSubsetCount", { T("x") }), "20");
        EXPECT_EQ(I("mesh.addSubset", { M(pMesh) }) + I("mesh.addSubset", { T("x") }), "truefalse");
        // After the successful add the subsets are 0 to 2, so 3 has to be ignored and the next
        // call removes the added one. Had both taken effect, the count would be 1 and not 2.
        I("mesh.removeSubset", { M(pMesh), N(3) });
        I("mesh.removeSubset", { M(pMesh), N(2) });
        EXPECT_EQ(I("mesh.getSubsetCount", { M(pMesh) }), "2");
    });
    EXPECT_EQ(pMesh->GetRefCount(), iStart);
}

// The same edits through the two bindings end with equal buffers, under each vertex lock mode: a
// read lock lets writes into the locked copy in both, as any lock does
// The vertex setters read their numbers by the general rule whatever form they come in: numbers,
// texts that read as numbers, other values as 0, and a missing last argument as nil
TEST_F(AIScriptAPI_MeshNativeTest, VertexSettersReadNumbersOfEveryForm)
{
    // The tail holds what follows the mesh handle: subset, vertex index and coordinates. The
    // position is what vertex 3 must hold after the call.
    struct Row { const char *pName; std::vector<VLMX::AIVariable> aTail; const char *pPosition; };
    // The order of the rows matters. The last one writes to vertex 2, so vertex 3 must still show
    // the 8, 9, 0 of the row before.
    const Row aRows[] = {
        { "numbers",            { N(1), N(3), N(1), N(2), N(3) },               "1, 2, 3" },
        { "texts",              { T("1"), T(" 3 "), T("4"), N(5), T("6") },     "4, 5, 6" },
        { "a boolean and nil",  { N(1), N(3), B(true), VLMX::AIVariable(), N(7) }, "0, 0, 7" },
        { "one argument short", { N(1), N(3), N(8), N(9) },                     "8, 9, 0" },
        { "a text index",       { N(1), T("2"), N(5), N(5), N(5) },             "8, 9, 0" },
    };
    w.Within([&]( )
    {
        const VLMX::AIVariable m = M(pMesh);
        ASSERT_EQ(I("mesh.lockSubsetVertexBuffer", { m, N(1), N(3) }), "true");
        for (const Row &r : aRows)
        {
            std::vector<VLMX::AIVariable> a = { m };
            a.insert(a.end(), r.aTail.begin(), r.aTail.end());
            I("mesh.setSubsetVertexPosition", a);
            EXPECT_EQ(I("mesh.getSubsetVertexPosition", { m, N(1), N(3) }), r.pPosition) << r.pName;
        }
        // Shows that the text "2" was taken as an index and the write went to that vertex.
        EXPECT_EQ(I("mesh.getSubsetVertexPosition", { m, N(1), N(2) }), "5, 5, 5");
        I("mesh.unlockSubsetVertexBuffer", { m, N(1) });
    });
}

TEST_F(AIScriptAPI_MeshNativeTest, ParityWithTheScriptBinding)
{
    for (int iMode : { 3, 2, 1, 0 })
    {
        SCOPED_TRACE(iMode);
        // Each mode starts from a new pair of meshes. The old pair is released first because the
        // new one takes the same names, and the script finds its mesh by name.
        TearDown();
        SetUp();
        const float fMode = float(iMode);
        w.Within([&]( )
        {
            const VLMX::AIVariable m = M(pMesh);
            I("mesh.createSubsetVertexBuffer", { m, N(0), N(3) });
            I("mesh.createSubsetIndexBuffer", { m, N(0), N(0), N(3) });
            // Just the vertex lock changes with the mode; the index lock below stays at 2.
            I("mesh.lockSubsetVertexBuffer", { m, N(0), N(fMode) });
            I("mesh.lockSubsetIndexBuffer", { m, N(0), N(0), N(2) });
            for (int i = 0; i < 3; ++i)
            {
                const float f = float(i);
                // Vertex 2 gets (2, 4, -2), the text that both bindings must read back.
                I("mesh.setSubsetVertexPosition", { m, N(0), N(f), N(f), N(2 * f), N(-f) });
                I("mesh.setSubsetVertexNormal", { m, N(0), N(f), N(0), N(0), N(1) });
                I("mesh.setSubsetVertexTexCoord", { m, N(0), N(f), N(0), N(f / 2), N(1) });
                I("mesh.setSubsetIndexValue", { m, N(0), N(0), N(f), N(2 - f) });
            }
            EXPECT_EQ(I("mesh.getSubsetVertexPosition", { m, N(0), N(2) }), "2, 4, -2");
            I("mesh.unlockSubsetVertexBuffer", { m, N(0) });
            I("mesh.unlockSubsetIndexBuffer", { m, N(0), N(0) });
            I("mesh.updateBoundingVolumes", { m });
        });
        // Repeats the native steps above on the second mesh, in the same order and with the same
        // numbers. A change to one side has to be made on the other too, or the buffers will
        // differ.
        EXPECT_EQ(w.Call("local M = mesh local m = M.getResourceHandle('NativeB') M.createSubsetVertexBuffer(m, 0, 3) M.createSubsetIndexBuffer(m, 0, 0, 3) "
               "M.lockSubsetVertexBuffer(m, 0, " + std::to_string(iMode) + ") M.lockSubsetIndexBuffer(m, 0, 0, 2) "
               "for i = 0, 2 do M.setSubsetVertexPosition(m, 0, i, i, 2 * i, -i) M.setSubsetVertexNormal(m, 0, i, 0, 0, 1) "
               "M.setSubsetVertexTexCoord(m, 0, i, 0, i / 2, 1) M.setSubsetIndexValue(m, 0, 0, i, 2 - i) end "
               "local x, y, z = M.getSubsetVertexPosition(m, 0, 2) "
               "M.unlockSubsetVertexBuffer(m, 0) M.unlockSubsetIndexBuffer(m, 0, 0) M.updateBoundingVolumes(m) return x, y, z"), "2, 4, -2");
        const GFXVertexBuffer *a = pMesh->GetSubsetAt(0)->GetVB(), *b = pOther->GetSubsetAt(0)->GetVB();
        // The sizes must agree first, as memcmp reads the length of the first buffer from both.
        ASSERT_EQ(a->GetBufferSize(), b->GetBufferSize());
        EXPECT_EQ(std::memcmp(a->GetSystemData(), b->GetSystemData(), a->GetBufferSize()), 0);
        const GFXIndexBuffer *x = pMesh->GetSubsetAt(0)->GetIB(0), *y = pOther->GetSubsetAt(0)->GetIB(0);
        ASSERT_EQ(x->GetBufferSize(), y->GetBufferSize());
        EXPECT_EQ(std::memcmp(x->GetSystemData(), y->GetSystemData(), x->GetBufferSize()), 0);
        EXPECT_TRUE(pMesh->GetBoundingBox().max == pOther->GetBoundingBox().max);
    }
}

} // namespace

// Raw vertex copies (native only) from a hand-written image of four 32-byte vertices (position,
// normal, texture coordinates, as format 1 lays them out), read back through the getters: the
// stride rounded down to a multiple of 4, the range clamped to the buffer, nothing without the
// buffer, the component, a count or an address ("=": the fixture's vertex unchanged)
TEST_F(AIScriptAPI_MeshNativeTest, VertexCopiesFromRawMemory)
{
    // The floats count up from 1, so vertex k of the image starts with 8k + 1 (1, 9, 17, 25) and a
    // value read back tells where it came from.
    float aImage[32];
    for (int i = 0; i < 32; ++i) aImage[i] = float(i + 1);
    // The numbers are subset, first vertex, count and stride in bytes, with the set number after
    // the subset for texture coordinates. If bSource is false, a null address is passed. The
    // expected text has one part for each of the four vertices.
    struct Row { const char *pName; std::vector<float> aArgs; bool bSource; const char *pGetter; const char *pRead; };
    // A stride of 14 becomes 12, so each vertex starts three floats after the last: 1, 2, 3, then
    // 4, 5, 6. With first vertex 2 and count 100, two vertices are written, and they take the
    // start of the image and not its third vertex.
    const Row aRows[] = {
        { "mesh.setSubsetVertexPositions", { 1, 0, 4, 32 },    true,  "mesh.getSubsetVertexPosition", "1, 2, 3|9, 10, 11|17, 18, 19|25, 26, 27" },
        { "mesh.setSubsetVertexPositions", { 1, 0, 4, 14 },    true,  "mesh.getSubsetVertexPosition", "1, 2, 3|4, 5, 6|7, 8, 9|10, 11, 12" },
        { "mesh.setSubsetVertexPositions", { 1, 2, 100, 32 },  true,  "mesh.getSubsetVertexPosition", "=|=|1, 2, 3|9, 10, 11" },
        { "mesh.setSubsetVertexPositions", { 1, 4, 1, 32 },    true,  "mesh.getSubsetVertexPosition", "=|=|=|=" },
        { "mesh.setSubsetVertexPositions", { 1, 0, 0, 32 },    true,  "mesh.getSubsetVertexPosition", "=|=|=|=" },
        { "mesh.setSubsetVertexPositions", { 1, 0, 4, 32 },    false, "mesh.getSubsetVertexPosition", "=|=|=|=" },
        { "mesh.setSubsetVertexPositions", { 2, 0, 4, 32 },    true,  "mesh.getSubsetVertexPosition", "=|=|=|=" },
        { "mesh.setSubsetVertexPositions", { -1, 0, 4, 32 },   true,  "mesh.getSubsetVertexPosition", "=|=|=|=" },
        { "mesh.setSubsetVertexNormals",   { 1, 1, 2, 33 },    true,  "mesh.getSubsetVertexNormal",   "=|1, 2, 3|9, 10, 11|=" },
        { "mesh.setSubsetVertexTexCoords", { 1, 0, 0, 4, 8 },  true,  "mesh.getSubsetVertexTexCoord", "1, 2|3, 4|5, 6|7, 8" },
        { "mesh.setSubsetVertexTexCoords", { 1, 1, 0, 4, 8 },  true,  "mesh.getSubsetVertexTexCoord", "=|=|=|=" },   // set 1: not in the format
        { "mesh.setSubsetVertexTexCoords", { 1, 5, 0, 4, 8 },  true,  "mesh.getSubsetVertexTexCoord", "=|=|=|=" },
    };
    int iRow = 0;
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(std::string(r.pName) + " " + std::to_string(r.aArgs[1]) + " " + r.pRead);
        // Every row gets a mesh of its own, under its own name, so no row sees the copies of
        // another.
        const std::string sName = "NativeCopy" + std::to_string(iRow++);
        GFXMesh *m = ShapeFixtures::MakeTwoSubsetMesh(false, sName.c_str());
        ASSERT_NE(m, nullptr);
        w.Within([&]( )
        {
            std::vector<VLMX::AIVariable> a = { M(m) };
            for (float f : r.aArgs) a.push_back(N(f));
            VLMX::AIVariable p;
            // The address travels as a handle value and comes last. The image is a local of the
            // test and outlives the call.
            p.SetHandleValue(r.bSource ? aImage : nullptr);
            a.push_back(p);
            // Locks, reads the four vertices and unlocks again, so the copy between two reads runs
            // on an unlocked buffer. The lambda returns a value, which rules out ASSERT inside it.
            const auto Read = [&]( )
            {
                std::vector<std::string> aRead;
                EXPECT_EQ(I("mesh.lockSubsetVertexBuffer", { M(m), N(1), N(1) }), "true");
                for (int i = 0; i < 4; ++i)
                {
                    std::vector<VLMX::AIVariable> g = { M(m), N(1), N(float(i)) };
                    // Reads set 0 even in the rows that name set 1 or 5, to show that those copies
                    // didn't land in set 0.
                    if (std::string(r.pGetter) == "mesh.getSubsetVertexTexCoord") g.push_back(N(0));
                    aRead.push_back(I(r.pGetter, g));
                }
                I("mesh.unlockSubsetVertexBuffer", { M(m), N(1) });
                return aRead;
            };
            // Has to be taken before the copy, as it is what "=" is measured against.
            const std::vector<std::string> aBefore = Read();
            EXPECT_EQ(I(r.pName, a), "");
            const std::vector<std::string> aAfter = Read();
            std::string sRead;
            // A vertex that reads the same as before prints as "=", any other as its new values.
            for (int i = 0; i < 4; ++i) sRead += (i ? "|" : "") + (aAfter[i] == aBefore[i] ? std::string("=") : aAfter[i]);
            EXPECT_EQ(sRead, r.pRead);
        });
        m->Release();
    }
    // A numeric value or a text in place of the address copies nothing
    GFXMesh *m = ShapeFixtures::MakeTwoSubsetMesh(false, "NativeCopyLast");
    ASSERT_NE(m, nullptr);
    // Points into the mesh's own buffer, so the mesh may be released only after the last
    // comparison; the next line keeps a copy of the 128 bytes.
    const uint8_t *d = m->GetSubsetAt(1)->GetVB()->GetSystemData();
    const std::vector<uint8_t> aBytes(d, d + 128);
    w.Within([&]( )
    {
        // Neither value is a handle, so neither may be taken as an address, although the other
        // arguments are valid and would copy all four vertices.
        for (const VLMX::AIVariable &v : { N(1.0f), T("x") })
            I("mesh.setSubsetVertexPositions", { M(m), N(1), N(0), N(4), N(32), v });
    });
    EXPECT_EQ(std::vector<uint8_t>(d, d + 128), aBytes);
    m->Release();
}
