/*
 * Builds model files byte by byte, loads them through a running kernel and checks the resulting
 * models, warnings, reference counts and rewritten files. An object record is wrapped into a file
 * image, stored in the sandbox's file tree, and then fetched by model name through the factory.
 * Warnings collect in one static list, so a test clears it just before the call whose messages it
 * counts. A model still held is handed out again instead of being read anew, so references must be
 * released before the same name can show a changed file.
 */
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

// One object record, version 52, of the given type, ID and model name; a group holds the given
// sub-records.
ByteWriter Record( uint32_t iType, uint32_t iID, const std::string &sModel = "", const std::vector<ByteWriter> &aSubs = { } )
{
    // The order of the calls is the byte layout, so moving one write shifts the fields after it.
    ByteWriter w;
    w.U32(iType).U8(52).U8(0).U16(0).U32(iID).U32(0x1);
    w.F32(100.0f).F32(100.0f).F32(125.0f).F32(0.5f).U32(0x1F0000);
    for (float x : { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f }) w.F32(x);
    w.Str(sModel).BeginSection().EndSection();
    // Only a group carries this extra section: a count, then one length-prefixed section per
    // sub-record. Record(Object::kTypeGroup, 5, "", { Record(0, 6) }) writes a count of 1 and one
    // nested section, while a record of type 0 goes straight to the last section.
    if (iType & Object::kTypeGroup)
    {
        w.BeginSection().U32(uint32_t(aSubs.size()));
        for (const ByteWriter &s : aSubs) w.BeginSection().Bytes(s.Data()).EndSection();
        w.EndSection();
    }
    w.BeginSection().U32(0).EndSection();
    return w;
}

// A model file of any version; an empty record gives an empty default-object section.
ByteWriter ModelFile( const char *pTag, uint8_t v, uint32_t iWord, const ByteWriter &oRecord )
{
    ByteWriter w;
    w.Str(pTag).U32(0).U8(v).U8(0).U16(0);
    // From version 6 on, this place holds the section of referenced resources, here with a count
    // of 0. Older files have a bare word that a reader must step over; otherwise the stored word
    // after it would come out wrong.
    if (v >= 6) w.BeginSection().U32(0).EndSection();
    else w.U32(0xDEADBEEF);
    w.U32(iWord);
    // The two limits differ: version 3 has both the text and the four floats, version 4 only the
    // floats, and version 5 neither.
    if (v < 4) w.Str("legacy text");
    if (v < 5) w.F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f);
    w.BeginSection().Bytes(oRecord.Data()).EndSection();
    return w;
}

class ObjectModelFileTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    ObjectModelFactory *f = nullptr;
    // Held by pointer because the sandbox must be built after Kernel::Init, which a plain member
    // of the fixture could not do.
    std::unique_ptr<ResourceSandbox> pBox;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetObjectModelFactory();
        pBox = std::make_unique<ResourceSandbox>(Kernel::kModeClient);
    }
    void TearDown( ) override
    {
        // The reverse of SetUp: the sandbox goes while the kernel is still running.
        pBox.reset();
        k.Shutdown();
    }
    void Put( const std::string &sPath, const ByteWriter &w )       { pBox->Tree().AddFile(sPath, w.String()); }
    std::vector<std::string> &Warnings( )                           { return ResourceSandbox::aWarnings; }
};

} // namespace

TEST_F(ObjectModelFileTest, VersionsAndTagsRead)
{
    struct Row { const char *pTag; uint8_t v; bool bLoads; };
    const Row aRows[] = {
        { "NcP", 1, true }, { "NcI", 2, true }, { "NcX", 3, true }, { "NcP", 5, true }, { "NcP", 6, true }, { "NcI", 9, true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(std::string(r.pTag) + " v" + std::to_string(r.v));
        // The outer record has ID 5 and its child ID 6, so the checks below can tell the ID that
        // is reset from the one that is kept.
        Put("Models/M.mdo", ModelFile(r.pTag, r.v, 0x12345678, Record(Object::kTypeGroup, 5, "", { Record(0, 6) })));
        Warnings().clear();
        ObjectModel *m = f->GetObjectModel(String("M"));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(Warnings().empty());
        EXPECT_EQ(m->GetStoredWord(), 0x12345678u);
        Object *d = m->GetDefaultObject();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetType(), uint32_t(Object::kTypeGroup));
        EXPECT_EQ(d->GetID(), 0u);                                  // always 0 in a model
        EXPECT_EQ(d->GetModel(), m);
        ASSERT_EQ(d->GetChildCount(), 1u);
        EXPECT_EQ(d->GetChildAt(0)->GetID(), 6u);
        // This drops the only reference. Each row reuses the name M, so a model still listed here
        // would be returned for the next row and its file would go unread.
        m->Release();
        EXPECT_EQ(f->GetLoadedObjectModelCount(), 0u);
    }

    // A bad tag and version 0: the model stays listed with its dummy default object.
    struct Bad { const char *pTag; uint8_t v; const char *pWarning; };
    const Bad aBad[] = {
        { "NcQ", 6, "Trying to load a model file with a bad magic number" },
        { "Nc",  6, "Trying to load a model file with a bad magic number" },
        { "NcP", 0, "Trying to load a model with an unknown file version number" },
    };
    for (const Bad &r : aBad)
    {
        SCOPED_TRACE(r.pTag);
        // The record is a well-formed group, so a default object of type 0 below can only be the
        // dummy and not something read from the file.
        Put("Models/Bad.mdo", ModelFile(r.pTag, r.v, 1, Record(Object::kTypeGroup, 5)));
        Warnings().clear();
        ObjectModel *m = f->GetObjectModel(String("Bad"));
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_EQ(Warnings()[0], r.pWarning);
        ASSERT_NE(m->GetDefaultObject(), nullptr);
        EXPECT_EQ(m->GetDefaultObject()->GetType(), 0u);
        m->Release();
    }
}

