// Light, occluder and reflector attributes with their record sections, and the data of the sfx,
// shape, sensor, collider and projector kinds.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace Corvane { namespace EngineCore {
// Fills containers and fields directly, so a test can set up data without first building and
// loading a section.
struct ObjectAttributesTestAccess
{
    // Adding to the array runs no code of the attributes, so the flag that reports an active
    // sensor has to be set by hand along with it.
    static void AddSensor( ObjectSensorAttributes &a )                  { a.aSensors.Add(ObjectSensorAttributes::Sensor()); a.iFlags |= ObjectSensorAttributes::kFlagAtLeastOneActive; }
    static void AddAttractor( ObjectSfxAttributes &a, uint8_t iShape )  { a.aAttractorFields.Add(GFXParticleAttractorField::Create(iShape)); }
    static void AddVortex( ObjectSfxAttributes &a )                     { a.aVortexFields.Add(GFXParticleVortexField::Create()); }
    static void AddTurbulence( ObjectSfxAttributes &a )                 { a.aTurbulenceFields.Add(GFXParticleTurbulenceField::Create()); }
    static void AddEmitter( ObjectSfxAttributes &a )                    { a.aParticleEmitters.Add(Memory::New<GFXParticleSystemInstance>()); }
    static void AddTrail( ObjectSfxAttributes &a )                      { a.aPolygonTrails.Add(Memory::New<GFXPolygonTrailInstance>()); }
    // As with the sensors, the flag and the array are two separate pieces of state that must be
    // changed together.
    static void AddCurve( ObjectShapeAttributes &a )                    { a.aCurves.Add(GFXCurve()); a.iFlags |= ObjectShapeAttributes::kFlagHasCurves; }
    static void AddGeomID( ObjectColliderAttributes &a, uint32_t i )    { a.aSceneStaticGeomIDs.Add(i); }
    // Stores the pointer without adding a reference. The caller must bring one of its own, because
    // for some map types the destructor releases it.
    static void SetMap( ObjectProjectorAttributes &a, uint8_t t, Resource *p ) { a.iMapType = t; a.pMap = p; }
};
}}

namespace {

using Access = ObjectAttributesTestAccess;
constexpr float kPi = 3.14159265358979f;

// Stands in for a file on disk. The empty form receives what Save writes, and the other form holds
// bytes prepared for Load.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // The position is set back to 0 after the bytes are added, so that Load starts at the
    // section's length.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Copies the whole content from offset 0, whatever the current position is, so the result
    // stays valid after the file is gone.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

GFXColor Color( uint32_t i )                                        { GFXColor c; c.SetR8G8B8A8(i); return c; }

void ExpectVector( const Vector3 &a, const Vector3 &b, float fTolerance = 1e-5f )
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

class ObjectAttributeKindsTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    // Holds one reference for each object from Make. A test that releases them early must also
    // clear the list, or TearDown would release them a second time.
    std::vector<Object *> aObjects;
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); }
    void TearDown( ) override
    {
        // Objects go before the kernel shuts down, since their factory belongs to it.
        for (Object *p : aObjects) p->Release();
        k.Shutdown();
    }
    Object *Make( uint32_t iType )
    {
        // The pointer handed back is borrowed: the list owns the reference, and a test must not
        // release it alone.
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        aObjects.push_back(p);
        return p;
    }
    // A child of the given scale under a parent of the given scale
    Object *MakeScaledChild( uint32_t iType, const Vector3 &vScale, const Vector3 &vParentScale )
    {
        Object *pParent = Make(Object::kTypeGroup);
        Object *pChild = Make(iType);
        pParent->GetTransform().SetScale(vParentScale);
        pChild->GetTransform().SetScale(vScale);
        EXPECT_TRUE(pParent->GetGroupAttributes()->AddSubObject(pChild, false));
        // The parent is updated first because the child's global scale is built from the parent's.
        pParent->Update(true);
        pChild->Update(true);
        return pChild;
    }
};

// ------------------------------------------------------------------------------------------------
// Light

TEST_F(ObjectAttributeKindsTest, LightDefaultsAndClamps)
{
    ObjectLightAttributes *l = Make(Object::kTypeLight)->GetLightAttributes();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetType(), 0u);
    EXPECT_EQ(l->GetClipMask().GetBits(), 1u);
    EXPECT_EQ(l->GetFlags(), 0u);
    EXPECT_EQ(l->GetColor().GetR8G8B8A8(), 0xFFFFFFFFu);
    EXPECT_EQ(l->GetComplexLinearAttenuation(), 1.0f);
    EXPECT_EQ(l->GetComplexSquareAttenuation(), 0.3f);
    EXPECT_EQ(l->GetComplexAttenuationCutoff(), 0.01f);
    EXPECT_EQ(l->GetRange(), 1.0f);
    // These three answers are derived from the flags: with no bit set, a light affects all of
    // them.
    EXPECT_TRUE(l->DoAffectAllObjects());
    EXPECT_TRUE(l->DoAffectObjects());
    EXPECT_TRUE(l->DoAffectTerrain());

    // Pairs a setter with its getter through member pointers, so one loop covers three values. A
    // negative attenuation ends at 0 and a cutoff of 0 ends at 0.01, while values in range, such
    // as 5, come back unchanged.
    struct Row { void (ObjectLightAttributes::*pSet)( float ); float (ObjectLightAttributes::*pGet)( ) const; float fIn, fOut; };
    const Row aRows[] = {
        { &ObjectLightAttributes::SetComplexLinearAttenuation, &ObjectLightAttributes::GetComplexLinearAttenuation, -2.0f, 0.0f },
        { &ObjectLightAttributes::SetComplexLinearAttenuation, &ObjectLightAttributes::GetComplexLinearAttenuation, 5.0f, 5.0f },
        { &ObjectLightAttributes::SetComplexSquareAttenuation, &ObjectLightAttributes::GetComplexSquareAttenuation, -1.0f, 0.0f },
        { &ObjectLightAttributes::SetComplexSquareAttenuation, &ObjectLightAttributes::GetComplexSquareAttenuation, 0.7f, 0.7f },
        { &ObjectLightAttributes::SetComplexAttenuationCutoff, &ObjectLightAttributes::GetComplexAttenuationCutoff, 0.0f, 0.01f },
        { &ObjectLightAttributes::SetComplexAttenuationCutoff, &ObjectLightAttributes::GetComplexAttenuationCutoff, 0.5f, 0.5f },
    };
    for (const Row &r : aRows)
    {
        (l->*r.pSet)(r.fIn);
        EXPECT_EQ((l->*r.pGet)(), r.fOut) << r.fIn;
    }
}

