#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/AIGame.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess
{
    static void SetID( Object &o, uint32_t i )                      { o.SetID(i); }
};
}}

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

class ObjectRecordTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    ObjectFactory *f = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetObjectFactory();
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); k.Shutdown(); }

    Object *Make( uint32_t iType = Object::kTypeDummy ) { return f->CreateObject(iType, 0); }
};

// The minimal record of a dummy, version 52: ID 7, status 0x1, default distances, transform flags
// 0x1F0000, translation (1, 2, 3), no model, controllers, attributes or linked resources.
ByteWriter MinimalDummy( )
{
    ByteWriter w;
    w.U32(0).U8(52).U8(0).U16(0);
    w.U32(7).U32(0x1);
    w.F32(100.0f).F32(100.0f).F32(125.0f).F32(0.5f);
    w.U32(0x1F0000);
    w.F32(1.0f).F32(2.0f).F32(3.0f);
    w.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    w.F32(1.0f).F32(1.0f).F32(1.0f);
    w.F32(0.0f).F32(0.0f).F32(0.0f);
    w.Str("");
    w.BeginSection().EndSection();
    w.BeginSection().U32(0).EndSection();
    return w;
}

} // namespace

TEST_F(ObjectRecordTest, MinimalDummyRecordIsTheHandWrittenBytes)
{
    Object *p = f->CreateObject(Object::kTypeDummy, 7);
    p->SetVisible(true);
    p->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kParentSpace);
    p->Update(true);
    ASSERT_EQ(p->GetTransform().GetFlags(), 0x1F0004u);
    p->GetTransform().UnsetFlags(Transform::kFlagHasTranslation);   // as the fixture holds it
    MemoryFile m;
    EXPECT_TRUE(p->Save(m.f));
    const ByteWriter w = MinimalDummy();
    ASSERT_EQ(w.Size(), 104u);
    EXPECT_EQ(m.Bytes(), w.Data());

    Object *q = Make(Object::kTypeGroup);
    MemoryFile r(w);
    EXPECT_TRUE(q->Load(r.f));
    EXPECT_EQ(r.f.GetOffset(), 104u);
    EXPECT_EQ(q->GetType(), 0u);                                    // the header's type replaces the group
    EXPECT_EQ(q->GetID(), 7u);
    EXPECT_TRUE(q->IsVisible());
    EXPECT_EQ(q->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(q->GetTransform().GetFlags(), 0x1F0002u);             // marked for update
    q->GetTransform().UnsetFlags(Transform::kFlagNeedsUpdate);
    MemoryFile s;
    q->Save(s.f);
    EXPECT_EQ(s.Bytes(), w.Data());
    p->Release();
    q->Release();
}

namespace {

struct OldRecord
{
    uint8_t     v;
    uint32_t    iStoredType, iType;
    uint32_t    iTransformFlags;                                    // stored from v10
    float       fActivation, fClipIn, fClipOut, fFade;              // stored as the version has them
    float       fExpActivation, fExpClipIn, fExpClipOut, fExpFade;
    uint32_t    iExpTransformOptions;                               // the five option bits after reading
    bool        bShear;
    bool        bLinked;
};

ByteWriter WriteOld( const OldRecord &r )
{
    ByteWriter w;
    w.U32(r.iStoredType).U8(r.v).U8(0).U16(0);
    w.U32(3).U32(0x1);
    if (r.v <= 16) w.Str("old name");
    if (r.v >= 21) w.F32(r.fActivation);
    if (r.v >= 22 && r.v <= 25) w.F32(r.fClipIn);
    if (r.v >= 26) w.F32(r.fClipIn).F32(r.fClipOut).F32(r.fFade);
    if (r.v >= 10) w.U32(r.iTransformFlags);
    w.F32(4.0f).F32(5.0f).F32(6.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).F32(2.0f).F32(2.0f).F32(2.0f);
    if (r.bShear) w.F32(0.5f).F32(0.0f).F32(0.0f);
    w.Str("");
    w.BeginSection().EndSection();
    // no attribute sections: the types used here carry none, or skip theirs
    if (r.iType & Object::kTypeShape) w.BeginSection().EndSection();
    if (r.bLinked) w.BeginSection().U32(0).EndSection();
    return w;
}

} // namespace

