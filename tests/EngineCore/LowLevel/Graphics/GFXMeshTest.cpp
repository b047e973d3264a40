/*
 * Loads meshes from files that the tests write byte by byte, checks what the loader accepts,
 * converts, drops or refuses, and checks that Save writes back what was loaded. The helpers append
 * to a ByteWriter in file order: Head for the part before the subsets, PCRecord and IndexRecord
 * for buffers, Box6 for a subset's box. Load stores the bytes in the sandbox under a name and asks
 * the resource factory for that mesh. It returns null for a refused file, and otherwise a
 * reference that the test must release.
 */
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "support/MeshFixtures.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Corvane::EngineCore;
using namespace MeshFixtures;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

// A version 10 mesh of one indexed triangle, typed byte by byte.
const char *kMesh10 =
    "03000000 4E6358 0A"                                            // tag "NcX", version 10
    " 00000000"                                                     // flags
    " 0000803F 0000803F 00000000 F304B53F"                          // sphere (1, 1, 0), sqrt 2
    " 00000000 00000000 00000000 00000040 00000040 00000000"        // box (0, 0, 0)-(2, 2, 0)
    " 01000000"                                                     // one subset
    " 21000000 00000000"                                            // indexed, checked; triangle list
    " FFFFFFFF 02 03000000 10 05 00"                                // vertex record: 3 of format 5, raw
    "  00000000 00000000 00000000 DDCCBBAA"
    "  00000040 00000000 00000000 DDCCBBAA"
    "  00000000 00000040 00000000 DDCCBBAA"
    " FFFFFFFF 01 03000000 02 0000 0100 0200"                       // index record
    " 00000000 00000000 00000000 00000040 00000040 00000000";       // subset box

const std::vector<P3> kTriangle = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } };

// Writes the file up to the first subset. The fields after the flags depend on the version: a
// version 2 file goes straight to the subset count, while a version 10 file has 40 bytes of
// volumes in between. Returns the writer so that subset data can be chained on.
ByteWriter &Head( ByteWriter &w, uint8_t v, uint32_t iFlags, uint32_t iSubsets )
{
    w.Header("NcX", v).U32(iFlags);
    // The centre (5, 5, 5) and radius 100 fit none of the vertices used here, so a test can tell a
    // computed sphere from a stored one.
    if (v >= 3) w.F32(5).F32(5).F32(5).F32(100);
    if (v >= 9) w.F32(-9).F32(-9).F32(-9).F32(9).F32(9).F32(9);
    return w.U32(iSubsets);
}

ByteWriter &Box6( ByteWriter &w ) { return w.F32(0).F32(0).F32(0).F32(2).F32(2).F32(0); }

class GFXMeshTest : public ::testing::Test
{
protected:
    // The bytes go in under sName before the factory is asked for that name, so files loaded
    // within one test get different names. The cast relies on kTypeMesh being the type requested.
    GFXMesh *Load( const std::string &sName, const ByteWriter &w )
    {
        oBox.AddResourceFile(Resource::kTypeMesh, sName, w.String());
        return static_cast<GFXMesh *>(oBox.Factory().GetResource(Resource::kTypeMesh, String(sName.c_str())));
    }
    bool Warned( const std::string &s ) const
    {
        return std::any_of(ResourceSandbox::aWarnings.begin(), ResourceSandbox::aWarnings.end(), [&]( const std::string &w ) { return w.find(s) != std::string::npos; });
    }
    ResourceSandbox oBox { Kernel::kModeClient };
};

} // namespace

