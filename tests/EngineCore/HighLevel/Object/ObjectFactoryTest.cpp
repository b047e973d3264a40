#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aLines;
void OnMessage( int, const char *p ) { aLines.push_back(p); }

class ObjectFactoryTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    ObjectFactory *f = nullptr;
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); f = k.GetObjectFactory(); ASSERT_NE(f, nullptr); }
    void TearDown( ) override   { k.Shutdown(); }
};

} // namespace

TEST_F(ObjectFactoryTest, NewObjectsHaveTheirDefaults)
{
    EXPECT_EQ(f->GetPoolCount(), 0u);
    EXPECT_FALSE(f->IsPoolFull());
    Object *p = f->CreateObject(Object::kTypeDummy, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(f->IsInPool(p));
    EXPECT_EQ(p->GetID(), 0u);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->GetType(), uint32_t(Object::kTypeDummy));
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(p->IsTemporary());
    EXPECT_FALSE(p->IsRuntime());
    EXPECT_FALSE(p->HasParent());
    EXPECT_EQ(p->GetParent(), nullptr);
    EXPECT_EQ(p->GetScene(), nullptr);
    EXPECT_EQ(p->GetStatusFlags(), 0u);
    const Vector3 t = p->GetTransform().GetTranslation(0), z = p->GetTransform().GetZAxis(0), y = p->GetTransform().GetYAxis(0);
    EXPECT_EQ(t.x, 0.0f); EXPECT_EQ(t.y, 0.0f); EXPECT_EQ(t.z, 0.0f);
    EXPECT_FLOAT_EQ(z.z, 1.0f); EXPECT_FLOAT_EQ(z.x, 0.0f); EXPECT_FLOAT_EQ(z.y, 0.0f);
    EXPECT_FLOAT_EQ(y.y, 1.0f); EXPECT_FLOAT_EQ(y.x, 0.0f); EXPECT_FLOAT_EQ(y.z, 0.0f);
    EXPECT_EQ(f->GetPoolCount(), 1u);
    p->Release();
    EXPECT_EQ(f->GetPoolCount(), 0u);
}

TEST_F(ObjectFactoryTest, TypeQueriesAndFlags)
{
    Object *p = f->CreateObject(Object::kTypeDummy, 0x80000010u);
    EXPECT_EQ(p->GetID(), 0x80000010u);
    EXPECT_TRUE(p->IsRuntime());
    EXPECT_TRUE(p->IsTemporary());                  // a runtime ID counts as temporary
    EXPECT_TRUE(p->IsKindOf(Object::kTypeAny));
    EXPECT_TRUE(p->IsKindOf(Object::kTypeDummy));
    EXPECT_FALSE(p->IsKindOf(Object::kTypeShape));
    p->SetToBeDeleted(true);
    EXPECT_TRUE(p->IsToBeDeleted());
    p->SetCanHandleCustomAIEventsWhenInactive(true);
    EXPECT_TRUE(p->CanHandleCustomAIEventsWhenInactive());
    EXPECT_EQ(p->GetStatusFlags(), 0x8000u);
    EXPECT_FALSE(p->HasAIController());
    p->SetActive(false);
    EXPECT_FALSE(p->IsActive());

    Object *q = f->CreateObject(Object::kTypeDummy, 7);
    q->SetToBeDeleted(true);                        // not a runtime object: ignored
    EXPECT_FALSE(q->IsToBeDeleted());
    q->SetTemporary(true);
    EXPECT_TRUE(q->IsTemporary());
    p->Release();
    q->Release();
}

TEST_F(ObjectFactoryTest, ReleasedSlotsComeBackFresh)
{
    Object *p = f->CreateObject(Object::kTypeDummy, 5);
    p->SetTemporary(true);
    p->SetActive(false);
    p->Release();
    Object *q = f->CreateObject(Object::kTypeDummy, 0);
    EXPECT_EQ(q, p);                                // the same slot, rebuilt
    EXPECT_EQ(q->GetID(), 0u);
    EXPECT_TRUE(q->IsActive());
    EXPECT_FALSE(q->IsTemporary());
    q->Release();
}

