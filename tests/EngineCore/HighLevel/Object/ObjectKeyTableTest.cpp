#include "EngineCore/HighLevel/Object/ObjectKeyTable.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace Corvane { namespace EngineCore {

struct ObjectKeyTableTestAccess
{
    static void SetNextKey( uint32_t i ) { ObjectKeyTable::iNextKey = i; }
    static uintptr_t LineOf( uint32_t iKey ) { return reinterpret_cast<uintptr_t>(&ObjectKeyTable::pEntries[ObjectKeyTable::IndexOf(iKey)]) / 64; }
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;

namespace {

class Holder : public ObjectKeyHolder { };

} // namespace

TEST(ObjectKeyTableTest, KeysResolveWhileAliveAndNeverAfter)
{
    const uint32_t iBefore = ObjectKeyTable::GetCount();
    EXPECT_EQ(Object::FindByKey(0), nullptr);
    Object *a = new Object, *b = new Object;
    EXPECT_NE(a->GetKey(), 0u);
    EXPECT_NE(a->GetKey(), b->GetKey());
    EXPECT_LT(a->GetCreationSerial(), b->GetCreationSerial());
    EXPECT_EQ(Object::FindByKey(a->GetKey()), a);
    EXPECT_EQ(Object::FindByKey(b->GetKey()), b);
    EXPECT_EQ(ObjectKeyTable::GetCount(), iBefore + 2);

    // A copy is another object; assignment keeps each object's own identity.
    Object *c = new Object(*a);
    EXPECT_NE(c->GetKey(), a->GetKey());
    EXPECT_GT(c->GetCreationSerial(), b->GetCreationSerial());
    EXPECT_EQ(Object::FindByKey(c->GetKey()), c);
    const uint32_t iKeyB = b->GetKey();
    const uint64_t iSerialB = b->GetCreationSerial();
    *b = *a;
    EXPECT_EQ(b->GetKey(), iKeyB);
    EXPECT_EQ(b->GetCreationSerial(), iSerialB);
    EXPECT_EQ(Object::FindByKey(iKeyB), b);

    const uint32_t iKeyA = a->GetKey();
    delete a;
    EXPECT_EQ(Object::FindByKey(iKeyA), nullptr);
    EXPECT_EQ(Object::FindByKey(iKeyB), b);
    delete b;
    delete c;
    EXPECT_EQ(Object::FindByKey(iKeyB), nullptr);
    EXPECT_EQ(ObjectKeyTable::GetCount(), iBefore);
}

TEST(ObjectKeyTableTest, AReleasedPoolObjectsKeyDiesWithIt)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    ObjectFactory *f = k.GetObjectFactory();
    Object *p = f->CreateObject(Object::kTypeDummy, 0);
    const uint32_t iKey = p->GetKey();
    EXPECT_EQ(Object::FindByKey(iKey), p);
    p->Release();
    EXPECT_EQ(Object::FindByKey(iKey), nullptr);
    // The slot's fresh object is another object with another key.
    Object *q = f->CreateObject(Object::kTypeDummy, 0);
    EXPECT_EQ(q, p);
    EXPECT_NE(q->GetKey(), iKey);
    EXPECT_EQ(Object::FindByKey(q->GetKey()), q);
    q->Release();
    k.Shutdown();
    EXPECT_EQ(Object::FindByKey(iKey), nullptr);
}

TEST(ObjectKeyTableTest, WrappedCounterSkipsZeroAndLiveKeys)
{
    ObjectKeyTableTestAccess::SetNextKey(0xFFFFFFFEu);
    Holder *a = new Holder, *b = new Holder;
    EXPECT_EQ(a->GetKey(), 0xFFFFFFFEu);
    EXPECT_EQ(b->GetKey(), 0xFFFFFFFFu);
    Holder *c = new Holder;
    EXPECT_EQ(c->GetKey(), 1u);                                    // 0 is never given
    ObjectKeyTableTestAccess::SetNextKey(0xFFFFFFFEu);
    delete a;
    Holder *d = new Holder, *e = new Holder;
    EXPECT_EQ(d->GetKey(), 0xFFFFFFFEu);                            // free again
    EXPECT_EQ(e->GetKey(), 2u);                                     // 0xFFFFFFFF, 0 and 1 are taken or never given
    EXPECT_EQ(ObjectKeyTable::Find(b->GetKey()), b);
    EXPECT_EQ(ObjectKeyTable::Find(c->GetKey()), c);
    delete b; delete c; delete d; delete e;
    ObjectKeyTableTestAccess::SetNextKey(1000000);
}

TEST(ObjectKeyTableTest, MatchesAModelUnderRandomChurn)
{
    // Growth and backward-shift removal against a plain map, with keys that crowd hash runs.
    std::mt19937 rng(7);
    std::map<uint32_t, Holder *> model;
    std::vector<Holder *> live;
    const uint32_t iBefore = ObjectKeyTable::GetCount();
    for (int step = 0; step < 60000; ++step)
    {
        if (live.empty() || rng() % 100 < 55)
        {
            Holder *h = new Holder;
            model[h->GetKey()] = h;
            live.push_back(h);
        }
        else
        {
            const size_t i = rng() % live.size();
            Holder *h = live[i];
            const uint32_t iKey = h->GetKey();
            live[i] = live.back();
            live.pop_back();
            delete h;
            model.erase(iKey);
            ASSERT_EQ(ObjectKeyTable::Find(iKey), nullptr);
        }
        if (step % 997 == 0)
        {
            for (const auto &[iKey, h] : model) ASSERT_EQ(ObjectKeyTable::Find(iKey), h);
        }
    }
    for (const auto &[iKey, h] : model) ASSERT_EQ(ObjectKeyTable::Find(iKey), h);
    EXPECT_EQ(ObjectKeyTable::GetCount(), iBefore + model.size());
    for (Holder *h : live) delete h;
    EXPECT_EQ(ObjectKeyTable::GetCount(), iBefore);
}

TEST(ObjectKeyTableTest, ConsecutiveKeysShareALineOfSlots)
{
    // Objects made one after the other (a scene load) take consecutive keys: each run of four
    // starting at a multiple of four sits in one 64-byte line, unless an older key took a slot.
    ObjectKeyTableTestAccess::SetNextKey(0x40000000u);
    std::vector<Holder *> a;
    for (int i = 0; i < 256; ++i) a.push_back(new Holder);
    uint32_t iShared = 0;
    for (size_t i = 0; i < a.size(); i += 4)
    {
        ASSERT_EQ(a[i]->GetKey() % 4, 0u);
        for (size_t j = 1; j < 4; ++j) ASSERT_EQ(a[i + j]->GetKey(), a[i]->GetKey() + j);
        bool bShared = true;
        for (size_t j = 1; j < 4; ++j) bShared = bShared && ObjectKeyTableTestAccess::LineOf(a[i + j]->GetKey()) == ObjectKeyTableTestAccess::LineOf(a[i]->GetKey());
        iShared += bShared ? 1 : 0;
    }
    EXPECT_GE(iShared, 60u);                        // of 64 runs; the table is at most half full
    for (Holder *h : a) EXPECT_EQ(ObjectKeyTable::Find(h->GetKey()), h);
    for (Holder *h : a) delete h;
    ObjectKeyTableTestAccess::SetNextKey(1000000);
}
