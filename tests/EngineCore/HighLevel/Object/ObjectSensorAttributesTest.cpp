// Sensor attributes: the sensor list and its activation, local and global shapes, the bounding
// box, copies and the record section.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace {

// Puts an object's sensor attributes to work on a running client kernel and reads the results back
// through the same attribute. Objects come from the fixture's helper, which remembers them so that
// they are released before the kernel stops. Records are built in memory, either from a table of
// fields with version ranges or from literal hex, and handed to Load through a File that lives in
// memory. The same field table can thus be written out for several record versions, and cut or
// patched for the refusal cases.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // The offset goes back to 0 after the bytes are added, so that Load starts at the section's
    // size word.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Copies from the start of the stream whatever the current offset, so it can be called
    // straight after Save.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// For results that went through a rotation, where 1.5707964 is only near a quarter turn; values
// that are merely scaled or loaded are compared exactly instead.
void ExpectVector( const Vector3 &a, const Vector3 &b, float fTolerance = 1e-4f )
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// The fields of one sensor as records of each version hold them
void SensorFields( std::vector<SectionField> &a, uint8_t iID, uint8_t iShape, float fRadius )
{
    // Fields are pushed in record order. The four bytes, two vectors and radius ahead of the first
    // string take 4 + 24 + 4 = 32 bytes, and the patched offset in
    // CountsLargerThanTheSectionAreRefused relies on that.
    a.push_back(U8F("reserved", 0));
    a.push_back(U8F("id", iID));
    a.push_back(U8F("type", 2));
    a.push_back(U8F("shape", iShape));
    Vec3F(a, "min", 1.0f, 2.0f, 3.0f);
    Vec3F(a, "max", 4.0f, 5.0f, 6.0f);
    a.push_back(F32F("radius", fRadius));
    // The trailing numbers are the first and last record version that hold the field: this string
    // goes up to 15, the next is in 12 alone, and the two 16-bit values start at 50. A version 52
    // sensor has no string and takes 32 + 4 = 36 bytes.
    a.push_back(StrF("old", "abc", 0, 15));
    a.push_back(StrF("old2", "de", 12, 12));
    a.push_back(U16F("category", 0x0F, 50));
    a.push_back(U16F("mask", 0xF0, 50));
}

class ObjectSensorAttributesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::vector<Object *> aObjects;
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); }
    void TearDown( ) override
    {
        // The objects come from the kernel's factory, so they go before Shutdown. Last made goes
        // first, which releases a sub-object before the group that was made ahead of it.
        for (auto it = aObjects.rbegin(); it != aObjects.rend(); ++it) (*it)->Release();
        k.Shutdown();
    }
    // The object is noted for release here, so a test can chain Make()->GetSensorAttributes() and
    // keep only the attribute pointer.
    Object *Make( uint32_t iType = Object::kTypeSensor )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        aObjects.push_back(p);
        return p;
    }
};

} // namespace