TEST_F(ObjectAttributeKindsTest, LightFlags)
{
    ObjectLightAttributes *l = Make(Object::kTypeLight)->GetLightAttributes();
    l->AffectParentOnly();
    EXPECT_EQ(l->GetFlags(), 0x8u);
    // Parent-only (0x8) and group-only (0x10) exclude each other: setting one clears the other, so
    // the flags read 0x10 here and not 0x18.
    l->AffectGroupOnly();
    EXPECT_EQ(l->GetFlags(), 0x10u);
    EXPECT_FALSE(l->DoAffectAllObjects());
    l->AffectParentOnly();
    EXPECT_EQ(l->GetFlags(), 0x8u);
    l->AffectAllObjects();
    EXPECT_EQ(l->GetFlags(), 0u);

    // bInverted marks the flags whose set bit means no: AffectObjects(true) clears 0x40 and
    // AffectObjects(false) sets it. For such a row the getter is expected to return false while
    // the bit is set.
    struct Row { void (ObjectLightAttributes::*pSet)( bool ); bool (ObjectLightAttributes::*pGet)( ) const; uint32_t iBit; bool bInverted; };
    const Row aRows[] = {
        { &ObjectLightAttributes::SetDynamic,                &ObjectLightAttributes::IsDynamic,              0x1,   false },
        { &ObjectLightAttributes::ProjectDynamicShadows,     &ObjectLightAttributes::DoProjectDynamicShadows, 0x2,  false },
        { &ObjectLightAttributes::SetActive,                 &ObjectLightAttributes::IsActive,               0x4,   false },
        { &ObjectLightAttributes::SetUseComplexAttenuation,  &ObjectLightAttributes::UseComplexAttenuation,  0x20,  false },
        { &ObjectLightAttributes::AffectObjects,             &ObjectLightAttributes::DoAffectObjects,        0x40,  true },
        { &ObjectLightAttributes::AffectTerrain,             &ObjectLightAttributes::DoAffectTerrain,        0x80,  true },
        { &ObjectLightAttributes::SetOnlyUseAttenuation,     &ObjectLightAttributes::DoUseAttenuationOnly,   0x100, false },
        { &ObjectLightAttributes::SetUseStrongerAttenuation, &ObjectLightAttributes::UseStrongerAttenuation, 0x200, false },
        { &ObjectLightAttributes::SetForcePerVertex,         &ObjectLightAttributes::GetForcePerVertex,      0x400, false },
    };
    // Each pass ends with its bit cleared again, so the comparison with iBit in the next row sees
    // that row's bit alone.
    for (const Row &r : aRows)
    {
        (l->*r.pSet)(r.bInverted);                                  // the bit clear
        EXPECT_EQ(l->GetFlags(), 0u) << std::hex << r.iBit;
        (l->*r.pSet)(!r.bInverted);                                 // the bit set
        EXPECT_EQ(l->GetFlags(), r.iBit);
        EXPECT_EQ((l->*r.pGet)(), !r.bInverted);
        (l->*r.pSet)(r.bInverted);
    }
}

TEST_F(ObjectAttributeKindsTest, LightRangeAndBoxFollowTheScaledParents)
{
    // The global scale is 2 times (1, 2, 3), which is (2, 4, 6). The expected range of 4 is both
    // the middle value and the mean of the three axes.
    Object *p = MakeScaledChild(Object::kTypeLight, Vector3(2.0f), Vector3(1.0f, 2.0f, 3.0f));
    ObjectLightAttributes *l = p->GetLightAttributes();
    EXPECT_FLOAT_EQ(l->GetRange(), 4.0f);
    // Attributes without an owner have no scale to read and fall back to a range of 1.
    ObjectLightAttributes oAlone;
    EXPECT_EQ(oAlone.GetRange(), 1.0f);

    Box b;
    l->SetType(ObjectLightAttributes::kTypeDirectional);
    // A directional light gives no box: the call returns false and leaves the box zero.
    EXPECT_FALSE(l->ComputeBoundingBox(b));
    EXPECT_TRUE(b.IsZero());
    l->SetType(ObjectLightAttributes::kTypePoint);
    // The move is given in global space, so the parent's scale does not stretch it. The light ends
    // up at (1, 2, 3), and a range of 4 gives -3 to 5 along X.
    p->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
    p->Update(true);
    ASSERT_TRUE(l->ComputeBoundingBox(b));
    ExpectVector(b.min, Vector3(-3.0f, -2.0f, -1.0f));
    ExpectVector(b.max, Vector3(5.0f, 6.0f, 7.0f));
}

TEST_F(ObjectAttributeKindsTest, LightCopyTakesEveryStoredValue)
{
    Object *a = Make(Object::kTypeLight), *b = Make(Object::kTypeLight);
    ObjectLightAttributes *s = a->GetLightAttributes();
    s->SetType(2);
    s->SetColor(Color(0x10203040u));
    // GetClipMask hands out a reference, so the mask is changed in place and needs no setter.
    s->GetClipMask().SetBits(6);
    s->SetActive(true);
    s->SetComplexLinearAttenuation(3.0f);
    s->SetComplexSquareAttenuation(4.0f);
    s->SetComplexAttenuationCutoff(0.5f);
    ObjectLightAttributes *d = b->GetLightAttributes();
    EXPECT_TRUE(d->Copy(a));
    EXPECT_EQ(d->GetType(), 2u);
    EXPECT_EQ(d->GetColor().GetR8G8B8A8(), 0x10203040u);
    EXPECT_EQ(d->GetClipMask().GetBits(), 6u);
    EXPECT_EQ(d->GetFlags(), 0x4u);
    EXPECT_EQ(d->GetComplexLinearAttenuation(), 3.0f);
    EXPECT_EQ(d->GetComplexSquareAttenuation(), 4.0f);
    EXPECT_EQ(d->GetComplexAttenuationCutoff(), 0.5f);
    EXPECT_TRUE(d->Copy(Make(Object::kTypeDummy)));                 // no light there: nothing changes
    EXPECT_EQ(d->GetType(), 2u);
}

// One stored section with the values expected after loading it as version v. Fields that a version
// does not store are listed with their defaults, such as 0.01 for the cutoff.
struct LightSection
{
    uint8_t     v;
    ByteWriter  w;
    uint16_t    iType, iMask;
    uint32_t    iFlags;
    float       fLinear, fSquare, fCutoff;
    bool        bCurrent;                                           // the bytes Save writes
};

