/*
 * Keeps a list of occluder triangles in the owner's local space with a box around them, and turns
 * that box into a global one on request. Load fills the list and then recomputes the local box, on
 * which ComputeBoundingBox relies; the triangles themselves are not visited again for it.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

void ObjectOccluderAttributes::AddTriangle( const Vector3 &p0, const Vector3 &p1, const Vector3 &p2 )
{
    // oLocalBox is left as it was; ComputeLocalBoundingBox has to run after the last triangle of a
    // batch.
    aTriangles.Add(Triangle{ p0, p1, p2 });
}

void ObjectOccluderAttributes::ComputeLocalBoundingBox( )
{
    if (aTriangles.IsEmpty())
    {
        oLocalBox = Box(Vector3(0.0f), Vector3(0.0f));
        return;
    }
    Vector3 vMin = aTriangles[0].p0, vMax = vMin;
    for (const Triangle &t : aTriangles)
        for (const Vector3 *p : { &t.p0, &t.p1, &t.p2 })
        {
            vMin.Set(std::min(vMin.x, p->x), std::min(vMin.y, p->y), std::min(vMin.z, p->z));
            vMax.Set(std::max(vMax.x, p->x), std::max(vMax.y, p->y), std::max(vMax.z, p->z));
        }
    oLocalBox = Box(vMin, vMax);
}

bool ObjectOccluderAttributes::ComputeBoundingBox( Box &oBox ) const
{
    if (oLocalBox.IsZero())
    {
        oBox = Box(Vector3(0.0f), Vector3(0.0f));
        return false;
    }
    const Vector3 &a = oLocalBox.min, &b = oLocalBox.max;
    Vector3 aCorners[8];
    // Bits 0, 1 and 2 of i pick the far side on x, y and z: 5 gives (b.x, a.y, b.z). All eight
    // corners are passed on because a rotated owner can make any of them the outermost.
    for (uint32_t i = 0; i < 8; ++i) aCorners[i].Set((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
    oBox = GlobalBoxAroundLocalPoints(GetObject(), aCorners, 8);
    return true;
}

bool ObjectOccluderAttributes::Copy( const Object *pSource )
{
    const ObjectOccluderAttributes *p = pSource ? pSource->GetOccluderAttributes() : nullptr;
    // Tested before RemoveAll, which would otherwise empty the very list to be copied.
    if (p == this) return true;
    aTriangles.RemoveAll();
    if (p == nullptr) return true;
    aTriangles.Copy(p->aTriangles);
    oLocalBox = p->oLocalBox;
    return true;
}

// The section: a count, then the triangles as nine float32 each. A count that the section cannot
// hold fails it before anything is reserved.
bool ObjectOccluderAttributes::Load( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;
    unsigned int n = 0;
    if (oFile.GetReadBytesLeft() >= 4) oFile >> n;
    // Dividing the room avoids the overflow that n times the size could have; with 80 bytes left
    // after the count and 36 per triangle, a count of 2 passes and 3 fails.
    if (n > oFile.GetReadBytesLeft() / kTriangleFileSize)
    {
        Log::Warning(3, "Corrupted occluder attributes section");
        oFile.EndReadSection();
        return false;
    }
    if (n) aTriangles.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        Triangle t;
        oFile >> t.p0 >> t.p1 >> t.p2;
        aTriangles.Add(t);
    }
    ComputeLocalBoundingBox();
    return oFile.EndReadSection();
}

bool ObjectOccluderAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << (unsigned int)aTriangles.GetCount();
    for (const Triangle &t : aTriangles) oFile << t.p0 << t.p1 << t.p2;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