// A version 10 file must survive load and save unchanged, which holds only if the stored fields
// are kept and written in the same order and encoding.
TEST_F(GFXMeshTest, HandTypedVersion10LoadsAndSavesTheSameBytes)
{
    GFXMesh *p = Load("Tri", ByteWriter().Hex(kMesh10));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetSubsetCount(), 1u);
    GFXMeshSubset *s = p->GetSubsetAt(0);
    EXPECT_EQ(s->GetFlags(), 0x21u);
    EXPECT_EQ(s->GetPrimitiveType(), GFXMeshSubset::kPrimitiveTypeTriangleList);
    ASSERT_NE(s->GetVB(), nullptr);
    EXPECT_EQ(s->GetVB()->GetVertexCount(), 3u);
    EXPECT_EQ(s->GetVB()->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPC);
    EXPECT_EQ(Indices(s->GetIB(0)), (std::vector<uint32_t>{ 0, 1, 2 }));
    EXPECT_EQ(s->GetBoundingBox().max, Vector3(2, 2, 0));
    EXPECT_EQ(p->GetBoundingSphere().center, Vector3(1, 1, 0));
    EXPECT_FALSE(p->HasSkeleton());
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
    // Three vertices of 16 bytes (three floats and a colour) plus three 2-byte indices: 54 bytes.
    EXPECT_EQ(p->ComputeDeviceMemoryUsed(), 3u * 16 + 3 * 2);
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeMesh, "Tri"), ByteWriter().Hex(kMesh10).String());
    p->Release();
}

TEST_F(GFXMeshTest, OlderVersionsComputeTheirVolumes)
{
    for (uint8_t v : { 2, 8 })
    {
        SCOPED_TRACE(int(v));
        ByteWriter w;
        Head(w, v, 0, 1).U32(0).U32(0);
        PCRecord(w, { { -1, 0, 0 }, { 3, 2, 0 }, { 1, 0, 0 } });
        GFXMesh *p = Load("Old" + std::to_string(v), w);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetBoundingBox().min, Vector3(-1, 0, 0));
        EXPECT_EQ(p->GetBoundingBox().max, Vector3(3, 2, 0));
        EXPECT_EQ(p->GetBoundingSphere().center, Vector3(1, 1, 0));             // the stored (5, 5, 5) is replaced
        // The box (-1, 0, 0)-(3, 2, 0) has half sides 2 and 1, so the radius is sqrt(4 + 1).
        EXPECT_FLOAT_EQ(p->GetBoundingSphere().radius, std::sqrt(5.0f));
        EXPECT_EQ(p->GetSubsetAt(0)->GetBoundingBox().max, Vector3(3, 2, 0));
        p->Release();
    }
}

TEST_F(GFXMeshTest, SubsetRecordsOfOlderVersions)
{
    // Version 1: an obsolete string after the buffers, joints dropped; a second subset must follow in step.
    {
        ByteWriter w;
        Head(w, 1, 0, 2);
        // Both flag bits promise data that is not written here: there is no joint list and no
        // tangent record. Reading either would take bytes of the next subset, which is why the
        // checks look at the second one.
        for (int k = 0; k < 2; ++k) { w.U32(0x04 | 0x10).U32(0); PCRecord(w, kTriangle).Str("obsolete"); }
        GFXMesh *p = Load("V1", w);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetSubsetCount(), 2u);
        EXPECT_EQ(p->GetSubsetAt(1)->GetFlags(), 0u);
        EXPECT_FALSE(p->GetSubsetAt(1)->HasInfluencingJoints());
        EXPECT_FALSE(p->GetSubsetAt(1)->HasTangentSpace());
        p->Release();
    }
    // Version 6: joint names become keys, unresolved.
    {
        ByteWriter w;
        Head(w, 6, 0, 1).U32(0x04).U32(0);
        PCRecord(w, kTriangle).U32(2).Str("Hip").Str("Knee");
        GFXMesh *p = Load("V6", w);
        ASSERT_NE(p, nullptr);
        GFXMeshSubset *s = p->GetSubsetAt(0);
        ASSERT_EQ(s->GetInfluencingJointsCount(), 2u);
        EXPECT_EQ(s->GetInfluencingJointAt(0), 0x65F2A4B8u);
        EXPECT_EQ(s->GetInfluencingJointAt(1), Crc32::Compute(4, "Knee", 0));
        // 255 marks a joint with no index; it stays so here because there is no skeleton to look
        // the key up in.
        EXPECT_EQ(s->GetInfluencingJointIndexAt(1), 255u);
        p->Release();
    }
    // Version 7: keys; bit 4 is cleared and nothing is read for it; versions 2 to 5 drop the joints.
    for (uint8_t v : { 3, 7 })
    {
        ByteWriter w;
        Head(w, v, 0, 2);
        // Version 7 has a count and a key after the buffers, version 3 nothing, though both set
        // the joint bit 0x04. A reader that followed the bit for version 3 would lose its place
        // before the second subset.
        for (int k = 0; k < 2; ++k) { w.U32(0x14).U32(0); PCRecord(w, kTriangle); if (v >= 6) w.U32(1).U32(77); }
        GFXMesh *p = Load("V" + std::to_string(v), w);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetSubsetCount(), 2u);
        EXPECT_FALSE(p->GetSubsetAt(1)->HasTangentSpace());
        EXPECT_EQ(p->GetSubsetAt(1)->GetInfluencingJointsCount(), v >= 6 ? 1u : 0u);
        if (v >= 6) { EXPECT_EQ(p->GetSubsetAt(1)->GetInfluencingJointAt(0), 77u); }
        p->Release();
    }
}