TEST_F(ObjectSensorAttributesTest, CreatedSensorsAndActivation)
{
    ObjectSensorAttributes *s = Make()->GetSensorAttributes();
    // A value no index here can have, so that the check for 0 proves CreateSensor wrote it.
    uint32_t i = 99;
    ASSERT_TRUE(s->CreateSensor(i));
    EXPECT_EQ(i, 0u);
    // Other tests lean on these defaults: the sphere of radius 1 becomes radius 2 in the bounding
    // box test, and category and mask of 1 are what records before version 50 load with.
    EXPECT_TRUE(s->IsSensorActiveAt(0));
    EXPECT_EQ(s->GetSensorShapeTypeAt(0), ObjectSensorAttributes::kShapeSphere);
    EXPECT_EQ(s->GetSensorTypeAt(0), 2u);
    EXPECT_EQ(s->GetSensorLocalSphereAt(0).GetRadius(), 1.0f);
    EXPECT_EQ(s->GetSensorCollisionCategoryAt(0).GetBits(), 1u);
    EXPECT_EQ(s->GetSensorCollisionMaskAt(0).GetBits(), 1u);
    ASSERT_TRUE(s->CreateSensor(i));
    ASSERT_TRUE(s->CreateSensor(i));

    // (sensor, active) steps and the "any active" bit after each
    struct Step { uint32_t i; bool b; bool bAny; };
    // All three sensors start active. Turning off 0 and 1 leaves the bit set, and turning off 2
    // clears it. Later 1 is turned on twice, then 2 on and 1 off: the bit stays because 2 is still
    // active, and the repeated call changes nothing.
    const Step aSteps[] = {
        { 0, false, true }, { 1, false, true }, { 2, false, false },    // the last active of three
        { 1, true, true }, { 1, true, true }, { 2, true, true }, { 1, false, true },
        { 7, true, true },                                              // past the count: nothing
    };
    for (const Step &r : aSteps)
    {
        s->SetSensorActiveAt(r.i, r.b);
        // Step 7 has no sensor to read back, so for it only the shared bit is checked.
        if (r.i < 3) { EXPECT_EQ(s->IsSensorActiveAt(r.i), r.b); }
        EXPECT_EQ(s->HasAtLeastOneActiveSensor(), r.bAny) << r.i << r.b;
    }
    // One sensor left and deactivated: the bit is cleared without a search
    s->DestroySensorAt(0);
    s->DestroySensorAt(0);
    // Past the count, so nothing goes: three sensors less the two removed above leave one.
    s->DestroySensorAt(5);
    ASSERT_EQ(s->GetSensorCount(), 1u);
    s->SetSensorActiveAt(0, false);
    EXPECT_FALSE(s->HasAtLeastOneActiveSensor());
    s->SetSensorIDAt(3, 9);                                         // past the count: nothing
    s->SetSensorShapeTypeAt(3, 2);
    s->SetSensorLocalBoxAt(3, Box(Vector3(1.0f), Vector3(2.0f)));
    s->DestroyAllSensors();
    EXPECT_EQ(s->GetSensorCount(), 0u);
}

TEST_F(ObjectSensorAttributesTest, CopiedSensorsCarryTheirFieldsAndMoveTheCentre)
{
    Object *pSource = Make();
    ObjectSensorAttributes *src = pSource->GetSensorAttributes();
    uint32_t i = 0;
    ASSERT_TRUE(src->CreateSensor(i));
    src->SetSensorIDAt(0, 7);
    src->SetSensorTypeAt(0, 3);
    src->SetSensorShapeTypeAt(0, ObjectSensorAttributes::kShapeBox);
    src->SetSensorLocalBoxAt(0, Box(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f)));
    // Category and mask are changed through what the getters return. The two values differ, so a
    // copy that swapped them would fail.
    src->GetSensorCollisionCategoryAt(0).SetBits(0x12);
    src->GetSensorCollisionMaskAt(0).SetBits(0x34);
    src->SetSensorActiveAt(0, false);

    ObjectSensorAttributes *s = Make()->GetSensorAttributes();
    EXPECT_FALSE(s->CreateSensor(i, pSource, 1, nullptr));         // no such source sensor
    EXPECT_FALSE(s->CreateSensor(i, Make(Object::kTypeShape), 0, nullptr));
    // The matrix acts on the copy alone; the source keeps its minimum of (1, 2, 3), which the Copy
    // check at the end reads back without the shift of 10.
    Matrix44 m;
    m.CreateTranslation(10.0f, 0.0f, 0.0f);
    ASSERT_TRUE(s->CreateSensor(i, pSource, 0, &m));
    EXPECT_EQ(s->GetSensorIDAt(i), 7u);
    EXPECT_EQ(s->GetSensorTypeAt(i), 3u);
    EXPECT_EQ(s->GetSensorShapeTypeAt(i), ObjectSensorAttributes::kShapeBox);
    EXPECT_FALSE(s->IsSensorActiveAt(i));                           // the copied flags byte ...
    EXPECT_TRUE(s->HasAtLeastOneActiveSensor());                    // ... while the attribute's bit is set
    EXPECT_EQ(s->GetSensorLocalBoxAt(i).min, Vector3(11.0f, 2.0f, 3.0f));   // as a point
    EXPECT_EQ(s->GetSensorLocalBoxAt(i).max, Vector3(4.0f, 5.0f, 6.0f));    // unchanged
    EXPECT_EQ(s->GetSensorCollisionCategoryAt(i).GetBits(), 0x12u);
    EXPECT_EQ(s->GetSensorCollisionMaskAt(i).GetBits(), 0x34u);

    // A second sensor in the target: if Copy appended, the count after it would be 3 instead of 1.
    ASSERT_TRUE(s->CreateSensor(i));
    EXPECT_TRUE(s->Copy(pSource));                                  // empties first
    ASSERT_EQ(s->GetSensorCount(), 1u);
    EXPECT_EQ(s->GetSensorLocalBoxAt(0).min, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(s->IsSensorActiveAt(0));
}

