// The temporary handle table beyond numbering: server entries, counted pixel map and mesh entries,
// and entries that die with their value.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

class AIStackHandlesTest : public ::testing::Test
{
protected:
    Resource *Temporary( uint32_t iType ) { return Kernel::GetInstance()->pResourceFactory->CreateTemporaryResource(iType); }
    // An unknown handle gives 0xDEAD, which keeps it apart from a forgotten entry: that one still
    // exists and has kind 0.
    uint32_t Kind( uint32_t h ) { const AIStack::Handle *p = g.pStack->GetTemporaryHandle(h); return p ? p->iKind : 0xDEAD; }

    VelmoTest::AIGame g;
};

TEST_F(AIStackHandlesTest, ServerEntriesHoldTheirIdentifier)
{
    // The pointer slot carries the number 42 itself, so it must never be followed as an address.
    const uint32_t h = g.pStack->CreateTemporaryHandle(AIStack::kHandleServer, reinterpret_cast<void *>(uintptr_t(42)), false);
    EXPECT_EQ(Kind(h), 9u);
    EXPECT_EQ(g.pStack->GetTemporaryHandle(h)->pPointer, reinterpret_cast<void *>(uintptr_t(42)));
    g.pStack->Reset();
}

TEST_F(AIStackHandlesTest, PixelMapAndMeshEntriesKeepTheirResourceUntilTheTableEmpties)
{
    Resource *pMap = Temporary(Resource::kTypePixelMap), *pMesh = Temporary(Resource::kTypeMesh);
    ASSERT_TRUE(pMap && pMesh);
    // The counts are taken as a baseline, so the checks hold whatever number of references a new
    // resource starts with.
    const int iMap = int(pMap->GetRefCount()), iMesh = int(pMesh->GetRefCount());
    // The same map twice makes two entries with a reference each, hence +2 below; entries aren't
    // merged by pointer.
    g.pStack->CreateTemporaryHandle(AIStack::kHandlePixelMap, pMap, false);
    g.pStack->CreateTemporaryHandle(AIStack::kHandlePixelMap, pMap, false);
    g.pStack->CreateTemporaryHandle(AIStack::kHandleMesh, pMesh, false);
    EXPECT_EQ(int(pMap->GetRefCount()), iMap + 2);
    EXPECT_EQ(int(pMesh->GetRefCount()), iMesh + 1);
    // The caller's reference goes: the entries alone keep the mesh
    pMesh->Release();
    EXPECT_EQ(int(pMesh->GetRefCount()), iMesh);
    // Emptying the table gives back what the entries held: both references to the map, and the one
    // to the mesh. The test has already given up its own mesh reference, so pMesh must not be used
    // from here on.
    g.pStack->Reset();
    EXPECT_EQ(int(pMap->GetRefCount()), iMap);
    pMap->Release();
}

TEST_F(AIStackHandlesTest, ForgottenEntriesResolveToNothingAndFreeNothingTwice)
{
    auto *pOwned = Memory::New<AIVariable::HashTableType>();
    Resource *pMesh = Temporary(Resource::kTypeMesh);
    int a = 0;
    // The last argument makes the entry the owner of the value, to be freed when the table
    // empties. The second entry names the same table without owning it.
    const uint32_t h1 = g.pStack->CreateTemporaryHandle(AIStack::kHandleHashTable, pOwned, true);
    const uint32_t h2 = g.pStack->CreateTemporaryHandle(AIStack::kHandleHashTable, pOwned, false);
    const uint32_t h3 = g.pStack->CreateTemporaryHandle(AIStack::kHandleUser, &a, false);
    const uint32_t h4 = g.pStack->CreateTemporaryHandle(AIStack::kHandleMesh, pMesh, false);
    EXPECT_TRUE(g.pStack->HasValueHandles());
    // Taken after h4 was made, so it includes that entry's reference; forgetting the mesh brings
    // the count to one less.
    const int iMesh = int(pMesh->GetRefCount());

    // Forgetting goes by pointer, not by handle: one call clears both h1 and h2, whatever their
    // ownership.
    g.pStack->ForgetTemporaryHandles(pOwned);
    g.pStack->ForgetTemporaryHandles(pMesh);
    // Forgotten entries have a null pointer themselves, so a null argument must do no harm; the h3
    // entry stays as it was.
    g.pStack->ForgetTemporaryHandles(nullptr);
    EXPECT_EQ(Kind(h1), 0u);
    EXPECT_EQ(Kind(h2), 0u);
    EXPECT_EQ(g.pStack->GetTemporaryHandle(h1)->pPointer, nullptr);
    EXPECT_EQ(Kind(h3), uint32_t(AIStack::kHandleUser));
    EXPECT_EQ(Kind(h4), 0u);
    EXPECT_EQ(int(pMesh->GetRefCount()), iMesh - 1);
    // The user entry is still alive but doesn't count as a value handle.
    EXPECT_FALSE(g.pStack->HasValueHandles());
    // Entries are cleared in place, so numbers already given to Lua never come to mean another
    // value.
    EXPECT_EQ(g.pStack->GetTemporaryHandleCount(), 4u);       // numbers do not move

    g.pStack->Reset();                                          // the forgotten owned table is not freed here
    // Forgetting ended the table's ownership without freeing the value, so the test has to delete
    // it itself.
    Memory::Delete(pOwned);
    pMesh->Release();
}