TEST_F(GFXMeshTest, EmptyAndStrayLevelsAndMismatchedTangentsAreDropped)
{
    ByteWriter w;
    Head(w, 10, 0, 1).U32(0x01 | 0x02 | 0x10).U32(0);
    PCRecord(w, kTriangle);
    IndexRecord(w, 2, { 0, 1, 2 });
    // Two tangent vertices of 16 bytes against three mesh vertices: the record is well formed and
    // has to be read through, but the counts differ, so the tangents go and the load carries on.
    w.U32(0xFFFFFFFFu).U8(2).U32(2).U8(16).U8(4).U8(0).Fill(32);  // tangent record of 2 vertices
    w.U32(4);
    w.F32(0.5f);  IndexRecord(w, 2, {});                            // empty: dropped
    w.F32(0.25f); IndexRecord(w, 4, { 2, 1, 0 });
    w.F32(0.2f);  IndexRecord(w, 2, { 0, 1, 3 });                   // beyond the vertices: dropped
    w.F32(0.1f);  IndexRecord(w, 2, { 0, 0, 1 });
    Box6(w);
    GFXMesh *p = Load("Lod", w);
    ASSERT_NE(p, nullptr);
    GFXMeshSubset *s = p->GetSubsetAt(0);
    EXPECT_FALSE(s->HasTangentSpace());
    EXPECT_EQ(s->GetTangentSpaceVB(), nullptr);
    ASSERT_EQ(s->GetLODCount(), 2u);
    // The kept levels close up: 0.25 and 0.1 move from places 1 and 3 to 0 and 1. GetIB counts the
    // base buffer as 0, so level 0 is GetIB(1).
    EXPECT_EQ(s->GetLODScreenSize(0), 0.25f);
    EXPECT_EQ(s->GetLODScreenSize(1), 0.1f);
    EXPECT_EQ(Indices(s->GetIB(1)), (std::vector<uint32_t>{ 2, 1, 0 }));
    EXPECT_EQ(s->GetLODCountIncludingBaseIB(), 3u);
    p->Release();
}

TEST_F(GFXMeshTest, NoSubsetsAndMissingSkeletonLoadWithWarnings)
{
    {
        ByteWriter w;
        Head(w, 10, 0, 0);
        GFXMesh *p = Load("Empty", w);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Warned("Mesh 'Empty' has no subsets"));
        EXPECT_TRUE(p->GetBoundingBox().IsZero());
        EXPECT_EQ(p->GetBoundingSphere().radius, 0.0f);
        p->Release();
    }
    {
        ByteWriter w;
        // Bit 0x01 of the mesh flags says that a skeleton name follows the subsets. It is cleared
        // when that skeleton cannot be found, and the load still succeeds.
        Head(w, 10, 0x101, 1).U32(0).U32(0);
        PCRecord(w, kTriangle);
        Box6(w).Str("Nowhere");
        GFXMesh *p = Load("NoSke", w);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Warned("Could not load skeleton"));
        EXPECT_FALSE(p->HasSkeleton());
        EXPECT_EQ(p->GetFlags(), 0x100u);                           // other bits pass through
        p->Release();
    }
}