TEST_F(ObjectRecordTest, OlderVersionsReadFieldByField)
{
    constexpr uint32_t kRot = Transform::kFlagInheritsRotation, kSca = Transform::kFlagInheritsScale;
    constexpr uint32_t kTra = Transform::kFlagInheritsTranslation;
    constexpr uint32_t kByRot = Transform::kFlagTranslationAffectedByRotation, kBySca = Transform::kFlagTranslationAffectedByScale;
    const OldRecord aRows[] = {
        // v  stored type  type    tflags                act    in     out    fade   -> act    in     out     fade  options
        {  1, 2,           0x10,   0,                    0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kTra | kRot | kSca | kByRot | kBySca, false, false },
        {  5, 4,           0x0,    0,                    0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kTra | kRot | kSca | kByRot | kBySca, false, false },
        {  7, 9,           9,      0,                    0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kTra | kRot | kSca | kByRot | kBySca, false, false },
        {  8, 2,           0x2,    0,                    0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kTra | kRot | kSca | kByRot | kBySca, false, false },
        { 15, 0,           0,      kTra | kRot | kBySca, 0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kTra | kRot | kByRot,                false, false },
        { 19, 0,           0,      kSca | kByRot,        0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kSca | kBySca,                       false, false },
        { 20, 0,           0,      kSca | kByRot,        0,     0,     0,     0,     100.0f, 100.0f, 125.0f, 0.5f, kSca | kByRot,                       false, false },
        { 21, 0,           0,      kTra,                 40.0f, 0,     0,     0,     40.0f,  100.0f, 125.0f, 0.5f, kTra,                                false, false },
        { 23, 0,           0,      kTra,                 40.0f, 80.0f, 0,     0,     40.0f,  80.0f,  85.0f,  0.5f, kTra,                                false, false },
        { 30, 0,           0,      kTra,                 40.0f, 80.0f, 50.0f, 2.0f,  40.0f,  80.0f,  85.0f,  2.0f, kTra,                                false, false },
        { 34, 0,           0,      kTra,                 40.0f, 80.0f, 90.0f, 2.0f,  40.0f,  80.0f,  90.0f,  2.0f, kTra,                                false, false },
        { 35, 0,           0,      kTra,                 40.0f, 80.0f, 90.0f, 2.0f,  40.0f,  80.0f,  90.0f,  2.0f, kTra,                                true,  false },
        { 44, 0,           0,      kTra,                 40.0f, 80.0f, 90.0f, 2.0f,  40.0f,  80.0f,  90.0f,  2.0f, kTra,                                true,  true  },
    };
    constexpr uint32_t kOptions = kTra | kRot | kSca | kByRot | kBySca;
    for (const OldRecord &r : aRows)
    {
        SCOPED_TRACE("version " + std::to_string(r.v));
        const ByteWriter w = WriteOld(r);
        MemoryFile m(w);
        Object *p = Make();
        EXPECT_TRUE(p->Load(m.f));
        EXPECT_EQ(m.f.GetOffset(), w.Size());                       // every field of the version, nothing more
        EXPECT_EQ(p->GetType(), r.iType & 0x3FFu);
        EXPECT_EQ(p->GetID(), 3u);
        EXPECT_EQ(p->GetDistanceAutoActivationThresholdIn(), r.fExpActivation);
        EXPECT_EQ(p->GetDistanceAutoActivationThresholdOut(), r.fExpActivation);
        EXPECT_EQ(p->GetDistanceClippingThresholdIn(), r.fExpClipIn);
        EXPECT_EQ(p->GetDistanceClippingThresholdOut(), r.fExpClipOut);
        EXPECT_EQ(p->GetDistanceClippingFadeTime(), r.fExpFade);
        EXPECT_EQ(p->GetTransform().GetFlags() & kOptions, r.iExpTransformOptions);
        EXPECT_EQ(p->GetTransform().GetScale(), Vector3(2.0f, 2.0f, 2.0f));
        EXPECT_EQ(p->GetTransform().GetShear(), r.bShear ? Vector3(0.5f, 0.0f, 0.0f) : Vector3(0.0f, 0.0f, 0.0f));
        p->Release();
    }
}

TEST_F(ObjectRecordTest, ParentAndUpdateBitsAreNeverTakenFromTheRecord)
{
    ByteWriter w = MinimalDummy();
    w.PatchU32(12, 0x21);                                           // status: visible and has-parent
    w.PatchU32(32, 0x1F0003);                                       // transform: has-parent and needs-update
    MemoryFile m(w);
    Object *p = Make();
    p->Load(m.f);
    EXPECT_EQ(p->GetStatusFlags(), 0x1u);
    EXPECT_FALSE(p->GetTransform().HasParent());
    EXPECT_EQ(p->GetParent(), nullptr);

    // An object linked to a parent keeps its link.
    Object *g = Make(Object::kTypeGroup);
    g->GetGroupAttributes()->AddSubObject(p, false);
    MemoryFile n(MinimalDummy());
    p->Load(n.f);
    EXPECT_EQ(p->GetParent(), g);
    EXPECT_TRUE(p->HasParent());
    EXPECT_TRUE(p->GetTransform().HasParent());
    p->Release();
    g->Release();
}