TEST_F(ObjectModelFileTest, PathsOfReadingAndWriting)
{
    // Both files end in the same name, and their stored words 1 and 2 show which one was opened:
    // Pack/Hero is looked up as Pack/Models/Hero.mdo.
    Put("Models/Hero.mdo", ModelFile("NcP", 6, 1, Record(0, 0)));
    Put("Pack/Models/Hero.mdo", ModelFile("NcP", 6, 2, Record(0, 0)));
    ObjectModel *a = f->GetObjectModel(String("Hero"));
    ObjectModel *b = f->GetObjectModel(String("Pack/Hero"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetStoredWord(), 1u);
    EXPECT_EQ(b->GetStoredWord(), 2u);
    // The second request for Hero returns the listed model and adds a reference, which is why the
    // model is released twice below.
    EXPECT_EQ(f->GetObjectModel(String("Hero")), a);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->ExtractPackName(false), String("Pack/"));
    EXPECT_EQ(b->ExtractPackName(true), String("Pack"));
    EXPECT_EQ(a->ExtractPackName(false), String());

    // Saving uses another path than the one read: Pack/Hero is written to Models/Pack/Hero.mdo, so
    // that folder is set up first.
    pBox->Tree().AddFolder("Models/Pack");
    EXPECT_TRUE(b->SaveToDisk());
    EXPECT_TRUE(pBox->Tree().Exists("Models/Pack/Hero.mdo"));
    ASSERT_TRUE(b->Reload());
    EXPECT_EQ(b->GetStoredWord(), 2u);
    a->Release(); a->Release(); b->Release();

    // Names that would leave the work folder are refused before any path is formed.
    for (const char *p : { "../Hero", "Pack/../../Hero", "/Hero", "\\Hero", ":Hero" })
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(f->GetObjectModel(String(p)), nullptr);
        // The factory refuses such a name by itself, so a model is created first and renamed
        // afterwards. That way the checks inside SaveToDisk and Reload are reached too.
        ObjectModel *m = f->CreateObjectModel(0);
        m->SetName(String(p));
        EXPECT_FALSE(m->SaveToDisk());
        EXPECT_FALSE(m->Reload());
        m->Release();
    }
    EXPECT_EQ(f->GetLoadedObjectModelCount(), 0u);
}

TEST_F(ObjectModelFileTest, SavedFileIsVersion6WithItsReferencesAndReadsBack)
{
    ResourceFactory *pResources = k.pResourceFactory;
    // The resource name carries the @@ImPOrT@@ prefix, yet the expected section and the list read
    // back both hold plain Pack/Brain.
    Resource *r = pResources->CreatePersistantResource(Resource::kTypeAIModel, String("@@ImPOrT@@Pack/Brain"));
    ASSERT_NE(r, nullptr);
    ObjectModel *m = f->CreateObjectModel(Object::kTypeGroup);
    m->SetName(String("Saved"));
    m->GetDefaultObject()->AddLinkedResource(r);
    pBox->Tree().AddFolder("Models");
    ASSERT_TRUE(m->SaveToDisk());
    const std::string sFile = pBox->Tree().Read("Models/Saved.mdo");
    ByteWriter w;
    w.Str("NcP").U32(0).U8(6).U8(0).U16(0);
    w.BeginSection().U32(1).U8(uint8_t(Resource::kTypeAIModel)).Str("Pack/Brain").EndSection();
    w.U32(0);
    // Only the part ahead of the default object is compared. The file must be longer than that,
    // since the default object's section follows.
    ASSERT_GT(sFile.size(), w.Size());
    EXPECT_EQ(sFile.substr(0, w.Size()), w.String());

    // The reference list is read from the start of the file, and the position is kept.
    File oFile;
    ASSERT_TRUE(oFile.OpenForLoad(pBox->Tree().Path("Models/Saved.mdo").c_str(), true));
    // Offset 9 lies inside the header, away from the list, so the read has to seek to the start
    // and then come back here.
    oFile.Goto(9);
    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(ObjectModel::ReadReferencedResources(oFile, aRefs));
    EXPECT_EQ(oFile.GetOffset(), 9u);
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_EQ(aRefs[0].GetName(), String("Pack/Brain"));
    EXPECT_FALSE(ObjectModel::ReadReferencedResources(oFile, aRefs));     // nothing new
    oFile.Close();
    m->Release();
    r->Release();

    // Without a default object: an empty last section, false, and the warning.
    ObjectModel *e = f->CreateObjectModel(0);
    e->SetName(String("Empty"));
    // Forming the member pointer through a derived struct makes the protected function reachable,
    // and the pointer still applies to a plain ObjectModel.
    struct Access : ObjectModel { static void Drop( ObjectModel *p ) { (p->*(&Access::DestroyDefaultObject))(); } };
    Access::Drop(e);
    Warnings().clear();
    EXPECT_FALSE(e->SaveToDisk());
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Trying to save model 'Empty' without default object");
    // The file is written even though SaveToDisk returned false; its last four bytes are the zero
    // length of the empty section.
    const std::string sEmpty = pBox->Tree().Read("Models/Empty.mdo");
    ASSERT_GE(sEmpty.size(), 4u);
    EXPECT_EQ(sEmpty.substr(sEmpty.size() - 4), std::string(4, '\0'));
    e->Release();
}