std::vector<LightSection> LightSections( )
{
    std::vector<LightSection> a;
    {   // v17: a u32 type; complex attenuation dropped, made active
        // Only the low 16 bits of the type count, so 0xABCD0001 gives type 1. Flags 0x21 become
        // 0x5: 0x20 is dropped, 0x4 is added for active, and 0x1 stays. No attenuation values
        // follow, although 0x20 was stored.
        LightSection s{ 17, {}, 1, 1, 0x5, 1.0f, 0.3f, 0.01f, false };
        s.w.BeginSection().U32(0xABCD0001u).U32(0x11223344u).U32(0x21).EndSection();
        a.push_back(s);
    }
    {   // v30: two attenuation values, the cutoff kept
        // Unlike version 17, the flags are taken as stored: 0x20 survives and 0x4 is not added.
        LightSection s{ 30, {}, 2, 1, 0x20, 2.0f, 0.5f, 0.01f, false };
        s.w.BeginSection().U32(2).U32(0x11223344u).U32(0x20).F32(2.0f).F32(0.5f).EndSection();
        a.push_back(s);
    }
    {   // v44: still the u32 type
        // The upper half of the type word holds 7, but the mask is still expected to be 1: before
        // version 45 those bits are ignored and are not read as a mask.
        LightSection s{ 44, {}, 1, 1, 0x24, 3.0f, 0.25f, 0.01f, false };
        s.w.BeginSection().U32(0x00070001u).U32(0x11223344u).U32(0x24).F32(3.0f).F32(0.25f).EndSection();
        a.push_back(s);
    }
    {   // v45: type and clip mask as two u16
        // The same four bytes are now split, so the second half becomes the clip mask, here 3. The
        // cutoff is not stored yet.
        LightSection s{ 45, {}, 1, 3, 0x20, 3.0f, 0.25f, 0.01f, false };
        s.w.BeginSection().U16(1).U16(3).U32(0x11223344u).U32(0x20).F32(3.0f).F32(0.25f).EndSection();
        a.push_back(s);
    }
    {   // v52: the current form with the cutoff
        LightSection s{ 52, {}, 1, 3, 0x24, 3.0f, 0.25f, 0.5f, true };
        s.w.BeginSection().U16(1).U16(3).U32(0x11223344u).U32(0x24).F32(3.0f).F32(0.25f).F32(0.5f).EndSection();
        a.push_back(s);
    }
    {   // v52 without complex attenuation
        // Flags 0x1C5 do not contain 0x20, so the section ends right after them and the three
        // attenuation values keep their defaults.
        LightSection s{ 52, {}, 2, 1, 0x1C5, 1.0f, 0.3f, 0.01f, true };
        s.w.BeginSection().U16(2).U16(1).U32(0x11223344u).U32(0x1C5).EndSection();
        a.push_back(s);
    }
    return a;
}

TEST_F(ObjectAttributeKindsTest, LightSectionsOfEveryVersion)
{
    for (const LightSection &s : LightSections())
    {
        SCOPED_TRACE(int(s.v));
        ObjectLightAttributes *l = Make(Object::kTypeLight)->GetLightAttributes();
        MemoryFile m(s.w);
        ASSERT_TRUE(l->Load(m.f, s.v));
        // Load must use up exactly the whole section, or whatever comes next in a record would be
        // read from the wrong place.
        EXPECT_EQ(m.f.GetOffset(), s.w.Size());
        EXPECT_EQ(l->GetType(), s.iType);
        EXPECT_EQ(l->GetClipMask().GetBits(), s.iMask);
        EXPECT_EQ(l->GetColor().GetR8G8B8A8(), 0x11223344u);
        EXPECT_EQ(l->GetFlags(), s.iFlags);
        EXPECT_EQ(l->GetComplexLinearAttenuation(), s.fLinear);
        EXPECT_EQ(l->GetComplexSquareAttenuation(), s.fSquare);
        EXPECT_EQ(l->GetComplexAttenuationCutoff(), s.fCutoff);
        // Save writes only the current layout, so a byte comparison makes sense just for the
        // sections already in that form.
        if (!s.bCurrent) continue;
        MemoryFile o;
        ASSERT_TRUE(l->Save(o.f));
        EXPECT_EQ(o.Bytes(), s.w.Data());
    }
}

TEST_F(ObjectAttributeKindsTest, LightSaveNormalisesItsFlags)
{
    ObjectLightAttributes *l = Make(Object::kTypeLight)->GetLightAttributes();
    l->SetType(1);
    l->SetDynamic(true);
    l->ProjectDynamicShadows(true);
    l->SetUseComplexAttenuation(true);
    MemoryFile a;
    ASSERT_TRUE(l->Save(a.f));
    // Save changes the object itself, not only the bytes: the flags were 0x23 before the call. As
    // 0x20 is gone, no attenuation values are written either.
    EXPECT_EQ(l->GetFlags(), 0x3u);                                 // a dynamic light loses complex attenuation
    ByteWriter w;
    w.BeginSection().U16(1).U16(1).U32(0xFFFFFFFFu).U32(0x3).EndSection();
    EXPECT_EQ(a.Bytes(), w.Data());

    // The flags are now 0x2, and the next line makes them 0x22. The light is no longer dynamic, so
    // this time Save removes 0x2 and keeps 0x20.
    l->SetDynamic(false);
    l->SetUseComplexAttenuation(true);
    MemoryFile b;
    ASSERT_TRUE(l->Save(b.f));
    EXPECT_EQ(l->GetFlags(), 0x20u);                                // any other loses dynamic shadows
    // 4 bytes of section length, 12 for type, mask, colour and flags, and 12 for the three
    // attenuation floats: 28 in all.
    EXPECT_EQ(b.f.GetLength(), 4u + 12u + 12u);
}

TEST_F(ObjectAttributeKindsTest, ShortLightSectionsChangeNothing)
{
    ByteWriter aCases[3];
    aCases[0].BeginSection().U16(1).U16(1).U32(0x11223344u).EndSection();                  // no flags
    aCases[1].BeginSection().U16(1).U16(1).U32(0x11223344u).U32(0x20).F32(2.0f).EndSection(); // one value of three
    aCases[2].U32(100).U16(1);                                                              // size past the end
    // The first two cases hold a readable type and colour, yet the light keeps its defaults. Load
    // therefore has to check the whole section before it stores a single value.
    for (const ByteWriter &w : aCases)
    {
        ObjectLightAttributes *l = Make(Object::kTypeLight)->GetLightAttributes();
        MemoryFile m(w);
        EXPECT_FALSE(l->Load(m.f, 52));
        EXPECT_EQ(l->GetType(), 0u);
        EXPECT_EQ(l->GetFlags(), 0u);
        EXPECT_EQ(l->GetColor().GetR8G8B8A8(), 0xFFFFFFFFu);
        EXPECT_EQ(l->GetComplexLinearAttenuation(), 1.0f);
    }
}

// ------------------------------------------------------------------------------------------------
// Occluder

TEST_F(ObjectAttributeKindsTest, EmptyOccluderHasNoBoxAndSavesACountOfZero)
{
    ObjectOccluderAttributes *o = Make(Object::kTypeOccluder)->GetOccluderAttributes();
    Box b;
    EXPECT_FALSE(o->ComputeBoundingBox(b));
    EXPECT_TRUE(b.IsZero());
    MemoryFile m;
    ASSERT_TRUE(o->Save(m.f));
    ByteWriter w;
    // An empty occluder still writes a complete section, a length of 4 followed by the count, and
    // Save returns true.
    w.BeginSection().U32(0).EndSection();
    EXPECT_EQ(m.Bytes(), w.Data());
}