TEST_F(GFXMeshTest, SkeletonResolvesJointsAndSavesItsName)
{
    GFXSkeleton *k = static_cast<GFXSkeleton *>(oBox.Factory().CreatePersistantResource(Resource::kTypeSkeleton, String("Body")));
    ASSERT_NE(k, nullptr);
    k->AddEmptyJoint(String("Root"));
    k->AddEmptyJoint(String("Child"));
    ByteWriter w;
    Head(w, 10, 1, 1).U32(0x04).U32(0);
    // The keys are stored with Child first, an unknown one between and Root last, so the indices
    // below prove a lookup by key and not by position.
    PCRecord(w, kTriangle).U32(3).U32(0xE3727B2Du).U32(12345).U32(0xB6C65665u);
    Box6(w).Str("Body");
    GFXMesh *p = Load("Skinned", w);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HasSkeleton());
    EXPECT_EQ(p->GetSkeleton(), k);
    GFXMeshSubset *s = p->GetSubsetAt(0);
    EXPECT_EQ(s->GetInfluencingJointIndexAt(0), 1u);               // Child after Root in key order
    EXPECT_EQ(s->GetInfluencingJointIndexAt(1), 255u);             // missing key
    EXPECT_EQ(s->GetInfluencingJointIndexAt(2), 0u);
    ASSERT_TRUE(p->Save());
    const std::string sSaved = oBox.ReadResourceFile(Resource::kTypeMesh, "Skinned");
    // Str writes a 4-byte length and then the characters, so Body takes the last 8 bytes of the
    // file.
    EXPECT_EQ(sSaved.substr(sSaved.size() - 8), ByteWriter().Str("Body").String());
    p->SetSkeleton(p->GetSkeleton());
    p->SetSkeleton(nullptr);
    EXPECT_FALSE(p->HasSkeleton());
    p->Release();
    k->Release();
}

TEST_F(GFXMeshTest, SaveAndLoadKeepEverything)
{
    oBox.AddResourceFile(Resource::kTypeMesh, "Round", "");        // the folder, and a file Save replaces
    GFXMesh *p = static_cast<GFXMesh *>(oBox.Factory().CreatePersistantResource(Resource::kTypeMesh, String("Round")));
    ASSERT_NE(p, nullptr);
    GFXMeshSubset *s = p->CreateSubset();
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 2, 1, 3 };
    Fill(*s, GFXVertexBuffer::kVertexFormatPNTWM, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } }, &aIdx);
    GFXVertexBuffer *v = s->GetVB();
    ASSERT_TRUE(v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    // Matrix indices alternate between 0 and 1, which stays below the two joints added next. The
    // loader refuses a weighted index at or past the joint count.
    for (uint32_t i = 0; i < 4; ++i) { v->SetSkinningWeight0(i, 255); v->SetSkinningMatrixIndex0(i, uint8_t(i % 2)); v->SetNormal(i, 0, 0, 1); }
    v->Unlock();
    s->AddInfluencingJoint(String("A"));
    s->AddInfluencingJoint(7u);
    GFXIndexBuffer *l = MakeIB(2, { 0, 1, 2 });
    s->AddLOD(l, 0.5f);
    l->Release();
    GFXMeshSubset *t = p->CreateSubset();
    Fill(*t, GFXVertexBuffer::kVertexFormatPC, kTriangle);
    t->SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeLineStrip);
    ASSERT_TRUE(p->Save());
    const std::string sFirst = oBox.ReadResourceFile(Resource::kTypeMesh, "Round");
    const std::vector<uint8_t> aVertices = VertexBytes(v);
    p->Release();

    p = static_cast<GFXMesh *>(oBox.Factory().GetResource(Resource::kTypeMesh, String("Round")));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetSubsetCount(), 2u);
    s = p->GetSubsetAt(0);
    EXPECT_EQ(VertexBytes(s->GetVB()), aVertices);
    EXPECT_EQ(Indices(s->GetIB(0)), aIdx);
    ASSERT_EQ(s->GetLODCount(), 1u);
    EXPECT_EQ(s->GetLODScreenSize(0), 0.5f);
    ASSERT_EQ(s->GetInfluencingJointsCount(), 2u);
    EXPECT_EQ(s->GetInfluencingJointAt(1), 7u);
    EXPECT_EQ(s->GetBoundingBox().max, Vector3(1, 1, 0));
    EXPECT_EQ(p->GetSubsetAt(1)->GetPrimitiveType(), GFXMeshSubset::kPrimitiveTypeLineStrip);
    // Saving the reloaded mesh must give the same bytes, which would show up a field lost or
    // altered on the way out or back in.
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeMesh, "Round"), sFirst);
    p->Release();
}

