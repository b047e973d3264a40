/*
 * Lets game scripts read and change an object's shape: mesh, skeleton joints, subset materials and
 * overrides, movies, curves and vertex colours. A Lua or native callback reads its arguments by
 * position, calls a static AIScriptAPI_Shape method and pushes what it returns, so both bindings
 * share one behaviour. The methods find their target through a chain of lookups, from object to
 * shape attributes to mesh instance to skinning data or buffers, and a broken chain makes them do
 * nothing or return a fallback value. Single vertex colours can be reached only between a lock and
 * an unlock of the colour buffer.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <lua.hpp>

#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// The skinning data and joint index of a named joint of the object's skeleton
bool FindJoint( const Object *p, const String &sJoint, GFXSkinningData *&d, uint8_t &j )
{
    // d is set even when the joint is then not found, so callers have to go by the return value
    // and not by d. A null p ends in a null d through GetShape, so a true result also proves that
    // p is not null; the joint functions rely on this when they call p's own methods.
    d = AIScriptAPI_Shape::GetSkinningData(p);
    const GFXSkeleton *s = d ? d->GetSkeleton() : nullptr;
    // The index comes from the skeleton but is used on the skinning data, so it is also checked
    // against the joint count of that data. With 40 joints there, index 39 passes and 40 is
    // refused.
    return s && s->GetJointIndex(sJoint, j) && j < d->GetJointsCount();
}

// Joint writers: lock for writing, write, unlock (which recomputes what changed), invalidate
template<class F> void WriteJoint( Object *p, const String &sJoint, F fWrite )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    // A missing shape, skeleton or joint ends the call before the lock, so fWrite runs only with a
    // checked index and a non-null p. That is why the lambdas passed in can use p->GetTransform()
    // without a test of their own.
    if (!FindJoint(p, sJoint, d, j)) return;
    d->Lock(GFXSkinningData::kLockModeWrite);
    // fWrite gets the data already locked and must leave the unlocking to this function, as the
    // changes take effect in the Unlock that follows.
    fWrite(*d, j);
    d->Unlock();
    // Moving or scaling a joint can move the skinned surface out of the former bounds, so these
    // are dropped here. It comes after Unlock, once the joints have been recomputed.
    p->InvalidateBoundingVolumes(false);
}

// The joint's absolute rotation in the space asked
bool ReadJointRotation( const Object *p, const String &sJoint, uint32_t iSpace, Quaternion &q )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    if (!FindJoint(p, sJoint, d, j)) return false;
    // The read lock covers just the copy into q; the conversion below works on that copy after the
    // unlock. When the joint is not found, q stays as the caller had it.
    d->Lock(GFXSkinningData::kLockModeRead);
    q = d->GetJointAbsoluteRotationAt(j);
    d->Unlock();
    // The joint data holds rotations relative to the object, so the object's transform is needed
    // to express q in the space that iSpace selects.
    ScriptAPIConversions::RotationFromLocal(p->GetTransform(), q, iSpace);
    return true;
}

// True when pTarget is reachable from p through controlled-instance links (p itself included)
bool Controls( GFXSkinningData *p, const GFXSkinningData *pTarget )
{
    // Walks the links depth first with an explicit stack instead of recursion: aPending holds the
    // instances still to visit, aSeen those already expanded. If A controls B and B controls C,
    // the walk from A pops A, B and C in turn, so it finds C.
    std::vector<GFXSkinningData *> aPending { p }, aSeen;
    while (!aPending.empty())
    {
        GFXSkinningData *q = aPending.back();
        aPending.pop_back();
        // The first instance popped is p, and the comparison comes before the seen test, so p
        // counts as controlling itself. AddSkeletonCloneModifier uses this to refuse an object as
        // its own master.
        if (q == pTarget) return true;
        bool bSeen = false;
        // An instance that can be reached by two paths is expanded once. This also makes the walk
        // end if the links ever form a loop, where it would otherwise push the same instances
        // again and again.
        for (const GFXSkinningData *s : aSeen) bSeen = bSeen || s == q;
        if (bSeen) continue;
        aSeen.push_back(q);
        for (uint32_t i = 0; i < q->GetControlledInstanceCount(); ++i) aPending.push_back(q->GetControlledInstanceAt(i));
    }
    return false;
}

BitField16 *MaskOf( const Object *p, bool bProjector )
{
    // The result points at the mask inside the mesh instance, so a Set through it changes the
    // instance directly. It is null when there is no mesh instance, which the setters ignore and
    // the getters report as false.
    GFXMeshInstance *m = AIScriptAPI_Shape::GetMeshInstance(p);
    return m ? &(bProjector ? m->GetProjectorMask() : m->GetLightMask()) : nullptr;
}

// The vertex's colour bytes inside the locked data, or null when it lies outside
uint8_t *LockedColorAt( GFXVertexBuffer *b, uint32_t iVertex )
{
    // The vertex size is the divisor on the next line, so zero has to be ruled out first. A
    // negative colour offset marks a vertex format without a colour component.
    if (b == nullptr || !b->IsLocked() || b->GetVertexSize() == 0 || b->GetColorOffset() < 0) return nullptr;
    // The lock range is kept in bytes and is turned into vertices here. With a vertex size of 16,
    // a lock offset of 160 and a lock size of 320, iFirst is 10 and iCount is 20, so vertices 10
    // to 29 can be reached.
    const uint64_t iFirst = b->GetLockOffset() / b->GetVertexSize(), iCount = b->GetLockSize() / b->GetVertexSize();
    // The lower bound is tested first, because the subtraction is unsigned and would wrap to a
    // huge number for a vertex ahead of the lock.
    if (iVertex < iFirst || iVertex - iFirst >= iCount) return nullptr;
    // The locked data starts at the first locked vertex and not at vertex 0, so the index is made
    // relative. In the example above, vertex 12 asks for entry 2 of the locked data.
    return b->GetLockedData(uint32_t(iVertex - iFirst)) + b->GetColorOffset();
}


// A resource named by a script, completed for the running model; the caller releases it
Resource *FindNamedResource( uint32_t iType, const String &sName )
{
    ResourceFactory *f = Resource::GetFactory();
    // A missing factory or an empty name gives null, just like a name that is not found. Callers
    // for which an empty name means clearing a slot have to test for it before they come here, or
    // they could not tell the cases apart.
    return (f && !sName.IsEmpty()) ? f->GetResource(iType, ScriptAPICall::ResolveRunningAIModelResourceName(sName)) : nullptr;
}

// The resource type that a script map kind names, 0 for none
uint32_t MapResourceType( uint8_t iKind )
{
    // A result of 0 makes OverrideMaps skip the lookup and leave the slots alone. The kinds
    // accepted here must match the casts in WriteMap, because a resource found under this type is
    // later cast by the same kind.
    switch (iKind)
    {
    case GFXMaterial::kTextureMapTypeTexture:       return Resource::kTypeTexture;
    case GFXMaterial::kTextureMapTypeTextureClip:   return Resource::kTypeTextureClip;
    case GFXMaterial::kTextureMapTypeRenderMap:     return Resource::kTypeRenderMap;
    case GFXMaterial::kTextureMapTypeMovie:         return Resource::kTypeMovie;
    case GFXMaterial::kTextureMapTypePixelMap:      return Resource::kTypePixelMap;
    default:                                        return 0;
    }
}

// One slot write through the overload of the kind (a null resource clears the slot)
template<class T> void WriteMapSlot( GFXMeshInstance &m, uint32_t i, AIScriptAPI_Shape::MapSlot e, T *r )
{
    // T selects the setter overload, so even a null has to arrive with a concrete type. The mesh
    // instance calls effect map 0 the base map and effect map 1 the effect map; the override
    // getters and the UV transforms further down follow the same pairing. A slot value outside the
    // four cases writes nothing.
    switch (e)
    {
    case AIScriptAPI_Shape::kMapEffect0:    m.SetOverriddenBaseMap(i, r); break;
    case AIScriptAPI_Shape::kMapEffect1:    m.SetOverriddenEffectMap(i, r); break;
    case AIScriptAPI_Shape::kMapNormal:     m.SetOverriddenNormalMap(i, r); break;
    case AIScriptAPI_Shape::kMapSpecular:   m.SetOverriddenSpecularMap(i, r); break;
    }
}

void WriteMap( GFXMeshInstance &m, uint32_t i, AIScriptAPI_Shape::MapSlot e, uint8_t iKind, Resource *r )
{
    // The casts are unchecked: r must be of the type that MapResourceType gives for iKind.
    // OverrideMaps keeps this rule by using one kind for both the lookup and the write.
    switch (iKind)
    {
    case GFXMaterial::kTextureMapTypeTexture:       WriteMapSlot(m, i, e, static_cast<GFXTexture *>(r)); break;
    case GFXMaterial::kTextureMapTypeTextureClip:   WriteMapSlot(m, i, e, static_cast<GFXTextureClip *>(r)); break;
    case GFXMaterial::kTextureMapTypeRenderMap:     WriteMapSlot(m, i, e, static_cast<GFXRenderMap *>(r)); break;
    case GFXMaterial::kTextureMapTypeMovie:         WriteMapSlot(m, i, e, static_cast<MOVMovie *>(r)); break;
    case GFXMaterial::kTextureMapTypePixelMap:      WriteMapSlot(m, i, e, static_cast<GFXPixelMap *>(r)); break;
    // Clearing arrives here with kind 0. The null is typed as a texture just to choose one of the
    // overloads.
    default:                                        WriteMapSlot(m, i, e, static_cast<GFXTexture *>(nullptr)); break;
    }
}

// Map overrides of subsets [iFirst, iEnd): "" clears, a kind out of 1 to 5 or a name not found does nothing
void OverrideMaps( GFXMeshInstance &m, uint64_t iFirst, uint64_t iEnd, AIScriptAPI_Shape::MapSlot e, const String &sName, uint8_t iKind )
{
    // The empty name is handled before the kind is looked at, so a clear works whatever kind the
    // script passed.
    if (sName.IsEmpty())
    {
        // The range is held in 64 bits because a script can pass subset 4294967295. The
        // single-subset call then ends the range at 4294967296, where a 32-bit end would wrap to
        // 0.
        for (uint64_t i = iFirst; i < iEnd; ++i) WriteMap(m, uint32_t(i), e, 0, nullptr);
        return;
    }
    const uint32_t iType = MapResourceType(iKind);
    // One lookup serves the whole range, so each subset gets the same resource. A failed lookup
    // returns before the first write, which leaves the earlier overrides in place instead of
    // clearing them.
    Resource *r = iType ? FindNamedResource(iType, sName) : nullptr;
    if (r == nullptr) return;
    for (uint64_t i = iFirst; i < iEnd; ++i) WriteMap(m, uint32_t(i), e, iKind, r);
    // Gives back the one reference that came from the lookup, however many subsets were written.
    // It has to follow the loop, since r might be gone before its last use otherwise.
    r->Release();
}

// The mesh instance of a shape whose mesh has subsets, and their count
GFXMeshInstance *MeshWithSubsets( const Object *p, uint32_t &n )
{
    GFXMeshInstance *m = AIScriptAPI_Shape::GetMeshInstance(p);
    // n is written in every case and is 0 without a mesh. A mesh with no subsets is reported as
    // null too, so callers need just the returned pointer and n for their loops.
    n = (m && m->GetMesh()) ? m->GetMesh()->GetSubsetCount() : 0u;
    return n ? m : nullptr;
}

// A null resource gives an empty name, so the getters that use this need no test of their own for
// an empty slot.
String NameOf( const Resource *r )          { return r ? r->GetName() : String(); }

void WriteColor( GFXMeshInstance &m, uint32_t i, AIScriptAPI_Shape::ColorOverride e, const GFXColor &c )
{
    // The alpha in c is not an opacity here. The override calls put their factor into it, and
    // GetMeshSubsetMaterialColorOverride hands it back as its fourth value.
    switch (e)
    {
    case AIScriptAPI_Shape::kColorEmissive: m.SetOverriddenEmissive(i, c); break;
    case AIScriptAPI_Shape::kColorAmbient:  m.SetOverriddenAmbient(i, c); break;
    case AIScriptAPI_Shape::kColorDiffuse:  m.SetOverriddenDiffuse(i, c); break;
    case AIScriptAPI_Shape::kColorSpecular: m.SetOverriddenSpecular(i, c); break;
    }
}

// The material's colour plus the added one, saturated; opaque black stands for a missing material
GFXColor AdditionalColor( const GFXMeshInstance &m, uint32_t i, AIScriptAPI_Shape::ColorOverride e, const GFXColor &oAdded )
{
    GFXColor oBase;
    // The alpha is set by hand so that a subset without a material starts from full alpha,
    // whatever a newly built colour holds.
    oBase.SetA8(255);
    if (const GFXMaterial *g = m.GetMaterial(i))
        oBase = e == AIScriptAPI_Shape::kColorEmissive ? g->GetEmissive() : e == AIScriptAPI_Shape::kColorAmbient ? g->GetAmbient() : g->GetDiffuse();
    // The base is the material's own colour and not an earlier override, so repeating a call gives
    // the same result instead of adding up. A channel of 200 plus 100 stops at 255. Both callers
    // add an alpha of 1.0, which brings the sum to full alpha, and WriteColor then passes that on
    // as the override's factor.
    return oBase + oAdded;
}

// Pi / 180 and its inverse. Scripts give and receive UV rotation in degrees while the mesh
// instance gets radians: 90 degrees become about 1.5708, and the getter turns that back into 90.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

// Targets ------------------------------------------------------------------------------------------

ObjectShapeAttributes *AIScriptAPI_Shape::GetShape( const Object *p )
{
    // The type is a set of bits, so the shape bit is masked out instead of comparing the whole
    // value. Null stands both for a missing object and for one that is no shape.
    // CreateRuntimeMesh, SetMesh and AddCurve take it as the cue to create the attributes; the
    // other methods give up.
    return (p && (p->GetType() & Object::kTypeShape)) ? p->GetShapeAttributes() : nullptr;
}

GFXMeshInstance *AIScriptAPI_Shape::GetMeshInstance( const Object *p )
{
    // A shape can exist without a mesh instance, for example when it holds just curves, so this
    // second step can be null even though GetShape succeeded.
    ObjectShapeAttributes *a = GetShape(p);
    return a ? a->GetMeshInstance() : nullptr;
}

GFXSkinningData *AIScriptAPI_Shape::GetSkinningData( const Object *p )
{
    // Null here means no object, no shape, no mesh instance or no skinning data. The joint
    // functions do not tell these apart and treat them all as a joint that is not found.
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m ? m->GetSkinningData() : nullptr;
}

GFXCurve *AIScriptAPI_Shape::GetCurve( const Object *p, uint32_t i )
{
    ObjectShapeAttributes *a = GetShape(p);
    // The index is checked before the attributes are asked, since GetCurveAt returns a reference
    // and has no way to report a missing curve. The pointer leads to the curve held by the
    // attributes, so changes made through it apply to the object at once.
    return (a && i < a->GetCurveCount()) ? &a->GetCurveAt(i) : nullptr;
}

GFXVertexBuffer *AIScriptAPI_Shape::GetColorBuffer( const Object *p, uint32_t i )
{
    // The colour buffer belongs to the mesh instance and not to the mesh, so colours written
    // through it are separate from the mesh's own vertex buffers. Null also covers a subset for
    // which no colour buffer was created.
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m ? m->GetColorVB(i) : nullptr;
}

// Mesh ---------------------------------------------------------------------------------------------

void AIScriptAPI_Shape::SetMeshOpacity( Object *p, float f )        { if (GFXMeshInstance *m = GetMeshInstance(p)) m->SetOpacity(f); }
// An object without a mesh instance reads as 0, so a script cannot tell it from a fully
// transparent mesh by this value alone.
float AIScriptAPI_Shape::GetMeshOpacity( const Object *p )          { const GFXMeshInstance *m = GetMeshInstance(p); return m ? m->GetOpacity() : 0.0f; }

GFXMesh *AIScriptAPI_Shape::GetMesh( const Object *p )
{
    // No reference is taken for the caller here, so the pointer is borrowed from the mesh
    // instance.
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m ? m->GetMesh() : nullptr;
}

uint32_t AIScriptAPI_Shape::GetMeshSubsetCount( const Object *p )   { const GFXMesh *m = GetMesh(p); return m ? m->GetSubsetCount() : 0u; }
String AIScriptAPI_Shape::GetMeshName( const Object *p )            { const GFXMesh *m = GetMesh(p); return m ? m->GetName() : String(); }

uint32_t AIScriptAPI_Shape::GetMeshTriangleCount( const Object *p )
{
    const GFXMesh *m = GetMesh(p);
    uint32_t n = 0;
    // m is part of the loop condition, so an object without a mesh skips the loop and reports 0.
    for (uint32_t i = 0; m && i < m->GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *s = m->GetSubsetAt(i);
        // The count is taken from index buffer 0 when there is one. A subset without it is counted
        // by its vertices instead, and one with neither buffer adds nothing.
        const GFXIndexBuffer *b = s ? s->GetIB(0) : nullptr;
        const GFXVertexBuffer *v = s ? s->GetVB() : nullptr;
        // The division is made per subset, so vertices left over in one are not joined with those
        // of the next. A subset with 36 indices adds 12 and an unindexed one with 7 vertices adds
        // 2, which makes 14.
        n += (b ? b->GetIndexCount() : v ? v->GetVertexCount() : 0u) / 3u;
    }
    return n;
}

uint32_t AIScriptAPI_Shape::GetMeshVertexCount( const Object *p )
{
    const GFXMesh *m = GetMesh(p);
    uint32_t n = 0;
    for (uint32_t i = 0; m && i < m->GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *s = m->GetSubsetAt(i);
        // Each subset adds the full size of its vertex buffer, whether or not its indices use
        // every vertex. A subset without a buffer is skipped.
        if (s && s->GetVB()) n += s->GetVB()->GetVertexCount();
    }
    return n;
}

String AIScriptAPI_Shape::GetSkeletonName( const Object *p )
{
    // The name is read through the mesh, while the joint functions go through the skinning data of
    // the mesh instance. A mesh with a skeleton but no skinning data therefore reports a name here
    // and a joint count of 0.
    const GFXMesh *m = GetMesh(p);
    return (m && m->GetSkeleton()) ? m->GetSkeleton()->GetName() : String();
}

uint32_t AIScriptAPI_Shape::GetSkeletonJointCount( const Object *p )    { const GFXSkinningData *d = GetSkinningData(p); return d ? d->GetJointsCount() : 0u; }

String AIScriptAPI_Shape::GetSkeletonJointNameAt( const Object *p, uint8_t iJoint )
{
    const GFXSkinningData *d = GetSkinningData(p);
    const GFXSkeleton *s = d ? d->GetSkeleton() : nullptr;
    // The bound is the skeleton's own joint count, because the name is read from the skeleton. An
    // index past the end gives an empty name.
    return (s && iJoint < s->GetJointsCount()) ? s->GetJointNameAt(iJoint) : String();
}

GFXMesh *AIScriptAPI_Shape::CreateRuntimeMesh( Object *p, bool bCloneExisting )
{
    if (p == nullptr) return nullptr;
    // Attributes are created only when there are none, so an existing shape keeps its curves and
    // mesh instance. They have to be looked up again afterwards, because the first lookup returned
    // null.
    if (GetShape(p) == nullptr && !p->CreateShapeAttributes()) return nullptr;
    ObjectShapeAttributes *a = GetShape(p);
    ResourceFactory *f = Resource::GetFactory();
    // The new mesh comes with a reference that this function owns until the Release further down.
    // Returning in between without releasing it would leak the mesh.
    GFXMesh *pNew = (a && f) ? static_cast<GFXMesh *>(f->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;
    if (pNew == nullptr) return nullptr;
    bool bShown = true;
    if (GFXMeshInstance *m = a->GetMeshInstance())
    {
        // The copy has to be made before SetMesh, because that call lets go of the mesh being
        // copied from. The clone flag has no effect when there is no former mesh; the new one then
        // stays as the factory made it.
        if (bCloneExisting && m->GetMesh()) pNew->Copy(m->GetMesh());
        m->SetMesh(pNew);                                   // releases the former mesh, sets up skinning
    }
    else bShown = a->CreateMeshInstance(pNew);
    pNew->Release();                                        // the instance holds it alone (or it goes)
    // Once the local reference is gone, the pointer is good only if an instance took the mesh.
    // When CreateMeshInstance failed, null is returned so that the caller does not get a pointer
    // to a mesh that no longer exists.
    return bShown ? pNew : nullptr;
}

bool AIScriptAPI_Shape::SetMesh( Object *p, GFXMesh *pMesh )
{
    // A null mesh is refused instead of clearing the current one, so a script that passes a bad
    // handle leaves the object as it was.
    if (p == nullptr || pMesh == nullptr) return false;
    if (GetShape(p) == nullptr && !p->CreateShapeAttributes()) return false;
    ObjectShapeAttributes *a = GetShape(p);
    if (a == nullptr) return false;
    // An existing instance is kept and just given the other mesh, which counts as success. A new
    // instance is made only when the shape has none, and then its creation decides the result.
    if (GFXMeshInstance *m = a->GetMeshInstance())
    {
        m->SetMesh(pMesh);
        return true;
    }
    return a->CreateMeshInstance(pMesh);
}

// Skeleton joints ----------------------------------------------------------------------------------

void AIScriptAPI_Shape::OverrideSkeletonJointTranslation( Object *p, const String &sJoint, const Vector3 &v, uint32_t iSpace, float fFactor )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j )
    {
        // The conversion changes its argument in place and v is constant, so it works on a copy.
        Vector3 w = v;
        // The transform is the one the object has at the time of this call. The converted value is
        // what gets stored, so a script that wants a joint to stay at a fixed point in the world
        // has to call again after the object has moved.
        ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
        d.SetJointAbsoluteTranslationOverrideAt(j, w, ScriptAPIConversions::ClampFactor(fFactor));
    });
}

void AIScriptAPI_Shape::OverrideSkeletonJointRotation( Object *p, const String &sJoint, const Vector3 &vDegrees, uint32_t iSpace, float fFactor )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j )
    {
        // The Euler angles in degrees are first turned into a rotation, and only then moved from
        // the requested space to the object's own.
        Quaternion r = ScriptAPIConversions::RotationFromEuler(vDegrees.x, vDegrees.y, vDegrees.z);
        ScriptAPIConversions::RotationToLocal(p->GetTransform(), r, iSpace);
        d.SetJointAbsoluteRotationOverrideAt(j, r, ScriptAPIConversions::ClampFactor(fFactor));
    });
}

void AIScriptAPI_Shape::OverrideSkeletonJointRotationQuaternion( Object *p, const String &sJoint, float x, float y, float z, float w, uint32_t iSpace, float fFactor )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j )
    {
        // Differs from the Euler version only in how the rotation is built. Both write through the
        // same override setter of the joint, with the same conversion and factor.
        Quaternion r = ScriptAPIConversions::RotationFromQuaternion(x, y, z, w);
        ScriptAPIConversions::RotationToLocal(p->GetTransform(), r, iSpace);
        d.SetJointAbsoluteRotationOverrideAt(j, r, ScriptAPIConversions::ClampFactor(fFactor));
    });
}

void AIScriptAPI_Shape::SetSkeletonJointCustomScale( Object *p, const String &sJoint, const Vector3 &v )
{
    // This and the two runtime setters below hand over the value as given, with no space argument
    // and no factor. They write the joint's runtime values, which are kept apart from the absolute
    // overrides above.
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j ) { d.SetJointRuntimeScaleAt(j, v); });
}

void AIScriptAPI_Shape::SetSkeletonJointUniformScale( Object *p, const String &sJoint, float f )
{
    // The one value is used for all three axes: 2 gives a scale of (2, 2, 2).
    SetSkeletonJointCustomScale(p, sJoint, Vector3(f));
}

void AIScriptAPI_Shape::SetSkeletonJointTranslation( Object *p, const String &sJoint, const Vector3 &v )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j ) { d.SetJointRuntimeTranslationAt(j, v); });
}

void AIScriptAPI_Shape::SetSkeletonJointRotation( Object *p, const String &sJoint, const Vector3 &vDegrees )
{
    // The conversion does not depend on the joint, so it is done once outside the lambda and
    // captured by reference. That is sound because WriteJoint calls the lambda before it returns.
    const Quaternion q = ScriptAPIConversions::RotationFromEuler(vDegrees.x, vDegrees.y, vDegrees.z);
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j ) { d.SetJointRuntimeRotationAt(j, q); });
}

bool AIScriptAPI_Shape::GetSkeletonJointTranslation( const Object *p, const String &sJoint, uint32_t iSpace, Vector3 &v )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    // When this fails, v stays as the caller set it. The bindings go by the returned flag and push
    // nils, so a script can tell a missing joint from one at the origin.
    if (!FindJoint(p, sJoint, d, j)) return false;
    d->Lock(GFXSkinningData::kLockModeRead);
    v = d->GetJointAbsoluteTranslationAt(j);
    d->Unlock();
    // Works on the copied value after the unlock, so the read lock is held no longer than the copy
    // needs. The joint is stored relative to the object; this step applies the object's transform
    // for the requested space.
    ScriptAPIConversions::PointFromLocal(p->GetTransform(), v, iSpace);
    return true;
}

bool AIScriptAPI_Shape::GetSkeletonJointRotation( const Object *p, const String &sJoint, uint32_t iSpace, Vector3 &vDegrees )
{
    Quaternion q;
    // The lookup, the lock and the space conversion are shared with GetSkeletonJointAxis through
    // ReadJointRotation, so both answer in the same space for the same iSpace.
    if (!ReadJointRotation(p, sJoint, iSpace, q)) return false;
    vDegrees = ScriptAPIConversions::EulerFromRotation(q);
    return true;
}

bool AIScriptAPI_Shape::GetSkeletonJointAxis( const Object *p, const String &sJoint, uint32_t iSpace, const Vector3 &vAxis, Vector3 &v )
{
    Quaternion q;
    if (!ReadJointRotation(p, sJoint, iSpace, q)) return false;
    // Rotates the given unit axis by the joint's rotation, which yields the direction of that axis
    // in the requested space. An unrotated joint returns vAxis unchanged.
    v = ScriptAPIConversions::QuaternionFromRotation(q).TransformVector(vAxis);
    return true;
}

String AIScriptAPI_Shape::GetSkeletonJointParentJointName( const Object *p, const String &sJoint )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0, k = 0;
    if (!FindJoint(p, sJoint, d, j)) return String();
    const GFXSkeleton *s = d->GetSkeleton();
    // The parent value stored for a joint is not an index, so it is looked up through
    // GetJointIndex to get one. If that lookup fails, or leads back to the joint itself, the joint
    // is treated as a root and the name is empty.
    if (j >= s->GetJointsCount() || !s->GetJointIndex(s->GetJointParentAt(j), k) || k == j) return String();
    return s->GetJointNameAt(k);
}

void AIScriptAPI_Shape::SetSkeletonJointInheritsParentUniformScale( Object *p, const String &sJoint, bool b )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    // The current flag is compared first, so a call that changes nothing skips the write lock, the
    // recomputing in Unlock and the dropping of the bounds.
    if (!FindJoint(p, sJoint, d, j) || d->GetJointInheritsUniformScaleAt(j) == b) return;
    // WriteJoint looks the joint up once more, which is why the lambda uses its own arguments x
    // and i and not d and j from above.
    WriteJoint(p, sJoint, [&]( GFXSkinningData &x, uint8_t i ) { x.SetJointInheritsUniformScaleAt(i, b); });
}

bool AIScriptAPI_Shape::AddSkeletonCloneModifier( Object *p, Object *pMaster )
{
    GFXSkinningData *d = GetSkinningData(p), *m = GetSkinningData(pMaster);
    // d is to be controlled by m, so the link is refused when m can already be reached from d. If
    // A controls B and B controls C, making C the master of A would close a ring: Controls walks
    // A, B, C, finds C and the call returns false.
    if (d == nullptr || m == nullptr || Controls(d, m)) return false;     // itself, or a cycle
    // The link is stored on the master, which then lists d among its controlled instances.
    // Controls follows these same lists, so this link is taken into account by later checks.
    m->AddControlledInstance(d);
    return true;
}

// Masks, options, culling, materials ---------------------------------------------------------------

void AIScriptAPI_Shape::SetMeshLightMaskBit( Object *p, uint32_t iBit, bool b )     { if (BitField16 *m = MaskOf(p, false)) m->Set(iBit & 31u, b); }
// A missing mesh instance reads as false, the same as a bit that is not set.
bool AIScriptAPI_Shape::GetMeshLightMaskBit( const Object *p, uint32_t iBit )       { const BitField16 *m = MaskOf(p, false); return m && m->Get(iBit & 31u); }
void AIScriptAPI_Shape::SetMeshProjectorMaskBit( Object *p, uint32_t iBit, bool b ) { if (BitField16 *m = MaskOf(p, true)) m->Set(iBit & 31u, b); }
bool AIScriptAPI_Shape::GetMeshProjectorMaskBit( const Object *p, uint32_t iBit )   { const BitField16 *m = MaskOf(p, true); return m && m->Get(iBit & 31u); }

void AIScriptAPI_Shape::SetMeshOption( Object *p, uint32_t iOptions, bool b )
{
    // The number from the script is cast to the option type without a check and goes to the mesh
    // instance as it is.
    if (GFXMeshInstance *m = GetMeshInstance(p)) m->SetRenderOption(GFXMeshInstance::RenderOption(iOptions), b);
}

bool AIScriptAPI_Shape::GetMeshOption( const Object *p, uint32_t iOptions )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    // An object without a mesh instance reports the option as off.
    return m && m->GetRenderOption(GFXMeshInstance::RenderOption(iOptions));
}

void AIScriptAPI_Shape::EnableMeshFrustumCulling( Object *p, bool b )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr || m->GetMesh() == nullptr) return;
    // Turning culling off throws away the dynamic index buffers of the whole mesh instance in one
    // call, while turning it on below makes them subset by subset.
    if (!b) { m->DestroyRuntimeDynamicIBs(); return; }
    for (uint32_t i = 0; i < m->GetMesh()->GetSubsetCount(); ++i) m->CreateRuntimeDynamicIB(i);   // a subset refused is drawn as before
}

bool AIScriptAPI_Shape::CompareMeshSubsetMaterial( const Object *p, uint32_t iSubset, const String &sName )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    const GFXMaterial *g = m ? m->GetMaterial(iSubset) : nullptr;
    // The name is compared with the material's stored name exactly as given. The setters complete
    // a name for the running model before the lookup, but that step is not taken here. A subset
    // without a material is never equal, not even to an empty name.
    return g && g->GetName() == sName;
}

// Subset materials and map overrides ---------------------------------------------------------------

void AIScriptAPI_Shape::SetMeshSubsetMaterial( Object *p, uint32_t i, const String &sName )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr) return;
    // An empty name removes the material from the subset. A name that is not found falls through
    // the test below and leaves the present material in place.
    if (sName.IsEmpty()) { m->SetMaterial(i, nullptr); return; }
    if (Resource *r = FindNamedResource(Resource::kTypeMaterial, sName))
    {
        // The cast holds because the lookup asked for the material type. The lookup's reference is
        // released after the material has been handed over, not before, so the resource cannot
        // vanish in between.
        m->SetMaterial(i, static_cast<GFXMaterial *>(r));
        r->Release();
    }
}

String AIScriptAPI_Shape::GetMeshSubsetMaterialName( const Object *p, uint32_t i )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    // The empty string stands for a missing mesh instance as well as for a subset without a
    // material.
    return NameOf(m ? m->GetMaterial(i) : nullptr);
}

void AIScriptAPI_Shape::SetMeshMaterial( Object *p, const String &sName )
{
    uint32_t n = 0;
    GFXMeshInstance *m = MeshWithSubsets(p, n);
    if (m == nullptr) return;
    Resource *r = sName.IsEmpty() ? nullptr : FindNamedResource(Resource::kTypeMaterial, sName);
    // After the line above, a null r has two meanings: an empty name, which should clear the
    // subsets, or a name that was not found. Only the second one returns here, so a mistyped name
    // does not strip the materials from the mesh.
    if (r == nullptr && !sName.IsEmpty()) return;
    // The subset count n was taken before the loop, and the single looked-up material is shared by
    // the whole mesh.
    for (uint32_t i = 0; i < n; ++i) m->SetMaterial(i, static_cast<GFXMaterial *>(r));
    if (r) r->Release();
}

void AIScriptAPI_Shape::OverrideMeshSubsetMaterialMap( Object *p, uint32_t i, MapSlot e, const String &sName, uint8_t iKind )
{
    // A single subset is passed as a range of one. The end is computed in 64 bits so that adding 1
    // to the largest index does not wrap to 0.
    if (GFXMeshInstance *m = GetMeshInstance(p)) OverrideMaps(*m, i, uint64_t(i) + 1, e, sName, iKind);
}

void AIScriptAPI_Shape::OverrideMeshMaterialMap( Object *p, MapSlot e, const String &sName, uint8_t iKind )
{
    uint32_t n = 0;
    // MeshWithSubsets has already ruled out a missing mesh and an empty one, so the range from 0
    // to n holds at least one subset.
    if (GFXMeshInstance *m = MeshWithSubsets(p, n)) OverrideMaps(*m, 0, n, e, sName, iKind);
}

String AIScriptAPI_Shape::GetMeshSubsetMaterialMapOverride( const Object *p, uint32_t i, MapSlot e, uint8_t &iKind )
{
    // The kind is set first, so that the early return below also leaves the caller with a defined
    // value.
    iKind = 0;
    const GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr || !m->HasOverriddenMaterialParameters()) return String();
    Resource *r = nullptr;
    switch (e)
    {
    case kMapEffect0:   r = m->GetOverriddenBaseMap(i); iKind = m->GetOverriddenBaseMapType(i); break;
    case kMapEffect1:   r = m->GetOverriddenEffectMap(i); iKind = m->GetOverriddenEffectMapType(i); break;
    case kMapNormal:    r = m->GetOverriddenNormalMap(i); iKind = m->GetOverriddenNormalMapType(i); break;
    case kMapSpecular:  r = m->GetOverriddenSpecularMap(i); iKind = m->GetOverriddenSpecularMapType(i); break;
    }
    // A slot can report a kind while holding no resource. The kind is put back to 0 then, so that
    // a script never sees a kind together with an empty slot.
    if (r == nullptr) iKind = 0;
    return NameOf(r);
}

String AIScriptAPI_Shape::GetMeshSubsetMaterialMap( const Object *p, uint32_t i, MapSlot e, uint8_t &iKind )
{
    // This reads what the subset's material itself holds and ignores overrides;
    // GetMeshSubsetMaterialMapOverride reports those. The kind stays 0 until a resource has been
    // found.
    iKind = 0;
    const GFXMeshInstance *m = GetMeshInstance(p);
    const GFXMaterial *g = m ? m->GetMaterial(i) : nullptr;
    if (g == nullptr) return String();
    const Resource *r = nullptr;
    uint8_t t = 0;
    if (e == kMapEffect0 || e == kMapEffect1)
    {
        const bool b0 = e == kMapEffect0;
        // The kind decides which of the typed getters may be asked, since the material has a
        // separate one for each sort of resource.
        t = b0 ? g->GetEffectMap0Type() : g->GetEffectMap1Type();
        switch (t)
        {
        case GFXMaterial::kTextureMapTypeTexture:       r = b0 ? g->GetEffectMap0Texture(0.0f) : g->GetEffectMap1Texture(0.0f); break;
        case GFXMaterial::kTextureMapTypeTextureClip:   r = b0 ? g->GetEffectMap0TextureClip() : g->GetEffectMap1TextureClip(); break;
        case GFXMaterial::kTextureMapTypeRenderMap:     r = b0 ? g->GetEffectMap0RenderMap() : g->GetEffectMap1RenderMap(); break;
        case GFXMaterial::kTextureMapTypeMovie:         r = b0 ? g->GetEffectMap0Movie() : g->GetEffectMap1Movie(); break;
        case GFXMaterial::kTextureMapTypePixelMap:      r = b0 ? g->GetEffectMap0PixelMap() : g->GetEffectMap1PixelMap(); break;
        default:                                        break;      // the frame buffer names no resource
        }
    }
    else if (e == kMapNormal)
    {
        t = g->GetNormalMapType();
        // A normal map is either a texture clip or, for the other kinds, read as a texture. The
        // cast gives both branches of the conditional a common base type, without which it would
        // not compile.
        r = t == GFXMaterial::kTextureMapTypeTextureClip ? static_cast<const Resource *>(g->GetNormalMapTextureClip()) : g->GetNormalMapTexture();
    }
    else
    {
        t = g->GetSpecularMapType();
        // The specular slot follows the same rule as the normal map. This branch also takes a slot
        // value that matched none of the tests above.
        r = t == GFXMaterial::kTextureMapTypeTextureClip ? static_cast<const Resource *>(g->GetSpecularMapTextureClip()) : g->GetSpecularMapTexture();
    }
    // Returning here keeps the kind at 0 when there is nothing to name, which is also how the
    // frame buffer kind ends up: as an empty name and kind 0.
    if (r == nullptr) return String();
    iKind = t;
    return NameOf(r);
}

// Extra UV transforms ------------------------------------------------------------------------------

void AIScriptAPI_Shape::SetMeshSubsetMaterialAdditionalUVOffset( Object *p, uint32_t i, bool bMap1, const Vector2 &v )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr) return;
    // bMap1 picks between effect map 1 and effect map 0, which the mesh instance calls effect map
    // and base map. The offset, scale and rotation setters and getters share this choice.
    if (bMap1) m->SetAdditionalEffectMapUVOffset(i, v); else m->SetAdditionalBaseMapUVOffset(i, v);
}

void AIScriptAPI_Shape::SetMeshSubsetMaterialAdditionalUVScale( Object *p, uint32_t i, bool bMap1, const Vector2 &v )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr) return;
    if (bMap1) m->SetAdditionalEffectMapUVScale(i, v); else m->SetAdditionalBaseMapUVScale(i, v);
}

void AIScriptAPI_Shape::SetMeshSubsetMaterialAdditionalUVRotation( Object *p, uint32_t i, bool bMap1, const Vector3 &v )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr) return;
    // Only z is an angle that needs converting; x and y are passed on unchanged. The getter undoes
    // exactly this, so a script reads back the degrees it set, apart from rounding.
    const Vector3 r(v.x, v.y, v.z * kDegreesToRadians);
    if (bMap1) m->SetAdditionalEffectMapUVRotation(i, r); else m->SetAdditionalBaseMapUVRotation(i, r);
}

Vector2 AIScriptAPI_Shape::GetMeshSubsetMaterialAdditionalUVOffset( const Object *p, uint32_t i, bool bMap1 )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    // Zero is the offset that moves nothing, so a script that adds to this value gets a sensible
    // start even without a mesh instance.
    if (m == nullptr) return Vector2(0.0f, 0.0f);
    return bMap1 ? m->GetAdditionalEffectMapUVOffset(i) : m->GetAdditionalBaseMapUVOffset(i);
}

Vector2 AIScriptAPI_Shape::GetMeshSubsetMaterialAdditionalUVScale( const Object *p, uint32_t i, bool bMap1 )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    // The fallback is 1 and not 0, because a scale of 1 leaves the coordinates as they are.
    if (m == nullptr) return Vector2(1.0f, 1.0f);
    return bMap1 ? m->GetAdditionalEffectMapUVScale(i) : m->GetAdditionalBaseMapUVScale(i);
}

Vector3 AIScriptAPI_Shape::GetMeshSubsetMaterialAdditionalUVRotation( const Object *p, uint32_t i, bool bMap1 )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr) return Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 r = bMap1 ? m->GetAdditionalEffectMapUVRotation(i) : m->GetAdditionalBaseMapUVRotation(i);
    // Turns z back into degrees to mirror the setter: a stored 1.5708 is returned as about 90.
    return Vector3(r.x, r.y, r.z * kRadiansToDegrees);
}

// Effect map 0 movies ------------------------------------------------------------------------------

MOVMovie *AIScriptAPI_Shape::GetMeshSubsetMaterialEffectMap0Movie( const Object *p, uint32_t i )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    const GFXMaterial *g = m ? m->GetMaterial(i) : nullptr;
    // A subset without a material yields no movie, even when an override has been set for it.
    if (g == nullptr) return nullptr;
    // An overriding movie goes ahead of the material's own. The kind is tested before the cast,
    // because the override slot can hold other types of resource as well.
    if (m->GetOverriddenBaseMapType(i) == GFXMaterial::kTextureMapTypeMovie) return static_cast<MOVMovie *>(m->GetOverriddenBaseMap(i));
    return g->HasEffectMap0Movie() ? g->GetEffectMap0Movie() : nullptr;      // shared by every user of the material
}

void AIScriptAPI_Shape::ControlMeshSubsetMaterialEffectMap0Movie( Object *p, uint32_t i, MovieCommand e )
{
    MOVMovie *v = GetMeshSubsetMaterialEffectMap0Movie(p, i);
    // A subset that shows no movie is ignored. When the movie comes from the material and not from
    // an override, the command is felt wherever that material is used.
    if (v == nullptr) return;
    switch (e)
    {
    case kMoviePlay:    v->Play(); break;
    case kMoviePause:   v->Pause(); break;
    case kMovieStop:    v->Stop(); break;
    }
}

float AIScriptAPI_Shape::GetMeshSubsetMaterialEffectMap0MovieProgress( const Object *p, uint32_t i, MovieProgress e )
{
    MOVMovie *v = GetMeshSubsetMaterialEffectMap0Movie(p, i);
    // -1 tells a script that there is no movie, which keeps it apart from a real progress of 0.
    if (v == nullptr) return -1.0f;
    switch (e)
    {
    case kMovieBuffering:   return v->GetBufferringProgress();
    case kMoviePlayback:    return v->GetPlaybackProgress();
    case kMovieCursor:      return v->GetPlaybackCursorInSeconds();
    }
    return -1.0f;
}

void AIScriptAPI_Shape::SetMeshSubsetMaterialEffectMap0MovieTransparentColor( Object *p, uint32_t i, float r, float g, float b, float fTolerance )
{
    MOVMovie *v = GetMeshSubsetMaterialEffectMap0Movie(p, i);
    if (v == nullptr) return;
    // A negative tolerance is the script's way to switch the colour key off. Otherwise the
    // tolerance travels in the alpha of the colour: a value of 0.5 fills about half of that byte.
    if (fTolerance < 0.0f) v->DisableTransparentColorKey();
    else v->EnableTransparentColorKey(GFXColor(r, g, b, fTolerance));       // each clamped to a byte
}

// Colour and scalar overrides ----------------------------------------------------------------------

void AIScriptAPI_Shape::OverrideMeshSubsetMaterialColor( Object *p, uint32_t i, ColorOverride e, float r, float g, float b, float fFactor )
{
    // The factor is stored as the alpha of the override colour, so it has the precision of one
    // byte and is limited to 0 to 1 with the other channels.
    if (GFXMeshInstance *m = GetMeshInstance(p)) WriteColor(*m, i, e, GFXColor(r, g, b, fFactor));
}

void AIScriptAPI_Shape::OverrideMeshMaterialColor( Object *p, ColorOverride e, float r, float g, float b, float fFactor )
{
    uint32_t n = 0;
    GFXMeshInstance *m = MeshWithSubsets(p, n);
    const GFXColor c(r, g, b, fFactor);
    // m is tested in the loop condition, so a shape without a mesh or without subsets falls
    // through with nothing written.
    for (uint32_t i = 0; m && i < n; ++i) WriteColor(*m, i, e, c);
}

void AIScriptAPI_Shape::OverrideMeshSubsetMaterialFresnel( Object *p, uint32_t i, float r, float g, float b, float fIntensity, float fFactor )
{
    // The alpha of the colour is taken by the intensity here, so the factor cannot ride in it as
    // it does for the other colours and is passed on its own. Being a float, it does not saturate
    // by itself and is clamped: 1.7 becomes 1.
    if (GFXMeshInstance *m = GetMeshInstance(p)) m->SetOverriddenFresnel(i, GFXColor(r, g, b, fIntensity), Math::Clamp(fFactor, 0.0f, 1.0f));
}

void AIScriptAPI_Shape::OverrideMeshMaterialFresnel( Object *p, float r, float g, float b, float fIntensity, float fFactor )
{
    uint32_t n = 0;
    GFXMeshInstance *m = MeshWithSubsets(p, n);
    const GFXColor c(r, g, b, fIntensity);
    for (uint32_t i = 0; m && i < n; ++i) m->SetOverriddenFresnel(i, c, Math::Clamp(fFactor, 0.0f, 1.0f));
}

void AIScriptAPI_Shape::OverrideMeshSubsetMaterialScalar( Object *p, uint32_t i, ScalarOverride e, float f, float fFactor )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr) return;
    switch (e)
    {
    case kScalarShininess:          m->SetOverriddenShininess(i, f, fFactor); break;         // bytes saturate
    case kScalarOpacity:            m->SetOverriddenOpacity(i, f, fFactor); break;
    case kScalarOpacityThreshold:   m->SetOverriddenAlphaRef(i, f, fFactor); break;
    // The clamp is needed because this factor is kept as a float. The intensity f itself is passed
    // on without a limit.
    case kScalarEffectIntensity:    m->SetOverriddenEffectIntensity(i, f, Math::Clamp(fFactor, 0.0f, 1.0f)); break;
    }
}

void AIScriptAPI_Shape::GetMeshSubsetMaterialColorOverride( const Object *p, uint32_t i, ColorOverride e, float (&aRGBA)[4] )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    // Without a mesh instance, or for a slot that matches no case, the values pushed are those of
    // a newly built colour.
    GFXColor c;
    if (m)
    {
        switch (e)
        {
        case kColorEmissive:    c = m->GetOverriddenEmissive(i); break;
        case kColorAmbient:     c = m->GetOverriddenAmbient(i); break;
        case kColorDiffuse:     c = m->GetOverriddenDiffuse(i); break;
        case kColorSpecular:    c = m->GetOverriddenSpecular(i); break;
        }
    }
    aRGBA[0] = c.GetRF(); aRGBA[1] = c.GetGF(); aRGBA[2] = c.GetBF(); aRGBA[3] = c.GetAF();
}

void AIScriptAPI_Shape::GetMeshSubsetMaterialFresnelOverride( const Object *p, uint32_t i, float (&aValues)[5] )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    const GFXColor c = m ? m->GetOverriddenFresnel(i) : GFXColor();
    // The fourth value is the intensity, which the setter put into the alpha. The factor follows
    // as the fifth, in the same order in which the setter takes them.
    aValues[0] = c.GetRF(); aValues[1] = c.GetGF(); aValues[2] = c.GetBF(); aValues[3] = c.GetAF();
    aValues[4] = m ? m->GetOverriddenFresnelFactor(i) : 0.0f;
}

void AIScriptAPI_Shape::GetMeshSubsetMaterialScalarOverride( const Object *p, uint32_t i, ScalarOverride e, float &f, float &fFactor )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    // The factor starts at 0, so without a mesh instance a script reads an override that has no
    // influence, whatever value comes with it.
    fFactor = 0.0f;
    switch (e)
    {
    case kScalarShininess:          f = m ? m->GetOverriddenShininess(i) : 1.0f; if (m) fFactor = m->GetOverriddenShininessFactor(i); break;
    case kScalarOpacity:            f = m ? m->GetOverriddenOpacity(i) : 1.0f; if (m) fFactor = m->GetOverriddenOpacityFactor(i); break;
    // The threshold falls back to 0 where the other scalars fall back to 1, so the fallback lets
    // everything pass instead of cutting it away.
    case kScalarOpacityThreshold:   f = m ? m->GetOverriddenAlphaRef(i) : 0.0f; if (m) fFactor = m->GetOverriddenAlphaRefFactor(i); break;
    case kScalarEffectIntensity:    f = m ? m->GetOverriddenEffectIntensity(i) : 1.0f; if (m) fFactor = m->GetOverriddenEffectIntensityFactor(i); break;
    default:                        f = 0.0f; break;
    }
}

void AIScriptAPI_Shape::SetMeshSubsetAdditionalColor( Object *p, uint32_t i, ColorOverride e, float r, float g, float b )
{
    // The sum is stored in the same slot as a colour override, so this replaces an earlier
    // OverrideMeshSubsetMaterialColor on that slot and is replaced by a later one.
    if (GFXMeshInstance *m = GetMeshInstance(p)) WriteColor(*m, i, e, AdditionalColor(*m, i, e, GFXColor(r, g, b, 1.0f)));
}

void AIScriptAPI_Shape::SetMeshAdditionalColor( Object *p, ColorOverride e, float r, float g, float b )
{
    uint32_t n = 0;
    GFXMeshInstance *m = MeshWithSubsets(p, n);
    const GFXColor oAdded(r, g, b, 1.0f);
    // The sum is worked out for each subset anew, because each can have a different material
    // colour. Adding 0.1 to two subsets thus keeps the difference between them, as long as neither
    // saturates.
    for (uint32_t i = 0; m && i < n; ++i) WriteColor(*m, i, e, AdditionalColor(*m, i, e, oAdded));
}

// Curves -------------------------------------------------------------------------------------------

bool AIScriptAPI_Shape::AddCurve( Object *p, uint8_t iType )
{
    if (p == nullptr) return false;
    // An object that is not yet a shape becomes one here, as in CreateRuntimeMesh. The attributes
    // stay in place even if adding the curve then fails.
    if (GetShape(p) == nullptr && !p->CreateShapeAttributes()) return false;
    ObjectShapeAttributes *a = GetShape(p);
    GFXCurve *c = a ? a->AddCurve() : nullptr;            // sets the has-curves flag
    if (c == nullptr) return false;
    // The type byte goes to the curve unchecked; the curve starts with whatever points and colours
    // the attributes gave it.
    c->SetType(iType);
    return true;
}

void AIScriptAPI_Shape::RemoveCurve( Object *p, uint32_t i )
{
    ObjectShapeAttributes *a = GetShape(p);
    // The curve index is left for RemoveCurveAt to judge. HasCurves is tested first so that a
    // shape holding no curves is not touched.
    if (a && a->HasCurves()) a->RemoveCurveAt(i);
}

uint32_t AIScriptAPI_Shape::GetCurveCount( const Object *p )    { const ObjectShapeAttributes *a = GetShape(p); return a ? a->GetCurveCount() : 0u; }

void AIScriptAPI_Shape::AddCurvePoint( Object *p, uint32_t i, const Vector3 &v )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr) return;
    c->AddPoint(v);
    // The new point can lie outside the former bounds, so they are dropped. Adding, removing and
    // setting a point all do this; changing colours does not, as it moves nothing.
    p->InvalidateBoundingVolumes(false);
}

void AIScriptAPI_Shape::RemoveCurvePoint( Object *p, uint32_t i, uint32_t iPoint )
{
    // GetCurve checks the curve index, but the point index goes straight to RemovePointAt.
    GFXCurve *c = GetShape(p) && GetShape(p)->HasCurves() ? GetCurve(p, i) : nullptr;
    if (c == nullptr) return;
    c->RemovePointAt(iPoint);
    p->InvalidateBoundingVolumes(false);
}

uint32_t AIScriptAPI_Shape::GetCurvePointCount( const Object *p, uint32_t i )   { const GFXCurve *c = GetCurve(p, i); return c ? c->GetPointCount() : 0u; }

Vector3 AIScriptAPI_Shape::GetCurvePoint( const Object *p, uint32_t i, uint32_t iPoint )
{
    const GFXCurve *c = GetCurve(p, i);
    // A missing curve or point gives the origin, which looks the same as a real point at zero. A
    // script that has to know should compare with GetCurvePointCount first.
    return (c && iPoint < c->GetPointCount()) ? c->GetPointAt(iPoint) : Vector3(0.0f);
}

void AIScriptAPI_Shape::SetCurvePoint( Object *p, uint32_t i, uint32_t iPoint, const Vector3 &v )
{
    GFXCurve *c = GetCurve(p, i);
    // The point has to exist already: setting the one just past the end does not append, for which
    // AddCurvePoint is there.
    if (c == nullptr || iPoint >= c->GetPointCount()) return;
    c->SetPointAt(iPoint, v);
    p->InvalidateBoundingVolumes(false);
}

void AIScriptAPI_Shape::SetCurveColor( Object *p, uint32_t i, bool bEnd, float r, float g, float b )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr) return;
    // The present colour is read first and just its red, green and blue are replaced, so the
    // opacity set by SetCurveOpacity survives.
    GFXColor o = bEnd ? c->GetEndColor() : c->GetStartColor();
    o.SetRF(r); o.SetGF(g); o.SetBF(b);
    if (bEnd) c->SetEndColor(o); else c->SetStartColor(o);
}

void AIScriptAPI_Shape::SetCurveOpacity( Object *p, uint32_t i, bool bEnd, float a )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr) return;
    // The counterpart of SetCurveColor: the colour is read, only its alpha changes, and it is
    // written back. The two calls can therefore be made in either order.
    GFXColor o = bEnd ? c->GetEndColor() : c->GetStartColor();
    o.SetAF(a);
    if (bEnd) c->SetEndColor(o); else c->SetStartColor(o);
}

GFXColor AIScriptAPI_Shape::GetCurveColor( const Object *p, uint32_t i, bool bEnd )
{
    const GFXCurve *c = GetCurve(p, i);
    GFXColor o;
    // A missing curve is reported as transparent black, with the four bytes set to 0 explicitly.
    o.SetR8G8B8A8(0u);
    return c ? (bEnd ? c->GetEndColor() : c->GetStartColor()) : o;
}

void AIScriptAPI_Shape::EvaluateCurve( Object *p, uint32_t i, float t, Vector3 &v, float (&aColor)[4] )
{
    const ObjectShapeAttributes *a = GetShape(p);
    GFXCurve *c = (a && a->HasCurves()) ? GetCurve(p, i) : nullptr;
    // The outputs are cleared before the curve is tested, so that a missing curve leaves zeros and
    // not whatever the caller's array held. The bindings push these values without a test.
    v = Vector3(0.0f);
    for (float &f : aColor) f = 0.0f;
    if (c == nullptr) return;
    // The clamped t is used for the point and for the colour, so both stop at the same end of the
    // curve.
    t = ScriptAPIConversions::ClampFactor(t);
    v = c->Evaluate(t);
    const GFXColor s = c->GetStartColor(), e = c->GetEndColor();
    const float aS[4] = { s.GetRF(), s.GetGF(), s.GetBF(), s.GetAF() }, aE[4] = { e.GetRF(), e.GetGF(), e.GetBF(), e.GetAF() };
    // Blends the four channels in a straight line from the start to the end colour. With a start
    // of 0.2, an end of 0.6 and t at 0.25, the channel becomes 0.2 + 0.4 * 0.25 = 0.3.
    for (int k = 0; k < 4; ++k) aColor[k] = aS[k] + (aE[k] - aS[k]) * t;
}

// Takes a non-const object because GetLength is called on a curve that may be modified. A missing
// curve has length 0.
float AIScriptAPI_Shape::GetCurveLength( Object *p, uint32_t i )  { GFXCurve *c = GetCurve(p, i); return c ? c->GetLength() : 0.0f; }

// Vertex colour buffers ----------------------------------------------------------------------------

uint32_t AIScriptAPI_Shape::GetMeshSubsetVertexColorCount( const Object *p, uint32_t i )
{
    const GFXVertexBuffer *b = GetColorBuffer(p, i);
    // 0 means that the subset has no colour buffer; it does not say how many vertices the subset
    // itself has.
    return b ? b->GetVertexCount() : 0u;
}

bool AIScriptAPI_Shape::CreateMeshSubsetVertexColorBuffer( Object *p, uint32_t i )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    const GFXMesh *pMesh = m ? m->GetMesh() : nullptr;
    const GFXMeshSubset *s = (pMesh && i < pMesh->GetSubsetCount()) ? pMesh->GetSubsetAt(i) : nullptr;
    const GFXVertexBuffer *v = s ? s->GetVB() : nullptr;
    GFXVertexBuffer *b = nullptr;
    // The colour buffer is made with as many vertices as the subset's own vertex buffer, so that
    // each vertex has its colour at the same index. The tests run from left to right, so the
    // vertex count is read only once v is known to exist.
    if (v == nullptr || !GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatC, GFXVertexBuffer::kUsageStatic, 0, v->GetVertexCount(), &b) || b == nullptr)
        return false;
    m->SetColorVB(i, b);                                    // zeroed; the former one is released
    // The buffer is read back to learn whether the mesh instance accepted it, as SetColorVB is not
    // asked for a result. This has to be compared before the Release below, while b is certain to
    // be alive.
    const bool bStored = m->GetColorVB(i) == b;
    // Drops the reference that came with the creation. If the instance did not store the buffer,
    // this lets go of it and false is returned.
    b->Release();
    return bStored;
}

void AIScriptAPI_Shape::DestroyMeshSubsetVertexColorBuffer( Object *p, uint32_t i )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    // The index is checked against the mesh's subsets here, as in the create call. Setting null
    // takes the buffer out of the slot.
    if (m && m->GetMesh() && i < m->GetMesh()->GetSubsetCount()) m->SetColorVB(i, nullptr);
}

bool AIScriptAPI_Shape::LockMeshSubsetVertexColorBuffer( Object *p, uint32_t i, uint8_t iMode )
{
    GFXVertexBuffer *b = GetColorBuffer(p, i);
    // Single colours can be read or set only after this has succeeded, as LockedColorAt refuses an
    // unlocked buffer. The mode byte from the script is cast without a check.
    return b && b->Lock(GFXVertexBuffer::LockMode(iMode), 0, 0, GFXVertexBuffer::kLockOptionNone);
}

// Every successful lock should be followed by this call, since the colours are written straight
// into the locked memory.
void AIScriptAPI_Shape::UnlockMeshSubsetVertexColorBuffer( Object *p, uint32_t i )   { if (GFXVertexBuffer *b = GetColorBuffer(p, i)) b->Unlock(); }

void AIScriptAPI_Shape::SetMeshSubsetVertexColor( Object *p, uint32_t i, uint32_t iVertex, const uint8_t (&aRGBA)[4] )
{
    // The write is dropped silently when the buffer is missing, is not locked or does not cover
    // this vertex. The getter below reports the same cases as false.
    uint8_t *c = LockedColorAt(GetColorBuffer(p, i), iVertex);
    if (c) for (int k = 0; k < 4; ++k) c[k] = aRGBA[k];     // red, green, blue, alpha
}

void AIScriptAPI_Shape::CopyMeshSubsetVertexColors( Object *p, uint32_t i, uint32_t iFirst, uint32_t iCount, uint32_t iStride, const void *pSource )
{
    // The block copy is left to the helper that the mesh API has for vertex components, told to
    // handle the colour with 4 components per vertex. A null buffer is passed along as it is.
    AIScriptAPI_Mesh::CopyVertexComponent(GetColorBuffer(p, i), GFXVertexBuffer::kColor, iFirst, iCount, iStride, pSource, 4, true);
}

bool AIScriptAPI_Shape::GetMeshSubsetVertexColor( const Object *p, uint32_t i, uint32_t iVertex, uint8_t (&aRGBA)[4] )
{
    const uint8_t *c = LockedColorAt(GetColorBuffer(p, i), iVertex);
    // aRGBA is written only when the vertex can be reached, so on false the caller's bytes are
    // unchanged.
    if (c) for (int k = 0; k < 4; ++k) aRGBA[k] = c[k];
    return c != nullptr;
}

void AIScriptAPI_Shape::SetMeshSubsetVertexColorBufferDynamic( Object *p, uint32_t i, bool b )
{
    // Nothing happens when the subset has no colour buffer, so the buffer has to be created before
    // its usage can be changed. It starts out static.
    if (GFXVertexBuffer *v = GetColorBuffer(p, i)) v->ChangeUsage(b ? GFXVertexBuffer::kUsageDynamic : GFXVertexBuffer::kUsageStatic);
}

bool AIScriptAPI_Shape::IsMeshSubsetVertexColorBufferDynamic( const Object *p, uint32_t i )
{
    const GFXVertexBuffer *v = GetColorBuffer(p, i);
    // False stands for a static buffer and also for a missing one.
    return v && v->GetUsage() == GFXVertexBuffer::kUsageDynamic;
}

bool AIScriptAPI_Shape::ComputeMeshSubsetVertexColors( Object *p, uint32_t i )
{
    // The work is done by the lightmap manager of the scene the object is in, which is given the
    // object's ID and not a pointer. An object outside a scene, or a scene without such a manager,
    // gives false.
    Scene *s = p ? p->GetScene() : nullptr;
    SceneLightmapManager *l = s ? s->GetLightmapManager() : nullptr;
    return l && l->ComputeVertexColors(p->GetID(), i);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// Many Lua callbacks below have the same name as the method they call. P:: makes the call reach
// the class; without it the name would refer to the callback itself.
typedef AIScriptAPI_Shape P;

// The expected handle type goes to ReadHandle along with the stack position, and the cast relies
// on that type. Stack positions in the Lua binding start at 1, and the object is at position 1
// throughout.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
// Takes three neighbouring stack slots, so whatever follows a vector at position 3 is read from
// position 6.
Vector3 VectorAt( lua_State *L, int i )     { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
// The pointer is tested because ReadText can hand back null, and String would otherwise be built
// from a null pointer.
String TextAt( lua_State *L, int i )        { const char *p = ReadText(L, i); return String(p ? p : ""); }

// Returns the number of pushed values, because a Lua C function must return how many results it
// left on the stack. The callbacks can return this directly.
int PushNils( lua_State *L, int n )         { for (int i = 0; i < n; ++i) PushNil(L); return n; }
int PushVector( lua_State *L, const Vector3 &v ) { PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z); return 3; }
// Three values are pushed either way, so a script that assigns three variables gets three nils
// when the joint is missing, and not zeros.
int PushVectorOrNils( lua_State *L, bool b, const Vector3 &v ) { return b ? PushVector(L, v) : PushNils(L, 3); }

// Subset materials and map overrides
int SetMeshSubsetMaterial( lua_State *L )       { P::SetMeshSubsetMaterial(ObjectAt(L, 1), ReadIndex(L, 2), TextAt(L, 3)); return 0; }
int GetMeshSubsetMaterialName( lua_State *L )   { PushString(L, P::GetMeshSubsetMaterialName(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetMeshMaterial( lua_State *L )             { P::SetMeshMaterial(ObjectAt(L, 1), TextAt(L, 2)); return 0; }

// The map kind is read only from a call of exactly the full argument count (an explicit nil
// counts); otherwise it is a texture
uint8_t MapKindAt( lua_State *L, int iFull )    { return lua_gettop(L) == iFull ? ReadByte(L, iFull) : uint8_t(GFXMaterial::kTextureMapTypeTexture); }

int OverrideSubsetMap( lua_State *L, P::MapSlot e )
{
    // 4 is the full argument count and also the position of the kind. A call with three arguments
    // is treated as naming a texture, and so is one with five.
    P::OverrideMeshSubsetMaterialMap(ObjectAt(L, 1), ReadIndex(L, 2), e, TextAt(L, 3), MapKindAt(L, 4));
    return 0;
}

int OverrideMeshMap( lua_State *L, P::MapSlot e )
{
    // There is no subset index in the whole-mesh call, so the name and the kind each sit one
    // position earlier than in the subset version.
    P::OverrideMeshMaterialMap(ObjectAt(L, 1), e, TextAt(L, 2), MapKindAt(L, 3));
    return 0;
}

// Effect map 0 pushes name and kind; the other override getters push the name only
int PushMapOverride( lua_State *L, P::MapSlot e, bool bKind )
{
    uint8_t t = 0;
    // t is filled by reference during this call, so the kind can be pushed only afterwards. The
    // name is therefore the first result.
    PushString(L, P::GetMeshSubsetMaterialMapOverride(ObjectAt(L, 1), ReadIndex(L, 2), e, t));
    if (bKind) PushUnsigned(L, t);
    return bKind ? 2 : 1;
}

int PushMaterialMap( lua_State *L, P::MapSlot e )
{
    uint8_t t = 0;
    // Unlike the override getters, this pushes the kind for all four slots, so a script gets two
    // results here.
    PushString(L, P::GetMeshSubsetMaterialMap(ObjectAt(L, 1), ReadIndex(L, 2), e, t));
    PushUnsigned(L, t);
    return 2;
}

int OverrideMeshSubsetMaterialEffectMap0( lua_State *L )    { return OverrideSubsetMap(L, P::kMapEffect0); }
int OverrideMeshMaterialEffectMap0( lua_State *L )          { return OverrideMeshMap(L, P::kMapEffect0); }
int OverrideMeshSubsetMaterialEffectMap1( lua_State *L )    { return OverrideSubsetMap(L, P::kMapEffect1); }
int OverrideMeshMaterialEffectMap1( lua_State *L )          { return OverrideMeshMap(L, P::kMapEffect1); }
int OverrideMeshSubsetMaterialNormalMap( lua_State *L )     { return OverrideSubsetMap(L, P::kMapNormal); }
int OverrideMeshMaterialNormalMap( lua_State *L )           { return OverrideMeshMap(L, P::kMapNormal); }
int OverrideMeshSubsetMaterialSpecularMap( lua_State *L )   { return OverrideSubsetMap(L, P::kMapSpecular); }
int OverrideMeshMaterialSpecularMap( lua_State *L )         { return OverrideMeshMap(L, P::kMapSpecular); }
int GetMeshSubsetMaterialEffectMap0Override( lua_State *L ) { return PushMapOverride(L, P::kMapEffect0, true); }
int GetMeshSubsetMaterialEffectMap1Override( lua_State *L ) { return PushMapOverride(L, P::kMapEffect1, false); }
int GetMeshSubsetMaterialNormalMapOverride( lua_State *L )  { return PushMapOverride(L, P::kMapNormal, false); }
int GetMeshSubsetMaterialSpecularMapOverride( lua_State *L ) { return PushMapOverride(L, P::kMapSpecular, false); }
int GetMeshSubsetMaterialEffectMap0( lua_State *L )         { return PushMaterialMap(L, P::kMapEffect0); }
int GetMeshSubsetMaterialEffectMap1( lua_State *L )         { return PushMaterialMap(L, P::kMapEffect1); }
int GetMeshSubsetMaterialNormalMap( lua_State *L )          { return PushMaterialMap(L, P::kMapNormal); }
int GetMeshSubsetMaterialSpecularMap( lua_State *L )        { return PushMaterialMap(L, P::kMapSpecular); }

// Extra UV transforms
Vector2 PairAt( lua_State *L, int i )       { return Vector2(ReadNumber(L, i), ReadNumber(L, i + 1)); }
// Counterpart of PairAt, for offsets and scales. Rotations have three components and go through
// PushVector instead.
int PushPair( lua_State *L, const Vector2 &v ) { PushNumber(L, v.x); PushNumber(L, v.y); return 2; }

// In these twelve callbacks the boolean selects the map: false is effect map 0, true is effect map
// 1. Offset and scale read two numbers from position 3, rotation reads three.
int SetMeshSubsetMaterialEffectMap0AdditionalUVOffset( lua_State *L )   { P::SetMeshSubsetMaterialAdditionalUVOffset(ObjectAt(L, 1), ReadIndex(L, 2), false, PairAt(L, 3)); return 0; }
int SetMeshSubsetMaterialEffectMap0AdditionalUVScale( lua_State *L )    { P::SetMeshSubsetMaterialAdditionalUVScale(ObjectAt(L, 1), ReadIndex(L, 2), false, PairAt(L, 3)); return 0; }
int SetMeshSubsetMaterialEffectMap0AdditionalUVRotation( lua_State *L ) { P::SetMeshSubsetMaterialAdditionalUVRotation(ObjectAt(L, 1), ReadIndex(L, 2), false, VectorAt(L, 3)); return 0; }
int SetMeshSubsetMaterialEffectMap1AdditionalUVOffset( lua_State *L )   { P::SetMeshSubsetMaterialAdditionalUVOffset(ObjectAt(L, 1), ReadIndex(L, 2), true, PairAt(L, 3)); return 0; }
int SetMeshSubsetMaterialEffectMap1AdditionalUVScale( lua_State *L )    { P::SetMeshSubsetMaterialAdditionalUVScale(ObjectAt(L, 1), ReadIndex(L, 2), true, PairAt(L, 3)); return 0; }
int SetMeshSubsetMaterialEffectMap1AdditionalUVRotation( lua_State *L ) { P::SetMeshSubsetMaterialAdditionalUVRotation(ObjectAt(L, 1), ReadIndex(L, 2), true, VectorAt(L, 3)); return 0; }
int GetMeshSubsetMaterialEffectMap0AdditionalUVOffset( lua_State *L )   { return PushPair(L, P::GetMeshSubsetMaterialAdditionalUVOffset(ObjectAt(L, 1), ReadIndex(L, 2), false)); }
int GetMeshSubsetMaterialEffectMap0AdditionalUVScale( lua_State *L )    { return PushPair(L, P::GetMeshSubsetMaterialAdditionalUVScale(ObjectAt(L, 1), ReadIndex(L, 2), false)); }
int GetMeshSubsetMaterialEffectMap0AdditionalUVRotation( lua_State *L ) { return PushVector(L, P::GetMeshSubsetMaterialAdditionalUVRotation(ObjectAt(L, 1), ReadIndex(L, 2), false)); }
int GetMeshSubsetMaterialEffectMap1AdditionalUVOffset( lua_State *L )   { return PushPair(L, P::GetMeshSubsetMaterialAdditionalUVOffset(ObjectAt(L, 1), ReadIndex(L, 2), true)); }
int GetMeshSubsetMaterialEffectMap1AdditionalUVScale( lua_State *L )    { return PushPair(L, P::GetMeshSubsetMaterialAdditionalUVScale(ObjectAt(L, 1), ReadIndex(L, 2), true)); }
int GetMeshSubsetMaterialEffectMap1AdditionalUVRotation( lua_State *L ) { return PushVector(L, P::GetMeshSubsetMaterialAdditionalUVRotation(ObjectAt(L, 1), ReadIndex(L, 2), true)); }

// Effect map 0 movies
int ControlMovie( lua_State *L, P::MovieCommand e )  { P::ControlMeshSubsetMaterialEffectMap0Movie(ObjectAt(L, 1), ReadIndex(L, 2), e); return 0; }
// Pushes the -1 of a missing movie like any other number, so a script has to test the sign and not
// for nil.
int PushMovieProgress( lua_State *L, P::MovieProgress e ) { PushNumber(L, P::GetMeshSubsetMaterialEffectMap0MovieProgress(ObjectAt(L, 1), ReadIndex(L, 2), e)); return 1; }
int PlayMeshSubsetMaterialEffectMap0Movie( lua_State *L )   { return ControlMovie(L, P::kMoviePlay); }
int PauseMeshSubsetMaterialEffectMap0Movie( lua_State *L )  { return ControlMovie(L, P::kMoviePause); }
int StopMeshSubsetMaterialEffectMap0Movie( lua_State *L )   { return ControlMovie(L, P::kMovieStop); }
int GetMeshSubsetMaterialEffectMap0MovieBufferingProgress( lua_State *L ) { return PushMovieProgress(L, P::kMovieBuffering); }
int GetMeshSubsetMaterialEffectMap0MoviePlaybackProgress( lua_State *L )  { return PushMovieProgress(L, P::kMoviePlayback); }
int GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor( lua_State *L )    { return PushMovieProgress(L, P::kMovieCursor); }

int SetMeshSubsetMaterialEffectMap0MovieTransparentColor( lua_State *L )
{
    // The sixth argument is the tolerance; a script passes a negative number there to turn the
    // colour key off.
    P::SetMeshSubsetMaterialEffectMap0MovieTransparentColor(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5), ReadNumber(L, 6));
    return 0;
}

// Colour and scalar overrides
int OverrideSubsetColor( lua_State *L, P::ColorOverride e )
{
    // The red, green and blue values are at positions 3 to 5 and the factor is at 6. The
    // whole-mesh version below has no subset index, so each moves down by one.
    P::OverrideMeshSubsetMaterialColor(ObjectAt(L, 1), ReadIndex(L, 2), e, ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5), ReadNumber(L, 6));
    return 0;
}

int OverrideMeshColor( lua_State *L, P::ColorOverride e )
{
    P::OverrideMeshMaterialColor(ObjectAt(L, 1), e, ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5));
    return 0;
}

int OverrideSubsetScalar( lua_State *L, P::ScalarOverride e )
{
    P::OverrideMeshSubsetMaterialScalar(ObjectAt(L, 1), ReadIndex(L, 2), e, ReadNumber(L, 3), ReadNumber(L, 4));
    return 0;
}

int PushColorOverride( lua_State *L, P::ColorOverride e )
{
    float a[4];
    // The array needs no initial values, because the method writes its four elements in every
    // case, with or without a mesh instance.
    P::GetMeshSubsetMaterialColorOverride(ObjectAt(L, 1), ReadIndex(L, 2), e, a);
    for (float f : a) PushNumber(L, f);
    return 4;
}

int PushScalarOverride( lua_State *L, P::ScalarOverride e )
{
    float f = 0.0f, fFactor = 0.0f;
    // The value is pushed first and the factor second, the order in which the override call takes
    // them.
    P::GetMeshSubsetMaterialScalarOverride(ObjectAt(L, 1), ReadIndex(L, 2), e, f, fFactor);
    PushNumber(L, f);
    PushNumber(L, fFactor);
    return 2;
}

int SetSubsetAdditional( lua_State *L, P::ColorOverride e )
{
    // No factor is read, since the method writes the sum with full alpha.
    P::SetMeshSubsetAdditionalColor(ObjectAt(L, 1), ReadIndex(L, 2), e, ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5));
    return 0;
}

int SetMeshAdditional( lua_State *L, P::ColorOverride e )
{
    // The colour starts at position 2, because the whole-mesh call carries no subset index.
    P::SetMeshAdditionalColor(ObjectAt(L, 1), e, ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4));
    return 0;
}

int OverrideMeshSubsetMaterialEmissive( lua_State *L )      { return OverrideSubsetColor(L, P::kColorEmissive); }
int OverrideMeshSubsetMaterialAmbient( lua_State *L )       { return OverrideSubsetColor(L, P::kColorAmbient); }
int OverrideMeshSubsetMaterialDiffuse( lua_State *L )       { return OverrideSubsetColor(L, P::kColorDiffuse); }
int OverrideMeshSubsetMaterialSpecular( lua_State *L )      { return OverrideSubsetColor(L, P::kColorSpecular); }
int OverrideMeshSubsetMaterialShininess( lua_State *L )     { return OverrideSubsetScalar(L, P::kScalarShininess); }
int OverrideMeshSubsetMaterialOpacity( lua_State *L )       { return OverrideSubsetScalar(L, P::kScalarOpacity); }
int OverrideMeshSubsetMaterialOpacityThreshold( lua_State *L ) { return OverrideSubsetScalar(L, P::kScalarOpacityThreshold); }
int OverrideMeshSubsetMaterialEffectIntensity( lua_State *L ) { return OverrideSubsetScalar(L, P::kScalarEffectIntensity); }
int GetMeshSubsetMaterialEmissiveOverride( lua_State *L )   { return PushColorOverride(L, P::kColorEmissive); }
int GetMeshSubsetMaterialAmbientOverride( lua_State *L )    { return PushColorOverride(L, P::kColorAmbient); }
int GetMeshSubsetMaterialDiffuseOverride( lua_State *L )    { return PushColorOverride(L, P::kColorDiffuse); }
int GetMeshSubsetMaterialSpecularOverride( lua_State *L )   { return PushColorOverride(L, P::kColorSpecular); }
int GetMeshSubsetMaterialShininessOverride( lua_State *L )  { return PushScalarOverride(L, P::kScalarShininess); }
int GetMeshSubsetMaterialOpacityOverride( lua_State *L )    { return PushScalarOverride(L, P::kScalarOpacity); }
int GetMeshSubsetMaterialOpacityThresholdOverride( lua_State *L ) { return PushScalarOverride(L, P::kScalarOpacityThreshold); }
int GetMeshSubsetMaterialEffectIntensityOverride( lua_State *L ) { return PushScalarOverride(L, P::kScalarEffectIntensity); }
int OverrideMeshMaterialEmissive( lua_State *L )            { return OverrideMeshColor(L, P::kColorEmissive); }
int OverrideMeshMaterialAmbient( lua_State *L )             { return OverrideMeshColor(L, P::kColorAmbient); }
int OverrideMeshMaterialDiffuse( lua_State *L )             { return OverrideMeshColor(L, P::kColorDiffuse); }
int OverrideMeshMaterialSpecular( lua_State *L )            { return OverrideMeshColor(L, P::kColorSpecular); }
int SetMeshSubsetAdditionalEmissive( lua_State *L )         { return SetSubsetAdditional(L, P::kColorEmissive); }
int SetMeshSubsetAdditionalAmbient( lua_State *L )          { return SetSubsetAdditional(L, P::kColorAmbient); }
int SetMeshSubsetAdditionalDiffuse( lua_State *L )          { return SetSubsetAdditional(L, P::kColorDiffuse); }
int SetMeshAdditionalEmissive( lua_State *L )               { return SetMeshAdditional(L, P::kColorEmissive); }
int SetMeshAdditionalAmbient( lua_State *L )                { return SetMeshAdditional(L, P::kColorAmbient); }
int SetMeshAdditionalDiffuse( lua_State *L )                { return SetMeshAdditional(L, P::kColorDiffuse); }

int OverrideMeshSubsetMaterialFresnel( lua_State *L )
{
    // Seven arguments: object, subset, three colour values, intensity and factor. Keeping
    // intensity and factor in this order matters, as both are plain numbers and a swap would go
    // unnoticed.
    P::OverrideMeshSubsetMaterialFresnel(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5), ReadNumber(L, 6), ReadNumber(L, 7));
    return 0;
}

int OverrideMeshMaterialFresnel( lua_State *L )
{
    P::OverrideMeshMaterialFresnel(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5), ReadNumber(L, 6));
    return 0;
}

int GetMeshSubsetMaterialFresnelOverride( lua_State *L )
{
    float a[5];
    P::GetMeshSubsetMaterialFresnelOverride(ObjectAt(L, 1), ReadIndex(L, 2), a);
    // Five results, with the intensity as the fourth and the factor as the fifth, so a script can
    // pass them back to the override call unchanged.
    for (float f : a) PushNumber(L, f);
    return 5;
}

// Mesh
int SetMeshOpacity( lua_State *L )          { P::SetMeshOpacity(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetMeshOpacity( lua_State *L )          { PushNumber(L, P::GetMeshOpacity(ObjectAt(L, 1))); return 1; }
int GetMeshSubsetCount( lua_State *L )      { PushUnsigned(L, P::GetMeshSubsetCount(ObjectAt(L, 1))); return 1; }
int GetMeshName( lua_State *L )             { PushString(L, P::GetMeshName(ObjectAt(L, 1))); return 1; }
int GetMeshTriangleCount( lua_State *L )    { PushUnsigned(L, P::GetMeshTriangleCount(ObjectAt(L, 1))); return 1; }
int GetMeshVertexCount( lua_State *L )      { PushUnsigned(L, P::GetMeshVertexCount(ObjectAt(L, 1))); return 1; }
int GetSkeletonName( lua_State *L )         { PushString(L, P::GetSkeletonName(ObjectAt(L, 1))); return 1; }
int GetSkeletonJointCount( lua_State *L )   { PushUnsigned(L, P::GetSkeletonJointCount(ObjectAt(L, 1))); return 1; }
int GetSkeletonJointNameAt( lua_State *L )  { PushString(L, P::GetSkeletonJointNameAt(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }

int CreateRuntimeMesh( lua_State *L )
{
    GFXMesh *m = P::CreateRuntimeMesh(ObjectAt(L, 1), ReadBoolean(L, 2));
    // A null mesh is pushed as nil and not wrapped in a handle, so a script can simply test the
    // result.
    if (m) PushHandle(L, AIStack::kHandleMesh, m); else PushNil(L);
    return 1;
}

int GetMesh( lua_State *L )
{
    GFXMesh *m = P::GetMesh(ObjectAt(L, 1));
    if (m) PushHandle(L, AIStack::kHandleMesh, m); else PushNil(L);
    return 1;
}

int SetMesh( lua_State *L )
{
    Object *o = ObjectAt(L, 1);
    // The handle is read with the mesh type before the cast. A null result from it is refused by
    // the method, and the script gets false.
    PushBoolean(L, P::SetMesh(o, static_cast<GFXMesh *>(ReadHandle(L, 2, AIStack::kHandleMesh))));
    return 1;
}

// Skeleton joints
int OverrideSkeletonJointTranslation( lua_State *L )
{
    // The vector takes positions 3 to 5, so the space is at 6 and the factor at 7.
    P::OverrideSkeletonJointTranslation(ObjectAt(L, 1), TextAt(L, 2), VectorAt(L, 3), ReadInteger(L, 6), ReadNumber(L, 7));
    return 0;
}

int OverrideSkeletonJointRotation( lua_State *L )
{
    P::OverrideSkeletonJointRotation(ObjectAt(L, 1), TextAt(L, 2), VectorAt(L, 3), ReadInteger(L, 6), ReadNumber(L, 7));
    return 0;
}

int OverrideSkeletonJointRotationQuaternion( lua_State *L )
{
    // A quaternion has one number more than the Euler form, which moves the space to position 7
    // and the factor to 8.
    P::OverrideSkeletonJointRotationQuaternion(ObjectAt(L, 1), TextAt(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5), ReadNumber(L, 6),
                                               ReadInteger(L, 7), ReadNumber(L, 8));
    return 0;
}

int SetSkeletonJointCustomScale( lua_State *L )     { P::SetSkeletonJointCustomScale(ObjectAt(L, 1), TextAt(L, 2), VectorAt(L, 3)); return 0; }
int SetSkeletonJointUniformScale( lua_State *L )    { P::SetSkeletonJointUniformScale(ObjectAt(L, 1), TextAt(L, 2), ReadNumber(L, 3)); return 0; }
int SetSkeletonJointTranslation( lua_State *L )     { P::SetSkeletonJointTranslation(ObjectAt(L, 1), TextAt(L, 2), VectorAt(L, 3)); return 0; }

int SetSkeletonJointRotation( lua_State *L )           { P::SetSkeletonJointRotation(ObjectAt(L, 1), TextAt(L, 2), VectorAt(L, 3)); return 0; }

int GetSkeletonJointTranslation( lua_State *L )
{
    Vector3 v(0.0f);
    // The call is made in a statement of its own, so v has its final value before it is pushed. On
    // failure v is still zero, but nils are pushed instead.
    const bool b = P::GetSkeletonJointTranslation(ObjectAt(L, 1), TextAt(L, 2), ReadInteger(L, 3), v);
    return PushVectorOrNils(L, b, v);
}

int GetSkeletonJointRotation( lua_State *L )
{
    Vector3 v(0.0f);
    const bool b = P::GetSkeletonJointRotation(ObjectAt(L, 1), TextAt(L, 2), ReadInteger(L, 3), v);
    return PushVectorOrNils(L, b, v);
}

int PushJointAxis( lua_State *L, const Vector3 &vAxis )
{
    Vector3 v(0.0f);
    // The axis is the one thing that differs between the three callbacks below; each passes a unit
    // vector along x, y or z.
    const bool b = P::GetSkeletonJointAxis(ObjectAt(L, 1), TextAt(L, 2), ReadInteger(L, 3), vAxis, v);
    return PushVectorOrNils(L, b, v);
}

int GetSkeletonJointXAxis( lua_State *L )           { return PushJointAxis(L, Vector3(1.0f, 0.0f, 0.0f)); }
int GetSkeletonJointYAxis( lua_State *L )           { return PushJointAxis(L, Vector3(0.0f, 1.0f, 0.0f)); }
int GetSkeletonJointZAxis( lua_State *L )           { return PushJointAxis(L, Vector3(0.0f, 0.0f, 1.0f)); }
int GetSkeletonJointParentJointName( lua_State *L ) { PushString(L, P::GetSkeletonJointParentJointName(ObjectAt(L, 1), TextAt(L, 2))); return 1; }
int SetSkeletonJointInheritsParentUniformScale( lua_State *L ) { P::SetSkeletonJointInheritsParentUniformScale(ObjectAt(L, 1), TextAt(L, 2), ReadBoolean(L, 3)); return 0; }
// The result of the method is not passed on, so a script gets no sign that a link was refused
// because it would form a cycle.
int AddSkeletonCloneModifier( lua_State *L )        { P::AddSkeletonCloneModifier(ObjectAt(L, 1), ObjectAt(L, 2)); return 0; }

// Masks, options, culling, materials
int SetMeshLightMaskBit( lua_State *L )             { P::SetMeshLightMaskBit(ObjectAt(L, 1), ReadInteger(L, 2), ReadBoolean(L, 3)); return 0; }
int GetMeshLightMaskBit( lua_State *L )             { PushBoolean(L, P::GetMeshLightMaskBit(ObjectAt(L, 1), ReadInteger(L, 2))); return 1; }
int SetMeshProjectorMaskBit( lua_State *L )         { P::SetMeshProjectorMaskBit(ObjectAt(L, 1), ReadInteger(L, 2), ReadBoolean(L, 3)); return 0; }
int GetMeshProjectorMaskBit( lua_State *L )         { PushBoolean(L, P::GetMeshProjectorMaskBit(ObjectAt(L, 1), ReadInteger(L, 2))); return 1; }
int SetMeshOption( lua_State *L )                   { P::SetMeshOption(ObjectAt(L, 1), ReadInteger(L, 2), ReadBoolean(L, 3)); return 0; }
int GetMeshOption( lua_State *L )                   { PushBoolean(L, P::GetMeshOption(ObjectAt(L, 1), ReadInteger(L, 2))); return 1; }
int EnableMeshFrustumCulling( lua_State *L )        { P::EnableMeshFrustumCulling(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int CompareMeshSubsetMaterial( lua_State *L )       { PushBoolean(L, P::CompareMeshSubsetMaterial(ObjectAt(L, 1), ReadIndex(L, 2), TextAt(L, 3))); return 1; }

// Curves
int AddCurve( lua_State *L )                        { const uint8_t t = ReadByte(L, 2); PushBoolean(L, P::AddCurve(ObjectAt(L, 1), t)); return 1; }
int RemoveCurve( lua_State *L )                     { P::RemoveCurve(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int GetCurveCount( lua_State *L )                   { PushUnsigned(L, P::GetCurveCount(ObjectAt(L, 1))); return 1; }
int AddCurvePoint( lua_State *L )                   { P::AddCurvePoint(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3)); return 0; }
int RemoveCurvePoint( lua_State *L )                { P::RemoveCurvePoint(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3)); return 0; }
int GetCurvePointCount( lua_State *L )              { PushUnsigned(L, P::GetCurvePointCount(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
// A missing point comes back as three zeros and not as nils, unlike the joint getters.
int GetCurvePoint( lua_State *L )                   { return PushVector(L, P::GetCurvePoint(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3))); }
int SetCurvePoint( lua_State *L )                   { P::SetCurvePoint(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), VectorAt(L, 4)); return 0; }

int SetCurveColor( lua_State *L, bool bEnd )
{
    // The bEnd flag serves the start and end callbacks below from one function, and the same is
    // done for reading. Opacity has its own pair of callbacks, because a colour change leaves the
    // alpha alone.
    P::SetCurveColor(ObjectAt(L, 1), ReadIndex(L, 2), bEnd, ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5));
    return 0;
}

int PushCurveColor( lua_State *L, bool bEnd )
{
    const GFXColor c = P::GetCurveColor(ObjectAt(L, 1), ReadIndex(L, 2), bEnd);
    // The alpha is left out of the results, so the three numbers match what the colour setters
    // take.
    PushNumber(L, c.GetRF()); PushNumber(L, c.GetGF()); PushNumber(L, c.GetBF());
    return 3;
}

int SetCurveStartColor( lua_State *L )              { return SetCurveColor(L, false); }
int SetCurveEndColor( lua_State *L )                { return SetCurveColor(L, true); }
int SetCurveStartOpacity( lua_State *L )            { P::SetCurveOpacity(ObjectAt(L, 1), ReadIndex(L, 2), false, ReadNumber(L, 3)); return 0; }
int SetCurveEndOpacity( lua_State *L )              { P::SetCurveOpacity(ObjectAt(L, 1), ReadIndex(L, 2), true, ReadNumber(L, 3)); return 0; }
int GetCurveStartColor( lua_State *L )              { return PushCurveColor(L, false); }
int GetCurveEndColor( lua_State *L )                { return PushCurveColor(L, true); }

int EvaluateCurve( lua_State *L )
{
    Vector3 v(0.0f);
    float a[4];
    P::EvaluateCurve(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3), v, a);
    PushVector(L, v);
    for (float f : a) PushNumber(L, f);
    // Three numbers for the point and four for the colour with its alpha. Seven are returned even
    // when the curve is missing; they are zeros then.
    return 7;
}

int GetCurveLength( lua_State *L )                  { PushNumber(L, P::GetCurveLength(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }

// Vertex colour buffers
int GetMeshSubsetVertexColorCount( lua_State *L )   { PushUnsigned(L, P::GetMeshSubsetVertexColorCount(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int CreateMeshSubsetVertexColorBuffer( lua_State *L ) { PushBoolean(L, P::CreateMeshSubsetVertexColorBuffer(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int DestroyMeshSubsetVertexColorBuffer( lua_State *L ) { P::DestroyMeshSubsetVertexColorBuffer(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int LockMeshSubsetVertexColorBuffer( lua_State *L ) { PushBoolean(L, P::LockMeshSubsetVertexColorBuffer(ObjectAt(L, 1), ReadIndex(L, 2), ReadByte(L, 3))); return 1; }
int UnlockMeshSubsetVertexColorBuffer( lua_State *L ) { P::UnlockMeshSubsetVertexColorBuffer(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }

int SetMeshSubsetVertexColor( lua_State *L )
{
    // The bytes follow object, subset and vertex, so red is at position 4 and alpha at 7. Each is
    // a whole number from 0 to 255, not a fraction as in the material colours.
    const uint8_t a[4] = { ReadByte(L, 4), ReadByte(L, 5), ReadByte(L, 6), ReadByte(L, 7) };
    P::SetMeshSubsetVertexColor(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), a);
    return 0;
}

int GetMeshSubsetVertexColor( lua_State *L )
{
    uint8_t a[4] = { };
    // Four nils mean that the vertex could not be read, because the buffer is missing, not locked
    // or does not cover it. This keeps the case apart from a vertex whose colour is really 0, 0,
    // 0, 0.
    if (!P::GetMeshSubsetVertexColor(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), a)) return PushNils(L, 4);
    for (uint8_t i : a) PushUnsigned(L, i);
    return 4;
}

int SetMeshSubsetVertexColorBufferDynamic( lua_State *L ) { P::SetMeshSubsetVertexColorBufferDynamic(ObjectAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int IsMeshSubsetVertexColorBufferDynamic( lua_State *L )  { PushBoolean(L, P::IsMeshSubsetVertexColorBufferDynamic(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int ComputeMeshSubsetVertexColors( lua_State *L )         { PushBoolean(L, P::ComputeMeshSubsetVertexColors(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }

} // namespace

// Native binding: meshes, skeletons and joints ---------------------------------------------------------

namespace {

// The helpers and callbacks from here on reuse the names of the Lua ones and differ in their
// parameter types, by which the compiler tells them apart. Positions count from 0 here, so each is
// one less than in the Lua version.
Object *ObjectAt( const NativeArgs &a, uint32_t k )  { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
Vector3 VectorAt( const NativeArgs &a, uint32_t k )  { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
// A text without a buffer is replaced before String is built, as in the Lua helper.
String TextAt( const NativeArgs &a, uint32_t k )     { const ConstString t = a.ReadText(k); return String(t.GetBuffer() ? t.GetBuffer() : ""); }

void PushVectorOrNils( NativeResults &r, bool b, const Vector3 &v )
{
    // Both branches push exactly three results, so the number of results does not depend on
    // whether the joint was found.
    if (b) { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }
    else   { r.PushNil(); r.PushNil(); r.PushNil(); }
}

// Mesh
void SetMeshOpacity( const NativeArgs &a, NativeResults & )            { P::SetMeshOpacity(ObjectAt(a, 0), a.ReadNumber(1)); }
void GetMeshOpacity( const NativeArgs &a, NativeResults &r )           { r.PushNumber(P::GetMeshOpacity(ObjectAt(a, 0))); }
// The bit number is read as an unsigned index here, while the Lua callback uses ReadInteger. Both
// end in the same unsigned parameter.
void SetMeshLightMaskBit( const NativeArgs &a, NativeResults & )       { P::SetMeshLightMaskBit(ObjectAt(a, 0), a.ReadIndex(1), a.ReadBoolean(2)); }
void GetMeshLightMaskBit( const NativeArgs &a, NativeResults &r )      { r.PushBoolean(P::GetMeshLightMaskBit(ObjectAt(a, 0), a.ReadIndex(1))); }
void SetMeshProjectorMaskBit( const NativeArgs &a, NativeResults & )   { P::SetMeshProjectorMaskBit(ObjectAt(a, 0), a.ReadIndex(1), a.ReadBoolean(2)); }
void GetMeshProjectorMaskBit( const NativeArgs &a, NativeResults &r )  { r.PushBoolean(P::GetMeshProjectorMaskBit(ObjectAt(a, 0), a.ReadIndex(1))); }
void SetMeshOption( const NativeArgs &a, NativeResults & )             { P::SetMeshOption(ObjectAt(a, 0), a.ReadIndex(1), a.ReadBoolean(2)); }
void GetMeshOption( const NativeArgs &a, NativeResults &r )            { r.PushBoolean(P::GetMeshOption(ObjectAt(a, 0), a.ReadIndex(1))); }
void GetMeshName( const NativeArgs &a, NativeResults &r )              { r.PushString(P::GetMeshName(ObjectAt(a, 0))); }
void GetMeshTriangleCount( const NativeArgs &a, NativeResults &r )     { r.PushUnsigned(P::GetMeshTriangleCount(ObjectAt(a, 0))); }
void GetMeshVertexCount( const NativeArgs &a, NativeResults &r )       { r.PushUnsigned(P::GetMeshVertexCount(ObjectAt(a, 0))); }

// The clone flag counts only when passed
void CreateRuntimeMesh( const NativeArgs &a, NativeResults &r )
{
    // The count is tested first and && stops there, so a call with just the object never reads a
    // second argument and gets a mesh that is not a clone.
    GFXMesh *m = P::CreateRuntimeMesh(ObjectAt(a, 0), a.GetCount() >= 2 && a.ReadBoolean(1));
    if (m) r.PushHandle(AIStack::kHandleMesh, m); else r.PushNil();
}

void GetMesh( const NativeArgs &a, NativeResults &r )
{
    GFXMesh *m = P::GetMesh(ObjectAt(a, 0));
    if (m) r.PushHandle(AIStack::kHandleMesh, m); else r.PushNil();
}

void SetMesh( const NativeArgs &a, NativeResults &r )
{
    // Pushes false for a null object or mesh, as the method refuses both.
    r.PushBoolean(P::SetMesh(ObjectAt(a, 0), static_cast<GFXMesh *>(a.ReadHandle(1, AIStack::kHandleMesh))));
}

// Skeleton and joints
void GetSkeletonName( const NativeArgs &a, NativeResults &r )          { r.PushString(P::GetSkeletonName(ObjectAt(a, 0))); }
void GetSkeletonJointCount( const NativeArgs &a, NativeResults &r )    { r.PushUnsigned(P::GetSkeletonJointCount(ObjectAt(a, 0))); }
// Keeps the low 8 bits explicitly, because the joint index is a byte: 259 is read as joint 3.
void GetSkeletonJointNameAt( const NativeArgs &a, NativeResults &r )   { r.PushString(P::GetSkeletonJointNameAt(ObjectAt(a, 0), uint8_t(a.ReadIndex(1) & 0xFFu))); }

void OverrideSkeletonJointTranslation( const NativeArgs &a, NativeResults & )
{
    // The vector fills positions 2 to 4, so the space follows at 5 and the factor at 6.
    P::OverrideSkeletonJointTranslation(ObjectAt(a, 0), TextAt(a, 1), VectorAt(a, 2), a.ReadIndex(5), a.ReadNumber(6));
}

void OverrideSkeletonJointRotation( const NativeArgs &a, NativeResults & )
{
    P::OverrideSkeletonJointRotation(ObjectAt(a, 0), TextAt(a, 1), VectorAt(a, 2), a.ReadIndex(5), a.ReadNumber(6));
}

void OverrideSkeletonJointRotationQuaternion( const NativeArgs &a, NativeResults & )
{
    // The four quaternion numbers are at 2 to 5, which puts the space at 6 and the factor at 7.
    P::OverrideSkeletonJointRotationQuaternion(ObjectAt(a, 0), TextAt(a, 1), a.ReadNumber(2), a.ReadNumber(3), a.ReadNumber(4), a.ReadNumber(5),
                                               a.ReadIndex(6), a.ReadNumber(7));
}

void SetSkeletonJointCustomScale( const NativeArgs &a, NativeResults & ) { P::SetSkeletonJointCustomScale(ObjectAt(a, 0), TextAt(a, 1), VectorAt(a, 2)); }

void GetSkeletonJointTranslation( const NativeArgs &a, NativeResults &r )
{
    Vector3 v(0.0f);
    // v is filled while the arguments are being evaluated and is also passed as an argument
    // itself. This works in any order of evaluation because PushVectorOrNils takes it by reference
    // and reads it only once the getter has returned; taken by value, it could be copied too
    // early.
    PushVectorOrNils(r, P::GetSkeletonJointTranslation(ObjectAt(a, 0), TextAt(a, 1), a.ReadIndex(2), v), v);
}

void GetSkeletonJointRotation( const NativeArgs &a, NativeResults &r )
{
    Vector3 v(0.0f);
    PushVectorOrNils(r, P::GetSkeletonJointRotation(ObjectAt(a, 0), TextAt(a, 1), a.ReadIndex(2), v), v);
}

void GetJointAxis( const NativeArgs &a, NativeResults &r, const Vector3 &vAxis )
{
    Vector3 v(0.0f);
    // v goes in twice here as well, once to be filled and once to be read, and relies on the same
    // passing by reference.
    PushVectorOrNils(r, P::GetSkeletonJointAxis(ObjectAt(a, 0), TextAt(a, 1), a.ReadIndex(2), vAxis, v), v);
}

void GetSkeletonJointXAxis( const NativeArgs &a, NativeResults &r )    { GetJointAxis(a, r, Vector3(1.0f, 0.0f, 0.0f)); }
void GetSkeletonJointYAxis( const NativeArgs &a, NativeResults &r )    { GetJointAxis(a, r, Vector3(0.0f, 1.0f, 0.0f)); }
void GetSkeletonJointZAxis( const NativeArgs &a, NativeResults &r )    { GetJointAxis(a, r, Vector3(0.0f, 0.0f, 1.0f)); }
void GetSkeletonJointParentJointName( const NativeArgs &a, NativeResults &r ) { r.PushString(P::GetSkeletonJointParentJointName(ObjectAt(a, 0), TextAt(a, 1))); }
void SetSkeletonJointInheritsParentUniformScale( const NativeArgs &a, NativeResults & ) { P::SetSkeletonJointInheritsParentUniformScale(ObjectAt(a, 0), TextAt(a, 1), a.ReadBoolean(2)); }
// The refusal of a link is not reported here either, just as in the Lua callback.
void AddSkeletonCloneModifier( const NativeArgs &a, NativeResults & )  { P::AddSkeletonCloneModifier(ObjectAt(a, 0), ObjectAt(a, 1)); }

// One entry for each callback above that takes just arguments and results. GetJointAxis is not
// listed, since it needs an axis as well and serves the three axis callbacks. A new callback
// written in this style needs its own entry.
VELMO_NATIVE_CALLBACK_OF(SetMeshOpacity)
VELMO_NATIVE_CALLBACK_OF(GetMeshOpacity)
VELMO_NATIVE_CALLBACK_OF(SetMeshLightMaskBit)
VELMO_NATIVE_CALLBACK_OF(GetMeshLightMaskBit)
VELMO_NATIVE_CALLBACK_OF(SetMeshProjectorMaskBit)
VELMO_NATIVE_CALLBACK_OF(GetMeshProjectorMaskBit)
VELMO_NATIVE_CALLBACK_OF(SetMeshOption)
VELMO_NATIVE_CALLBACK_OF(GetMeshOption)
VELMO_NATIVE_CALLBACK_OF(GetMeshName)
VELMO_NATIVE_CALLBACK_OF(GetMeshTriangleCount)
VELMO_NATIVE_CALLBACK_OF(GetMeshVertexCount)
VELMO_NATIVE_CALLBACK_OF(CreateRuntimeMesh)
VELMO_NATIVE_CALLBACK_OF(GetMesh)
VELMO_NATIVE_CALLBACK_OF(SetMesh)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonName)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointCount)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointNameAt)
VELMO_NATIVE_CALLBACK_OF(OverrideSkeletonJointTranslation)
VELMO_NATIVE_CALLBACK_OF(OverrideSkeletonJointRotation)
VELMO_NATIVE_CALLBACK_OF(OverrideSkeletonJointRotationQuaternion)
VELMO_NATIVE_CALLBACK_OF(SetSkeletonJointCustomScale)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointTranslation)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointRotation)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointXAxis)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointYAxis)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointZAxis)
VELMO_NATIVE_CALLBACK_OF(GetSkeletonJointParentJointName)
VELMO_NATIVE_CALLBACK_OF(SetSkeletonJointInheritsParentUniformScale)
VELMO_NATIVE_CALLBACK_OF(AddSkeletonCloneModifier)

} // namespace

// Native binding: looks, curves and vertex colours ----------------------------------------------
// The same operations as the Lua binding, read from (argc, args) by 0-based position; indexes as
// unsigned 32-bit values and bytes as their low 8 bits, as the Lua binding reads them.

namespace {

// Repeats the alias from the Lua section. That is allowed because it names the same type, and it
// has to stay the same type for as long as both stand in this namespace.
typedef AIScriptAPI_Shape P;
typedef VLMX::AIVariable V;

// This group has its own helpers with an N in front, which do the same work as the overloaded ones
// above, again with positions from 0.
Object *NObject( const NativeArgs &a, uint32_t k )      { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
String  NString( const NativeArgs &a, uint32_t k )      { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }
// Cuts the value down to its low 8 bits and does not saturate it: 300 becomes 44, not 255. Map
// kinds, curve types, lock modes and vertex colour bytes are read this way.
uint8_t NByte( const NativeArgs &a, uint32_t k )        { return uint8_t(a.ReadIndex(k) & 0xFFu); }
Vector2 NPair( const NativeArgs &a, uint32_t k )        { return Vector2(a.ReadNumber(k), a.ReadNumber(k + 1)); }
Vector3 NVector( const NativeArgs &a, uint32_t k )      { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
// The map kind only from a call of the full count, else a texture
uint8_t NMapKind( const NativeArgs &a, uint32_t iFull ) { return a.GetCount() == iFull ? NByte(a, iFull - 1) : uint8_t(GFXMaterial::kTextureMapTypeTexture); }

// These helpers return nothing, unlike their Lua counterparts, because the results object keeps
// the count itself.
void NPushPair( NativeResults &r, const Vector2 &v )    { r.PushNumber(v.x); r.PushNumber(v.y); }
void NPushVector( NativeResults &r, const Vector3 &v )  { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }

void NPushMapOverride( const NativeArgs &a, NativeResults &r, P::MapSlot e, bool bKind )
{
    uint8_t t = 0;
    // Fills t before it is pushed below. The kind goes out only for effect map 0, so the number of
    // results per callback is the same as in the Lua binding.
    r.PushString(P::GetMeshSubsetMaterialMapOverride(NObject(a, 0), a.ReadIndex(1), e, t));
    if (bKind) r.PushUnsigned(t);
}

void NPushMaterialMap( const NativeArgs &a, NativeResults &r, P::MapSlot e )
{
    uint8_t t = 0;
    r.PushString(P::GetMeshSubsetMaterialMap(NObject(a, 0), a.ReadIndex(1), e, t));
    r.PushUnsigned(t);
}

void NPushColorOverride( const NativeArgs &a, NativeResults &r, P::ColorOverride e )
{
    float c[4];
    // Writes all four elements in every case, so the array can be left without initial values.
    P::GetMeshSubsetMaterialColorOverride(NObject(a, 0), a.ReadIndex(1), e, c);
    for (float f : c) r.PushNumber(f);
}

void NPushScalarOverride( const NativeArgs &a, NativeResults &r, P::ScalarOverride e )
{
    float f = 0.0f, fFactor = 0.0f;
    // Value first, factor second, matching the order of arguments in the override call.
    P::GetMeshSubsetMaterialScalarOverride(NObject(a, 0), a.ReadIndex(1), e, f, fFactor);
    r.PushNumber(f);
    r.PushNumber(fFactor);
}

void NPushCurveColor( const NativeArgs &a, NativeResults &r, bool bEnd )
{
    const GFXColor c = P::GetCurveColor(NObject(a, 0), a.ReadIndex(1), bEnd);
    // Leaves out the alpha, so the results are the same three numbers that the Lua callback gives.
    r.PushNumber(c.GetRF()); r.PushNumber(c.GetGF()); r.PushNumber(c.GetBF());
}

// One callback per line: A the arguments, R the results
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Subset materials and map overrides
VELMO_NATIVE(GetMeshSubsetCount,            R.PushUnsigned(P::GetMeshSubsetCount(NObject(A, 0))))
VELMO_NATIVE(SetMeshSubsetMaterial,         P::SetMeshSubsetMaterial(NObject(A, 0), A.ReadIndex(1), NString(A, 2)))
VELMO_NATIVE(GetMeshSubsetMaterialName,     R.PushString(P::GetMeshSubsetMaterialName(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetMeshMaterial,               P::SetMeshMaterial(NObject(A, 0), NString(A, 1)))
VELMO_NATIVE(OverrideMeshSubsetMaterialEffectMap0, P::OverrideMeshSubsetMaterialMap(NObject(A, 0), A.ReadIndex(1), P::kMapEffect0, NString(A, 2), NMapKind(A, 4)))
VELMO_NATIVE(OverrideMeshMaterialEffectMap0,       P::OverrideMeshMaterialMap(NObject(A, 0), P::kMapEffect0, NString(A, 1), NMapKind(A, 3)))
VELMO_NATIVE(OverrideMeshSubsetMaterialEffectMap1, P::OverrideMeshSubsetMaterialMap(NObject(A, 0), A.ReadIndex(1), P::kMapEffect1, NString(A, 2), NMapKind(A, 4)))
VELMO_NATIVE(OverrideMeshMaterialEffectMap1,       P::OverrideMeshMaterialMap(NObject(A, 0), P::kMapEffect1, NString(A, 1), NMapKind(A, 3)))
VELMO_NATIVE(OverrideMeshSubsetMaterialNormalMap,  P::OverrideMeshSubsetMaterialMap(NObject(A, 0), A.ReadIndex(1), P::kMapNormal, NString(A, 2), NMapKind(A, 4)))
VELMO_NATIVE(OverrideMeshMaterialNormalMap,        P::OverrideMeshMaterialMap(NObject(A, 0), P::kMapNormal, NString(A, 1), NMapKind(A, 3)))
VELMO_NATIVE(OverrideMeshSubsetMaterialSpecularMap, P::OverrideMeshSubsetMaterialMap(NObject(A, 0), A.ReadIndex(1), P::kMapSpecular, NString(A, 2), NMapKind(A, 4)))
VELMO_NATIVE(OverrideMeshMaterialSpecularMap,      P::OverrideMeshMaterialMap(NObject(A, 0), P::kMapSpecular, NString(A, 1), NMapKind(A, 3)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0Override,  NPushMapOverride(A, R, P::kMapEffect0, true))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap1Override,  NPushMapOverride(A, R, P::kMapEffect1, false))
VELMO_NATIVE(GetMeshSubsetMaterialNormalMapOverride,   NPushMapOverride(A, R, P::kMapNormal, false))
VELMO_NATIVE(GetMeshSubsetMaterialSpecularMapOverride, NPushMapOverride(A, R, P::kMapSpecular, false))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0,  NPushMaterialMap(A, R, P::kMapEffect0))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap1,  NPushMaterialMap(A, R, P::kMapEffect1))
VELMO_NATIVE(GetMeshSubsetMaterialNormalMap,   NPushMaterialMap(A, R, P::kMapNormal))
VELMO_NATIVE(GetMeshSubsetMaterialSpecularMap, NPushMaterialMap(A, R, P::kMapSpecular))

// Extra UV transforms and effect map 0 movies
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap0AdditionalUVOffset,   P::SetMeshSubsetMaterialAdditionalUVOffset(NObject(A, 0), A.ReadIndex(1), false, NPair(A, 2)))
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap0AdditionalUVScale,    P::SetMeshSubsetMaterialAdditionalUVScale(NObject(A, 0), A.ReadIndex(1), false, NPair(A, 2)))
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap0AdditionalUVRotation, P::SetMeshSubsetMaterialAdditionalUVRotation(NObject(A, 0), A.ReadIndex(1), false, NVector(A, 2)))
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap1AdditionalUVOffset,   P::SetMeshSubsetMaterialAdditionalUVOffset(NObject(A, 0), A.ReadIndex(1), true, NPair(A, 2)))
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap1AdditionalUVScale,    P::SetMeshSubsetMaterialAdditionalUVScale(NObject(A, 0), A.ReadIndex(1), true, NPair(A, 2)))
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap1AdditionalUVRotation, P::SetMeshSubsetMaterialAdditionalUVRotation(NObject(A, 0), A.ReadIndex(1), true, NVector(A, 2)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0AdditionalUVOffset,   NPushPair(R, P::GetMeshSubsetMaterialAdditionalUVOffset(NObject(A, 0), A.ReadIndex(1), false)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0AdditionalUVScale,    NPushPair(R, P::GetMeshSubsetMaterialAdditionalUVScale(NObject(A, 0), A.ReadIndex(1), false)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0AdditionalUVRotation, NPushVector(R, P::GetMeshSubsetMaterialAdditionalUVRotation(NObject(A, 0), A.ReadIndex(1), false)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap1AdditionalUVOffset,   NPushPair(R, P::GetMeshSubsetMaterialAdditionalUVOffset(NObject(A, 0), A.ReadIndex(1), true)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap1AdditionalUVScale,    NPushPair(R, P::GetMeshSubsetMaterialAdditionalUVScale(NObject(A, 0), A.ReadIndex(1), true)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap1AdditionalUVRotation, NPushVector(R, P::GetMeshSubsetMaterialAdditionalUVRotation(NObject(A, 0), A.ReadIndex(1), true)))
VELMO_NATIVE(PlayMeshSubsetMaterialEffectMap0Movie,  P::ControlMeshSubsetMaterialEffectMap0Movie(NObject(A, 0), A.ReadIndex(1), P::kMoviePlay))
VELMO_NATIVE(PauseMeshSubsetMaterialEffectMap0Movie, P::ControlMeshSubsetMaterialEffectMap0Movie(NObject(A, 0), A.ReadIndex(1), P::kMoviePause))
VELMO_NATIVE(StopMeshSubsetMaterialEffectMap0Movie,  P::ControlMeshSubsetMaterialEffectMap0Movie(NObject(A, 0), A.ReadIndex(1), P::kMovieStop))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0MovieBufferingProgress, R.PushNumber(P::GetMeshSubsetMaterialEffectMap0MovieProgress(NObject(A, 0), A.ReadIndex(1), P::kMovieBuffering)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0MoviePlaybackProgress,  R.PushNumber(P::GetMeshSubsetMaterialEffectMap0MovieProgress(NObject(A, 0), A.ReadIndex(1), P::kMoviePlayback)))
VELMO_NATIVE(GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor,    R.PushNumber(P::GetMeshSubsetMaterialEffectMap0MovieProgress(NObject(A, 0), A.ReadIndex(1), P::kMovieCursor)))
VELMO_NATIVE(SetMeshSubsetMaterialEffectMap0MovieTransparentColor,
             P::SetMeshSubsetMaterialEffectMap0MovieTransparentColor(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4), A.ReadNumber(5)))

// Material overrides, material comparison, frustum culling
VELMO_NATIVE(CompareMeshSubsetMaterial,     R.PushBoolean(P::CompareMeshSubsetMaterial(NObject(A, 0), A.ReadIndex(1), NString(A, 2))))
VELMO_NATIVE(EnableMeshFrustumCulling,      P::EnableMeshFrustumCulling(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(OverrideMeshSubsetMaterialEmissive, P::OverrideMeshSubsetMaterialColor(NObject(A, 0), A.ReadIndex(1), P::kColorEmissive, A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4), A.ReadNumber(5)))
VELMO_NATIVE(OverrideMeshSubsetMaterialAmbient,  P::OverrideMeshSubsetMaterialColor(NObject(A, 0), A.ReadIndex(1), P::kColorAmbient, A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4), A.ReadNumber(5)))
VELMO_NATIVE(OverrideMeshSubsetMaterialDiffuse,  P::OverrideMeshSubsetMaterialColor(NObject(A, 0), A.ReadIndex(1), P::kColorDiffuse, A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4), A.ReadNumber(5)))
VELMO_NATIVE(OverrideMeshSubsetMaterialSpecular, P::OverrideMeshSubsetMaterialColor(NObject(A, 0), A.ReadIndex(1), P::kColorSpecular, A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4), A.ReadNumber(5)))
VELMO_NATIVE(OverrideMeshSubsetMaterialShininess,        P::OverrideMeshSubsetMaterialScalar(NObject(A, 0), A.ReadIndex(1), P::kScalarShininess, A.ReadNumber(2), A.ReadNumber(3)))
VELMO_NATIVE(OverrideMeshSubsetMaterialOpacity,          P::OverrideMeshSubsetMaterialScalar(NObject(A, 0), A.ReadIndex(1), P::kScalarOpacity, A.ReadNumber(2), A.ReadNumber(3)))
VELMO_NATIVE(OverrideMeshSubsetMaterialOpacityThreshold, P::OverrideMeshSubsetMaterialScalar(NObject(A, 0), A.ReadIndex(1), P::kScalarOpacityThreshold, A.ReadNumber(2), A.ReadNumber(3)))
VELMO_NATIVE(OverrideMeshSubsetMaterialEffectIntensity,  P::OverrideMeshSubsetMaterialScalar(NObject(A, 0), A.ReadIndex(1), P::kScalarEffectIntensity, A.ReadNumber(2), A.ReadNumber(3)))
VELMO_NATIVE(GetMeshSubsetMaterialEmissiveOverride,  NPushColorOverride(A, R, P::kColorEmissive))
VELMO_NATIVE(GetMeshSubsetMaterialAmbientOverride,   NPushColorOverride(A, R, P::kColorAmbient))
VELMO_NATIVE(GetMeshSubsetMaterialDiffuseOverride,   NPushColorOverride(A, R, P::kColorDiffuse))
VELMO_NATIVE(GetMeshSubsetMaterialSpecularOverride,  NPushColorOverride(A, R, P::kColorSpecular))
VELMO_NATIVE(GetMeshSubsetMaterialShininessOverride,        NPushScalarOverride(A, R, P::kScalarShininess))
VELMO_NATIVE(GetMeshSubsetMaterialOpacityOverride,          NPushScalarOverride(A, R, P::kScalarOpacity))
VELMO_NATIVE(GetMeshSubsetMaterialOpacityThresholdOverride, NPushScalarOverride(A, R, P::kScalarOpacityThreshold))
VELMO_NATIVE(GetMeshSubsetMaterialEffectIntensityOverride,  NPushScalarOverride(A, R, P::kScalarEffectIntensity))
VELMO_NATIVE(OverrideMeshMaterialEmissive, P::OverrideMeshMaterialColor(NObject(A, 0), P::kColorEmissive, A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))
VELMO_NATIVE(OverrideMeshMaterialAmbient,  P::OverrideMeshMaterialColor(NObject(A, 0), P::kColorAmbient, A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))
VELMO_NATIVE(OverrideMeshMaterialDiffuse,  P::OverrideMeshMaterialColor(NObject(A, 0), P::kColorDiffuse, A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))
VELMO_NATIVE(OverrideMeshMaterialSpecular, P::OverrideMeshMaterialColor(NObject(A, 0), P::kColorSpecular, A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))

// Curves
VELMO_NATIVE(AddCurve,              R.PushBoolean(P::AddCurve(NObject(A, 0), NByte(A, 1))))
VELMO_NATIVE(RemoveCurve,           P::RemoveCurve(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(GetCurveCount,         R.PushUnsigned(P::GetCurveCount(NObject(A, 0))))
VELMO_NATIVE(AddCurvePoint,         P::AddCurvePoint(NObject(A, 0), A.ReadIndex(1), NVector(A, 2)))
VELMO_NATIVE(RemoveCurvePoint,      P::RemoveCurvePoint(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2)))
VELMO_NATIVE(GetCurvePointCount,    R.PushUnsigned(P::GetCurvePointCount(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetCurvePoint,         NPushVector(R, P::GetCurvePoint(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2))))
VELMO_NATIVE(SetCurvePoint,         P::SetCurvePoint(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), NVector(A, 3)))
VELMO_NATIVE(SetCurveStartColor,    P::SetCurveColor(NObject(A, 0), A.ReadIndex(1), false, A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))
VELMO_NATIVE(SetCurveEndColor,      P::SetCurveColor(NObject(A, 0), A.ReadIndex(1), true, A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))
VELMO_NATIVE(SetCurveStartOpacity,  P::SetCurveOpacity(NObject(A, 0), A.ReadIndex(1), false, A.ReadNumber(2)))
VELMO_NATIVE(SetCurveEndOpacity,    P::SetCurveOpacity(NObject(A, 0), A.ReadIndex(1), true, A.ReadNumber(2)))
VELMO_NATIVE(GetCurveStartColor,    NPushCurveColor(A, R, false))
VELMO_NATIVE(GetCurveEndColor,      NPushCurveColor(A, R, true))
VELMO_NATIVE(EvaluateCurve,         Vector3 v(0.0f); float c[4]; P::EvaluateCurve(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2), v, c); NPushVector(R, v); for (float f : c) R.PushNumber(f))
VELMO_NATIVE(GetCurveLength,        R.PushNumber(P::GetCurveLength(NObject(A, 0), A.ReadIndex(1))))

// Vertex colour buffers
VELMO_NATIVE(GetMeshSubsetVertexColorCount,         R.PushUnsigned(P::GetMeshSubsetVertexColorCount(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(CreateMeshSubsetVertexColorBuffer,     R.PushBoolean(P::CreateMeshSubsetVertexColorBuffer(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(DestroyMeshSubsetVertexColorBuffer,    P::DestroyMeshSubsetVertexColorBuffer(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(LockMeshSubsetVertexColorBuffer,       R.PushBoolean(P::LockMeshSubsetVertexColorBuffer(NObject(A, 0), A.ReadIndex(1), NByte(A, 2))))
VELMO_NATIVE(UnlockMeshSubsetVertexColorBuffer,     P::UnlockMeshSubsetVertexColorBuffer(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(SetMeshSubsetVertexColor,
             const uint8_t c[4] = { NByte(A, 3), NByte(A, 4), NByte(A, 5), NByte(A, 6) }; P::SetMeshSubsetVertexColor(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), c))
VELMO_NATIVE(GetMeshSubsetVertexColor,
             uint8_t c[4] = { }; if (P::GetMeshSubsetVertexColor(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), c)) { for (uint8_t i : c) R.PushUnsigned(i); } else { for (int i = 0; i < 4; ++i) R.PushNil(); })
VELMO_NATIVE(SetMeshSubsetVertexColorBufferDynamic, P::SetMeshSubsetVertexColorBufferDynamic(NObject(A, 0), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(IsMeshSubsetVertexColorBufferDynamic,  R.PushBoolean(P::IsMeshSubsetVertexColorBufferDynamic(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(ComputeMeshSubsetVertexColors,         R.PushBoolean(P::ComputeMeshSubsetVertexColors(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetMeshSubsetVertexColors,             P::CopyMeshSubsetVertexColors(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), A.ReadIndex(3), A.ReadIndex(4), A.ReadAddress(5)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// The macro has to be defined ahead of the include below, because the header can see it only if it
// is set by then. Both lines stand after the namespaces have been closed, at file scope and behind
// the definitions of the callbacks.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
