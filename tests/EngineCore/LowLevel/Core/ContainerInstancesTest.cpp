/*
 * Checks how the containers copy, move and release their elements, mostly by comparing Memory's
 * allocation counters before and after. Counters takes a snapshot when constructed, and inner
 * braces end the containers' lives before the closing snapshot is taken. Texts come from LongText,
 * because each one then counts as a block of its own and a missing or extra release shows up as a
 * difference. Other tests use tables as elements, an element too large to store, and elements
 * compared by value.
 */
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

typedef IntegerHashTable<String, kMemDefault> StringByInteger;
typedef IntegerHashTable<StringByInteger, kMemDefault> StringByIntegerPair;

// Texts longer than the largest pool block live on the counted heap, one block each.
std::string LongText( int i )
{
    // The number at the end keeps texts apart once the letters repeat: 0 and 26 both give 300
    // times 'a'.
    return std::string(300, char('a' + i % 26)) + std::to_string(i);
}

struct Counters
{
    // Reading happens in the constructor, so Counters() inside an expression gives the values at
    // that moment.
    Counters( ) : iCount(Memory::GetAllocCount()), iSize(Memory::GetAllocSize()) { }
    uint32_t iCount, iSize;
};

template<uint8_t C> void Fill( Array<String, C> &a, int n )
{
    // The temporary String is gone after each pass, so only the array's own text stays in the
    // counters.
    for (int i = 0; i < n; ++i) a.Add(String(LongText(i).c_str()));
}

} // namespace

TEST(ContainerInstances, CategoryChangesNoCounter)
{
    const Counters oStart;
    // Declared outside the blocks because they are compared after the arrays are gone; the values
    // they start with are overwritten.
    Counters oAfterObjects, oAfterDefault;
    {
        Array<String, kMemSceneObject> a;
        Fill(a, 20);
        oAfterObjects = Counters();
        // Checked while twenty texts are alive, so the zero is not just the result of an empty
        // array.
        EXPECT_EQ(Memory::GetCategoryAllocSize(kMemSceneObject), 0u);
    }
    const Counters oBetween;
    EXPECT_EQ(oBetween.iCount, oStart.iCount);
    EXPECT_EQ(oBetween.iSize, oStart.iSize);
    {
        Array<String, kMemDefault> a;
        Fill(a, 20);
        oAfterDefault = Counters();
    }
    // Each side is measured from the snapshot taken just before its array, so only what the array
    // added is compared.
    EXPECT_EQ(oAfterObjects.iCount - oStart.iCount, oAfterDefault.iCount - oBetween.iCount);
    EXPECT_EQ(oAfterObjects.iSize - oStart.iSize, oAfterDefault.iSize - oBetween.iSize);
    EXPECT_EQ(oAfterObjects.iCount - oStart.iCount, 21u);          // twenty texts and one array block
    EXPECT_EQ(Memory::GetCategoryAllocSize(kMemSceneObject), 0u);
    EXPECT_EQ(Memory::GetCategoryCount(), 0u);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(Memory::GetCategoryName(uint8_t(c)), nullptr);
}

TEST(ContainerInstances, ConstructionOnAddEmpty)
{
    Array<String, kMemSceneObject> aTexts;
    aTexts.Add(String("first"));
    // AddEmpty returns the index of the new element, 1 here because "first" holds index 0.
    ASSERT_EQ(aTexts.AddEmpty(1, true), 1u);
    EXPECT_TRUE(aTexts[1].IsEmpty());
    EXPECT_EQ(aTexts[1].GetBuffer(), nullptr);

    // A number has no construction: a reused slot keeps the bytes it held.
    Array<unsigned int, kMemDefault> aNumbers;
    aNumbers.Add(0xDEADBEEFu);
    // Removes the elements but keeps the block, so the next AddEmpty gets the same slot.
    aNumbers.RemoveAll(false, true);
    ASSERT_EQ(aNumbers.AddEmpty(1, true), 0u);
    unsigned int iSlot = 0;
    std::memcpy(&iSlot, aNumbers.GetData(), sizeof(iSlot));
    EXPECT_EQ(iSlot, 0xDEADBEEFu);
}

