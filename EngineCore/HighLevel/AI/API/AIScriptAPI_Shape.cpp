#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <lua.hpp>

#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// The skinning data and joint index of a named joint of the object's skeleton
bool FindJoint( const Object *p, const String &sJoint, GFXSkinningData *&d, uint8_t &j )
{
    d = AIScriptAPI_Shape::GetSkinningData(p);
    const GFXSkeleton *s = d ? d->GetSkeleton() : nullptr;
    return s && s->GetJointIndex(sJoint, j) && j < d->GetJointsCount();
}

// Joint writers: lock for writing, write, unlock (which recomputes what changed), invalidate
template<class F> void WriteJoint( Object *p, const String &sJoint, F fWrite )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    if (!FindJoint(p, sJoint, d, j)) return;
    d->Lock(GFXSkinningData::kLockModeWrite);
    fWrite(*d, j);
    d->Unlock();
    p->InvalidateBoundingVolumes(false);
}

// The joint's absolute rotation in the space asked
bool ReadJointRotation( const Object *p, const String &sJoint, uint32_t iSpace, Quaternion &q )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    if (!FindJoint(p, sJoint, d, j)) return false;
    d->Lock(GFXSkinningData::kLockModeRead);
    q = d->GetJointAbsoluteRotationAt(j);
    d->Unlock();
    ScriptAPIConversions::RotationFromLocal(p->GetTransform(), q, iSpace);
    return true;
}

// True when pTarget is reachable from p through controlled-instance links (p itself included)
bool Controls( GFXSkinningData *p, const GFXSkinningData *pTarget )
{
    std::vector<GFXSkinningData *> aPending { p }, aSeen;
    while (!aPending.empty())
    {
        GFXSkinningData *q = aPending.back();
        aPending.pop_back();
        if (q == pTarget) return true;
        bool bSeen = false;
        for (const GFXSkinningData *s : aSeen) bSeen = bSeen || s == q;
        if (bSeen) continue;
        aSeen.push_back(q);
        for (uint32_t i = 0; i < q->GetControlledInstanceCount(); ++i) aPending.push_back(q->GetControlledInstanceAt(i));
    }
    return false;
}

BitField16 *MaskOf( const Object *p, bool bProjector )
{
    GFXMeshInstance *m = AIScriptAPI_Shape::GetMeshInstance(p);
    return m ? &(bProjector ? m->GetProjectorMask() : m->GetLightMask()) : nullptr;
}

// The vertex's colour bytes inside the locked data, or null when it lies outside
uint8_t *LockedColorAt( GFXVertexBuffer *b, uint32_t iVertex )
{
    if (b == nullptr || !b->IsLocked() || b->GetVertexSize() == 0 || b->GetColorOffset() < 0) return nullptr;
    const uint64_t iFirst = b->GetLockOffset() / b->GetVertexSize(), iCount = b->GetLockSize() / b->GetVertexSize();
    if (iVertex < iFirst || iVertex - iFirst >= iCount) return nullptr;
    return b->GetLockedData(uint32_t(iVertex - iFirst)) + b->GetColorOffset();
}

} // namespace

// Targets ------------------------------------------------------------------------------------------

ObjectShapeAttributes *AIScriptAPI_Shape::GetShape( const Object *p )
{
    return (p && (p->GetType() & Object::kTypeShape)) ? p->GetShapeAttributes() : nullptr;
}

GFXMeshInstance *AIScriptAPI_Shape::GetMeshInstance( const Object *p )
{
    ObjectShapeAttributes *a = GetShape(p);
    return a ? a->GetMeshInstance() : nullptr;
}

GFXSkinningData *AIScriptAPI_Shape::GetSkinningData( const Object *p )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m ? m->GetSkinningData() : nullptr;
}

GFXCurve *AIScriptAPI_Shape::GetCurve( const Object *p, uint32_t i )
{
    ObjectShapeAttributes *a = GetShape(p);
    return (a && i < a->GetCurveCount()) ? &a->GetCurveAt(i) : nullptr;
}

GFXVertexBuffer *AIScriptAPI_Shape::GetColorBuffer( const Object *p, uint32_t i )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m ? m->GetColorVB(i) : nullptr;
}

// Mesh ---------------------------------------------------------------------------------------------