TEST_F(ObjectAttributeKindsTest, OccluderSectionAppendsToTheTrianglesHeld)
{
    ObjectOccluderAttributes *o = Make(Object::kTypeOccluder)->GetOccluderAttributes();
    // This triangle is added before loading, so it must keep index 0 and the loaded one must get
    // index 1.
    o->AddTriangle(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(o->GetLocalBoundingBox().IsZero());                 // adding does not update the box
    ByteWriter w;
    w.BeginSection().U32(1);
    // Nine floats make one triangle, three per point: (-1, 2, 0.5), (3, -4, 0) and (0, 0, 5).
    for (float f : { -1.0f, 2.0f, 0.5f, 3.0f, -4.0f, 0.0f, 0.0f, 0.0f, 5.0f }) w.F32(f);
    w.EndSection();
    MemoryFile m(w);
    ASSERT_TRUE(o->Load(m.f, 52));
    EXPECT_EQ(m.f.GetOffset(), w.Size());
    ASSERT_EQ(o->GetTriangleCount(), 2u);
    EXPECT_EQ(o->GetTrianglePoint1(0), Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(o->GetTrianglePoint0(1), Vector3(-1.0f, 2.0f, 0.5f));
    EXPECT_EQ(o->GetTrianglePoint2(1), Vector3(0.0f, 0.0f, 5.0f));
    // The box is updated by Load. Its lower corner takes the smallest value per axis, -1 from the
    // first point, -4 from the second and 0 from the second. The triangle added by hand lies
    // inside it.
    EXPECT_EQ(o->GetLocalBoundingBox().min, Vector3(-1.0f, -4.0f, 0.0f));
    EXPECT_EQ(o->GetLocalBoundingBox().max, Vector3(3.0f, 2.0f, 5.0f));

    MemoryFile s;
    ASSERT_TRUE(o->Save(s.f));
    ByteWriter e;
    e.BeginSection().U32(2);
    // Save writes the triangles in index order, the one added by hand first and the loaded one
    // second, 18 floats in all.
    for (float f : { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 2.0f, 0.5f, 3.0f, -4.0f, 0.0f, 0.0f, 0.0f, 5.0f }) e.F32(f);
    e.EndSection();
    EXPECT_EQ(s.Bytes(), e.Data());
}

TEST_F(ObjectAttributeKindsTest, OccluderCountBeyondTheSectionFailsWithoutReserving)
{
    // The section has room for 36 bytes, which is one triangle. A count of 2 would need 72, and
    // for the two large counts the product with 36 no longer fits 32 bits, so the count has to be
    // checked against the bytes left before anything is reserved.
    for (uint32_t n : { 2u, 0x7FFFFFFFu, 0xFFFFFFFFu })
    {
        ObjectOccluderAttributes *o = Make(Object::kTypeOccluder)->GetOccluderAttributes();
        ByteWriter w;
        // The word after the section marks where it ends. Even a failed Load must stop exactly in
        // front of it, at offset 44 of 48.
        w.BeginSection().U32(n).Fill(36).EndSection().U32(0xC0FFEE);
        MemoryFile m(w);
        EXPECT_FALSE(o->Load(m.f, 52)) << n;
        EXPECT_EQ(o->GetTriangleCount(), 0u);
        EXPECT_EQ(m.f.GetOffset(), w.Size() - 4);                   // at the section's end
    }
}

TEST_F(ObjectAttributeKindsTest, OccluderBoxTakesTheEightCornersThroughTheOwner)
{
    Object *p = Make(Object::kTypeOccluder);
    ObjectOccluderAttributes *o = p->GetOccluderAttributes();
    ByteWriter w;
    w.BeginSection().U32(1);
    for (float f : { 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 3.0f }) w.F32(f);
    w.EndSection();
    MemoryFile m(w);
    ASSERT_TRUE(o->Load(m.f, 52));
    // A quarter turn about Y swaps the X and Z extents, which makes a box that ignores the owner's
    // rotation easy to spot.
    p->GetTransform().Rotate(Vector3(0.0f, 1.0f, 0.0f), kPi * 0.5f, Transform::kParentSpace);
    p->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), Transform::kParentSpace);
    // The global transform is refreshed before the box is asked for, since both the attributes and
    // the check below go through it.
    p->Update(true);
    Box b;
    ASSERT_TRUE(o->ComputeBoundingBox(b));
    // Every corner of the local box (0,0,0)-(1,2,3) through the owner, and nothing more
    Vector3 vMin(FLT_MAX), vMax(-FLT_MAX);
    // The three low bits of i choose the far side on X, Y and Z, so i = 5 gives the corner (1, 0,
    // 3).
    for (int i = 0; i < 8; ++i)
    {
        Vector3 c((i & 1) ? 1.0f : 0.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 3.0f : 0.0f);
        p->GetTransform().LocalToGlobal(c, true, true, true, true);
        vMin.Set(std::min(vMin.x, c.x), std::min(vMin.y, c.y), std::min(vMin.z, c.z));
        vMax.Set(std::max(vMax.x, c.x), std::max(vMax.y, c.y), std::max(vMax.z, c.z));
    }
    ExpectVector(b.min, vMin);
    ExpectVector(b.max, vMax);
    EXPECT_NEAR(b.max.x - b.min.x, 3.0f, 1e-5f);                   // the turned box: depth along X
    EXPECT_NEAR(b.max.z - b.min.z, 1.0f, 1e-5f);
    EXPECT_NEAR(b.max.y - b.min.y, 2.0f, 1e-5f);
}

TEST_F(ObjectAttributeKindsTest, OccluderCopyEmptiesFirst)
{
    Object *a = Make(Object::kTypeOccluder), *b = Make(Object::kTypeOccluder);
    ByteWriter w;
    w.BeginSection().U32(1);
    // The values 0 to 8 fill the points (0, 1, 2), (3, 4, 5) and (6, 7, 8), so the last point is
    // also the upper corner of the box.
    for (int i = 0; i < 9; ++i) w.F32(float(i));
    w.EndSection();
    MemoryFile m(w);
    ASSERT_TRUE(a->GetOccluderAttributes()->Load(m.f, 52));
    ObjectOccluderAttributes *d = b->GetOccluderAttributes();
    d->AddTriangle(Vector3(9.0f), Vector3(9.0f), Vector3(9.0f));
    d->AddTriangle(Vector3(8.0f), Vector3(8.0f), Vector3(8.0f));
    // Copy replaces where Load appends: the two triangles already here go, and one remains.
    EXPECT_TRUE(d->Copy(a));
    ASSERT_EQ(d->GetTriangleCount(), 1u);
    EXPECT_EQ(d->GetTrianglePoint2(0), Vector3(6.0f, 7.0f, 8.0f));
    EXPECT_EQ(d->GetLocalBoundingBox().max, Vector3(6.0f, 7.0f, 8.0f));
    // The source has no occluder. Copy still returns true, but it has emptied the list by then,
    // whereas a light in the same case keeps its values.
    EXPECT_TRUE(d->Copy(Make(Object::kTypeDummy)));
    EXPECT_EQ(d->GetTriangleCount(), 0u);
}