TEST_F(GFXMeshTest, MalformedFilesFailCleanly)
{
    GFXVertexBuffer *pSkin = MakeVB(GFXVertexBuffer::kVertexFormatPNTWM, kTriangle);
    ASSERT_TRUE(pSkin->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    pSkin->SetSkinningWeight(2, 3, 10);
    pSkin->SetSkinningMatrixIndex(2, 3, 1);                        // joint 1 of a one-joint list
    pSkin->SetSkinningMatrixIndex(1, 0, 9);                        // weight 0: ignored
    pSkin->Unlock();
    const std::vector<uint8_t> aSkin = RecordOf(*pSkin);
    pSkin->Release();

    struct Case { const char *pName; ByteWriter w; };
    std::vector<Case> aCases;
    // The returned reference is good until the next Add, because push_back may move the vector's
    // elements; each case is therefore finished within its own statement.
    auto Add = [&]( const char *n ) -> ByteWriter & { aCases.push_back({ n, ByteWriter() }); return aCases.back().w; };
    Head(Add("SubsetCount"), 10, 0, 0xFFFFFFFFu).Fill(64);
    // Times 4 this count wraps to 0 in 32 bits, so a size check done in 32-bit arithmetic would
    // pass it.
    PCRecord(Head(Add("LODCount"), 10, 0, 1).U32(0x02).U32(0), kTriangle).U32(0x40000000u).Fill(64);
    // 256 keys take 1024 bytes and 2048 are there, so the data does not run out: the count itself
    // is over the limit.
    PCRecord(Head(Add("JointCount"), 10, 0, 1).U32(0x04).U32(0), kTriangle).U32(256).Fill(2048);
    PCRecord(Head(Add("JointCountHuge"), 10, 0, 1).U32(0x04).U32(0), kTriangle).U32(0xFFFFFFFFu).Fill(64);
    IndexRecord(PCRecord(Head(Add("IndexAtCount"), 10, 0, 1).U32(0x01).U32(0), kTriangle), 2, { 0, 1, 3 });
    PCRecord(Head(Add("IndexSize3"), 10, 0, 1).U32(0x01).U32(0), kTriangle).U32(0xFFFFFFFFu).U8(1).U32(3).U8(3).Fill(9);
    Head(Add("MatrixAtJointCount"), 10, 0, 1).U32(0x04).U32(0).Bytes(aSkin).U32(1).U32(5);
    // Offset 69 is the vertex count: header 8, flags 4, volumes 40, subset count 4, subset flags
    // and primitive type 8, then 5 bytes of the record. One vertex is stored and a million are
    // claimed.
    PCRecord(Head(Add("VertexRecordPastEnd"), 10, 0, 1).U32(0).U32(0), { { 0, 0, 0 } }).PatchU32(69, 1000000);
    Head(Add("SkeletonNamePastEnd"), 10, 1, 0).U32(1000);
    const std::string sFull = ByteWriter().Hex(kMesh10).String();
    // Cuts the good file at 8, 15, 22 and so on up to 162 of its 164 bytes; even the shortest
    // keeps the tag and version intact.
    for (size_t n = 8; n < sFull.size(); n += 7) Add("Truncated").Chars(sFull.substr(0, n));

    for (size_t i = 0; i < aCases.size(); ++i)
    {
        SCOPED_TRACE(aCases[i].pName);
        GFXMesh *p = Load("Bad" + std::to_string(i), aCases[i].w);
        EXPECT_EQ(p, nullptr);
        if (p) p->Release();
    }
    // The same skinned subset with two joints loads.
    ByteWriter w;
    // Index 1 is now inside the list. Vertex 1 still holds index 9 with weight 0, so this load
    // also shows that an unweighted index does not fail the file.
    Head(w, 10, 0, 1).U32(0x04).U32(0).Bytes(aSkin).U32(2).U32(5).U32(6);
    GFXMesh *p = Load("GoodSkin", Box6(w));
    ASSERT_NE(p, nullptr);
    p->Release();
}