TEST_F(ObjectRecordTest, ModelNamesFollowTheKernelMode)
{
    const ByteWriter w = MinimalDummy();
    ByteWriter named;
    const std::vector<uint8_t> &a = w.Data();
    named.Bytes(a.data(), 88).Str("Ghost").Bytes(a.data() + 92, a.size() - 92);
    ObjectModelFactory *pModels = k.GetObjectModelFactory();

    k.PushPackName(String("Pack/"));
    Object *p = Make();
    MemoryFile m(named);
    p->Load(m.f);
    ASSERT_NE(p->GetModel(), nullptr);                              // the player keeps a named stand-in
    EXPECT_EQ(p->GetModel()->GetName(), String("Pack/Ghost"));
    EXPECT_EQ(p->GetModel()->GetRefCount(), 1u);
    EXPECT_EQ(m.f.GetOffset(), named.Size());
    EXPECT_EQ(pModels->GetLoadedObjectModelCount(), 1u);
    k.PopPackName();

    // Saving writes the model's name as it is; a second object finds the same model.
    MemoryFile s;
    p->Save(s.f);
    s.f.Goto(0);
    Object *q = Make();
    k.PushPackName(String(""));
    q->Load(s.f);
    k.PopPackName();
    EXPECT_EQ(q->GetModel(), p->GetModel());
    EXPECT_EQ(p->GetModel()->GetRefCount(), 2u);
    q->Release();
    p->Release();
    EXPECT_EQ(pModels->GetLoadedObjectModelCount(), 0u);

    // Authoring mode: no stand-in.
    k.eMode = Kernel::kModeAuthoring;
    Object *r = Make();
    MemoryFile n(named);
    r->Load(n.f);
    EXPECT_EQ(r->GetModel(), nullptr);
    EXPECT_EQ(pModels->GetLoadedObjectModelCount(), 0u);
    k.eMode = Kernel::kModeClient;
    r->Release();
}

TEST_F(ObjectRecordTest, LinkedResourcesDropTheImportPrefixAndTakeThePackName)
{
    ResourceFactory *pResources = k.pResourceFactory;
    Resource *pImported = pResources->CreatePersistantResource(Resource::kTypeAIModel, String("@@ImPOrT@@Pack/Brain"));
    Resource *pLocal = pResources->CreatePersistantResource(Resource::kTypeAIModel, String("Other/Pack/Brain"));
    ASSERT_TRUE(pImported && pLocal);
    Object *p = Make();
    p->AddLinkedResource(pImported);
    MemoryFile m;
    p->Save(m.f);
    ByteWriter oTail;
    oTail.BeginSection().U32(1).U8(uint8_t(Resource::kTypeAIModel)).Str("Pack/Brain").EndSection();
    const std::vector<uint8_t> b = m.Bytes();
    ASSERT_GT(b.size(), oTail.Size());
    EXPECT_EQ(std::vector<uint8_t>(b.end() - long(oTail.Size()), b.end()), oTail.Data());

    m.f.Goto(0);
    Object *q = Make();
    k.PushPackName(String("Other/"));
    q->Load(m.f);
    k.PopPackName();
    ASSERT_EQ(q->GetLinkedResourceCount(), 1u);
    EXPECT_EQ(q->GetLinkedResourceAt(0), pLocal);

    // A count past the section reads what the section holds; a resource listed twice is linked once.
    ByteWriter w = MinimalDummy();
    ByteWriter v;
    v.Bytes(w.Data().data(), 96);
    v.BeginSection().U32(0xFFFFFFFF);
    for (int i = 0; i < 2; ++i) v.U8(Resource::kTypeAIModel).Str("Other/Pack/Brain");
    v.EndSection();
    MemoryFile n(v);
    Object *r = Make();
    r->Load(n.f);
    EXPECT_EQ(r->GetLinkedResourceCount(), 1u);
    EXPECT_EQ(n.f.GetOffset(), v.Size());
    p->Release(); q->Release(); r->Release();
    pImported->Release();
    pLocal->Release();
}