// ------------------------------------------------------------------------------------------------
// Reflector

TEST_F(ObjectAttributeKindsTest, ReflectorDefaults)
{
    ObjectReflectorAttributes *r = Make(Object::kTypeReflector)->GetReflectorAttributes();
    EXPECT_EQ(r->GetFlags(), 0u);
    EXPECT_EQ(r->GetReflectionRenderMap(), nullptr);
    EXPECT_EQ(r->GetRefractionRenderMap(), nullptr);
    for (float f : { r->GetReflectionClipMax(), r->GetRefractionClipMax(), r->GetReflectionPlaneDistanceMax(), r->GetRefractionPlaneDistanceMax() })
        EXPECT_EQ(f, 1000.0f);
    for (GFXColor c : { r->GetReflectionClearColor(), r->GetRefractionClearColor(), r->GetReflectionFogColor(), r->GetRefractionFogColor() })
        EXPECT_EQ(c.GetR8G8B8A8(), 0x000000FFu);
    for (float f : { r->GetReflectionFogDensity(), r->GetRefractionFogDensity(), r->GetReflectionHeightFogLevel(), r->GetRefractionHeightFogLevel(),
                     r->GetReflectionDistanceFogStart(), r->GetRefractionDistanceFogStart() })
        EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(r->GetReflectionHeightFogDensityFactor(), 1.0f);
    EXPECT_EQ(r->GetRefractionHeightFogDensityFactor(), 1.0f);
    // Reflection and refraction have separate bits for each kind of fog, so these two setters
    // together give 0x9 and the reflection's distance fog stays off.
    r->SetRefractionUseDistanceFog(true);
    r->SetReflectionUseHeightFog(true);
    EXPECT_EQ(r->GetFlags(), 0x9u);
    EXPECT_TRUE(r->GetRefractionUseDistanceFog());
    EXPECT_FALSE(r->GetReflectionUseDistanceFog());
}

TEST_F(ObjectAttributeKindsTest, ReflectorMapsAreCountedAndReleased)
{
    GFXRenderMap *a = nullptr, *b = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&a));
    ASSERT_TRUE(GFXRenderMap::Create(&b));
    // Create leaves a count of 1 and this raises it to 2. The reflector will release one reference
    // for each slot, and the test keeps its own.
    a->AddRef();
    b->AddRef();                                                    // ours outlive the reflector
    {
        // The inner scope ends the reflector's life before the counts are read again, so its
        // destructor is covered too.
        ObjectReflectorAttributes r;
        r.SetReflectionRenderMap(a);
        EXPECT_EQ(a->GetRefCount(), 3u);
        r.SetReflectionRenderMap(a);                                // the same map changes nothing
        EXPECT_EQ(a->GetRefCount(), 3u);
        // Each slot counts for itself, so the same map in both slots holds two references and the
        // count goes from 3 to 4.
        r.SetRefractionRenderMap(a);
        EXPECT_EQ(a->GetRefCount(), 4u);
        // Replacing a map releases the old one: a falls back to 3, still held by the reflection
        // slot, and b rises to 3.
        r.SetRefractionRenderMap(b);
        EXPECT_EQ(a->GetRefCount(), 3u);
        EXPECT_EQ(b->GetRefCount(), 3u);
    }
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    // Each map is listed twice because two references are left on it, one from Create and one from
    // AddRef.
    for (GFXRenderMap *p : { a, a, b, b }) p->Release();
}

TEST_F(ObjectAttributeKindsTest, ReflectorSectionsOfEveryVersion)
{
    ResourceSandbox oSandbox;
    Resource *pWater = oSandbox.Factory().CreatePersistantResource(Resource::kTypeRenderMap, String("Pk/Water"));
    Resource *pDeep = oSandbox.Factory().CreatePersistantResource(Resource::kTypeRenderMap, String("Pk/Deep"));
    ASSERT_NE(pWater, nullptr);
    ASSERT_NE(pDeep, nullptr);
    // The sections store short names. With this pack name pushed, Water is found as Pk/Water. The
    // pack name has to be popped again before the test ends.
    k.PushPackName(String("Pk/"));

    {   // v27: one clip max for both, one map name
        ObjectReflectorAttributes *r = Make(Object::kTypeReflector)->GetReflectorAttributes();
        ByteWriter w;
        // The single 300 is used for both clip distances, while the single name goes to the
        // reflection only.
        w.BeginSection().F32(300.0f).Str("Water").EndSection();
        MemoryFile m(w);
        ASSERT_TRUE(r->Load(m.f, 27));
        EXPECT_EQ(m.f.GetOffset(), w.Size());
        EXPECT_EQ(r->GetReflectionClipMax(), 300.0f);
        EXPECT_EQ(r->GetRefractionClipMax(), 300.0f);
        EXPECT_EQ(r->GetReflectionRenderMap(), pWater);
        EXPECT_EQ(r->GetRefractionRenderMap(), nullptr);
    }
    {   // v30: both names, default colours and densities; an unresolved map is warned and kept
        Object *p = Make(Object::kTypeReflector);
        ObjectReflectorAttributes *r = p->GetReflectorAttributes();
        // The map and the fog level are set before loading, so the checks can show what a version
        // 30 section leaves alone.
        r->SetRefractionRenderMap(static_cast<GFXRenderMap *>(pDeep));
        r->SetReflectionHeightFogLevel(7.0f);
        ByteWriter w;
        // The one clip distance again serves both sides, but now there are two names, first the
        // reflection's and then the refraction's.
        w.BeginSection().F32(200.0f).Str("").Str("Missing").EndSection();
        MemoryFile m(w);
        ResourceSandbox::aWarnings.clear();
        ASSERT_TRUE(r->Load(m.f, 30));
        EXPECT_EQ(r->GetReflectionClipMax(), 200.0f);
        EXPECT_EQ(r->GetRefractionClipMax(), 200.0f);
        EXPECT_EQ(r->GetReflectionClearColor().GetR8G8B8A8(), 0x000000FFu);
        EXPECT_EQ(r->GetRefractionFogDensity(), 0.0f);
        EXPECT_EQ(r->GetReflectionRenderMap(), nullptr);
        // Load returns true in spite of the missing map, and the refraction slot keeps the one it
        // had.
        EXPECT_EQ(r->GetRefractionRenderMap(), pDeep);
        EXPECT_EQ(r->GetReflectionHeightFogLevel(), 7.0f);          // not stored before v34
        EXPECT_NE(std::find(ResourceSandbox::aWarnings.begin(), ResourceSandbox::aWarnings.end(),
                            std::string("Could not load render map : 'Missing'")), ResourceSandbox::aWarnings.end());
    }
    {   // v34: every field
        ObjectReflectorAttributes *r = Make(Object::kTypeReflector)->GetReflectorAttributes();
        ByteWriter w;
        // Values come in pairs, reflection first. The two fog levels stand at the very end, after
        // the names and the flags.
        w.BeginSection().F32(100.0f).F32(50.0f).U32(0x11111111u).U32(0x22222222u).U32(0x33333333u).U32(0x44444444u)
         .F32(0.25f).F32(0.5f).Str("Water").Str("Deep").U32(0xF).F32(-2.0f).F32(-3.0f).EndSection();
        MemoryFile m(w);
        ASSERT_TRUE(r->Load(m.f, 34));
        EXPECT_EQ(r->GetRefractionClipMax(), 50.0f);
        EXPECT_EQ(r->GetReflectionClearColor().GetR8G8B8A8(), 0x11111111u);
        EXPECT_EQ(r->GetRefractionClearColor().GetR8G8B8A8(), 0x22222222u);
        EXPECT_EQ(r->GetReflectionFogColor().GetR8G8B8A8(), 0x33333333u);
        EXPECT_EQ(r->GetRefractionFogColor().GetR8G8B8A8(), 0x44444444u);
        EXPECT_EQ(r->GetReflectionFogDensity(), 0.25f);
        EXPECT_EQ(r->GetRefractionFogDensity(), 0.5f);
        EXPECT_EQ(r->GetFlags(), 0xFu);
        EXPECT_EQ(r->GetReflectionHeightFogLevel(), -2.0f);
        EXPECT_EQ(r->GetRefractionHeightFogLevel(), -3.0f);
        EXPECT_EQ(r->GetReflectionRenderMap(), pWater);
        EXPECT_EQ(r->GetRefractionRenderMap(), pDeep);
    }
    k.PopPackName();
    // The objects are released early so that the counts below show whether each reference taken by
    // Load was given back. Clearing the list keeps TearDown from releasing them again.
    for (Object *p : aObjects) p->Release();
    aObjects.clear();
    // What remains is the reference from creation, which the test itself drops below.
    EXPECT_EQ(pWater->GetRefCount(), 1u);
    EXPECT_EQ(pDeep->GetRefCount(), 1u);
    pWater->Release();
    pDeep->Release();
}

