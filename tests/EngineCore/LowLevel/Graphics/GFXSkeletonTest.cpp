/*
 * Builds skeleton files byte by byte, loads them through a sandboxed resource factory and checks
 * the joints that come out. ByteWriter makes the bytes, Load registers them as a file and requests
 * it, and the tests read the joints by index. Indices follow ascending joint keys, so adding a
 * joint can move those already there. The cases range from a save and reload through the version 1
 * layout to damaged files, parent loops and too many joints.
 */
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

// In ascending order these are kHip, kLeaf, kRoot, kChild, and indices follow that order: a
// skeleton of Root and Child has Root at 0 and Child at 1.
constexpr uint32_t kHip = 0x65F2A4B8u, kRoot = 0xB6C65665u, kChild = 0xE3727B2Du, kLeaf = 0x66ADAFD9u;

struct JointSpec
{
    std::string sName;
    float t[3];
    float s;
    uint32_t iParent;
};

// A version 3 joint section; iExtra bytes of padding after the name.
ByteWriter &Joint3( ByteWriter &w, uint32_t iKey, const Vector3 &t, float s, uint32_t iParent, const std::string &sName, size_t iExtra = 0 )
{
    // The order is key, translation, two identity rotations, scale, parent key, name. With an
    // empty name that makes 4 + 12 + 32 + 12 + 4 + 4 = 68 bytes, the least a section can hold.
    w.BeginSection().U32(iKey).F32(t.x).F32(t.y).F32(t.z);
    for (int q = 0; q < 2; ++q) w.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    w.F32(s).F32(s).F32(s).U32(iParent).Str(sName).Fill(iExtra);
    return w.EndSection();
}

class GFXSkeletonTest : public ::testing::Test
{
protected:
    GFXSkeleton *Load( const std::string &sName, const ByteWriter &w )
    {
        // The file has to be registered before the factory is asked for it. The result is null
        // when loading fails; otherwise the calling test releases it.
        oBox.AddResourceFile(Resource::kTypeSkeleton, sName, w.String());
        return static_cast<GFXSkeleton *>(oBox.Factory().GetResource(Resource::kTypeSkeleton, String(sName.c_str())));
    }
    ResourceSandbox oBox { Kernel::kModeClient };
};

} // namespace

TEST_F(GFXSkeletonTest, HandTypedFileLoadsWithUnitScaleAndSavesBack)
{
    const char *pBody =
        "03000000 4E6358 03  07000000 01000000  47000000"
        " B8A4F265  00000000 0000803F 00000000  00000000 00000000 00000000 0000803F  00000000 00000000 00000000 0000803F";
    GFXSkeleton *p = Load("Hip", ByteWriter().Hex(pBody).Hex("00000040 00000040 00000040  FFFFFFFF  03000000 486970"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetJointsCount(), 1u);
    EXPECT_EQ(p->GetJointAt(0), kHip);
    EXPECT_EQ(GFXSkeleton::ComputeJointKey(String("Hip")), kHip);
    EXPECT_STREQ(p->GetJointNameAt(0).GetSafeBuffer(), "Hip");
    EXPECT_EQ(p->GetJointRelativeScaleAt(0), Vector3(1.0f));
    EXPECT_EQ(p->GetJointAbsoluteScaleAt(0), Vector3(1.0f));
    EXPECT_EQ(p->GetJointAbsoluteTranslationAt(0), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(p->GetFlags(), 7u);
    ASSERT_TRUE(p->Save());
    // The two tails differ only in the scale words: loading puts 1 in place of the file's scale,
    // and saving writes what was loaded.
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeSkeleton, "Hip"),
              ByteWriter().Hex(pBody).Hex("0000803F 0000803F 0000803F  FFFFFFFF  03000000 486970").String());
    p->Release();
}