TEST_F(ObjectModelFileTest, EmptyDefaultSectionKeepsTheDummy)
{
    Put("Models/Hollow.mdo", ModelFile("NcP", 6, 3, ByteWriter()));
    ObjectModel *m = f->GetObjectModel(String("Hollow"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetDefaultObject(), nullptr);
    EXPECT_EQ(m->GetDefaultObject()->GetType(), 0u);
    // The word 3 proves that the header was read and that only the default object was left as it
    // was.
    EXPECT_EQ(m->GetStoredWord(), 3u);
    m->Release();
}

TEST_F(ObjectModelFileTest, LoopingReferenceIsRepairedWithAWarning)
{
    // The reference sits two levels down, in a child of a child, and names the very model being
    // loaded.
    const ByteWriter oInner = Record(Object::kTypeGroup, 2, "", { Record(0, 3, "Loop") });
    Put("Models/Loop.mdo", ModelFile("NcP", 6, 0, Record(Object::kTypeGroup, 0, "", { oInner })));
    Warnings().clear();
    ObjectModel *m = f->GetObjectModel(String("Loop"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Model 'Loop' had an integrity problem (looping references): fixed.");
    const Object *pDeep = m->GetDefaultObject()->GetChildAt(0)->GetChildAt(0);
    ASSERT_NE(pDeep, nullptr);
    EXPECT_EQ(pDeep->GetModel(), nullptr);
    // The repaired object keeps its place but loses its model. A self-reference left behind would
    // hold the count above 1 and keep the model listed after Release.
    EXPECT_EQ(m->GetRefCount(), 1u);
    m->Release();
    EXPECT_EQ(f->GetLoadedObjectModelCount(), 0u);
}

TEST_F(ObjectModelFileTest, OldFilesAreRewrittenOnlyWhenAuthoring)
{
    const ByteWriter oOld = ModelFile("NcP", 2, 7, Record(0, 0));
    Put("Models/Old.mdo", oOld);
    ObjectModel *m = f->GetObjectModel(String("Old"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pBox->Tree().Read("Models/Old.mdo"), oOld.String());  // the player writes nothing
    m->Release();

    // The mode is switched only after the first copy was released, so this request reads the file
    // again, now as an authoring kernel.
    k.eMode = Kernel::kModeAuthoring;
    m = f->GetObjectModel(String("Old"));
    ASSERT_NE(m, nullptr);
    const std::string sNew = pBox->Tree().Read("Models/Old.mdo");
    ASSERT_GT(sNew.size(), 9u);
    EXPECT_EQ(uint8_t(sNew[11]), 6u);                               // tag (3 + 4), word, then the version
    m->Release();
    k.eMode = Kernel::kModeClient;
}

TEST_F(ObjectModelFileTest, CloneAndCopyTakeNameWordAndDefaultObject)
{
    Put("Models/Hero.mdo", ModelFile("NcP", 6, 9, Record(Object::kTypeGroup, 0, "", { Record(0, 4) })));
    ObjectModel *a = f->GetObjectModel(String("Hero"));
    ASSERT_NE(a, nullptr);
    ObjectModel *b = f->CloneObjectModel(a);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->GetName(), String("Hero"));
    EXPECT_EQ(b->GetStoredWord(), 9u);
    EXPECT_TRUE(b->IsReady());
    ASSERT_NE(b->GetDefaultObject(), nullptr);
    EXPECT_EQ(b->GetDefaultObject()->GetModel(), b);
    EXPECT_EQ(b->GetDefaultObject()->GetChildCount(), 1u);
    // Children are duplicated and not shared, so either model can be released without touching the
    // other's objects.
    EXPECT_NE(b->GetDefaultObject()->GetChildAt(0), a->GetDefaultObject()->GetChildAt(0));
    EXPECT_EQ(f->GetLoadedObjectModelCount(), 2u);
    a->Release();
    b->Release();
    EXPECT_EQ(f->GetLoadedObjectModelCount(), 0u);
    // An empty pool shows that the default objects and their children went away together with the
    // two models.
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
}