TEST_F(ObjectSensorAttributesTest, GlobalShapesUnderScaleRotationAndParents)
{
    Object *pParent = Make(Object::kTypeGroup);
    Object *p = Make();
    pParent->GetTransform().SetTranslation(Vector3(0.0f, 100.0f, 0.0f), Transform::kParentSpace);
    // Attached before its transform is set, so the parent-space values below are relative to the
    // group at Y 100.
    ASSERT_TRUE(pParent->GetGroupAttributes()->AddSubObject(p, false));
    Transform &t = p->GetTransform();
    t.SetTranslation(Vector3(1.0f, 0.0f, 0.0f), Transform::kParentSpace);
    t.SetScale(Vector3(2.0f, 4.0f, 6.0f));
    // A quarter turn about Z. It turns the axes but leaves the translation at (1, 0, 0), from
    // which the expected centre below starts.
    t.Rotate(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f, Transform::kParentSpace);
    // The group goes first, because the sub-object's global position includes the group's 100 on
    // Y.
    pParent->Update(true);
    p->Update(true);
    ObjectSensorAttributes *s = p->GetSensorAttributes();
    uint32_t i = 0;
    ASSERT_TRUE(s->CreateSensor(i));
    s->SetSensorLocalSphereAt(0, Sphere(Vector3(1.0f, 0.0f, 0.0f), 1.0f));

    // Radius times the mean scale; centre scaled, turned a quarter about Z like the owner's X axis
    const Sphere g = s->GetSensorSphereAt(0);
    // The mean scale is (2 + 4 + 6) / 3 = 4, times the local radius 1.
    EXPECT_FLOAT_EQ(g.GetRadius(), 4.0f);
    const Vector3 vX = t.GetXAxis(Transform::kGlobalSpace);
    // The local centre (1, 0, 0) is doubled by the X scale and laid along the owner's global X
    // axis, starting at the global position (1, 100, 0). Taking the axis from the transform keeps
    // the check independent of the turn's direction; the next line makes sure that it really was a
    // quarter turn.
    ExpectVector(g.GetCenter(), Vector3(1.0f, 100.0f, 0.0f) + vX * 2.0f);
    EXPECT_NEAR(std::fabs(vX.y), 1.0f, 1e-5f);

    s->SetSensorLocalBoxAt(0, Box(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 2.0f, 3.0f)));
    const Box b = s->GetSensorLocalBoxScaledAt(0);
    // Each axis has its own scale and no rotation or translation enters: the maximum (1, 2, 3)
    // becomes (1 * 2, 2 * 4, 3 * 6).
    EXPECT_EQ(b.min, Vector3(-2.0f, -4.0f, -6.0f));
    EXPECT_EQ(b.max, Vector3(2.0f, 8.0f, 18.0f));

    const Cylinder c = s->GetSensorCylinderAt(17);                 // the index is not used
    EXPECT_FLOAT_EQ(c.GetRadius(), 2.0f);
    EXPECT_NEAR(c.GetLength(), 6.0f, 1e-5f);
    ExpectVector(c.GetCenter(), Vector3(1.0f, 0.0f, 0.0f));         // the local translation
}