void AIScriptAPI_Shape::SetMeshOpacity( Object *p, float f )        { if (GFXMeshInstance *m = GetMeshInstance(p)) m->SetOpacity(f); }
float AIScriptAPI_Shape::GetMeshOpacity( const Object *p )          { const GFXMeshInstance *m = GetMeshInstance(p); return m ? m->GetOpacity() : 0.0f; }

GFXMesh *AIScriptAPI_Shape::GetMesh( const Object *p )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m ? m->GetMesh() : nullptr;
}

uint32_t AIScriptAPI_Shape::GetMeshSubsetCount( const Object *p )   { const GFXMesh *m = GetMesh(p); return m ? m->GetSubsetCount() : 0u; }
String AIScriptAPI_Shape::GetMeshName( const Object *p )            { const GFXMesh *m = GetMesh(p); return m ? m->GetName() : String(); }

uint32_t AIScriptAPI_Shape::GetMeshTriangleCount( const Object *p )
{
    const GFXMesh *m = GetMesh(p);
    uint32_t n = 0;
    for (uint32_t i = 0; m && i < m->GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *s = m->GetSubsetAt(i);
        const GFXIndexBuffer *b = s ? s->GetIB(0) : nullptr;
        const GFXVertexBuffer *v = s ? s->GetVB() : nullptr;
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
        if (s && s->GetVB()) n += s->GetVB()->GetVertexCount();
    }
    return n;
}

String AIScriptAPI_Shape::GetSkeletonName( const Object *p )
{
    const GFXMesh *m = GetMesh(p);
    return (m && m->GetSkeleton()) ? m->GetSkeleton()->GetName() : String();
}

uint32_t AIScriptAPI_Shape::GetSkeletonJointCount( const Object *p )    { const GFXSkinningData *d = GetSkinningData(p); return d ? d->GetJointsCount() : 0u; }

String AIScriptAPI_Shape::GetSkeletonJointNameAt( const Object *p, uint8_t iJoint )
{
    const GFXSkinningData *d = GetSkinningData(p);
    const GFXSkeleton *s = d ? d->GetSkeleton() : nullptr;
    return (s && iJoint < s->GetJointsCount()) ? s->GetJointNameAt(iJoint) : String();
}

GFXMesh *AIScriptAPI_Shape::CreateRuntimeMesh( Object *p, bool bCloneExisting )
{
    if (p == nullptr) return nullptr;
    if (GetShape(p) == nullptr && !p->CreateShapeAttributes()) return nullptr;
    ObjectShapeAttributes *a = GetShape(p);
    ResourceFactory *f = Resource::GetFactory();
    GFXMesh *pNew = (a && f) ? static_cast<GFXMesh *>(f->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;
    if (pNew == nullptr) return nullptr;
    bool bShown = true;
    if (GFXMeshInstance *m = a->GetMeshInstance())
    {
        if (bCloneExisting && m->GetMesh()) pNew->Copy(m->GetMesh());
        m->SetMesh(pNew);                                   // releases the former mesh, sets up skinning
    }
    else bShown = a->CreateMeshInstance(pNew);
    pNew->Release();                                        // the instance holds it alone (or it goes)
    return bShown ? pNew : nullptr;
}

bool AIScriptAPI_Shape::SetMesh( Object *p, GFXMesh *pMesh )
{
    if (p == nullptr || pMesh == nullptr) return false;
    if (GetShape(p) == nullptr && !p->CreateShapeAttributes()) return false;
    ObjectShapeAttributes *a = GetShape(p);
    if (a == nullptr) return false;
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
        Vector3 w = v;
        ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
        d.SetJointAbsoluteTranslationOverrideAt(j, w, ScriptAPIConversions::ClampFactor(fFactor));
    });
}

void AIScriptAPI_Shape::OverrideSkeletonJointRotation( Object *p, const String &sJoint, const Vector3 &vDegrees, uint32_t iSpace, float fFactor )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j )
    {
        Quaternion r = ScriptAPIConversions::RotationFromEuler(vDegrees.x, vDegrees.y, vDegrees.z);
        ScriptAPIConversions::RotationToLocal(p->GetTransform(), r, iSpace);
        d.SetJointAbsoluteRotationOverrideAt(j, r, ScriptAPIConversions::ClampFactor(fFactor));
    });
}

void AIScriptAPI_Shape::OverrideSkeletonJointRotationQuaternion( Object *p, const String &sJoint, float x, float y, float z, float w, uint32_t iSpace, float fFactor )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j )
    {
        Quaternion r = ScriptAPIConversions::RotationFromQuaternion(x, y, z, w);
        ScriptAPIConversions::RotationToLocal(p->GetTransform(), r, iSpace);
        d.SetJointAbsoluteRotationOverrideAt(j, r, ScriptAPIConversions::ClampFactor(fFactor));
    });
}

