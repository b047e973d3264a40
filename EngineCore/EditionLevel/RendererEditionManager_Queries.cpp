// Draw queries: records queued by any code of the frame, drawn at the flush of the next Draw.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Query = RendererEditionManager::DrawQuery;

// The packed value holds alpha in its low byte, the byte ProcessDrawQuery reads back as opacity:
// 0x000000C0 is black with alpha 192 of 255, about 75%.
GFXColor Color( uint32_t i )
{
    GFXColor c;
    c.SetR8G8B8A8(i);
    return c;
}

// Sets only what all records share. The caller fills the fields that the case for this type reads
// in ProcessDrawQuery, and the same field can mean different things there: vB is an end point, a
// normal, a size or a corner.
Query Make( uint32_t iType, GFXColor c )
{
    Query q;
    q.iType = iType;
    q.oColor = c;
    return q;
}

// A point of a record: the object's global position at flush time when there is one
Vector3 PointOf( const Object *p, const Vector3 &v )
{
    // The position given at queuing counts only when there is no object, so a shape tied to an
    // object appears where that object stands at the flush, even if it moved after the call.
    return p ? p->GetTransform().GetTranslation(Transform::kGlobalSpace) : v;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Queuing

bool RendererEditionManager::AddQuery( const DrawQuery &q )
{
    // The list is chosen by comparing enum values: every type up to and including
    // kQueryAABoxCorners is queued as 3D, every later one as 2D. A new type must therefore be
    // placed on the right side of that value.
    Array<DrawQuery, 0> &a = q.iType <= kQueryAABoxCorners ? aDrawQueries3D : aDrawQueries2D;
    // False means the list could not take the record. QueryDraw2DText needs this answer to take
    // back its stored text; the other callers simply lose the shape.
    return a.Add(q) != Array<DrawQuery, 0>::kInvalidIndex;
}

// Lines and cylinders: two ends, each a point or an object read at flush time
void RendererEditionManager::QueueSegment( uint32_t iType, const Vector3 &a, Object *pA, const Vector3 &b, Object *pB, float fRadius, GFXColor c )
{
    // Both the point and the object of each end are stored, and PointOf picks between them at the
    // flush. For a line, fSize is 0 and is not read.
    Query q = Make(iType, c);
    q.vA = a;
    q.pObjectA = pA;
    q.vB = b;
    q.pObjectB = pB;
    q.fSize = fRadius;
    AddQuery(q);
}

// Fills the point of an end that is given by an object. PointOf ignores it while the object
// pointer is set; a null object puts that end at the origin.
static const Vector3 kZero(0.0f, 0.0f, 0.0f);
void RendererEditionManager::QueryDraw3DLine( const Vector3 &a, const Vector3 &b, GFXColor c ) { QueueSegment(kQueryLine, a, nullptr, b, nullptr, 0.0f, c); }
void RendererEditionManager::QueryDraw3DLine( const Vector3 &a, Object *b, GFXColor c )        { QueueSegment(kQueryLine, a, nullptr, kZero, b, 0.0f, c); }
void RendererEditionManager::QueryDraw3DLine( Object *a, const Vector3 &b, GFXColor c )        { QueueSegment(kQueryLine, kZero, a, b, nullptr, 0.0f, c); }
void RendererEditionManager::QueryDraw3DLine( Object *a, Object *b, GFXColor c )               { QueueSegment(kQueryLine, kZero, a, kZero, b, 0.0f, c); }
void RendererEditionManager::QueryDraw3DCylinder( const Vector3 &a, const Vector3 &b, float r, GFXColor c ) { QueueSegment(kQueryCylinder, a, nullptr, b, nullptr, r, c); }
void RendererEditionManager::QueryDraw3DCylinder( const Vector3 &a, Object *b, float r, GFXColor c )        { QueueSegment(kQueryCylinder, a, nullptr, kZero, b, r, c); }
void RendererEditionManager::QueryDraw3DCylinder( Object *a, const Vector3 &b, float r, GFXColor c )        { QueueSegment(kQueryCylinder, kZero, a, b, nullptr, r, c); }
void RendererEditionManager::QueryDraw3DCylinder( Object *a, Object *b, float r, GFXColor c )               { QueueSegment(kQueryCylinder, kZero, a, kZero, b, r, c); }

void RendererEditionManager::QueryDraw3DFace( const Vector3 &a, const Vector3 &b, const Vector3 &v, GFXColor c )
{
    Query q = Make(kQueryFace, c);
    q.vA = a;
    q.vB = b;
    q.vC = v;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw3DCircle( const Vector3 &vCentre, const Vector3 &vNormal, float fRadius, GFXColor c )
{
    // For a circle, vA is the centre, vB the normal and fSize the scale given to the circle mesh.
    Query q = Make(kQueryCircle, c);
    q.vA = vCentre;
    q.vB = vNormal;
    // UpVectorFor compares the direction with unit vectors, so the length must be taken out first:
    // (0, 5, 0) becomes (0, 1, 0) and is recognised as the Y axis. Left at length 5 it would miss
    // the test and get an up vector parallel to itself.
    q.vB.Normalize();
    q.fSize = fRadius;
    AddQuery(q);
}

// Only the centre follows the object. The normal is a fixed direction taken at queuing and does
// not turn with the object.
void RendererEditionManager::QueryDraw3DCircle( Object *pCentre, const Vector3 &vNormal, float fRadius, GFXColor c )
{
    Query q = Make(kQueryCircle, c);
    q.pObjectA = pCentre;
    q.vB = vNormal;
    q.vB.Normalize();
    q.fSize = fRadius;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw3DSphere( const Vector3 &vCentre, float fRadius, GFXColor c )
{
    Query q = Make(kQuerySphere, c);
    q.vA = vCentre;
    q.fSize = fRadius;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw3DSphere( Object *pCentre, float fRadius, GFXColor c )
{
    Query q = Make(kQuerySphere, c);
    q.pObjectA = pCentre;
    q.fSize = fRadius;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw3DBox( const Vector3 &vCentre, const Quaternion &qRotation, const Vector3 &vSize, GFXColor c )
{
    // For both rotated box types, vA is the centre and vB the size along the box's own axes.
    Query q = Make(kQueryBox, c);
    q.vA = vCentre;
    q.vB = vSize;
    q.qRotation = qRotation;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw3DBoxCorners( const Vector3 &vCentre, const Quaternion &qRotation, const Vector3 &vSize, GFXColor c )
{
    Query q = Make(kQueryBoxCorners, c);
    q.vA = vCentre;
    q.vB = vSize;
    q.qRotation = qRotation;
    AddQuery(q);
}

// Here vA and vB are two opposite corners, not centre and size as in QueryDraw3DBox.
// ProcessDrawQuery works out centre and size from them at the flush.
void RendererEditionManager::QueryDraw3DAABox( const Vector3 &a, const Vector3 &b, GFXColor c )
{
    Query q = Make(kQueryAABox, c);
    q.vA = a;
    q.vB = b;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw3DAABoxCorners( const Vector3 &a, const Vector3 &b, GFXColor c )
{
    Query q = Make(kQueryAABoxCorners, c);
    q.vA = a;
    q.vB = b;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw2DRectangle( const Vector2 &a, const Vector2 &b, GFXColor c )
{
    // Rectangles keep their two corners in vPosition and vPosition2, leaving the 3D fields unused.
    Query q = Make(kQueryRectangle, c);
    q.vPosition = a;
    q.vPosition2 = b;
    AddQuery(q);
}

// The caller's text may be gone by the flush: the record names a copy in the frame's text store.
void RendererEditionManager::QueryDraw2DText( const char *pText, const Vector2 &vPosition, float fSize, GFXColor c )
{
    // A null text is queued as an empty one, so strlen and memcpy have a valid source.
    if (pText == nullptr) pText = "";
    // The terminator is counted and copied too, so that GetDrawQueryText can return a pointer
    // straight into the store. With 10 characters stored, "abc" takes offsets 10 to 13 and the
    // next text starts at 14.
    const size_t n = std::strlen(pText) + 1;
    const uint32_t iOffset = aQueryTexts.GetCount();
    // Offsets and counts are 32-bit. The test subtracts instead of adding, so it cannot wrap
    // itself.
    if (n > 0xFFFFFFFFu - iOffset) return;
    // On success the new characters start at the old end, which is the offset. Any other result
    // means failure, and whatever was added past the old end is removed again.
    if (aQueryTexts.AddEmpty(uint32_t(n), false) != iOffset)
    {
        aQueryTexts.RemoveAt(iOffset, aQueryTexts.GetCount() - iOffset);                        // no room: dropped
        return;
    }
    std::memcpy(aQueryTexts.GetData() + iOffset, pText, n);
    Query q = Make(kQueryText, c);
    // An offset is kept rather than a pointer, because later texts can make the store grow and
    // move its characters.
    q.iValue = iOffset;
    q.vPosition = vPosition;
    q.fSize = fSize;
    // Without its record the text could never be reached. It is still the last one in the store,
    // so removing it shifts no other offset.
    if (!AddQuery(q)) aQueryTexts.RemoveAt(iOffset, uint32_t(n));
}

// Values: the value's fields set by the caller, then position, size and colour
void RendererEditionManager::QueueValue( DrawQuery &q, const Vector2 &vPosition, float fSize, GFXColor c )
{
    // The type and the value must already be in the record, since AddQuery picks the list from
    // iType. The number is turned into text only at the flush.
    q.oColor = c;
    q.vPosition = vPosition;
    q.fSize = fSize;
    AddQuery(q);
}

void RendererEditionManager::QueryDraw2DValueFloat( float f, const Vector2 &vPosition, float fSize, GFXColor c )
{
    Query q;
    q.iType = kQueryValueFloat;
    q.fValue = f;
    QueueValue(q, vPosition, fSize, c);
}

void RendererEditionManager::QueryDraw2DValueU32( uint32_t i, const Vector2 &vPosition, float fSize, GFXColor c )
{
    Query q;
    q.iType = kQueryValueU32;
    q.iValue = i;
    QueueValue(q, vPosition, fSize, c);
}

void RendererEditionManager::QueryDraw2DValueS32( int32_t i, const Vector2 &vPosition, float fSize, GFXColor c )
{
    Query q;
    q.iType = kQueryValueS32;
    // Signed values share iValue with the unsigned ones: -1 is stored as 0xFFFFFFFF and cast back
    // to int32_t before it is printed. The type alone tells the two apart.
    q.iValue = uint32_t(i);
    QueueValue(q, vPosition, fSize, c);
}

void RendererEditionManager::QueryDraw2DValueVector2( const Vector2 &v, const Vector2 &vPosition, float fSize, GFXColor c )
{
    Query q;
    q.iType = kQueryValueVector2;
    // A Vector2 travels in vA with z at 0; only x and y are printed for this type.
    q.vA = Vector3(v.x, v.y, 0.0f);
    QueueValue(q, vPosition, fSize, c);
}

void RendererEditionManager::QueryDraw2DValueVector3( const Vector3 &v, const Vector2 &vPosition, float fSize, GFXColor c )
{
    Query q;
    q.iType = kQueryValueVector3;
    q.vA = v;
    QueueValue(q, vPosition, fSize, c);
}

void RendererEditionManager::DiscardAllDrawQueries( )
{
    // The three arrays are emptied together, because text records hold offsets into aQueryTexts.
    // Clearing the texts alone would leave records naming text that is gone or replaced.
    aDrawQueries3D.RemoveAll(false);
    aDrawQueries2D.RemoveAll(false);
    aQueryTexts.RemoveAll(false);
}

// Gives an empty string, never null, for a record of another type or an offset outside the store.
// The pointer leads into aQueryTexts, so use it before more text is queued or the queries are
// discarded.
const char *RendererEditionManager::GetDrawQueryText( const DrawQuery &q ) const
{
    if (q.iType != kQueryText || q.iValue >= aQueryTexts.GetCount()) return "";
    return aQueryTexts.GetData() + q.iValue;
}

// Draws the 3D records first and then the 2D ones, each list in the order of queuing, and empties
// both. A record is thus drawn once, and a shape that must stay visible has to be queued again for
// each frame.
void RendererEditionManager::Flush( )
{
    MarkStep("Flush");
    for (uint32_t i = 0; i < aDrawQueries3D.GetCount(); ++i) ProcessDrawQuery(aDrawQueries3D[i]);
    for (uint32_t i = 0; i < aDrawQueries2D.GetCount(); ++i) ProcessDrawQuery(aDrawQueries2D[i]);
    DiscardAllDrawQueries();
}

// ---------------------------------------------------------------------------------------------------
// Drawing one record

void RendererEditionManager::SetModelMatrix( const Matrix44 &m ) const
{
    // Without a device this does nothing, as DrawSubset does.
    if (GFXDevice *d = GetDevice()) d->SetModelMatrix(&m, nullptr);
}

// The subset draw: the subset's own primitive type and buffers, no colour stream, pass 15 at full
// opacity with the current material and model matrix. A mesh without that subset draws nothing.
void RendererEditionManager::DrawSubset( const GFXMesh *pMesh, uint32_t iSubset ) const
{
    GFXDevice *d = GetDevice();
    if (d == nullptr || pMesh == nullptr || iSubset >= pMesh->GetSubsetCount()) return;
    const GFXMeshSubset *s = pMesh->GetSubsetAt(iSubset);
    if (s == nullptr) return;
    d->SetPrimitiveType(GFXDevice::PrimitiveType(s->GetPrimitiveType()));
    d->SetVertexSource(s->GetVB());
    d->SetIndexSource(s->GetIB());
    // With no colour stream, the shape's colour comes from the query material that
    // ProcessDrawQuery has set up.
    d->SetColorSource(nullptr);
    d->Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
}

// Up vector of a look-at along a direction: the world Y axis unless the direction is (nearly) that
// axis, in which case +Z or -Z
Vector3 RendererEditionManager::UpVectorFor( const Vector3 &vDirection )
{
    // A look-at needs an up vector that is not parallel to its direction, or their cross product
    // is zero and no side axis can be built. The tolerance also catches directions just off the
    // axis. Callers pass unit vectors.
    if (vDirection.IsEqualTo(Vector3(0.0f, 1.0f, 0.0f), 0.01f)) return Vector3(0.0f, 0.0f, 1.0f);
    if (vDirection.IsEqualTo(Vector3(0.0f, -1.0f, 0.0f), 0.01f)) return Vector3(0.0f, 0.0f, -1.0f);
    return Vector3(0.0f, 1.0f, 0.0f);
}

void RendererEditionManager::DrawText2D( const char *pText, const Vector2 &vPosition, float fSize, GFXColor oColor, bool bShadow ) const
{
    GFXDevice *d = GetDevice();
    if (d == nullptr) return;
    // The text box is centred on the position, 2 units wide and twice fSize high: position (0, 0)
    // with fSize 0.05 gives (-1, -0.05) to (1, 0.05).
    const Vector2 vMin(vPosition.x - 1.0f, vPosition.y - fSize), vMax(vPosition.x + 1.0f, vPosition.y + fSize);
    const GFXColor oWhite = Color(0xFFFFFFFFu);
    // Shadow and text go through the same call, so they can differ only in box and colour.
    auto Text = [&]( const Vector2 &a, const Vector2 &b, GFXColor c )
    {
        d->Draw2DText(a, b, 0.0f, pText, false, false, nullptr, c, 0, 1.0f, 0, 0, false, 0.0f, 0.05f, 0xFFFF, oWhite, 0, 0xFFFF, 0xFFFF,
                      0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f, true, false, nullptr);
    };
    d->Draw2DBegin(false, 1.0f);
    if (bShadow)
    {
        // Three surface pixels right and down
        const Vector2 vShift(3.0f * Math::InvIfNotNull(float(d->GetCurrentRenderingSurfaceWidth())),
                             -3.0f * Math::InvIfNotNull(float(d->GetCurrentRenderingSurfaceHeight())));
        // The shadow is drawn before the text so that the text lies over it. Its alpha is fixed
        // and does not follow that of the text colour.
        Text(vMin + vShift, vMax + vShift, Color(0x000000C0u));
    }
    Text(vMin, vMax, oColor);
    d->Draw2DEnd();
}

// Sets the state shared by all types, then draws the one record by its type. 3D shapes get their
// colour from the query material, while rectangles and texts pass it to the 2D calls. Without a
// device nothing is drawn, yet Flush still discards the record.
void RendererEditionManager::ProcessDrawQuery( const DrawQuery &q )
{
    GFXDevice *d = GetDevice();
    if (d == nullptr) return;
    GFXMaterial *m = aMaterials[kQueryMaterial];

    // Device state of every query: the query material in the query's colour, depth tested, not written
    d->RemoveAllSkinMatrices();
    d->RemoveAllLights();
    d->SetMaterial(m);
    d->SetColorBufferAcces(true, true, true, true);
    // Set again for each record, because a line turns the depth test off and the next record must
    // not inherit that.
    d->SetDepthBufferAcces(true, false);
    if (m)
    {
        // The lights are removed and the other terms are black, so the emissive colour alone gives
        // the shape its flat, unshaded colour.
        m->SetEmissive(q.oColor);
        m->SetAmbient(Color(0x000000FFu));
        m->SetDiffuse(Color(0x000000FFu));
        m->SetSpecular(Color(0x000000FFu));
        // Alpha is the low byte of the packed colour: 0x80 gives 128 / 255, about 0.5.
        m->SetOpacity(float(q.oColor.GetR8G8B8A8() & 0xFFu) / 255.0f);
    }
    Matrix44 mModel;
    mModel.SetIdentity();
    // The 2D cases set no matrix of their own; the identity keeps them from using the one left by
    // the previous 3D record.
    SetModelMatrix(mModel);

    switch (q.iType)
    {
    case kQueryLine:
    {
        // Lines show through geometry
        d->SetDepthBufferAcces(false, false);
        const Vector3 a = PointOf(q.pObjectA, q.vA), b = PointOf(q.pObjectB, q.vB);
        // Equal ends leave nothing to draw. The break leaves only the switch, so the opacity is
        // still restored below.
        if (!(a != b)) break;
        mModel.SetIdentity();
        mModel.Translate(a);
        // The scale is the vector between the ends, so mesh point (0, 0, 0) lands on a and (1, 1,
        // 1) on b. From (1, 2, 3) to (4, 2, 3) the scale is (3, 0, 0); zero components are normal
        // here.
        mModel.Scale(b - a);
        SetModelMatrix(mModel);
        DrawSubset(pLineMesh);
        break;
    }
    case kQueryCircle:
    {
        // A zero normal (normalised to zero at queuing) has no plane: nothing to draw
        if (q.vB.SqrLength() == 0.0f) break;
        const Vector3 c = PointOf(q.pObjectA, q.vA);
        mModel.CreateLookAt(c, c + q.vB, UpVectorFor(q.vB));
        mModel.Scale(q.fSize);
        SetModelMatrix(mModel);
        DrawSubset(pCircleMesh);
        break;
    }
    case kQuerySphere:
    {
        mModel.SetIdentity();
        mModel.SetTranslation(PointOf(q.pObjectA, q.vA));
        mModel.Scale(q.fSize);
        SetModelMatrix(mModel);
        DrawSubset(pSphereMesh);
        break;
    }
    case kQueryCylinder:
    {
        const Vector3 a = PointOf(q.pObjectA, q.vA), b = PointOf(q.pObjectB, q.vB);
        // Equal ends would give length 0 and a division by zero below.
        if (!(a != b)) break;
        Vector3 vDir = b - a;
        const float fLength = vDir.Length();
        vDir /= fLength;
        mModel.CreateLookAt(a, b, UpVectorFor(vDir));
        // The look-at frame's z axis runs along the cylinder, so x and y take the radius and z the
        // length. From (0, 0, 0) to (0, 10, 0) with radius 0.5, the up vector is (0, 0, 1) and the
        // scale (0.5, 0.5, 10).
        mModel.Scale(q.fSize, q.fSize, fLength);
        SetModelMatrix(mModel);
        DrawSubset(pCylinderMesh);
        break;
    }
    case kQueryBox:
    case kQueryBoxCorners:
        mModel.CreateTransfo(q.vA, q.qRotation);
        mModel.Scale(q.vB);
        SetModelMatrix(mModel);
        DrawSubset(q.iType == kQueryBox ? pBoxMesh : pBoxCornersMesh);
        break;
    case kQueryAABox:
    case kQueryAABoxCorners:
        mModel.SetIdentity();
        // Corners (0, 0, 0) and (2, 4, 6) give scale (2, 4, 6) and centre (1, 2, 3). The meshes
        // are those of the rotated boxes, which are also placed by centre and size.
        mModel.Scale(q.vB - q.vA);
        mModel.SetTranslation((q.vA + q.vB) * 0.5f);
        SetModelMatrix(mModel);
        DrawSubset(q.iType == kQueryAABox ? pBoxMesh : pBoxCornersMesh);
        break;
    case kQueryRectangle:
        d->Draw2DBegin(false, 1.0f);
        d->Draw2DRectangle(q.vPosition, q.vPosition2, 0.0f, true, q.oColor, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
        d->Draw2DEnd();
        break;
    case kQueryText:
        DrawText2D(GetDrawQueryText(q), q.vPosition, q.fSize, q.oColor, true);
        break;
    case kQueryValueFloat:
    case kQueryValueU32:
    case kQueryValueS32:
    case kQueryValueVector2:
    case kQueryValueVector3:
    {
        // Room for three "%.2f" numbers of any float (up to 47 characters each) and the brackets
        char aText[192];
        switch (q.iType)
        {
        case kQueryValueFloat:   std::snprintf(aText, sizeof(aText), "%.2f", double(q.fValue)); break;
        case kQueryValueU32:     std::snprintf(aText, sizeof(aText), "%u", q.iValue); break;
        case kQueryValueS32:     std::snprintf(aText, sizeof(aText), "%d", int32_t(q.iValue)); break;
        case kQueryValueVector2: std::snprintf(aText, sizeof(aText), "[%.2f,%.2f]", double(q.vA.x), double(q.vA.y)); break;
        // Only kQueryValueVector3 gets here, as the outer case labels admit just these five types.
        // At 47 characters a number, the longest text is 141 plus two commas, two brackets and the
        // terminator: 146 of the 192.
        default:                 std::snprintf(aText, sizeof(aText), "[%.2f,%.2f,%.2f]", double(q.vA.x), double(q.vA.y), double(q.vA.z)); break;
        }
        DrawText2D(aText, q.vPosition, q.fSize, q.oColor, false);
        break;
    }
    default:                                                        // faces and unknown types draw nothing
        break;
    }
    // The material outlives this call, so the opacity of a translucent query must not stay on it.
    if (m) m->SetOpacity(1.0f);
}

}} // namespace Corvane::EngineCore