TEST_F(ObjectSensorAttributesTest, BoundingBoxOverEverySensor)
{
    Object *p = Make();
    Transform &t = p->GetTransform();
    t.SetTranslation(Vector3(10.0f, 0.0f, 0.0f), Transform::kParentSpace);
    t.SetScale(Vector3(2.0f, 2.0f, 2.0f));
    t.Rotate(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f, Transform::kParentSpace);
    p->Update(true);
    ObjectSensorAttributes *s = p->GetSensorAttributes();
    Box b(Vector3(7.0f), Vector3(7.0f));
    EXPECT_FALSE(s->ComputeBoundingBox(b));                         // no sensor: untouched
    EXPECT_EQ(b.min, Vector3(7.0f));

    uint32_t i = 0;
    ASSERT_TRUE(s->CreateSensor(i));                                // sphere radius 1 at the origin: radius 2
    ASSERT_TRUE(s->CreateSensor(i));
    s->SetSensorShapeTypeAt(1, ObjectSensorAttributes::kShapeBox);  // a box along local X, scaled 2: 0..4 by -1..1 by -1..1
    s->SetSensorLocalBoxAt(1, Box(Vector3(0.0f, -0.5f, -0.5f), Vector3(2.0f, 0.5f, 0.5f)));
    s->SetSensorActiveAt(1, false);                                 // inactive sensors count too
    ASSERT_TRUE(s->CreateSensor(i));
    s->SetSensorShapeTypeAt(2, 9);                                  // unknown shapes do not
    // Were shape 9 taken for a sphere, a centre this far out would push the maximum well past 12.
    s->SetSensorLocalSphereAt(2, Sphere(Vector3(100.0f), 1.0f));
    // The sphere about (10, 0, 0) spans 8 to 12 on X and -2 to 2 on Y and Z. The turned box spans
    // only 9 to 11 on X and -1 to 1 on Z, but reaches 4 along Y, so it widens the result on one
    // side of Y alone.
    ASSERT_TRUE(s->ComputeBoundingBox(b));
    // The box turned a quarter about Z: local X along global +-Y
    const Vector3 vX = t.GetXAxis(Transform::kGlobalSpace);
    // Minimum and maximum with 0 cover both signs of the axis, so the expected box holds whichever
    // way the turn goes.
    const float y0 = std::min(0.0f, vX.y * 4.0f), y1 = std::max(0.0f, vX.y * 4.0f);
    ExpectVector(b.min, Vector3(8.0f, std::min(-2.0f, y0), -2.0f));
    ExpectVector(b.max, Vector3(12.0f, std::max(2.0f, y1), 2.0f));
}

TEST_F(ObjectSensorAttributesTest, SectionOfEachVersion)
{
    struct Row { uint8_t v; uint16_t iCategory, iMask; };
    // The rows stand on both sides of each change in the field table: 12 has both strings, 13 and
    // 15 have one, 16 and 49 have none, and 50 is the first with category and mask. Below 50 the
    // expected bits are the defaults of a new sensor.
    const Row aRows[] = { { 12, 1, 1 }, { 13, 1, 1 }, { 15, 1, 1 }, { 16, 1, 1 }, { 49, 1, 1 }, { 50, 0x0F, 0xF0 }, { 52, 0x0F, 0xF0 } };
    std::vector<SectionField> t = { U32F("count", 2) };
    SensorFields(t, 3, 1, 0.5f);
    SensorFields(t, 4, 2, 0.75f);
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.v));
        ObjectSensorAttributes *s = Make()->GetSensorAttributes();
        uint32_t i = 0;
        ASSERT_TRUE(s->CreateSensor(i));                            // kept: loaded sensors are appended
        // With the earlier sensor off, the shared bit can only come from the loaded ones.
        s->SetSensorActiveAt(0, false);
        const ByteWriter w = SectionWriter::Section(t, r.v);
        MemoryFile m(w);
        EXPECT_TRUE(s->Load(m.f, r.v));
        // A string that was skipped wrongly, or not at all, would show up here as a different
        // offset.
        EXPECT_EQ(m.f.GetOffset(), w.Size());
        ASSERT_EQ(s->GetSensorCount(), 3u);
        EXPECT_TRUE(s->HasAtLeastOneActiveSensor());
        EXPECT_EQ(s->GetSensorIDAt(1), 3u);
        EXPECT_EQ(s->GetSensorIDAt(2), 4u);
        EXPECT_EQ(s->GetSensorShapeTypeAt(2), 2u);
        EXPECT_TRUE(s->IsSensorActiveAt(1) && s->IsSensorActiveAt(2));
        EXPECT_EQ(s->GetSensorLocalBoxAt(2).max, Vector3(4.0f, 5.0f, 6.0f));
        EXPECT_EQ(s->GetSensorLocalSphereAt(2).GetRadius(), 0.75f);
        EXPECT_EQ(s->GetSensorCollisionCategoryAt(1).GetBits(), r.iCategory);
        EXPECT_EQ(s->GetSensorCollisionMaskAt(2).GetBits(), r.iMask);
    }
}