void AIScriptAPI_Shape::SetSkeletonJointCustomScale( Object *p, const String &sJoint, const Vector3 &v )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j ) { d.SetJointRuntimeScaleAt(j, v); });
}

void AIScriptAPI_Shape::SetSkeletonJointUniformScale( Object *p, const String &sJoint, float f )
{
    SetSkeletonJointCustomScale(p, sJoint, Vector3(f));
}

void AIScriptAPI_Shape::SetSkeletonJointTranslation( Object *p, const String &sJoint, const Vector3 &v )
{
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j ) { d.SetJointRuntimeTranslationAt(j, v); });
}

void AIScriptAPI_Shape::SetSkeletonJointRotation( Object *p, const String &sJoint, const Vector3 &vDegrees )
{
    const Quaternion q = ScriptAPIConversions::RotationFromEuler(vDegrees.x, vDegrees.y, vDegrees.z);
    WriteJoint(p, sJoint, [&]( GFXSkinningData &d, uint8_t j ) { d.SetJointRuntimeRotationAt(j, q); });
}

bool AIScriptAPI_Shape::GetSkeletonJointTranslation( const Object *p, const String &sJoint, uint32_t iSpace, Vector3 &v )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    if (!FindJoint(p, sJoint, d, j)) return false;
    d->Lock(GFXSkinningData::kLockModeRead);
    v = d->GetJointAbsoluteTranslationAt(j);
    d->Unlock();
    ScriptAPIConversions::PointFromLocal(p->GetTransform(), v, iSpace);
    return true;
}

bool AIScriptAPI_Shape::GetSkeletonJointRotation( const Object *p, const String &sJoint, uint32_t iSpace, Vector3 &vDegrees )
{
    Quaternion q;
    if (!ReadJointRotation(p, sJoint, iSpace, q)) return false;
    vDegrees = ScriptAPIConversions::EulerFromRotation(q);
    return true;
}

bool AIScriptAPI_Shape::GetSkeletonJointAxis( const Object *p, const String &sJoint, uint32_t iSpace, const Vector3 &vAxis, Vector3 &v )
{
    Quaternion q;
    if (!ReadJointRotation(p, sJoint, iSpace, q)) return false;
    v = ScriptAPIConversions::QuaternionFromRotation(q).TransformVector(vAxis);
    return true;
}

String AIScriptAPI_Shape::GetSkeletonJointParentJointName( const Object *p, const String &sJoint )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0, k = 0;
    if (!FindJoint(p, sJoint, d, j)) return String();
    const GFXSkeleton *s = d->GetSkeleton();
    if (j >= s->GetJointsCount() || !s->GetJointIndex(s->GetJointParentAt(j), k) || k == j) return String();
    return s->GetJointNameAt(k);
}

void AIScriptAPI_Shape::SetSkeletonJointInheritsParentUniformScale( Object *p, const String &sJoint, bool b )
{
    GFXSkinningData *d = nullptr;
    uint8_t j = 0;
    if (!FindJoint(p, sJoint, d, j) || d->GetJointInheritsUniformScaleAt(j) == b) return;
    WriteJoint(p, sJoint, [&]( GFXSkinningData &x, uint8_t i ) { x.SetJointInheritsUniformScaleAt(i, b); });
}

bool AIScriptAPI_Shape::AddSkeletonCloneModifier( Object *p, Object *pMaster )
{
    GFXSkinningData *d = GetSkinningData(p), *m = GetSkinningData(pMaster);
    if (d == nullptr || m == nullptr || Controls(d, m)) return false;     // itself, or a cycle
    m->AddControlledInstance(d);
    return true;
}

// Masks, options, culling, materials ---------------------------------------------------------------

void AIScriptAPI_Shape::SetMeshLightMaskBit( Object *p, uint32_t iBit, bool b )     { if (BitField16 *m = MaskOf(p, false)) m->Set(iBit & 31u, b); }
bool AIScriptAPI_Shape::GetMeshLightMaskBit( const Object *p, uint32_t iBit )       { const BitField16 *m = MaskOf(p, false); return m && m->Get(iBit & 31u); }
void AIScriptAPI_Shape::SetMeshProjectorMaskBit( Object *p, uint32_t iBit, bool b ) { if (BitField16 *m = MaskOf(p, true)) m->Set(iBit & 31u, b); }
bool AIScriptAPI_Shape::GetMeshProjectorMaskBit( const Object *p, uint32_t iBit )   { const BitField16 *m = MaskOf(p, true); return m && m->Get(iBit & 31u); }