TEST_F(ObjectFactoryTest, PoolFallsBackToTheHeapWhenFull)
{
    std::vector<Object *> aObjects;
    for (uint32_t i = 0; i < ObjectFactory::kPoolSize; ++i) aObjects.push_back(f->CreateObject(Object::kTypeDummy, 0));
    EXPECT_TRUE(f->IsPoolFull());
    const uint32_t iCount = Memory::GetAllocCount();
    Object *pHeap = f->CreateObject(Object::kTypeDummy, 0);
    ASSERT_NE(pHeap, nullptr);
    EXPECT_FALSE(f->IsInPool(pHeap));
    EXPECT_FALSE(f->IsLiveInPool(pHeap));
    EXPECT_TRUE(f->IsLiveInPool(aObjects.back()));
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    pHeap->Release();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);     // its memory went back
    for (Object *p : aObjects) p->Release();
    EXPECT_EQ(f->GetPoolCount(), 0u);
}

// Past the pool, objects live in kept cells: a freed cell comes back as a fresh object, each object
// counts as one heap block of its size, and the cells stay for the next objects.
TEST_F(ObjectFactoryTest, HeapCellsComeBackFreshAndCountAsHeapBlocks)
{
    std::vector<Object *> aPool;
    for (uint32_t i = 0; i < ObjectFactory::kPoolSize; ++i) aPool.push_back(f->CreateObject(Object::kTypeDummy, 0));
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();

    // More than one chunk of cells, all distinct
    std::vector<Object *> aHeap;
    for (uint32_t i = 0; i < 600; ++i) aHeap.push_back(f->CreateObject(Object::kTypeDummy, 0));
    EXPECT_EQ(ObjectFactory::GetHeapObjectCount(), 600u);
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 600);
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 600 * uint32_t(sizeof(Object)));
    std::vector<Object *> aSorted = aHeap;
    std::sort(aSorted.begin(), aSorted.end());
    EXPECT_EQ(std::adjacent_find(aSorted.begin(), aSorted.end()), aSorted.end());

    Object *p = f->CreateObject(Object::kTypeShape, 4);
    ASSERT_FALSE(f->IsInPool(p));
    ASSERT_NE(p->GetShapeAttributes(), nullptr);
    p->SetTemporary(true);
    p->SetActive(false);
    p->SetDistanceAutoActivationThresholdIn(7.0f);
    const uint32_t iOldKey = p->GetKey();
    p->Release();
    EXPECT_EQ(Object::FindByKey(iOldKey), nullptr);
    Object *q = f->CreateObject(Object::kTypeCamera, 9);
    EXPECT_EQ(q, p);                                // the same cell, built again
    EXPECT_FALSE(f->IsInPool(q));
    EXPECT_EQ(q->GetID(), 9u);
    EXPECT_EQ(q->GetType(), uint32_t(Object::kTypeCamera));
    EXPECT_EQ(q->GetShapeAttributes(), nullptr);
    EXPECT_TRUE(q->IsActive());
    EXPECT_FALSE(q->IsTemporary());
    EXPECT_EQ(q->GetDistanceAutoActivationThresholdIn(), 100.0f);
    EXPECT_EQ(q->GetRefCount(), 1u);
    EXPECT_NE(q->GetKey(), iOldKey);
    EXPECT_EQ(Object::FindByKey(q->GetKey()), q);
    aHeap.push_back(q);

    const uint32_t iCells = ObjectFactory::GetHeapCellCount();
    EXPECT_GE(iCells, 600u);
    for (Object *o : aHeap) o->Release();
    EXPECT_EQ(ObjectFactory::GetHeapObjectCount(), 0u);
    EXPECT_EQ(ObjectFactory::GetHeapCellCount(), iCells);  // kept for the next objects
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    for (Object *o : aPool) o->Release();
}

