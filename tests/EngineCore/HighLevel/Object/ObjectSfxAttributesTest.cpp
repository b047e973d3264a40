// Sfx attributes: emitters, trails and force fields, their placement each frame, the bounding box,
// copying and the section of the object record.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "support/ResourceSandbox.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace Corvane { namespace EngineCore {
// Exercises an object's emitters, trails and particle fields against one particle system and one
// trail resource that the fixture holds. Each resource starts with the fixture's own reference, so
// expected counts read as one plus the current users. The struct declared here reaches into the
// attribute's field lists, because the placement test must watch the global vectors of the field
// objects themselves. Section tests build their records from bytes that single instances save,
// which checks the counts, order and version gate apart from the layout of an instance.
struct ObjectAttributesTestAccess
{
    // No reference is added on return, so a caller that goes on to remove the field must take its
    // own first.
    static GFXParticleAttractorField *Attractor( ObjectSfxAttributes &a, uint32_t i ) { return a.aAttractorFields[i]; }
    static GFXParticleVortexField *Vortex( ObjectSfxAttributes &a, uint32_t i )       { return a.aVortexFields[i]; }
};
}}

namespace {

using Access = ObjectAttributesTestAccess;

struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // Rewound after filling, so that a Load starts at the size word.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// An sfx object at (1, 2, 3); a particle system "Smoke" and a trail "Ribbon" held by the test
class ObjectSfxAttributesTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        // The sandbox lives inside the kernel's lifetime: made after Init and destroyed before
        // Shutdown.
        pBox = std::make_unique<ResourceSandbox>();
        pSystem = static_cast<GFXParticleSystem *>(pBox->Factory().CreatePersistantResource(Resource::kTypeParticleSystem, String("Smoke")));
        pTrail = static_cast<GFXPolygonTrail *>(pBox->Factory().CreatePersistantResource(Resource::kTypeTrail, String("Ribbon")));
        // Stops the setup here when either resource is missing, since the next line uses the
        // system's pointer.
        ASSERT_TRUE(pSystem && pTrail);
        // The frame test reads the count of live particles right after the frame calls, so the
        // update has to be finished by then.
        pSystem->SetSystemUseSynchronousUpdate(true);
        pObject = Make();
        // A borrowed pointer that lasts as long as the object keeps its attributes; a test that
        // destroys them sets it to null.
        s = pObject->GetSfxAttributes();
        ASSERT_NE(s, nullptr);
    }
    void TearDown( ) override
    {
        // Objects go first because their emitters and trails hold references to the two resources;
        // then the fixture's own references, the sandbox and the kernel. The null checks below
        // matter because TearDown also runs when an assertion in SetUp has failed.
        for (auto it = aObjects.rbegin(); it != aObjects.rend(); ++it) (*it)->Release();
        if (pSystem) pSystem->Release();
        if (pTrail) pTrail->Release();
        pBox.reset();
        k.Shutdown();
    }
    Object *Make( )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeSfx, 0);
        aObjects.push_back(p);
        // An origin with three different components keeps local and global positions apart: a
        // local (1, 0, 0) must come out as (2, 2, 3).
        p->GetTransform().SetTranslation(1.0f, 2.0f, 3.0f, Transform::kGlobalSpace);
        return p;
    }
    // The record of one emitter or trail instance as Save writes it
    template <typename T> static std::vector<uint8_t> Record( const T &o )
    {
        MemoryFile m;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(o.Save(m.f));
        return m.Bytes();
    }

    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<ResourceSandbox> pBox;
    GFXParticleSystem  *pSystem = nullptr;
    GFXPolygonTrail    *pTrail  = nullptr;
    std::vector<Object *> aObjects;
    Object             *pObject = nullptr;
    ObjectSfxAttributes *s      = nullptr;
};