TEST_F(GFXSkeletonTest, IndicesFollowKeyOrder)
{
    GFXSkeleton *p = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&p));
    ASSERT_TRUE(p->AddEmptyJoint(String("Child")));
    ASSERT_TRUE(p->AddEmptyJoint(String("Root")));
    EXPECT_FALSE(p->AddEmptyJoint(String("Root")));
    // 77 is no index of this skeleton, so it shows whether a lookup wrote to i; the failed lookup
    // below must leave it alone.
    uint8_t i = 77;
    EXPECT_TRUE(p->GetJointIndex(String("Root"), i));
    EXPECT_EQ(i, 0u);                                               // the smaller key, whatever the order of adding
    EXPECT_TRUE(p->GetJointIndex(kChild, i));
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(p->GetJointParentAt(1), 0xFFFFFFFFu);
    ASSERT_TRUE(p->AddEmptyJoint(String("Hip")));                   // smaller than both: every index shifts
    EXPECT_TRUE(p->GetJointIndex(kChild, i));
    EXPECT_EQ(i, 2u);
    i = 77;
    EXPECT_FALSE(p->GetJointIndex(String("Nope"), i));
    EXPECT_EQ(i, 77u);
    // The parent is kept as a key, not an index, so the link still holds when later joints shift
    // the indices.
    p->SetJointParent(2, String("Root"));
    EXPECT_EQ(p->GetJointParentAt(2), kRoot);
    p->Release();
}

TEST_F(GFXSkeletonTest, AbsoluteValuesWalkTheAncestors)
{
    ByteWriter w;
    // The count of 4 includes the duplicate. Children come before their parents, so their absolute
    // values cannot be final while the file is still being read. Leaf ends at (1, 0, 0) + (0, 1,
    // 0) + (0, 1, 0) = (1, 2, 0).
    w.Header("NcX", 3).U32(0).U32(4);
    Joint3(w, kLeaf, Vector3(1.0f, 0.0f, 0.0f), 1.0f, kChild, "Leaf", 8);   // 8 extra bytes are skipped
    Joint3(w, kChild, Vector3(0.0f, 1.0f, 0.0f), 1.0f, kRoot, "Child");
    Joint3(w, kRoot, Vector3(0.0f, 1.0f, 0.0f), 1.0f, 0xFFFFFFFFu, "Root");
    Joint3(w, kRoot, Vector3(9.0f, 9.0f, 9.0f), 1.0f, 0xFFFFFFFFu, "Root");   // duplicate: the first stays
    GFXSkeleton *p = Load("Chain", w);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetJointsCount(), 3u);
    uint8_t r, c, l;
    ASSERT_TRUE(p->GetJointIndex(kRoot, r) && p->GetJointIndex(kChild, c) && p->GetJointIndex(kLeaf, l));
    EXPECT_EQ(p->GetJointAbsoluteTranslationAt(r), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(p->GetJointAbsoluteTranslationAt(c), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(p->GetJointAbsoluteTranslationAt(l), Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(p->GetJointAbsoluteRotationAt(c).w, 1.0f);
    EXPECT_STREQ(p->GetJointNameAt(l).GetSafeBuffer(), "Leaf");

    // Save then load again: the same skeleton.
    ASSERT_TRUE(p->Save());
    const std::string sSaved = oBox.ReadResourceFile(Resource::kTypeSkeleton, "Chain");
    GFXSkeleton *q = Load("Again", ByteWriter().Chars(sSaved));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->GetJointsCount(), 3u);
    for (uint8_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(q->GetJointAt(i), p->GetJointAt(i));
        EXPECT_EQ(q->GetJointParentAt(i), p->GetJointParentAt(i));
        EXPECT_EQ(q->GetJointAbsoluteTranslationAt(i), p->GetJointAbsoluteTranslationAt(i));
    }
    q->Release();
    p->Release();
}

TEST_F(GFXSkeletonTest, VersionOneNamesJointsAndParents)
{
    ByteWriter w;
    w.Header("NcX", 1).U32(0).U32(2);
    // A version 1 section starts with the joint's name in place of its key and ends with the
    // parent's name. Loading turns both into keys but keeps no joint name, and the scale of 3
    // reads back as 1.
    auto Body = [&w]( const char *pName, float y, const char *pParent ) {
        w.BeginSection().Str(pName).F32(0.0f).F32(y).F32(0.0f);
        for (int q = 0; q < 2; ++q) w.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
        w.F32(3.0f).F32(3.0f).F32(3.0f).Str(pParent).EndSection();
    };
    Body("Root", 1.0f, "");
    Body("Child", 1.0f, "Root");
    GFXSkeleton *p = Load("Old", w);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetJointsCount(), 2u);
    EXPECT_EQ(p->GetJointAt(0), kRoot);
    EXPECT_EQ(p->GetJointParentAt(0), 0u);                          // an empty parent name: key 0, no joint
    EXPECT_EQ(p->GetJointParentAt(1), kRoot);
    EXPECT_STREQ(p->GetJointNameAt(1).GetSafeBuffer(), "");
    EXPECT_EQ(p->GetJointRelativeScaleAt(1), Vector3(1.0f));
    EXPECT_EQ(p->GetJointAbsoluteTranslationAt(1), Vector3(0.0f, 2.0f, 0.0f));
    p->Release();
}

