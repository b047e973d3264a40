/*
 * Stores an object's sensors in one array and derives their global shapes from the owner's
 * transform. Edits that change a shape or remove a sensor go through BoundingVolumesChanged, which
 * makes the owner drop its cached bounds; ComputeBoundingBox then rebuilds them from the sphere
 * and scaled-box getters. A list-wide flag sums up the active bits, so asking whether any sensor
 * is active needs no scan. Load and Save move the list through a section of the object record,
 * while Copy and the second CreateSensor take sensors from another object.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

// Without an owner there are no bounds to refresh, so edits made before the list is attached pass
// through here with no effect.
void ObjectSensorAttributes::BoundingVolumesChanged( )
{
    if (Object *pOwner = GetObject()) pOwner->InvalidateBoundingVolumes(false);
}

bool ObjectSensorAttributes::CreateSensor( uint32_t &iIndex )
{
    iIndex = aSensors.Add(Sensor());
    if (iIndex == aSensors.kInvalidIndex) return false;
    // A default Sensor starts active, so the list flag can be raised without a scan.
    iFlags |= kFlagAtLeastOneActive;
    return true;
}

// On a missing source or a source index past its count, this returns false before iIndex is
// written; when the array is full, iIndex holds the invalid index.
bool ObjectSensorAttributes::CreateSensor( uint32_t &iIndex, const Object *pSource, uint32_t iSourceIndex, const Matrix44 *pMatrix )
{
    const ObjectSensorAttributes *p = pSource ? pSource->GetSensorAttributes() : nullptr;
    if (p == nullptr || iSourceIndex >= p->GetSensorCount()) return false;
    const Sensor oSource = p->aSensors[iSourceIndex];               // a copy: the source may be this list
    if (!CreateSensor(iIndex)) return false;
    // This reference is taken after the add, because growing the array may move its elements.
    Sensor &s = aSensors[iIndex];
    s = oSource;
    // The minimum is the sphere centre: it moves as a point; the maximum is copied as it is.
    if (pMatrix) s.oLocalBox.min = pMatrix->TransformVector34(oSource.oLocalBox.min);
    return true;
}

// After a removal, sensor indices kept by callers from i upwards may name another sensor or none.
void ObjectSensorAttributes::DestroySensorAt( uint32_t i )
{
    if (i < aSensors.GetCount()) aSensors.RemoveAt(i);
    BoundingVolumesChanged();
}

void ObjectSensorAttributes::DestroyAllSensors( )
{
    while (!aSensors.IsEmpty())
    {
        aSensors.RemoveAt(0);
        BoundingVolumesChanged();
    }
}

void ObjectSensorAttributes::SetSensorIDAt( uint32_t i, uint8_t iID )
{
    if (i < aSensors.GetCount()) aSensors[i].iID = iID;
}

void ObjectSensorAttributes::SetSensorTypeAt( uint32_t i, uint8_t iType )
{
    if (i < aSensors.GetCount()) aSensors[i].iType = iType;
}

// The value is stored unchecked. ComputeBoundingBox skips a sensor whose shape is neither sphere
// nor box.
void ObjectSensorAttributes::SetSensorShapeTypeAt( uint32_t i, uint8_t iShapeType )
{
    if (i >= aSensors.GetCount()) return;
    aSensors[i].iShapeType = iShapeType;
    BoundingVolumesChanged();
}

// Bounds are not invalidated here, since ComputeBoundingBox counts inactive sensors too.
void ObjectSensorAttributes::SetSensorActiveAt( uint32_t i, bool bActive )
{
    // The range test must come first: IsSensorActiveAt indexes the array without a check.
    if (i >= aSensors.GetCount() || IsSensorActiveAt(i) == bActive) return;
    if (bActive)
    {
        aSensors[i].iFlags |= kSensorFlagActive;
        iFlags |= kFlagAtLeastOneActive;
        return;
    }
    aSensors[i].iFlags &= uint8_t(~kSensorFlagActive);
    // The flag is dropped, then raised again if another sensor is still active. With sensors A and
    // B active, switching A off clears it and the loop finds B and restores it; a lone sensor
    // needs no scan.
    iFlags &= ~kFlagAtLeastOneActive;
    if (aSensors.GetCount() > 1)
        for (const Sensor &s : aSensors)
            if (s.iFlags & kSensorFlagActive) { iFlags |= kFlagAtLeastOneActive; break; }
}

// Writes the box minimum and the radius but not the shape type, so a box sensor stays a box until
// SetSensorShapeTypeAt is called.
void ObjectSensorAttributes::SetSensorLocalSphereAt( uint32_t i, const Sphere &s )
{
    if (i >= aSensors.GetCount()) return;
    aSensors[i].oLocalBox.min = s.GetCenter();
    aSensors[i].fRadius = s.GetRadius();
    BoundingVolumesChanged();
}

// The minimum doubles as the sphere centre, so giving a box to a sphere sensor also moves its
// centre to b.min.
void ObjectSensorAttributes::SetSensorLocalBoxAt( uint32_t i, const Box &b )
{
    if (i >= aSensors.GetCount()) return;
    aSensors[i].oLocalBox = b;
    BoundingVolumesChanged();
}

// The index must be below the count. The centre is scaled per axis, rotated, then translated; with
// no owner the local sphere is returned unchanged.
Sphere ObjectSensorAttributes::GetSensorSphereAt( uint32_t i ) const
{
    const Sensor &s = aSensors[i];
    const Object *pOwner = GetObject();
    if (pOwner == nullptr) return Sphere(s.oLocalBox.min, s.fRadius);
    const Transform &t = pOwner->GetTransform();
    const Vector3 &vScale = t.GetScale();
    Quaternion q = t.GetRotation(Transform::kGlobalSpace);
    // Negating w alone turns a unit quaternion into its inverse rotation, and that inverse is what
    // TransformVector receives below.
    q.w = -q.w;
    const Vector3 c = s.oLocalBox.min;
    const Vector3 vCenter = t.GetTranslation(Transform::kGlobalSpace) + q.TransformVector(Vector3(c.x * vScale.x, c.y * vScale.y, c.z * vScale.z));
    // A sphere cannot stretch per axis, so the radius takes the mean scale: radius 1.5 with scale
    // (1, 2, 3) gives 1.5 * 6 / 3 = 3.
    return Sphere(vCenter, s.fRadius * (vScale.x + vScale.y + vScale.z) / 3.0f);
}

// Applies scale alone; ComputeBoundingBox adds rotation and position itself. A box from -1 to 1 on
// X with X scale 2 becomes -2 to 2.
Box ObjectSensorAttributes::GetSensorLocalBoxScaledAt( uint32_t i ) const
{
    const Box &b = aSensors[i].oLocalBox;
    const Object *pOwner = GetObject();
    if (pOwner == nullptr) return b;
    const Vector3 &s = pOwner->GetTransform().GetScale();
    return Box(Vector3(b.min.x * s.x, b.min.y * s.y, b.min.z * s.z), Vector3(b.max.x * s.x, b.max.y * s.y, b.max.z * s.z));
}

// The shape comes from the owner alone, so the index is ignored. With no owner the result is a
// cylinder of length 1 and radius 1 centred on the origin.
Cylinder ObjectSensorAttributes::GetSensorCylinderAt( uint32_t ) const
{
    const Object *pOwner = GetObject();
    if (pOwner == nullptr) return Cylinder(Vector3(0.0f, 0.0f, -0.5f), Vector3(0.0f, 0.0f, 0.5f), 1.0f);
    const Transform &t = pOwner->GetTransform();
    const Vector3 vAxis = t.GetZAxis(Transform::kGlobalSpace);
    const Vector3 vCenter = t.GetTranslation(Transform::kParentSpace);
    // Half the Z scale goes to each side of the centre: a scale of 4 puts the ends 2 away, for a
    // length of 4.
    const float fHalf = t.GetScale().z * 0.5f;
    return Cylinder(vCenter - vAxis * fHalf, vCenter + vAxis * fHalf, t.GetScale().x);
}

// Spheres by their global bounds; boxes by their eight corners, each carried from the scaled local
// box's centre as a direction (shear and rotation of the owner and its parents, no scale).
bool ObjectSensorAttributes::ComputeBoundingBox( Box &oBox ) const
{
    const Object *pOwner = GetObject();
    const Transform *t = pOwner ? &pOwner->GetTransform() : nullptr;
    const Vector3 vPosition = t ? t->GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f);
    // Guards the first write: oBox arrives with unknown content, so it is assigned once and
    // extended afterwards. If no sensor counts, it is left untouched.
    bool bHasBox = false;
    for (uint32_t i = 0; i < aSensors.GetCount(); ++i)
    {
        const uint8_t iShape = aSensors[i].iShapeType;
        if (iShape == kShapeSphere)
        {
            const Sphere s = GetSensorSphereAt(i);
            const Vector3 r(s.GetRadius());
            const Box b(s.GetCenter() - r, s.GetCenter() + r);
            if (!bHasBox) oBox = b;
            else { oBox.Extend(b.min); oBox.Extend(b.max); }
            bHasBox = true;
        }
        else if (iShape == kShapeBox)
        {
            const Box b = GetSensorLocalBoxScaledAt(i);
            const Vector3 c = (b.min + b.max) * 0.5f;
            const Vector3 h = b.GetSize() * 0.5f;
            for (int k = 0; k < 8; ++k)
            {
                // The three low bits of k choose the sign on X, Y and Z: k = 5 (binary 101) gives
                // +X, -Y, +Z.
                Vector3 p(c.x + ((k & 1) ? h.x : -h.x), c.y + ((k & 2) ? h.y : -h.y), c.z + ((k & 4) ? h.z : -h.z));
                if (t) t->LocalToGlobal(p, false, true, false, true);
                // The call above leaves out translation, so the owner's global position is added
                // here.
                p += vPosition;
                if (!bHasBox) { oBox = Box(p, p); bHasBox = true; }
                else oBox.Extend(p);
            }
        }
    }
    return bHasBox;
}

bool ObjectSensorAttributes::Copy( const Object *pSource )
{
    const ObjectSensorAttributes *p = pSource ? pSource->GetSensorAttributes() : nullptr;
    // This test must precede RemoveAll, or copying an object onto itself would empty its list.
    if (p == this) return true;
    aSensors.RemoveAll();
    if (p == nullptr) return true;
    for (const Sensor &s : p->aSensors)
    {
        uint32_t i = 0;
        // When the array is full the copy stops with the sensors that fitted, and still returns
        // true.
        if (!CreateSensor(i)) break;
        aSensors[i] = s;
    }
    return true;
}

// u32 count, then per sensor: reserved byte, identifier, type, shape, box minimum and maximum,
// radius, old strings (below version 16; a second one at version 12), category and mask (from 50).
// The count from the file is bounded by what the section can hold (32 bytes a sensor at least).
bool ObjectSensorAttributes::Load( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    // Each failure after the section is opened leaves through here, so the section is closed
    // before returning. Sensors already added stay in the list.
    const auto Fail = [&oFile]( )
    {
        Log::Warning(3, "Corrupted sensor attributes section");
        oFile.EndReadSection();
        return false;
    };
    if (oFile.GetReadBytesLeft() < 4) return Fail();
    unsigned int iCount = 0;
    oFile >> iCount;
    // Dividing the bytes left avoids the overflow that iCount * 32 could cause. With 100 bytes
    // left at most 3 sensors fit, so a count of 4 is refused before any memory is reserved.
    if (iCount > oFile.GetReadBytesLeft() / 32) return Fail();
    if (iCount && !aSensors.Reserve(iCount)) return Fail();
    for (uint32_t n = 0; n < iCount; ++n)
    {
        Sensor s;
        if (oFile.GetReadBytesLeft() < 32) return Fail();
        uint8_t iReserved = 0;
        oFile >> iReserved >> s.iID >> s.iType >> s.iShapeType;
        oFile >> s.oLocalBox.min >> s.oLocalBox.max >> s.fRadius;
        String sIgnored;
        // Old strings are read just to step over them. Version 12 passes both tests and so skips
        // two.
        if (v < 16 && !oFile.GetBoundedString(sIgnored)) return Fail();
        if (v == 12 && !oFile.GetBoundedString(sIgnored)) return Fail();
        if (v > 49)
        {
            if (oFile.GetReadBytesLeft() < 4) return Fail();
            unsigned short iCategory = 0, iMask = 0;
            oFile >> iCategory >> iMask;
            s.oCollisionCategory.SetBits(iCategory);
            s.oCollisionMask.SetBits(iMask);
        }
        aSensors.Add(s);
        iFlags |= kFlagAtLeastOneActive;
    }
    return oFile.EndReadSection();
}

// Writes no strings and always includes category and mask, which is the layout Load expects from
// version 50 on. The active bit is not stored.
bool ObjectSensorAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << (unsigned int)aSensors.GetCount();
    for (const Sensor &s : aSensors)
    {
        oFile << (unsigned char)0 << (unsigned char)s.iID << (unsigned char)s.iType << (unsigned char)s.iShapeType;
        oFile << s.oLocalBox.min << s.oLocalBox.max << s.fRadius;
        oFile << (unsigned short)s.oCollisionCategory.GetBits() << (unsigned short)s.oCollisionMask.GetBits();
    }
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