void AIScriptAPI_Shape::SetMeshOption( Object *p, uint32_t iOptions, bool b )
{
    if (GFXMeshInstance *m = GetMeshInstance(p)) m->SetRenderOption(GFXMeshInstance::RenderOption(iOptions), b);
}

bool AIScriptAPI_Shape::GetMeshOption( const Object *p, uint32_t iOptions )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    return m && m->GetRenderOption(GFXMeshInstance::RenderOption(iOptions));
}

void AIScriptAPI_Shape::EnableMeshFrustumCulling( Object *p, bool b )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m == nullptr || m->GetMesh() == nullptr) return;
    if (!b) { m->DestroyRuntimeDynamicIBs(); return; }
    for (uint32_t i = 0; i < m->GetMesh()->GetSubsetCount(); ++i) m->CreateRuntimeDynamicIB(i);   // a subset refused is drawn as before
}

bool AIScriptAPI_Shape::CompareMeshSubsetMaterial( const Object *p, uint32_t iSubset, const String &sName )
{
    const GFXMeshInstance *m = GetMeshInstance(p);
    const GFXMaterial *g = m ? m->GetMaterial(iSubset) : nullptr;
    return g && g->GetName() == sName;
}

// Curves -------------------------------------------------------------------------------------------

bool AIScriptAPI_Shape::AddCurve( Object *p, uint8_t iType )
{
    if (p == nullptr) return false;
    if (GetShape(p) == nullptr && !p->CreateShapeAttributes()) return false;
    ObjectShapeAttributes *a = GetShape(p);
    GFXCurve *c = a ? a->AddCurve() : nullptr;            // sets the has-curves flag
    if (c == nullptr) return false;
    c->SetType(iType);
    return true;
}

void AIScriptAPI_Shape::RemoveCurve( Object *p, uint32_t i )
{
    ObjectShapeAttributes *a = GetShape(p);
    if (a && a->HasCurves()) a->RemoveCurveAt(i);
}

uint32_t AIScriptAPI_Shape::GetCurveCount( const Object *p )    { const ObjectShapeAttributes *a = GetShape(p); return a ? a->GetCurveCount() : 0u; }

void AIScriptAPI_Shape::AddCurvePoint( Object *p, uint32_t i, const Vector3 &v )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr) return;
    c->AddPoint(v);
    p->InvalidateBoundingVolumes(false);
}

void AIScriptAPI_Shape::RemoveCurvePoint( Object *p, uint32_t i, uint32_t iPoint )
{
    GFXCurve *c = GetShape(p) && GetShape(p)->HasCurves() ? GetCurve(p, i) : nullptr;
    if (c == nullptr) return;
    c->RemovePointAt(iPoint);
    p->InvalidateBoundingVolumes(false);
}

uint32_t AIScriptAPI_Shape::GetCurvePointCount( const Object *p, uint32_t i )   { const GFXCurve *c = GetCurve(p, i); return c ? c->GetPointCount() : 0u; }

Vector3 AIScriptAPI_Shape::GetCurvePoint( const Object *p, uint32_t i, uint32_t iPoint )
{
    const GFXCurve *c = GetCurve(p, i);
    return (c && iPoint < c->GetPointCount()) ? c->GetPointAt(iPoint) : Vector3(0.0f);
}

void AIScriptAPI_Shape::SetCurvePoint( Object *p, uint32_t i, uint32_t iPoint, const Vector3 &v )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr || iPoint >= c->GetPointCount()) return;
    c->SetPointAt(iPoint, v);
    p->InvalidateBoundingVolumes(false);
}

void AIScriptAPI_Shape::SetCurveColor( Object *p, uint32_t i, bool bEnd, float r, float g, float b )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr) return;
    GFXColor o = bEnd ? c->GetEndColor() : c->GetStartColor();
    o.SetRF(r); o.SetGF(g); o.SetBF(b);
    if (bEnd) c->SetEndColor(o); else c->SetStartColor(o);
}