TEST_F(ObjectAttributeKindsTest, ReflectorSaveWritesTheCurrentSection)
{
    ResourceSandbox oSandbox;
    Resource *pWater = oSandbox.Factory().CreatePersistantResource(Resource::kTypeRenderMap, String("Water"));
    ObjectReflectorAttributes *r = Make(Object::kTypeReflector)->GetReflectorAttributes();
    r->SetReflectionRenderMap(static_cast<GFXRenderMap *>(pWater));
    r->SetReflectionClipMax(100.0f);
    r->SetRefractionClipMax(50.0f);
    r->SetRefractionFogColor(Color(0x44444444u));
    r->SetReflectionFogDensity(0.25f);
    r->SetRefractionUseHeightFog(true);
    r->SetRefractionHeightFogLevel(-3.0f);
    r->SetReflectionHeightFogDensityFactor(9.0f);                   // not stored
    ByteWriter w;
    // Only the fields set above differ from the defaults: the flag for the refraction's height fog
    // is 0x2, and the untouched clear and fog colours are written as 0xFF.
    w.BeginSection().F32(100.0f).F32(50.0f).U32(0xFF).U32(0xFF).U32(0xFF).U32(0x44444444u)
     .F32(0.25f).F32(0.0f).Str("Water").Str("").U32(0x2).F32(0.0f).F32(-3.0f).EndSection();
    MemoryFile m;
    ASSERT_TRUE(r->Save(m.f));
    EXPECT_EQ(m.Bytes(), w.Data());

    ObjectReflectorAttributes *q = Make(Object::kTypeReflector)->GetReflectorAttributes();
    // Save leaves the position at the end of what it wrote, so the file is rewound before the
    // second reflector reads it.
    m.f.Goto(0);
    ASSERT_TRUE(q->Load(m.f, Object::kFileVersion));
    EXPECT_EQ(q->GetReflectionRenderMap(), pWater);
    // The first reflector held 9, but the factor does not travel through the file, so the second
    // one still has its default of 1.
    EXPECT_EQ(q->GetReflectionHeightFogDensityFactor(), 1.0f);
    // The reflectors hold references to the map, so they are released while the sandbox that
    // supplied it still exists.
    for (Object *p : aObjects) p->Release();
    aObjects.clear();
    pWater->Release();
}

TEST_F(ObjectAttributeKindsTest, ShortReflectorSectionsChangeNothing)
{
    ByteWriter aCases[3];
    aCases[0].BeginSection().F32(5.0f).F32(6.0f).EndSection();                  // v34 needs the colours
    aCases[1].BeginSection().F32(5.0f).U32(50).Chars("abc").EndSection();     // a name past the end
    // The 24 filled bytes stand for four colours and two fog densities. Names and flags are there
    // as well, and just the last two floats are lacking.
    aCases[2].BeginSection().F32(5.0f).F32(6.0f).Fill(24).Str("").Str("").U32(1).EndSection(); // no fog levels
    for (const ByteWriter &w : aCases)
    {
        ObjectReflectorAttributes *r = Make(Object::kTypeReflector)->GetReflectorAttributes();
        MemoryFile m(w);
        // Only the second case has the version 27 layout, a single float and a name, so it is
        // picked out by its address. The other two are read as version 34.
        EXPECT_FALSE(r->Load(m.f, &w == &aCases[1] ? 27 : 34));
        // Failure still moves the position to the end of the section, so a caller can go on with
        // the data behind it.
        EXPECT_EQ(m.f.GetOffset(), w.Size());
        // The leading 5 was readable in all three cases, so seeing 1000 here shows that values are
        // stored only once the section has proved complete.
        EXPECT_EQ(r->GetReflectionClipMax(), 1000.0f);
        EXPECT_EQ(r->GetFlags(), 0u);
    }
}