// A value that dies while handles name it: the entries die with it, nested values included
TEST_F(AIStackHandlesTest, EntriesDieWithTheValueTheyName)
{
    AIVariable v;
    v.SetType(AIVariable::eTypeHashTable);
    AIVariable t;
    t.SetType(AIVariable::eTypeTable);
    v.GetHashTableValue()->Add(String("t"), t);
    // Fetched back from the hash table, because the handle must name the nested table that v holds
    // and not the one in t, which outlives the change below.
    AIVariable::TableType *pInner = v.GetHashTableValue()->Get(String("t"))->GetTableValue();
    const uint32_t hOuter = g.pStack->CreateTemporaryHandle(AIStack::kHandleHashTable, v.GetHashTableValue(), false);
    const uint32_t hInner = g.pStack->CreateTemporaryHandle(AIStack::kHandleTable, pInner, false);
    // Turning v into a number destroys the hash table and, with it, the nested table; both handles
    // must notice.
    v.Set(1.0f);
    EXPECT_EQ(Kind(hOuter), 0u);
    EXPECT_EQ(Kind(hInner), 0u);

    // Moving a value keeps its payload where it is: its entries stay
    AIVariable a, b;
    a.SetType(AIVariable::eTypeXMLObject);
    XMLObject *pXML = a.GetXMLObjectValue();
    const uint32_t hXML = g.pStack->CreateTemporaryHandle(AIStack::kHandleXMLObject, pXML, false);
    // The payload pointer moves from a to b and a becomes nil. Nothing is destroyed, so the handle
    // stays until b itself is reset below.
    b.TakeValue(a);
    EXPECT_EQ(a.GetType(), AIVariable::eTypeNil);
    EXPECT_EQ(b.GetXMLObjectValue(), pXML);
    EXPECT_EQ(Kind(hXML), uint32_t(AIStack::kHandleXMLObject));
    b.SetType(AIVariable::eTypeNil);
    EXPECT_EQ(Kind(hXML), 0u);
    g.pStack->Reset();
}

// A branch about to be destroyed: entries naming its top, any node below it or any attribute in it
// die; entries naming other nodes, documents or values live on. With document entries alone the
// top is still looked at (cases where only documents exist take the short way).
TEST_F(AIStackHandlesTest, BranchEntriesDieWithTheBranchWhateverElseLives)
{
    XMLObject oDoc, oOther;
    ASSERT_TRUE(oDoc.CreateFromString("<a><b x=\"1\"><c y=\"2\"/></b><d/></a>"));
    ASSERT_TRUE(oOther.CreateFromString("<e/>"));
    // Node a holds b and d, and b holds c. The branch to be destroyed is b, so b, c and their
    // attributes x and y are inside it, while a, d and the other document's e are outside.
    XMLNode *a = oDoc.GetDocument().RootElement(), *b = a->GetChild(0u), *c = b->GetChild(0u), *d = a->GetChild(1u);
    XMLNode *e = oOther.GetDocument().RootElement();
    struct Entry { uint8_t iKind; const void *p; bool bDies; };
    struct Case { const char *pName; std::vector<Entry> aEntries; };
    // The fourth case gives an entry of document kind the address of b: it must die as well, so
    // the top is compared by address even when no element or attribute entry is alive.
    const Case aCases[] = {
        { "elements and attributes", { { AIStack::kHandleXMLElement, c, true }, { AIStack::kHandleXMLAttribute, c->GetAttr(0u), true },
                                       { AIStack::kHandleXMLAttribute, b->GetAttr(0u), true }, { AIStack::kHandleXMLElement, d, false },
                                       { AIStack::kHandleXMLElement, e, false }, { AIStack::kHandleXMLObject, &oDoc, false } } },
        { "the top itself",          { { AIStack::kHandleXMLElement, b, true }, { AIStack::kHandleXMLObject, &oOther, false } } },
        { "documents only",          { { AIStack::kHandleXMLObject, &oDoc, false }, { AIStack::kHandleXMLObject, &oOther, false } } },
        { "a document entry on the top", { { AIStack::kHandleXMLObject, b, true }, { AIStack::kHandleXMLObject, &oDoc, false } } },
        { "a forgotten element entry", { { AIStack::kHandleXMLElement, a, false }, { AIStack::kHandleXMLObject, &oDoc, false } } },
    };
    for (const Case &k : aCases)
    {
        std::vector<uint32_t> aHandles;
        for (const Entry &o : k.aEntries) aHandles.push_back(g.pStack->CreateTemporaryHandle(o.iKind, const_cast<void *>(o.p), false));
        // Leaves a dead entry beside a live document one, so the branch search also meets a
        // cleared slot.
        if (std::string(k.pName) == "a forgotten element entry") g.pStack->ForgetTemporaryHandles(a);
        g.pStack->ForgetXMLBranchHandles(b);
        for (size_t i = 0; i < aHandles.size(); ++i)
        {
            // This entry was cleared before the branch call, so kind 0 is expected although bDies
            // is false: node a lies outside the branch.
            const bool bForgotten = std::string(k.pName) == "a forgotten element entry" && i == 0;
            EXPECT_EQ(Kind(aHandles[i]), k.aEntries[i].bDies || bForgotten ? 0u : uint32_t(k.aEntries[i].iKind)) << k.pName << " entry " << i;
        }
        // Empties the table so that entries of one case can't affect the next.
        g.pStack->Reset();
    }
}

} // namespace