TEST_F(ObjectSensorAttributesTest, Version52SectionReadsAndWritesBackByteForByte)
{
    ByteWriter w;
    // The size word does not count itself: 4 bytes of count and two sensors of 36 bytes make 76.
    w.Hex("4C 00 00 00"                                             // 76 bytes
          "02 00 00 00"                                             // two sensors
          "00 03 02 01  00 00 80 3F 00 00 00 40 00 00 40 40  00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 3F  0F 00 F0 00"
          "00 04 05 02  00 00 80 BF 00 00 80 BF 00 00 80 BF  00 00 80 3F 00 00 80 3F 00 00 80 3F  00 00 80 3F  01 00 FF FF");
    ObjectSensorAttributes *s = Make()->GetSensorAttributes();
    MemoryFile m(w);
    ASSERT_TRUE(s->Load(m.f, 52));
    ASSERT_EQ(s->GetSensorCount(), 2u);
    // One vector of the record serves both shapes: it is read here as a sphere centre and, for the
    // second sensor, as the minimum of a box.
    EXPECT_EQ(s->GetSensorLocalSphereAt(0).GetCenter(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s->GetSensorLocalSphereAt(0).GetRadius(), 0.5f);
    EXPECT_EQ(s->GetSensorTypeAt(1), 5u);
    EXPECT_EQ(s->GetSensorLocalBoxAt(1).min, Vector3(-1.0f));
    EXPECT_EQ(s->GetSensorCollisionMaskAt(1).GetBits(), 0xFFFFu);
    s->SetSensorActiveAt(1, false);                                 // the active bit is not stored
    MemoryFile o;
    ASSERT_TRUE(s->Save(o.f));
    EXPECT_EQ(o.Bytes(), w.Data());
}

TEST_F(ObjectSensorAttributesTest, CountsLargerThanTheSectionAreRefused)
{
    std::vector<SectionField> t = { U32F("count", 1) };
    SensorFields(t, 3, 1, 0.5f);
    struct Row { const char *pName; ByteWriter w; bool bResult; uint32_t iCount; };
    // The patch offset 4 + 4 + 32 passes the size word, the count and the fields ahead of the
    // first string, and so lands on the start of that string. A count of 2 over the data of one
    // sensor leaves none behind, not even the complete one. The last two rows differ in the count
    // word: a section without it fails, while a stored 0 succeeds.
    const Row aRows[] = {
        { "count of 2^32 - 1", SectionWriter::Section(SectionWriter::With(t, "count", 0xFFFFFFFFu), 52), false, 0 },
        { "count of 2", SectionWriter::Section(SectionWriter::With(t, "count", 2), 52), false, 0 },
        { "old string past the section", SectionWriter::Section(SectionWriter::With(t, "count", 1), 13).PatchU32(4 + 4 + 32, 0x10000u), false, 0 },
        { "cut in the mask", SectionWriter::Short(t, 52, 1), false, 0 },
        { "past the record", SectionWriter::Oversized(t, 52, 4), false, 0 },
        { "no count", ByteWriter().U32(0), false, 0 },
        { "zero count", ByteWriter().U32(4).U32(0), true, 0 },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        ObjectSensorAttributes *s = Make()->GetSensorAttributes();
        MemoryFile m(r.w);
        // The row's name also picks the version: only the string case starts with 'o', and it
        // needs version 13, where that string still exists. A new row whose name starts with 'o'
        // would be loaded as 13 too.
        EXPECT_EQ(s->Load(m.f, r.pName[0] == 'o' ? 13 : 52), r.bResult);
        EXPECT_EQ(s->GetSensorCount(), r.iCount);
        EXPECT_FALSE(s->HasAtLeastOneActiveSensor());
        // A refused load may stop early, but it must not run beyond the data.
        EXPECT_LE(m.f.GetOffset(), r.w.Size());
    }
}