TEST_F(ObjectAttributeKindsTest, ReflectorPlaneAndBox)
{
    Object *p = Make(Object::kTypeReflector);
    ObjectReflectorAttributes *r = p->GetReflectorAttributes();
    p->GetTransform().SetScale(Vector3(3.0f, 2.0f, 1.0f));
    p->Update(true);
    Box b;
    ASSERT_TRUE(r->ComputeBoundingBox(b));
    // The unscaled reflector reaches 1 to each side. Scale 3 gives 3 times 3, or 9, along X, and
    // scale 2 gives 4 along Y. Z stays flat at 0.
    ExpectVector(b.min, Vector3(-9.0f, -4.0f, 0.0f));               // the scale counts twice
    ExpectVector(b.max, Vector3(9.0f, 4.0f, 0.0f));

    p->GetTransform().SetScale(Vector3(1.0f));
    p->GetTransform().Rotate(Vector3(1.0f, 0.0f, 0.0f), -kPi * 0.5f, Transform::kParentSpace);
    p->GetTransform().SetTranslation(Vector3(0.0f, 5.0f, 0.0f), Transform::kParentSpace);
    p->Update(true);
    const Plane oPlane = r->GetPlane();
    // The plane faces along the owner's negative Z axis. The axis is normalised so that the
    // distances below are in true units.
    const Vector3 n = -p->GetTransform().GetZAxis(Transform::kGlobalSpace).Normalized();
    ExpectVector(oPlane.normal, n);
    EXPECT_NEAR(oPlane.normal.Length(), 1.0f, 1e-6f);
    // The distance is the negated product of the normal and a point on the plane, so the owner's
    // position (0, 5, 0) itself measures 0.
    EXPECT_NEAR(oPlane.distance, -n.DotProduct(Vector3(0.0f, 5.0f, 0.0f)), 1e-5f);
    // The tested point differs from the owner's position by (3, 0, -2), so its signed distance is
    // the product of the normal with that difference.
    EXPECT_NEAR(oPlane.ComputePointDistance(Vector3(3.0f, 5.0f, -2.0f) + n * 0.0f), oPlane.normal.DotProduct(Vector3(3.0f, 0.0f, -2.0f)), 1e-5f);
}