TEST(ContainerInstances, RemoveAllWithDestructionKeepsTheBlock)
{
    Array<String, kMemDefault> a;
    Fill(a, 10);
    const uint32_t iCapacity = a.GetCapacity();
    const String *pBlock = a.GetData();
    const Counters oFull;
    // The first argument says whether the storage goes as well; with false, capacity and address
    // have to stay as recorded above.
    a.RemoveAll(false, true);
    const Counters oEmptied;
    EXPECT_EQ(oFull.iCount - oEmptied.iCount, 10u);                 // every text released, the block kept
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetCapacity(), iCapacity);
    EXPECT_EQ(a.GetData(), pBlock);
}

TEST(ContainerInstances, TablesAsElementsOwnTheirStorage)
{
    const Counters oStart;
    {
        Array<StringByInteger, kMemDefault> aTables;
        // Enough tables to move the storage several times: tables move as raw bytes and stay valid.
        for (unsigned int t = 0; t < 9; ++t)
        {
            StringByInteger o;
            for (unsigned int k = 0; k < 3; ++k) o.Add(t * 10 + k, String(LongText(int(t * 10 + k)).c_str()));
            // The local table is destroyed at the end of each pass, so the array needs a copy with
            // its own storage.
            aTables.Add(o);
        }
        Array<StringByInteger, kMemDefault> *pCopy = new Array<StringByInteger, kMemDefault>(aTables);
        // Empties the source before the copy is read, so storage shared between them would show up
        // in the checks below.
        aTables.RemoveAll(true, true);
        ASSERT_EQ(pCopy->GetCount(), 9u);
        for (unsigned int t = 0; t < 9; ++t)
        {
            const String *p = (*pCopy)[t].Get(t * 10 + 2);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(*p == LongText(int(t * 10 + 2)).c_str());
        }
        // Deleted inside the block, so that its memory is returned before the closing snapshot.
        delete pCopy;
    }
    const Counters oEnd;
    EXPECT_EQ(oEnd.iCount, oStart.iCount);
    EXPECT_EQ(oEnd.iSize, oStart.iSize);
}

TEST(ContainerInstances, NestedTablesCopyDeeply)
{
    const Counters oStart;
    {
        StringByIntegerPair oOuter;
        StringByInteger oInner;
        oInner.Add(7, String(LongText(7).c_str()));
        oOuter.Add(1, oInner);
        // The same inner table goes in under two keys, and each entry has to become a separate
        // copy.
        oOuter.Add(2, oInner);
        StringByIntegerPair oCopy(oOuter);
        // Clears an inner table first and then the whole original; the copy has to keep key 7
        // through both.
        oOuter.Get(1)->RemoveAll(true);
        oOuter.RemoveAll(true);
        ASSERT_NE(oCopy.Get(1), nullptr);
        ASSERT_NE(oCopy.Get(1)->Get(7), nullptr);
        EXPECT_TRUE(*oCopy.Get(1)->Get(7) == LongText(7).c_str());
        EXPECT_EQ(oCopy.Get(2)->GetCount(), 1u);
    }
    const Counters oEnd;
    EXPECT_EQ(oEnd.iCount, oStart.iCount);
    EXPECT_EQ(oEnd.iSize, oStart.iSize);
}

namespace {

// An element so large that four of them do not fit a 32-bit byte count: the first growth fails
// without touching memory, and no such element is ever read.
struct Huge
{
    // Four of these take 0x100000004 bytes, which in 32 bits wraps to 4. A growth that did not
    // notice this would ask for a tiny block.
    unsigned char a[0x40000001];
    bool operator==( const Huge & ) const { return true; }
};

const Huge &NoHuge( )
{
    // Gives a reference of the right type without setting aside over a gigabyte. It may be passed
    // on but not read, since only one byte lies behind it.
    static const unsigned char c = 0;
    return *static_cast<const Huge *>(static_cast<const void *>(&c));
}

} // namespace