void AIScriptAPI_Shape::SetCurveOpacity( Object *p, uint32_t i, bool bEnd, float a )
{
    GFXCurve *c = GetCurve(p, i);
    if (c == nullptr) return;
    GFXColor o = bEnd ? c->GetEndColor() : c->GetStartColor();
    o.SetAF(a);
    if (bEnd) c->SetEndColor(o); else c->SetStartColor(o);
}

GFXColor AIScriptAPI_Shape::GetCurveColor( const Object *p, uint32_t i, bool bEnd )
{
    const GFXCurve *c = GetCurve(p, i);
    GFXColor o;
    o.SetR8G8B8A8(0u);
    return c ? (bEnd ? c->GetEndColor() : c->GetStartColor()) : o;
}

void AIScriptAPI_Shape::EvaluateCurve( Object *p, uint32_t i, float t, Vector3 &v, float (&aColor)[4] )
{
    const ObjectShapeAttributes *a = GetShape(p);
    GFXCurve *c = (a && a->HasCurves()) ? GetCurve(p, i) : nullptr;
    v = Vector3(0.0f);
    for (float &f : aColor) f = 0.0f;
    if (c == nullptr) return;
    t = ScriptAPIConversions::ClampFactor(t);
    v = c->Evaluate(t);
    const GFXColor s = c->GetStartColor(), e = c->GetEndColor();
    const float aS[4] = { s.GetRF(), s.GetGF(), s.GetBF(), s.GetAF() }, aE[4] = { e.GetRF(), e.GetGF(), e.GetBF(), e.GetAF() };
    for (int k = 0; k < 4; ++k) aColor[k] = aS[k] + (aE[k] - aS[k]) * t;
}

float AIScriptAPI_Shape::GetCurveLength( Object *p, uint32_t i )  { GFXCurve *c = GetCurve(p, i); return c ? c->GetLength() : 0.0f; }

// Vertex colour buffers ----------------------------------------------------------------------------

uint32_t AIScriptAPI_Shape::GetMeshSubsetVertexColorCount( const Object *p, uint32_t i )
{
    const GFXVertexBuffer *b = GetColorBuffer(p, i);
    return b ? b->GetVertexCount() : 0u;
}

bool AIScriptAPI_Shape::CreateMeshSubsetVertexColorBuffer( Object *p, uint32_t i )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    const GFXMesh *pMesh = m ? m->GetMesh() : nullptr;
    const GFXMeshSubset *s = (pMesh && i < pMesh->GetSubsetCount()) ? pMesh->GetSubsetAt(i) : nullptr;
    const GFXVertexBuffer *v = s ? s->GetVB() : nullptr;
    GFXVertexBuffer *b = nullptr;
    if (v == nullptr || !GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatC, GFXVertexBuffer::kUsageStatic, 0, v->GetVertexCount(), &b) || b == nullptr)
        return false;
    m->SetColorVB(i, b);                                    // zeroed; the former one is released
    const bool bStored = m->GetColorVB(i) == b;
    b->Release();
    return bStored;
}

void AIScriptAPI_Shape::DestroyMeshSubsetVertexColorBuffer( Object *p, uint32_t i )
{
    GFXMeshInstance *m = GetMeshInstance(p);
    if (m && m->GetMesh() && i < m->GetMesh()->GetSubsetCount()) m->SetColorVB(i, nullptr);
}

bool AIScriptAPI_Shape::LockMeshSubsetVertexColorBuffer( Object *p, uint32_t i, uint8_t iMode )
{
    GFXVertexBuffer *b = GetColorBuffer(p, i);
    return b && b->Lock(GFXVertexBuffer::LockMode(iMode), 0, 0, GFXVertexBuffer::kLockOptionNone);
}

void AIScriptAPI_Shape::UnlockMeshSubsetVertexColorBuffer( Object *p, uint32_t i )   { if (GFXVertexBuffer *b = GetColorBuffer(p, i)) b->Unlock(); }

void AIScriptAPI_Shape::SetMeshSubsetVertexColor( Object *p, uint32_t i, uint32_t iVertex, const uint8_t (&aRGBA)[4] )
{
    uint8_t *c = LockedColorAt(GetColorBuffer(p, i), iVertex);
    if (c) for (int k = 0; k < 4; ++k) c[k] = aRGBA[k];     // red, green, blue, alpha
}