TEST_F(GFXSkeletonTest, HostileFilesLoadOrFailCleanly)
{
    struct Case { const char *pName; ByteWriter w; bool bLoads; uint32_t iJoints; };
    std::vector<Case> aCases;
    aCases.push_back({ "HugeCount", ByteWriter().Header("NcX", 3).U32(0).U32(0xFFFFFFFFu), false, 0 });
    {
        ByteWriter w;
        // The size of 20 agrees with the key and four floats that follow, so the load has to fail
        // because a body needs at least 68 bytes.
        w.Header("NcX", 3).U32(0).U32(1).U32(20).U32(kRoot).F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f);   // section too short for a body
        aCases.push_back({ "Truncated", w, false, 0 });
    }
    {
        ByteWriter w;
        // The 80 bytes present could hold a whole body; it is the claimed 5000 that must make the
        // load fail.
        w.Header("NcX", 3).U32(0).U32(1).U32(5000).Fill(80);    // section size past the end
        aCases.push_back({ "PastTheEnd", w, false, 0 });
    }
    {
        ByteWriter w;
        w.Header("NcX", 3).U32(0).U32(2);
        // Each joint names the other as its parent. Both are kept, so the walk up the ancestors
        // must end by itself.
        Joint3(w, 0xD3D99E8Bu, Vector3(1.0f), 1.0f, 0x4AD0CF31u, "A");
        Joint3(w, 0x4AD0CF31u, Vector3(1.0f), 1.0f, 0xD3D99E8Bu, "B");
        aCases.push_back({ "Loop", w, true, 2 });
    }
    {
        ByteWriter w;
        w.Header("NcX", 3).U32(0).U32(1);
        Joint3(w, kRoot, Vector3(1.0f), 1.0f, kRoot, "Root");
        aCases.push_back({ "SelfParent", w, true, 1 });
    }
    {
        ByteWriter w;
        w.Header("NcX", 3).U32(0).U32(300);
        // Keys run from 1000 to 1299, each joint hanging from the one before. The first 255 stay,
        // so the last index is 254 and its key 1254.
        for (uint32_t i = 0; i < 300; ++i) Joint3(w, 1000 + i, Vector3(0.0f), 1.0f, i ? 999 + i : 0xFFFFFFFFu, "");
        aCases.push_back({ "TooManyJoints", w, true, 255 });
    }
    for (Case &c : aCases)
    {
        // The list is static and outlives each load, so it is emptied to tie any warning found
        // below to this case.
        ResourceSandbox::aWarnings.clear();
        GFXSkeleton *p = Load(c.pName, c.w);
        EXPECT_EQ(p != nullptr, c.bLoads) << c.pName;
        if (p == nullptr) continue;
        EXPECT_EQ(p->GetJointsCount(), c.iJoints) << c.pName;
        EXPECT_FALSE(ResourceSandbox::aWarnings.empty()) << c.pName;
        p->Release();
    }
    // Joints beyond the 255th distinct key are dropped in file order.
    GFXSkeleton *p = static_cast<GFXSkeleton *>(oBox.Factory().GetResource(Resource::kTypeSkeleton, String("TooManyJoints")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetJointAt(254), 1254u);
    EXPECT_FALSE(p->AddEmptyJoint(String("OneMore")));
    p->Release();
}