TEST(ContainerInstances, AdditionsThatCannotGrowReportFailureAndStayPaired)
{
    Array<Huge, kMemDefault> a;
    EXPECT_FALSE(a.AddIfNotPresent(NoHuge()));
    EXPECT_EQ(a.GetCount(), 0u);

    IntegerHashTable<Huge, kMemDefault> t;
    EXPECT_FALSE(t.Add(3, NoHuge()));                               // the key went in, the value could not
    EXPECT_FALSE(t.AddEmpty(4));
    // The key that went in has to come out again when its value fails, otherwise keys and values
    // would no longer match by index.
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_FALSE(t.Contains(3));
}

TEST(ContainerInstances, ResourceReferencesCompareTypeAndName)
{
    Array<ResourceRef, kMemFile> a;
    EXPECT_TRUE(a.AddIfNotPresent(ResourceRef(5, String("Main"))));
    EXPECT_FALSE(a.AddIfNotPresent(ResourceRef(5, String("Main"))));
    EXPECT_TRUE(a.AddIfNotPresent(ResourceRef(6, String("Main"))));
    // Names are compared with case, so "main" is a new entry; of the four additions only the exact
    // repeat is refused.
    EXPECT_TRUE(a.AddIfNotPresent(ResourceRef(5, String("main"))));
    EXPECT_EQ(a.GetCount(), 3u);

    Array<unsigned int, kMemGame> aIDs;
    for (unsigned int v : { 4u, 7u, 4u }) aIDs.Add(v);
    EXPECT_TRUE(aIDs.Remove(4));                                    // the first occurrence only
    ASSERT_EQ(aIDs.GetCount(), 2u);
    // The remaining elements move up in order: 4, 7, 4 becomes 7, 4.
    EXPECT_EQ(aIDs[0], 7u);
    EXPECT_EQ(aIDs[1], 4u);
}

TEST(ContainerInstances, StringElementsAreReleasedWhereTheyLeave)
{
    const Counters oStart;
    {
        Array<String, kMemResourceFactory> a;
        a.Add(String(LongText(1).c_str()));
        a.RemoveAt(0);                                              // the only text goes with its element
        EXPECT_EQ(Counters().iCount, oStart.iCount + 1);            // the block stays
        Fill(a, 3);
        Array<String, kMemResourceFactory> b;
        Fill(b, 2);
        const Counters oBefore;
        a.Copy(b);                                                  // three texts released, two copied
        // Three releases and two copies leave one block fewer.
        EXPECT_EQ(Counters().iCount, oBefore.iCount - 1);
        ASSERT_EQ(a.GetCount(), 2u);
        EXPECT_TRUE(a[1] == LongText(1).c_str());

        PointerHashTable<String, kMemSceneObject> oTags;
        // Only the addresses serve as keys; the numbers themselves are not read.
        int aObjects[2];
        oTags.Add(&aObjects[0], String(LongText(5).c_str()));
        oTags.Add(&aObjects[1], String(LongText(6).c_str()));
        const Counters oTagged;
        EXPECT_TRUE(oTags.Remove(&aObjects[0]));
        EXPECT_EQ(Counters().iCount, oTagged.iCount - 1);
        oTags.RemoveAll(false);                                     // texts released, storage kept
        // Counted from the snapshot with both tags present: one text went with Remove and the
        // other with RemoveAll.
        EXPECT_EQ(Counters().iCount, oTagged.iCount - 2);
    }
    // Both arrays and the table have been destroyed here, so their storage has to be back as well.
    EXPECT_EQ(Counters().iCount, oStart.iCount);
    EXPECT_EQ(Counters().iSize, oStart.iSize);
}