// An object still held when the kernel shuts down goes back to its cell at its last release; the
// cells go with the last such object.
TEST_F(ObjectFactoryTest, HeapObjectReleasedAfterTheFactoryFreesItsCell)
{
    std::vector<Object *> aPool;
    for (uint32_t i = 0; i < ObjectFactory::kPoolSize; ++i) aPool.push_back(f->CreateObject(Object::kTypeDummy, 0));
    Object *pLate = f->CreateObject(Object::kTypeDummy, 0);
    ASSERT_FALSE(f->IsInPool(pLate));
    for (Object *o : aPool) o->Release();
    const uint32_t iCount = Memory::GetAllocCount();
    k.Shutdown();
    EXPECT_EQ(ObjectFactory::GetHeapObjectCount(), 1u);
    EXPECT_GT(ObjectFactory::GetHeapCellCount(), 0u);
    pLate->Release();
    EXPECT_EQ(ObjectFactory::GetHeapObjectCount(), 0u);
    EXPECT_EQ(ObjectFactory::GetHeapCellCount(), 0u);
    (void)iCount;
    ASSERT_TRUE(k.Init(Kernel::kModeClient));      // for TearDown
}

TEST_F(ObjectFactoryTest, DumpListsThePoolObjects)
{
    Object *a = f->CreateObject(Object::kTypeDummy, 0);
    Object *b = f->CreateObject(Object::kTypeDummy, 0);
    Object *c = f->CreateObject(Object::kTypeDummy, 0);
    b->AddRef();
    aLines.clear();
    Log::SetMessageCallback(OnMessage);
    f->DumpContent();
    Log::SetMessageCallback(nullptr);
    const std::vector<std::string> aExpected = {
        "========================", "Dumping Object Factory :", "========================", "3 Objects :",
        "    -> '' (1)", "    -> '' (2)", "    -> '' (1)", "========================" };
    EXPECT_EQ(aLines, aExpected);
    b->Release();
    a->Release(); b->Release(); c->Release();
}

TEST_F(ObjectFactoryTest, CreationMakesAttributesAndCopies)
{
    Object *p = f->CreateObject(Object::kTypeCamera | Object::kTypeShape, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), uint32_t(Object::kTypeCamera | Object::kTypeShape));
    EXPECT_NE(p->GetCameraAttributes(), nullptr);
    EXPECT_NE(p->GetShapeAttributes(), nullptr);
    EXPECT_EQ(p->GetID(), 0u);
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->SetVisible(true);
    Object *q = f->CreateObject(static_cast<const Object *>(p), 9);
    EXPECT_EQ(q->GetType(), p->GetType());
    EXPECT_EQ(q->GetID(), 9u);
    EXPECT_TRUE(q->IsVisible());
    EXPECT_EQ(f->CreateObject(static_cast<const Object *>(nullptr), 0), nullptr);
    Object *d = f->CreateObject(static_cast<ObjectModel *>(nullptr), 0);
    EXPECT_EQ(d->GetType(), 0u);
    d->Release(); q->Release(); p->Release();

    // While the pool has room a pair costs no heap block.
    const uint32_t iAllocs = Memory::GetAllocCount();
    Object *e = f->CreateObject(Object::kTypeDummy, 0);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    e->Release();
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
}

// Any address may be asked: only the start of a pool object in use counts
TEST_F(ObjectFactoryTest, LiveInPoolOnlyForObjectsInUse)
{
    Object *p = f->CreateObject(Object::kTypeDummy, 0);
    Object *q = f->CreateObject(Object::kTypeDummy, 0);
    ASSERT_TRUE(p && q);
    int iLocal = 0;
    EXPECT_TRUE(f->IsLiveInPool(p));
    EXPECT_TRUE(f->IsLiveInPool(q));
    EXPECT_FALSE(f->IsLiveInPool(nullptr));
    EXPECT_FALSE(f->IsLiveInPool(reinterpret_cast<const char *>(p) + 8));
    EXPECT_FALSE(f->IsLiveInPool(&iLocal));
    q->Release();
    EXPECT_FALSE(f->IsLiveInPool(q));                   // back in the pool, not in use
    EXPECT_TRUE(f->IsLiveInPool(p));
    p->Release();
    EXPECT_FALSE(f->IsLiveInPool(p));
}