TEST_F(ObjectSfxAttributesTest, FieldsActOnTheEmittersPresentWhenAdded)
{
    GFXParticleSystemInstance *a = s->CreateParticleEmitter(pSystem);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetEmitterParentTransform(), &pObject->GetTransform());
    // The fixture's reference and the one taken by the emitter.
    EXPECT_EQ(pSystem->GetRefCount(), 2u);
    // At this point only the first emitter exists, so this field never reaches the second.
    ASSERT_EQ(s->AddParticleAttractorField(GFXParticleAttractorField::kShapeLine), 0u);
    GFXParticleSystemInstance *b = s->CreateParticleEmitter(pSystem);
    ASSERT_EQ(s->AddParticleVortexField(), 0u);
    ASSERT_EQ(s->AddParticleAttractorField(GFXParticleAttractorField::kShapePoint), 1u);
    // Fields given to an emitter wait in a queue, and its field count and list are read only after
    // this call.
    a->FlushPendingFields();
    b->FlushPendingFields();
    // The first emitter was there for the line attractor, the vortex and the point attractor.
    EXPECT_EQ(a->GetFieldCount(), 3u);
    EXPECT_EQ(b->GetFieldCount(), 2u);                              // the first field came before it

    // Fields stand in the order they were added, so the first emitter starts with the line
    // attractor and the second with the vortex. The casts do no check of their own; the kinds are
    // compared just below.
    auto *pAttractor = static_cast<GFXParticleAttractorField *>(a->GetFieldAt(0));
    auto *pVortex = static_cast<GFXParticleVortexField *>(b->GetFieldAt(0));
    EXPECT_EQ(pAttractor->GetKind(), GFXParticleField::kKindAttractor);
    EXPECT_EQ(pAttractor->GetFlags(), GFXParticleField::kFlagActive);
    EXPECT_EQ(pAttractor->GetShape(), GFXParticleAttractorField::kShapeLine);
    EXPECT_EQ(pAttractor->GetVectorCount(), 1u);
    EXPECT_EQ(pAttractor->GetGlobalVectorB(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(pAttractor->GetRefCount(), 2u);                       // the attribute's and a's
    EXPECT_EQ(pVortex->GetKind(), GFXParticleField::kKindVortex);
    EXPECT_EQ(pVortex->GetFlags(), GFXParticleField::kFlagActive);
    // Held by the attribute and by both emitters, since the vortex was added when both were
    // present.
    EXPECT_EQ(pVortex->GetRefCount(), 3u);

    // Removing a field takes it from every emitter; the emitter removed keeps nothing
    pAttractor->AddRef();
    // The extra references keep both field objects alive for the count checks below, after the
    // attribute and the emitters have let go of them.
    pVortex->AddRef();
    s->RemoveParticleAttractorField(0);
    a->FlushPendingFields();
    EXPECT_EQ(a->GetFieldCount(), 2u);
    // The attribute and the first emitter have each given up theirs, which leaves the one taken by
    // the test.
    EXPECT_EQ(pAttractor->GetRefCount(), 1u);
    s->DestroyParticleEmitterAt(0);
    EXPECT_EQ(s->GetParticleEmitterCount(), 1u);
    EXPECT_EQ(s->GetParticleEmitterAt(0), b);
    // Four before the emitter was destroyed; now the attribute, the second emitter and the test
    // remain.
    EXPECT_EQ(pVortex->GetRefCount(), 3u);
    pObject->DestroySfxAttributes();
    // The attribute no longer exists, so the fixture's pointer to it is cleared.
    s = nullptr;
    EXPECT_EQ(pVortex->GetRefCount(), 1u);                          // back to the test's own
    EXPECT_EQ(pSystem->GetRefCount(), 1u);
    pAttractor->Release();
    pVortex->Release();
}

TEST_F(ObjectSfxAttributesTest, IndexesPastTheCountDoNothingAndDampingsClamp)
{
    ASSERT_EQ(s->AddParticleAttractorField(0), 0u);
    ASSERT_EQ(s->AddParticleVortexField(), 0u);
    s->CreatePolygonTrail(pTrail);
    const Vector3 v(7.0f, 8.0f, 9.0f);
    s->SetParticleAttractorFieldShapeType(1, 2);
    s->SetParticleAttractorFieldStrength(1, 5.0f);
    s->SetParticleAttractorFieldLocalPointPosition(1, v);
    s->SetParticleAttractorFieldLocalPlaneNormal(1, v);
    s->SetParticleVortexFieldLocalPosition(1, v);
    s->SetParticleVortexFieldLocalDirection(1, v);
    // The seven setters share one signature, so the list deduces a single member pointer type and
    // one call serves them all. The value 0.5 differs from the default strength of 1 checked
    // below, so a write that landed on field 0 would be noticed.
    for (auto f : { &ObjectSfxAttributes::SetParticleVortexFieldStrength, &ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeed,
                    &ObjectSfxAttributes::SetParticleVortexFieldRadialPull, &ObjectSfxAttributes::SetParticleVortexFieldAxialDrop,
                    &ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeedDamping, &ObjectSfxAttributes::SetParticleVortexFieldRadialPullDamping,
                    &ObjectSfxAttributes::SetParticleVortexFieldAxialDropDamping })
        (s->*f)(1, 0.5f);
    s->RemoveParticleAttractorField(1);
    // The largest index: a bounds test that added one to it would wrap round to 0 and let it
    // through.
    s->RemoveParticleVortexField(0xFFFFFFFFu);
    // There is no emitter at all, so even index 0 is past the count; for the single trail the
    // first such index is 1.
    s->DestroyParticleEmitterAt(0);
    s->DestroyPolygonTrailAt(1);
    EXPECT_EQ(s->GetParticleAttractorFieldCount(), 1u);
    EXPECT_EQ(s->GetParticleVortexFieldCount(), 1u);
    EXPECT_EQ(s->GetPolygonTrailCount(), 1u);
    EXPECT_EQ(s->GetParticleAttractorFieldShapeType(0), 0u);
    EXPECT_EQ(s->GetParticleAttractorFieldStrength(0), 1.0f);
    EXPECT_EQ(s->GetParticleVortexFieldStrength(0), 1.0f);
    EXPECT_EQ(s->GetParticleVortexFieldLocalDirection(0), Vector3(0.0f, 1.0f, 0.0f));

    // Values outside 0 to 1 are stored as the nearer end, and those inside stay as given. The
    // numbers are exact in binary, so plain equality works.
    const struct { float f, fStored; } aDampings[] = { { 1.5f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.25f } };
    for (const auto &d : aDampings)
    {
        s->SetParticleVortexFieldRadialPullDamping(0, d.f);
        s->SetParticleVortexFieldAxialDropDamping(0, d.f);
        s->SetParticleVortexFieldOrbitalSpeedDamping(0, d.f);
        EXPECT_EQ(s->GetParticleVortexFieldRadialPullDamping(0), d.fStored) << d.f;
        EXPECT_EQ(s->GetParticleVortexFieldAxialDropDamping(0), d.fStored) << d.f;
        EXPECT_EQ(s->GetParticleVortexFieldOrbitalSpeedDamping(0), d.fStored) << d.f;
    }
    s->SetParticleAttractorFieldLocalLineBound0(0, v);
    s->SetParticleAttractorFieldLocalLineBound1(0, -v);
    // Line and plane settings share their storage: bound 0 reads back as the plane point and bound
    // 1 as the plane normal. The normal returns as (-7, -8, -9), so it is not brought to unit
    // length.
    EXPECT_EQ(s->GetParticleAttractorFieldLocalPlanePoint(0), v);
    EXPECT_EQ(s->GetParticleAttractorFieldLocalPlaneNormal(0), -v);
}

TEST_F(ObjectSfxAttributesTest, FieldsArePlacedInGlobalSpaceEachFrame)
{
    ASSERT_EQ(s->AddParticleAttractorField(GFXParticleAttractorField::kShapeLine), 0u);
    ASSERT_EQ(s->AddParticleVortexField(), 0u);
    s->SetParticleAttractorFieldLocalLineBound0(0, Vector3(1.0f, 0.0f, 0.0f));
    s->SetParticleAttractorFieldLocalLineBound1(0, Vector3(0.0f, 0.0f, 5.0f));
    s->SetParticleVortexFieldLocalPosition(0, Vector3(1.0f, 0.0f, 0.0f));
    s->SetParticleVortexFieldLocalDirection(0, Vector3(0.0f, 0.0f, 1.0f));
    GFXParticleAttractorField *pAttractor = Access::Attractor(*s, 0);
    GFXParticleVortexField *pVortex = Access::Vortex(*s, 0);
    for (int iFrame = 0; iFrame < 2; ++iFrame)
    {
        SCOPED_TRACE(iFrame);
        s->OnObjectRunOneFrame(0.0f);
        // The local (1, 0, 0) is added to the object's position. The object moves up by 1 only
        // after the checks, so Y is 2 in the first pass and 3 in the second.
        EXPECT_EQ(pAttractor->GetGlobalVectorA(), Vector3(2.0f, 2.0f + iFrame, 3.0f));
        EXPECT_EQ(pAttractor->GetGlobalVectorB(), Vector3(0.0f, 1.0f, 0.0f));    // point count 1: point 1 untouched
        EXPECT_EQ(pVortex->GetGlobalPosition(), Vector3(2.0f, 2.0f + iFrame, 3.0f));
        EXPECT_EQ(pVortex->GetGlobalDirection(), Vector3(0.0f, 0.0f, 1.0f));     // a direction: not translated
        // Fields by themselves give nothing to draw.
        EXPECT_FALSE(s->SomethingToActuallyDraw());
        pObject->GetTransform().Translate(0.0f, 1.0f, 0.0f, Transform::kGlobalSpace);
    }
    // With a second vector in use, bound 1 is placed as a point too. Two passes have raised the
    // object to (1, 4, 3), so (0, 0, 5) becomes (1, 4, 8).
    pAttractor->SetVectorCount(2);
    s->OnObjectRunOneFrame(0.0f);
    EXPECT_EQ(pAttractor->GetGlobalVectorB(), Vector3(1.0f, 4.0f, 8.0f));
}

TEST_F(ObjectSfxAttributesTest, BoundingBoxFromEmittersAndTrails)
{
    Box b(Vector3(-1.0f), Vector3(1.0f));
    s->AddParticleAttractorField(0);
    EXPECT_FALSE(s->ComputeBoundingBox(b));                         // fields alone give no box
    EXPECT_EQ(b.min, Vector3(-1.0f));
    GFXParticleSystemInstance *e = s->CreateParticleEmitter(pSystem);
    e->SetEmitterPosition(Vector3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(s->ComputeBoundingBox(b));
    // No frame has run, so the emitter counts as a single point at (1, 0, 0) + (1, 2, 3). The box
    // that came in, from -1 to 1, is replaced and not merged, or its minimum would still be -1.
    EXPECT_EQ(b.min, Vector3(2.0f, 2.0f, 3.0f));
    EXPECT_EQ(b.max, Vector3(2.0f, 2.0f, 3.0f));
    GFXPolygonTrailInstance *t = s->CreatePolygonTrail(pTrail);
    EXPECT_EQ(t->GetPolygonTrail(), pTrail);
    t->SetAnchorPosition0(Vector3(0.0f, -4.0f, 0.0f));
    t->SetAnchorPosition1(Vector3(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(s->ComputeBoundingBox(b));
    // The anchors land on (1, -2, 3) and (1, 2, 5); joined with the emitter's point (2, 2, 3) they
    // give this box.
    EXPECT_EQ(b.min, Vector3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(b.max, Vector3(2.0f, 2.0f, 5.0f));
}

TEST_F(ObjectSfxAttributesTest, CopyReplacesEmittersAndTrailsAndKeepsFields)
{
    Object *pSource = Make();
    ObjectSfxAttributes *src = pSource->GetSfxAttributes();
    GFXParticleSystemInstance *e = src->CreateParticleEmitter(pSystem);
    e->SetEmitterPosition(Vector3(1.0f, 2.0f, 3.0f));
    // A half turn about Y, far from the identity, so a copy that left the orientation at its
    // default would fail.
    e->SetEmitterOrientation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    GFXPolygonTrailInstance *t = src->CreatePolygonTrail(pTrail);
    t->SetAnchorPosition0(Vector3(4.0f));
    t->SetAnchorPosition1(Vector3(5.0f));
    // The source gets a vortex and the target an attractor, so the counts after Copy show that
    // fields are neither brought over nor removed.
    src->AddParticleVortexField();
    s->CreateParticleEmitter(pSystem);
    s->CreateParticleEmitter(pSystem);
    s->AddParticleAttractorField(1);
    ASSERT_TRUE(s->Copy(pSource));
    ASSERT_EQ(s->GetParticleEmitterCount(), 1u);
    EXPECT_EQ(s->GetParticleEmitterAt(0)->GetParticleSystem(), pSystem);
    EXPECT_EQ(s->GetParticleEmitterAt(0)->GetEmitterPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s->GetParticleEmitterAt(0)->GetEmitterOrientation().y, 1.0f);
    EXPECT_EQ(s->GetParticleEmitterAt(0)->GetEmitterOrientation().w, 0.0f);
    // The copy has to follow its new owner; pointing at the source's transform would tie it to an
    // object that can go away first.
    EXPECT_EQ(s->GetParticleEmitterAt(0)->GetEmitterParentTransform(), &pObject->GetTransform());
    ASSERT_EQ(s->GetPolygonTrailCount(), 1u);
    EXPECT_EQ(s->GetPolygonTrailAt(0)->GetAnchorPosition1(), Vector3(5.0f));
    EXPECT_EQ(s->GetParticleAttractorFieldCount(), 1u);
    EXPECT_EQ(s->GetParticleVortexFieldCount(), 0u);
    // The fixture, the source's emitter and the copied one; the two emitters replaced by Copy have
    // released theirs.
    EXPECT_EQ(pSystem->GetRefCount(), 3u);
    Object *pPlain = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    aObjects.push_back(pPlain);
    ASSERT_TRUE(s->Copy(pPlain));                                   // a source without sfx: nothing left
    EXPECT_EQ(s->GetParticleEmitterCount() + s->GetPolygonTrailCount(), 0u);
    // Only the fixture and the source's emitter are left.
    EXPECT_EQ(pSystem->GetRefCount(), 2u);
}

// ------------------------------------------------------------------------------------------------
// Section

TEST_F(ObjectSfxAttributesTest, SectionVersionGateAndAFailingInstance)
{
    GFXParticleSystemInstance oEmitter;
    oEmitter.SetParticleSystem(pSystem);
    oEmitter.SetEmitterPosition(Vector3(1.0f, 0.0f, 0.0f));
    GFXParticleSystemInstance oLost;                                // no system: saved with an empty name, fails to load
    GFXPolygonTrailInstance oTrail;
    oTrail.SetPolygonTrail(pTrail);
    // The emitter count includes the middle record, which cannot load. Fields marked 25 exist from
    // that version on, so in older sections the data ends after the emitters.
    const std::vector<SectionField> t = {
        U8F("emitters", 3), BytesF("e0", Record(oEmitter)), BytesF("e1", Record(oLost)), BytesF("e2", Record(oEmitter)),
        U8F("trails", 1, 25), BytesF("t0", Record(oTrail), 25) };
    // 20 and 24 lie below the first version with trails, 25 is that version, and 52 is the one
    // Save is compared with further down.
    for (uint8_t v : { 20, 24, 25, 52 })
    {
        SCOPED_TRACE(int(v));
        Object *p = Make();
        ObjectSfxAttributes *a = p->GetSfxAttributes();
        a->CreateParticleEmitter(pSystem);                          // loading appends
        a->AddParticleAttractorField(0);
        MemoryFile m(SectionWriter::Section(t, v));
        ASSERT_TRUE(a->Load(m.f, v));
        // The failing record does not stop the load: the one behind it is still read, and the
        // section is used up to its end.
        EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
        // One emitter from before, plus three records less the one that fails. Index 2 is
        // therefore the last record, which the position check confirms.
        ASSERT_EQ(a->GetParticleEmitterCount(), 3u);
        EXPECT_EQ(a->GetParticleEmitterAt(2)->GetEmitterPosition(), Vector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(a->GetParticleEmitterAt(2)->GetEmitterParentTransform(), &p->GetTransform());
        a->GetParticleEmitterAt(2)->FlushPendingFields();
        EXPECT_EQ(a->GetParticleEmitterAt(2)->GetFieldCount(), 0u);  // loaded emitters get no fields
        ASSERT_EQ(a->GetPolygonTrailCount(), v > 24 ? 1u : 0u);
        if (v > 24) { EXPECT_EQ(a->GetPolygonTrailAt(0)->GetPolygonTrail(), pTrail); }
    }

    // Written back: both counts and the instances in order
    s->CreateParticleEmitter(pSystem)->SetEmitterPosition(Vector3(1.0f, 0.0f, 0.0f));
    s->CreatePolygonTrail(pTrail);
    MemoryFile out;
    ASSERT_TRUE(s->Save(out.f));
    // The attribute's emitter has a parent transform and the standalone one has none; that the
    // bytes agree shows the parent is not part of the record.
    EXPECT_EQ(out.Bytes(), SectionWriter::Section({ U8F("emitters", 1), BytesF("e0", Record(oEmitter)), U8F("trails", 1),
                                                    BytesF("t0", Record(oTrail)) }, 52).Data());

    // Short or empty sections keep what was read
    for (size_t iCut : { size_t(1), SectionWriter::Body(t, 52).Size() - 1 })
    {
        Object *p = Make();
        MemoryFile m(SectionWriter::Short(t, 52, iCut));
        // One case drops the last byte, while the other leaves a body of a single byte, the
        // emitter count. Both loads still return true, unlike those of the sensor attributes. At
        // most two emitters can appear, as one of the three records never loads.
        EXPECT_TRUE(p->GetSfxAttributes()->Load(m.f, 52));
        EXPECT_LE(p->GetSfxAttributes()->GetParticleEmitterCount(), 2u);
    }
    // A file with no bytes lacks even the size word, and that is what makes the load fail.
    MemoryFile none;
    EXPECT_FALSE(s->Load(none.f, 52));
}

TEST_F(ObjectSfxAttributesTest, SaveKeepsTheFirst255OfEachListWithAWarning)
{
    // One more than the single count byte of the record can express.
    for (int i = 0; i < 256; ++i) ASSERT_NE(s->CreateParticleEmitter(pSystem), nullptr);
    // Marks the emitter that must be dropped: after the reload, the last one at index 254 has to
    // sit at the origin and not at 9.
    s->GetParticleEmitterAt(255)->SetEmitterPosition(Vector3(9.0f));
    // The list is shared by the whole class, so it is emptied to make sure that the one warning
    // counted below comes from Save.
    ResourceSandbox::aWarnings.clear();
    MemoryFile out;
    ASSERT_TRUE(s->Save(out.f));
    ASSERT_EQ(ResourceSandbox::aWarnings.size(), 1u);
    EXPECT_NE(ResourceSandbox::aWarnings[0].find("255"), std::string::npos);
    // Guards the read of byte 4, which follows the four bytes of the size word and holds the
    // emitter count.
    ASSERT_GT(out.Bytes().size(), 5u);
    EXPECT_EQ(out.Bytes()[4], 255u);
    // Saving has left the offset behind the data, so it is set back before the same file is
    // loaded.
    out.f.Goto(0);
    Object *p = Make();
    ASSERT_TRUE(p->GetSfxAttributes()->Load(out.f, 52));
    ASSERT_EQ(p->GetSfxAttributes()->GetParticleEmitterCount(), 255u);
    EXPECT_EQ(p->GetSfxAttributes()->GetParticleEmitterAt(254)->GetEmitterPosition(), Vector3(0.0f));
    EXPECT_EQ(p->GetSfxAttributes()->GetPolygonTrailCount(), 0u);
}

TEST_F(ObjectSfxAttributesTest, FrameRunsEmittersAndReinitClearsTheDrawFlag)
{
    pSystem->SetParticleMaxCount(4);
    pSystem->SetParticleInitialyAlive(1.0f);
    // Three frames of 0.02 use up 0.06 of a lifetime of 10, so no particle ends during the test.
    pSystem->SetParticleLifeTime(10.0f);
    pSystem->SetSystemUseAutoStart(true);
    GFXParticleSystemInstance *e = s->CreateParticleEmitter(pSystem);
    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(s->SearchReferencedResources(Resource::kTypeParticleSystem, aRefs, false, false));
    EXPECT_EQ(aRefs.GetCount(), 1u);
    bool bDrawn = false;
    for (int i = 0; i < 3; ++i)
    {
        s->OnObjectRunOneFrame(0.02f);
        // Collected over all frames, because it is enough that one of them had something to draw.
        bDrawn |= s->SomethingToActuallyDraw();
    }
    EXPECT_TRUE(bDrawn);
    EXPECT_GT(e->GetParticleAliveCount(), 0u);
    // The emitter still had live particles just before, so the cleared flag comes from this call
    // and not from an emitter that ran dry.
    s->OnObjectReinit();
    EXPECT_FALSE(s->SomethingToActuallyDraw());
}

} // namespace