bool AIScriptAPI_Shape::GetMeshSubsetVertexColor( const Object *p, uint32_t i, uint32_t iVertex, uint8_t (&aRGBA)[4] )
{
    const uint8_t *c = LockedColorAt(GetColorBuffer(p, i), iVertex);
    if (c) for (int k = 0; k < 4; ++k) aRGBA[k] = c[k];
    return c != nullptr;
}

void AIScriptAPI_Shape::SetMeshSubsetVertexColorBufferDynamic( Object *p, uint32_t i, bool b )
{
    if (GFXVertexBuffer *v = GetColorBuffer(p, i)) v->ChangeUsage(b ? GFXVertexBuffer::kUsageDynamic : GFXVertexBuffer::kUsageStatic);
}

bool AIScriptAPI_Shape::IsMeshSubsetVertexColorBufferDynamic( const Object *p, uint32_t i )
{
    const GFXVertexBuffer *v = GetColorBuffer(p, i);
    return v && v->GetUsage() == GFXVertexBuffer::kUsageDynamic;
}

bool AIScriptAPI_Shape::ComputeMeshSubsetVertexColors( Object *p, uint32_t i )
{
    Scene *s = p ? p->GetScene() : nullptr;
    SceneLightmapManager *l = s ? s->GetLightmapManager() : nullptr;
    return l && l->ComputeVertexColors(p->GetID(), i);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Shape P;

Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
Vector3 VectorAt( lua_State *L, int i )     { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
String TextAt( lua_State *L, int i )        { const char *p = ReadText(L, i); return String(p ? p : ""); }

int PushNils( lua_State *L, int n )         { for (int i = 0; i < n; ++i) PushNil(L); return n; }
int PushVector( lua_State *L, const Vector3 &v ) { PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z); return 3; }
int PushVectorOrNils( lua_State *L, bool b, const Vector3 &v ) { return b ? PushVector(L, v) : PushNils(L, 3); }

// Records of the subset material, map, colour override, UV transform and movie functions: as many
// nils as their records name results, until those functions are built
#define VELMO_SHAPE_PLACEHOLDER( Function, Results ) int Function( lua_State *L ) { return PushNils(L, Results); }
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_ShapePlaceholders.inc"
#undef VELMO_SHAPE_PLACEHOLDER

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
    PushBoolean(L, P::SetMesh(o, static_cast<GFXMesh *>(ReadHandle(L, 2, AIStack::kHandleMesh))));
    return 1;
}

// Skeleton joints
int OverrideSkeletonJointTranslation( lua_State *L )
{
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
    const bool b = P::GetSkeletonJointAxis(ObjectAt(L, 1), TextAt(L, 2), ReadInteger(L, 3), vAxis, v);
    return PushVectorOrNils(L, b, v);
}

int GetSkeletonJointXAxis( lua_State *L )           { return PushJointAxis(L, Vector3(1.0f, 0.0f, 0.0f)); }
int GetSkeletonJointYAxis( lua_State *L )           { return PushJointAxis(L, Vector3(0.0f, 1.0f, 0.0f)); }
int GetSkeletonJointZAxis( lua_State *L )           { return PushJointAxis(L, Vector3(0.0f, 0.0f, 1.0f)); }
int GetSkeletonJointParentJointName( lua_State *L ) { PushString(L, P::GetSkeletonJointParentJointName(ObjectAt(L, 1), TextAt(L, 2))); return 1; }
int SetSkeletonJointInheritsParentUniformScale( lua_State *L ) { P::SetSkeletonJointInheritsParentUniformScale(ObjectAt(L, 1), TextAt(L, 2), ReadBoolean(L, 3)); return 0; }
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
int GetCurvePoint( lua_State *L )                   { return PushVector(L, P::GetCurvePoint(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3))); }
int SetCurvePoint( lua_State *L )                   { P::SetCurvePoint(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), VectorAt(L, 4)); return 0; }

int SetCurveColor( lua_State *L, bool bEnd )
{
    P::SetCurveColor(ObjectAt(L, 1), ReadIndex(L, 2), bEnd, ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5));
    return 0;
}

int PushCurveColor( lua_State *L, bool bEnd )
{
    const GFXColor c = P::GetCurveColor(ObjectAt(L, 1), ReadIndex(L, 2), bEnd);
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
    const uint8_t a[4] = { ReadByte(L, 4), ReadByte(L, 5), ReadByte(L, 6), ReadByte(L, 7) };
    P::SetMeshSubsetVertexColor(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), a);
    return 0;
}