TEST_F(ObjectAttributeKindsTest, ReflectorSearchListsRenderMapsOnly)
{
    ResourceSandbox oSandbox;
    Resource *pA = oSandbox.Factory().CreatePersistantResource(Resource::kTypeRenderMap, String("A"));
    Resource *pB = oSandbox.Factory().CreatePersistantResource(Resource::kTypeRenderMap, String("B"));
    Object *p = Make(Object::kTypeReflector);
    ObjectReflectorAttributes *r = p->GetReflectorAttributes();
    r->SetReflectionRenderMap(static_cast<GFXRenderMap *>(pA));
    r->SetRefractionRenderMap(static_cast<GFXRenderMap *>(pB));
    Array<ResourceRef, 0> aRefs;
    // The type works as a filter: neither map is a texture, so nothing is listed and the answer is
    // false.
    EXPECT_FALSE(r->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    EXPECT_EQ(aRefs.GetCount(), 0u);
    EXPECT_FALSE(r->SearchReferencedResources(Resource::kTypeRenderMap, aRefs, true, false));   // none modified
    EXPECT_TRUE(r->SearchReferencedResources(Resource::kTypeRenderMap, aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 2u);
    EXPECT_EQ(aRefs[0].GetName(), String("A"));
    EXPECT_EQ(aRefs[1].GetName(), String("B"));
    // The result tells whether something was added, not whether something was found. Both maps are
    // already in the array, so it is false.
    EXPECT_FALSE(r->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));  // already listed

    Object *q = Make(Object::kTypeReflector);
    r->SetReflectionHeightFogDensityFactor(4.0f);
    EXPECT_TRUE(q->GetReflectorAttributes()->Copy(p));
    EXPECT_EQ(q->GetReflectorAttributes()->GetRefractionRenderMap(), pB);
    // Copy takes the height fog factor along, although Save does not store it.
    EXPECT_EQ(q->GetReflectorAttributes()->GetReflectionHeightFogDensityFactor(), 4.0f);
    // One reference from creation and one from each of the two reflectors.
    EXPECT_EQ(pA->GetRefCount(), 3u);
    for (Object *o : aObjects) o->Release();
    aObjects.clear();
    pA->Release();
    pB->Release();
}

// ------------------------------------------------------------------------------------------------
// Sfx, shape, sensor, collider, projector

TEST_F(ObjectAttributeKindsTest, SfxFieldsReadTheirAddTimeDefaultsAndAreOwned)
{
    Object *p = Make(Object::kTypeSfx);
    ObjectSfxAttributes *s = p->GetSfxAttributes();
    EXPECT_FALSE(s->SomethingToActuallyDraw());
    EXPECT_EQ(s->GetParticleEmitterCount(), 0u);
    EXPECT_EQ(s->GetPolygonTrailCount(), 0u);
    EXPECT_EQ(s->GetParticleAttractorFieldCount(), 0u);
    EXPECT_EQ(s->GetParticleVortexFieldCount(), 0u);
    // The fields are added straight to the arrays, so the values read below are those their Create
    // functions gave them.
    Access::AddAttractor(*s, GFXParticleAttractorField::kShapePlane);
    Access::AddVortex(*s);
    Access::AddTurbulence(*s);
    Access::AddEmitter(*s);
    Access::AddTrail(*s);
    ASSERT_EQ(s->GetParticleAttractorFieldCount(), 1u);
    EXPECT_EQ(s->GetParticleAttractorFieldShapeType(0), 2u);
    EXPECT_EQ(s->GetParticleAttractorFieldStrength(0), 1.0f);
    EXPECT_EQ(s->GetParticleAttractorFieldLocalPlanePoint(0), Vector3(0.0f));
    EXPECT_EQ(s->GetParticleAttractorFieldLocalPlaneNormal(0), Vector3(0.0f));
    // These accessors return the same address: the point position and the first line bound share
    // one vector, and the second line bound and the plane normal share another. Writing one
    // therefore changes the other.
    EXPECT_EQ(&s->GetParticleAttractorFieldLocalPointPosition(0), &s->GetParticleAttractorFieldLocalLineBound0(0));
    EXPECT_EQ(&s->GetParticleAttractorFieldLocalLineBound1(0), &s->GetParticleAttractorFieldLocalPlaneNormal(0));
    ASSERT_EQ(s->GetParticleVortexFieldCount(), 1u);
    EXPECT_EQ(s->GetParticleVortexFieldStrength(0), 1.0f);
    EXPECT_EQ(s->GetParticleVortexFieldRadialPull(0), 1.0f);
    EXPECT_EQ(s->GetParticleVortexFieldRadialPullDamping(0), 0.05f);
    EXPECT_EQ(s->GetParticleVortexFieldAxialDrop(0), 1.0f);
    EXPECT_EQ(s->GetParticleVortexFieldAxialDropDamping(0), 0.05f);
    EXPECT_EQ(s->GetParticleVortexFieldOrbitalSpeed(0), 1.0f);
    EXPECT_EQ(s->GetParticleVortexFieldOrbitalSpeedDamping(0), 0.05f);
    EXPECT_EQ(s->GetParticleVortexFieldLocalPosition(0), Vector3(0.0f));
    EXPECT_EQ(s->GetParticleVortexFieldLocalDirection(0), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(s->GetParticleEmitterCount(), 1u);
    EXPECT_EQ(s->GetPolygonTrailCount(), 1u);
    Box b;
    EXPECT_TRUE(s->ComputeBoundingBox(b));                          // an emitter and a trail give a box
    p->DestroySfxAttributes();                                      // frees and releases all five (ASan checks)
    EXPECT_EQ(p->GetSfxAttributes(), nullptr);
}

TEST_F(ObjectAttributeKindsTest, ShapeSensorColliderAndProjectorData)
{
    ObjectShapeAttributes *sh = Make(Object::kTypeShape)->GetShapeAttributes();
    EXPECT_EQ(sh->GetFlags(), 0u);
    EXPECT_EQ(sh->GetMeshInstance(), nullptr);
    EXPECT_FALSE(sh->HasCurves());
    // Two curves are added so that index 1 is read below, which a mix-up with the first element
    // would not pass unnoticed in the count.
    Access::AddCurve(*sh);
    Access::AddCurve(*sh);
    EXPECT_TRUE(sh->HasCurves());
    EXPECT_EQ(sh->GetCurveCount(), 2u);
    EXPECT_EQ(sh->GetCurveAt(1).GetEndColor().GetR8G8B8A8(), 0xFFFFFFFFu);

    ObjectSensorAttributes *se = Make(Object::kTypeSensor)->GetSensorAttributes();
    EXPECT_FALSE(se->HasAtLeastOneActiveSensor());
    EXPECT_EQ(se->GetSensorCount(), 0u);
    // The sensor is default constructed, so the values checked next, such as type 2 and a sphere
    // shape, are the defaults of the Sensor type.
    Access::AddSensor(*se);
    EXPECT_TRUE(se->HasAtLeastOneActiveSensor());
    EXPECT_TRUE(se->IsSensorActiveAt(0));
    EXPECT_EQ(se->GetSensorIDAt(0), 0u);
    EXPECT_EQ(se->GetSensorTypeAt(0), 2u);
    EXPECT_EQ(se->GetSensorShapeTypeAt(0), ObjectSensorAttributes::kShapeSphere);
    EXPECT_EQ(se->GetSensorCollisionCategoryAt(0).GetBits(), 1u);
    EXPECT_EQ(se->GetSensorCollisionMaskAt(0).GetBits(), 1u);
    EXPECT_TRUE(se->GetSensorLocalBoxAt(0).IsZero());
    EXPECT_EQ(ObjectSensorAttributes::Sensor().fRadius, 1.0f);

    ObjectColliderAttributes *co = Make(Object::kTypeCollider)->GetColliderAttributes();
    EXPECT_EQ(co->GetFlags(), 0u);
    EXPECT_TRUE(co->IsEnabled());
    EXPECT_FALSE(co->GetDisableWhenObjectInactive());
    EXPECT_FALSE(co->GetAlwaysDisabled());
    // An ID near the top of the 32-bit range shows that it comes back whole, neither shortened nor
    // taken as a signed number.
    Access::AddGeomID(*co, 0xFFFFFFF0u);
    ASSERT_EQ(co->GetSceneStaticGeomIDCount(), 1u);
    EXPECT_EQ(co->GetSceneStaticGeomIDAt(0), 0xFFFFFFF0u);

    ObjectProjectorAttributes *pr = Make(Object::kTypeProjector)->GetProjectorAttributes();
    EXPECT_FALSE(pr->IsOrthographic());
    EXPECT_EQ(pr->GetClipMask().GetBits(), 1u);
    EXPECT_EQ(pr->GetBlendMode(), 0u);
    EXPECT_EQ(pr->GetMapType(), 0u);
    EXPECT_EQ(pr->GetClipMin(), 0.1f);
    EXPECT_EQ(pr->GetClipMax(), 50.0f);
    EXPECT_EQ(pr->GetAspect(), 1.0f);
    EXPECT_FLOAT_EQ(pr->GetPerspFov(), kPi / 6.0f);
    EXPECT_EQ(pr->GetOrthoSize(), 2.0f);
    EXPECT_EQ(pr->GetColor().GetR8G8B8A8(), 0x7F7F7FFFu);
    Matrix44 mPersp;
    // The horizontal angle is the aspect times the vertical one. The same expression is used as
    // input here because the next check compares the matrices bit by bit, where even a rounding
    // difference would fail.
    mPersp.CreatePersp(pr->GetAspect() * pr->GetPerspFov(), pr->GetPerspFov(), 0.1f, 50.0f, false);
    EXPECT_EQ(std::memcmp(pr->GetProjMatrix().e, mPersp.e, sizeof mPersp.e), 0);  // built on attach
    EXPECT_EQ(pr->GetMapAsUnknown(), nullptr);
    EXPECT_TRUE(pr->DoAffectAllObjects());
    EXPECT_TRUE(pr->DoAffectObjects());
    EXPECT_TRUE(pr->DoAffectTerrain());
    // As with lights, the later call wins, but the bits differ: group-only is 0x4 here and 0x10 on
    // a light.
    pr->AffectParentOnly();
    pr->AffectGroupOnly();
    EXPECT_EQ(pr->GetFlags(), 0x4u);
    pr->AffectObjects(false);
    pr->AffectTerrain(false);
    // Both refusals are stored as set bits, 0x8 and 0x10, and join the 0x4 already there: 0x1C.
    EXPECT_EQ(pr->GetFlags(), 0x1Cu);
    pr->AffectAllObjects();
    // Affecting all objects again clears only the parent and group choice. The two refusals stay,
    // which leaves 0x18.
    EXPECT_EQ(pr->GetFlags(), 0x18u);
}

TEST_F(ObjectAttributeKindsTest, ProjectorReleasesMapsOfTypesOneToFive)
{
    // Types 0 and 6 lie just outside the range whose maps are released, so both edges are covered.
    for (uint8_t t = 0; t <= 6; ++t)
    {
        GFXRenderMap *pMap = nullptr;
        ASSERT_TRUE(GFXRenderMap::Create(&pMap));
        // The count is now 2: one reference is handed to the projector by SetMap, and the other
        // keeps the map alive so that its count can still be read.
        pMap->AddRef();
        {
            ObjectProjectorAttributes a;
            Access::SetMap(a, t, pMap);
            // The pointer is returned as it is for each of the seven types, including those the
            // destructor does not release.
            EXPECT_EQ(a.GetMapAsRenderMap(), pMap);
        }
        // Types 1 to 5 give back one reference, leaving 1. For 0 and 6 both remain, and the test
        // drops the extra one itself before the final release.
        EXPECT_EQ(pMap->GetRefCount(), (t >= 1 && t <= 5) ? 1u : 2u) << int(t);
        while (pMap->GetRefCount() > 1) pMap->Release();
        pMap->Release();
    }
}

} // namespace