TEST_F(ObjectRecordTest, GroupsNestAndSaveOnlyTheirOwnLastingChildren)
{
    Object *pRoot = Make(Object::kTypeGroup);
    Object *a = f->CreateObject(Object::kTypeGroup, 1), *b = f->CreateObject(Object::kTypeDummy, 2), *c = f->CreateObject(Object::kTypeDummy, 3);
    Object *pTemp = f->CreateObject(Object::kTypeDummy, 4), *pRuntime = f->CreateObject(Object::kTypeDummy, 0x80000005u);
    pTemp->SetTemporary(true);
    ObjectGroupAttributes *g = pRoot->GetGroupAttributes();
    g->AddSubObject(a, false);
    g->AddSubObject(pTemp, false);
    g->AddSubObject(pRuntime, false);
    g->AddSubObject(c, false);
    a->GetGroupAttributes()->AddSubObject(b, false);
    b->GetTransform().SetTranslation(Vector3(0.0f, 1.0f, 0.0f), Transform::kParentSpace);

    MemoryFile m;
    pRoot->Save(m.f);
    m.f.Goto(0);
    Object *pCopy = Make();
    EXPECT_TRUE(pCopy->Load(m.f));
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
    ASSERT_EQ(pCopy->GetChildCount(), 2u);                          // the temporary and runtime children are left out
    EXPECT_EQ(pCopy->GetChildAt(0)->GetID(), 1u);
    EXPECT_EQ(pCopy->GetChildAt(1)->GetID(), 3u);
    ASSERT_EQ(pCopy->GetChildAt(0)->GetChildCount(), 1u);
    const Object *pB = pCopy->GetChildAt(0)->GetChildAt(0);
    EXPECT_EQ(pB->GetID(), 2u);
    EXPECT_EQ(pB->GetParent(), pCopy->GetChildAt(0));
    EXPECT_EQ(pB->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(pB->GetRefCount(), 1u);                               // held by its parent link only

    // An entry whose object has since moved to another parent is skipped.
    Object *pOther = Make(Object::kTypeGroup);
    pOther->GetGroupAttributes()->AddSubObject(c, false);
    EXPECT_EQ(g->GetSubObjectCount(), 4u);
    MemoryFile n;
    pRoot->Save(n.f);
    n.f.Goto(0);
    Object *pSecond = Make();
    pSecond->Load(n.f);
    EXPECT_EQ(pSecond->GetChildCount(), 1u);

    for (Object *p : { a, b, c, pTemp, pRuntime, pOther, pCopy, pSecond }) p->Release();
    pRoot->Release();
    EXPECT_EQ(f->GetPoolCount(), 0u);
}

namespace {

// A group record holding one entry, the record of a group holding one entry, ... iDepth levels.
void WriteNested( ByteWriter &w, uint32_t iDepth )
{
    w.U32(Object::kTypeGroup).U8(52).U8(0).U16(0).U32(iDepth).U32(0);
    w.F32(1.0f).F32(1.0f).F32(2.0f).F32(0.5f).U32(0x1F0000);
    for (float x : { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f }) w.F32(x);
    w.Str("").BeginSection().EndSection();
    w.BeginSection();
    if (iDepth > 1)
    {
        w.U32(1).BeginSection();
        WriteNested(w, iDepth - 1);
        w.EndSection();
    }
    else w.U32(0);
    w.EndSection();
    w.BeginSection().U32(0).EndSection();
}

uint32_t Depth( const Object *p )
{
    uint32_t n = 1;
    while (p->GetChildCount()) { p = p->GetChildAt(0); ++n; }
    return n;
}

} // namespace

TEST_F(ObjectRecordTest, GroupRecordsNestAtMost64Deep)
{
    for (uint32_t iLevels : { 65u, 66u, 200u })
    {
        SCOPED_TRACE(iLevels);
        ByteWriter w;
        WriteNested(w, iLevels);
        MemoryFile m(w);
        Object *p = Make();
        aWarnings.clear();
        EXPECT_TRUE(p->Load(m.f));
        EXPECT_EQ(m.f.GetOffset(), w.Size());
        EXPECT_EQ(Depth(p), 65u);                                   // the top object and 64 group levels below it
        ASSERT_EQ(aWarnings.size(), 1u);
        EXPECT_EQ(aWarnings[0], "Group record nested deeper than 64 levels refused");
        p->Release();
    }
    ByteWriter w;
    WriteNested(w, 64);
    MemoryFile m(w);
    Object *p = Make();
    aWarnings.clear();
    p->Load(m.f);
    EXPECT_EQ(Depth(p), 64u);
    EXPECT_TRUE(aWarnings.empty());
    p->Release();
    EXPECT_EQ(f->GetPoolCount(), 0u);
}

TEST_F(ObjectRecordTest, GroupEntriesOutOfBoundsOrEmpty)
{
    // Count far past the section, an empty entry and an entry whose record is cut short.
    ByteWriter w;
    const ByteWriter oDummy = MinimalDummy();
    const std::vector<uint8_t> &a = oDummy.Data();
    w.U32(Object::kTypeGroup).Bytes(a.data() + 4, 92);
    w.BeginSection().U32(0x7FFFFFFF);
    w.BeginSection().EndSection();
    w.BeginSection().U32(0).U8(52).U8(0).U16(0).U32(9).EndSection();
    w.BeginSection().Bytes(MinimalDummy().Data()).EndSection();
    w.EndSection();
    w.BeginSection().U32(0).EndSection();
    MemoryFile m(w);
    Object *p = Make();
    p->Load(m.f);
    EXPECT_EQ(m.f.GetOffset(), w.Size());
    ASSERT_EQ(p->GetChildCount(), 2u);                              // the short record is still added
    EXPECT_EQ(p->GetChildAt(0)->GetID(), 9u);
    EXPECT_EQ(p->GetChildAt(1)->GetID(), 7u);
    p->Release();
}

TEST_F(ObjectRecordTest, AddSubObjectRefusesAnIndexPastTheCount)
{
    Object *g = Make(Object::kTypeGroup), *a = Make(), *b = Make();
    ObjectGroupAttributes *p = g->GetGroupAttributes();
    EXPECT_FALSE(p->AddSubObject(a, false, 1));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_TRUE(p->AddSubObject(a, false, 0));
    EXPECT_TRUE(p->AddSubObject(b, false, 1));                      // equal to the count: appended
    EXPECT_EQ(p->GetSubObjectAt(1), b);
    a->Release(); b->Release(); g->Release();
}

TEST(ObjectRecordAITest, AIControllerStaysOnlyWithInstances)
{
    VelmoTest::AIGame g;
    AIModel *pBrain = g.Model("Brain");
    ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
    Object *p = f->CreateObject(Object::kTypeDummy, 1);
    ASSERT_TRUE(p->CreateAIController());
    p->GetAIController()->AddAIInstance(pBrain);
    MemoryFile m;
    p->Save(m.f);
    m.f.Goto(0);
    Object *q = f->CreateObject(Object::kTypeDummy, 0);
    q->Load(m.f);
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
    ASSERT_TRUE(q->HasAIController());
    ASSERT_EQ(q->GetAIController()->GetAIInstanceCount(), 1u);
    EXPECT_EQ(q->GetAIController()->GetAIInstanceAt(0)->GetModel(), pBrain);

    // Without instances the controller is dropped with its flag.
    p->GetAIController()->RemoveAllAIInstances();
    MemoryFile n;
    p->Save(n.f);
    n.f.Goto(0);
    q->Load(n.f);
    EXPECT_EQ(n.f.GetOffset(), n.f.GetLength());
    EXPECT_FALSE(q->HasAIController());
    EXPECT_EQ(q->GetAIController(), nullptr);
    p->Release();
    q->Release();
}

TEST_F(ObjectRecordTest, CreateModelCopiesTheObjectAtTheOrigin)
{
    Object *p = Make(Object::kTypeGroup);
    Object *c = Make();
    p->GetGroupAttributes()->AddSubObject(c, false);
    p->GetTransform().SetTranslation(Vector3(5.0f, 0.0f, 0.0f), Transform::kParentSpace);
    p->SetTemporary(true);
    ObjectTestAccess::SetID(*p, 12);
    ASSERT_TRUE(p->CreateModel());
    ObjectModel *m = p->GetModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetRefCount(), 1u);                                // the object's link only
    const Object *d = m->GetDefaultObject();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetModel(), m);
    EXPECT_EQ(d->GetID(), 0u);
    EXPECT_FALSE(d->IsTemporary());
    EXPECT_EQ(d->GetType(), uint32_t(Object::kTypeGroup));
    EXPECT_EQ(d->GetChildCount(), 1u);
    EXPECT_NE(d->GetChildAt(0), c);
    EXPECT_EQ(d->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(0.0f, 0.0f, 0.0f));
    c->Release();
    p->Release();
    EXPECT_EQ(k.GetObjectModelFactory()->GetLoadedObjectModelCount(), 0u);
    EXPECT_EQ(f->GetPoolCount(), 0u);
}