int GetMeshSubsetVertexColor( lua_State *L )
{
    uint8_t a[4] = { };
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

Object *ObjectAt( const NativeArgs &a, uint32_t k )  { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
Vector3 VectorAt( const NativeArgs &a, uint32_t k )  { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
String TextAt( const NativeArgs &a, uint32_t k )     { const ConstString t = a.ReadText(k); return String(t.GetBuffer() ? t.GetBuffer() : ""); }

void PushVectorOrNils( NativeResults &r, bool b, const Vector3 &v )
{
    if (b) { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }
    else   { r.PushNil(); r.PushNil(); r.PushNil(); }
}

// Mesh
void SetMeshOpacity( const NativeArgs &a, NativeResults & )            { P::SetMeshOpacity(ObjectAt(a, 0), a.ReadNumber(1)); }
void GetMeshOpacity( const NativeArgs &a, NativeResults &r )           { r.PushNumber(P::GetMeshOpacity(ObjectAt(a, 0))); }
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
    r.PushBoolean(P::SetMesh(ObjectAt(a, 0), static_cast<GFXMesh *>(a.ReadHandle(1, AIStack::kHandleMesh))));
}

// Skeleton and joints
void GetSkeletonName( const NativeArgs &a, NativeResults &r )          { r.PushString(P::GetSkeletonName(ObjectAt(a, 0))); }
void GetSkeletonJointCount( const NativeArgs &a, NativeResults &r )    { r.PushUnsigned(P::GetSkeletonJointCount(ObjectAt(a, 0))); }
void GetSkeletonJointNameAt( const NativeArgs &a, NativeResults &r )   { r.PushString(P::GetSkeletonJointNameAt(ObjectAt(a, 0), uint8_t(a.ReadIndex(1) & 0xFFu))); }

void OverrideSkeletonJointTranslation( const NativeArgs &a, NativeResults & )
{
    P::OverrideSkeletonJointTranslation(ObjectAt(a, 0), TextAt(a, 1), VectorAt(a, 2), a.ReadIndex(5), a.ReadNumber(6));
}

void OverrideSkeletonJointRotation( const NativeArgs &a, NativeResults & )
{
    P::OverrideSkeletonJointRotation(ObjectAt(a, 0), TextAt(a, 1), VectorAt(a, 2), a.ReadIndex(5), a.ReadNumber(6));
}

void OverrideSkeletonJointRotationQuaternion( const NativeArgs &a, NativeResults & )
{
    P::OverrideSkeletonJointRotationQuaternion(ObjectAt(a, 0), TextAt(a, 1), a.ReadNumber(2), a.ReadNumber(3), a.ReadNumber(4), a.ReadNumber(5),
                                               a.ReadIndex(6), a.ReadNumber(7));
}

void SetSkeletonJointCustomScale( const NativeArgs &a, NativeResults & ) { P::SetSkeletonJointCustomScale(ObjectAt(a, 0), TextAt(a, 1), VectorAt(a, 2)); }

void GetSkeletonJointTranslation( const NativeArgs &a, NativeResults &r )
{
    Vector3 v(0.0f);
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
    PushVectorOrNils(r, P::GetSkeletonJointAxis(ObjectAt(a, 0), TextAt(a, 1), a.ReadIndex(2), vAxis, v), v);
}

void GetSkeletonJointXAxis( const NativeArgs &a, NativeResults &r )    { GetJointAxis(a, r, Vector3(1.0f, 0.0f, 0.0f)); }
void GetSkeletonJointYAxis( const NativeArgs &a, NativeResults &r )    { GetJointAxis(a, r, Vector3(0.0f, 1.0f, 0.0f)); }
void GetSkeletonJointZAxis( const NativeArgs &a, NativeResults &r )    { GetJointAxis(a, r, Vector3(0.0f, 0.0f, 1.0f)); }
void GetSkeletonJointParentJointName( const NativeArgs &a, NativeResults &r ) { r.PushString(P::GetSkeletonJointParentJointName(ObjectAt(a, 0), TextAt(a, 1))); }
void SetSkeletonJointInheritsParentUniformScale( const NativeArgs &a, NativeResults & ) { P::SetSkeletonJointInheritsParentUniformScale(ObjectAt(a, 0), TextAt(a, 1), a.ReadBoolean(2)); }
void AddSkeletonCloneModifier( const NativeArgs &a, NativeResults & )  { P::AddSkeletonCloneModifier(ObjectAt(a, 0), ObjectAt(a, 1)); }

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

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
