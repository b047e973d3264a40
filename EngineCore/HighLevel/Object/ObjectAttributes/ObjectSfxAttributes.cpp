/*
 * Runs the particle emitters, polygon trails and particle force fields attached to an object.
 * Emitters and trails belong to their lists and are deleted on removal, while fields are reference
 * counted and shared with the emitters. Each frame, OnObjectRunOneFrame first brings the field
 * vectors into global space, then steps emitters and trails and notes whether anything needs
 * drawing. Adding a field attaches it to the emitters present at that moment, so emitters should
 * be created first. Copy, Load and Save deal with emitters and trails and leave the fields alone.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"

namespace Corvane { namespace EngineCore {

// Attractor and vortex fields go first, because their removal walks the emitter list to detach
// them and so needs live emitters. Turbulence fields are released directly once the emitters are
// gone.
ObjectSfxAttributes::~ObjectSfxAttributes( )
{
    RemoveAllParticleAttractorFields();
    RemoveAllParticleVortexFields();
    DestroyAllParticleEmitters();
    DestroyAllPolygonTrails();
    for (GFXParticleTurbulenceField *p : aTurbulenceFields) if (p) p->Release();
    aTurbulenceFields.RemoveAll();
}

// Gives null while the attribute has no owner; emitters and trails made in that state are handed a
// null parent transform.
const Transform *ObjectSfxAttributes::OwnerTransform( ) const
{
    return GetObject() ? &GetObject()->GetTransform() : nullptr;
}

// ------------------------------------------------------------------------------------------------
// Emitters and trails

GFXParticleSystemInstance *ObjectSfxAttributes::CreateParticleEmitter( GFXParticleSystem *pSystem )
{
    // The list owns the instance. The returned pointer is for setting it up and must not be
    // deleted by the caller, nor used after the emitter is destroyed.
    GFXParticleSystemInstance *p = Memory::New<GFXParticleSystemInstance>();
    if (p == nullptr) return nullptr;
    p->SetParticleSystem(pSystem);
    p->SetEmitterParentTransform(OwnerTransform());
    if (aParticleEmitters.Add(p) == Array<GFXParticleSystemInstance *, kMemDefault>::kInvalidIndex)
    {
        // An instance the list could not take has no other owner, so it is deleted here to avoid a
        // leak.
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

// The pointer leaves the list before the instance is deleted, so the list never holds a dead
// emitter. An index past the end is ignored.
void ObjectSfxAttributes::DestroyParticleEmitterAt( uint32_t i )
{
    if (i >= aParticleEmitters.GetCount()) return;
    GFXParticleSystemInstance *p = aParticleEmitters[i];
    aParticleEmitters.RemoveAt(i);
    Memory::Delete(p);
}

// Takes the last emitter each time, so no remaining element has to shift: three emitters go in the
// order 2, 1, 0.
void ObjectSfxAttributes::DestroyAllParticleEmitters( )
{
    while (!aParticleEmitters.IsEmpty()) DestroyParticleEmitterAt(aParticleEmitters.GetCount() - 1);
    aParticleEmitters.RemoveAll();
}

// Follows the same ownership rule as CreateParticleEmitter: the list keeps the trail, and null
// means that either the allocation or the add failed.
GFXPolygonTrailInstance *ObjectSfxAttributes::CreatePolygonTrail( GFXPolygonTrail *pTrail )
{
    GFXPolygonTrailInstance *p = Memory::New<GFXPolygonTrailInstance>();
    if (p == nullptr) return nullptr;
    p->SetPolygonTrail(pTrail);
    p->SetParentTransform(OwnerTransform());
    if (aPolygonTrails.Add(p) == Array<GFXPolygonTrailInstance *, kMemDefault>::kInvalidIndex)
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

void ObjectSfxAttributes::DestroyPolygonTrailAt( uint32_t i )
{
    if (i >= aPolygonTrails.GetCount()) return;
    GFXPolygonTrailInstance *p = aPolygonTrails[i];
    aPolygonTrails.RemoveAt(i);
    Memory::Delete(p);
}

void ObjectSfxAttributes::DestroyAllPolygonTrails( )
{
    // The loop frees the instances but leaves their pointers in place; RemoveAll must follow at
    // once to drop them.
    for (GFXPolygonTrailInstance *p : aPolygonTrails) Memory::Delete(p);
    aPolygonTrails.RemoveAll();
}

// ------------------------------------------------------------------------------------------------
// Fields: the attribute holds one reference, each emitter it acts on another

uint32_t ObjectSfxAttributes::AddParticleAttractorField( uint8_t iShapeType )
{
    GFXParticleAttractorField *p = GFXParticleAttractorField::Create(iShapeType);
    if (p == nullptr) return kInvalidIndex;
    // Room is checked before any emitter receives the field. A failure at this point therefore
    // only has to give back the reference from Create, with nothing to detach.
    if (!aAttractorFields.Reserve(1)) { p->Release(); return kInvalidIndex; }
    p->SetFlags(GFXParticleField::kFlagActive);
    p->SetStrength(1.0f);
    // With a count of 1, OnObjectRunOneFrame converts vector A and skips vector B.
    p->SetVectorCount(1);
    // Emitters created after this call are not given the field by CreateParticleEmitter.
    for (GFXParticleSystemInstance *e : aParticleEmitters) e->AddField(p);
    return aAttractorFields.Add(p);
}

uint32_t ObjectSfxAttributes::AddParticleVortexField( )
{
    GFXParticleVortexField *p = GFXParticleVortexField::Create();
    if (p == nullptr) return kInvalidIndex;
    // As with attractors, failing here is simple because no emitter holds the field yet.
    if (!aVortexFields.Reserve(1)) { p->Release(); return kInvalidIndex; }
    p->SetFlags(GFXParticleField::kFlagActive);
    p->SetStrength(1.0f);
    for (GFXParticleSystemInstance *e : aParticleEmitters) e->AddField(p);
    return aVortexFields.Add(p);
}

// Each emitter lets go of the field first, while the reference held by this list still keeps it
// alive; that reference is released last. An index past the end does nothing.
void ObjectSfxAttributes::RemoveParticleAttractorField( uint32_t i )
{
    if (i >= aAttractorFields.GetCount()) return;
    GFXParticleAttractorField *p = aAttractorFields[i];
    for (GFXParticleSystemInstance *e : aParticleEmitters) e->RemoveField(p);
    aAttractorFields.RemoveAt(i);
    if (p) p->Release();
}

// Same order as for attractors: detach from the emitters, drop from the list, release.
void ObjectSfxAttributes::RemoveParticleVortexField( uint32_t i )
{
    if (i >= aVortexFields.GetCount()) return;
    GFXParticleVortexField *p = aVortexFields[i];
    for (GFXParticleSystemInstance *e : aParticleEmitters) e->RemoveField(p);
    aVortexFields.RemoveAt(i);
    if (p) p->Release();
}

void ObjectSfxAttributes::RemoveAllParticleAttractorFields( )
{
    while (!aAttractorFields.IsEmpty()) RemoveParticleAttractorField(aAttractorFields.GetCount() - 1);
    aAttractorFields.RemoveAll();
}

void ObjectSfxAttributes::RemoveAllParticleVortexFields( )
{
    while (!aVortexFields.IsEmpty()) RemoveParticleVortexField(aVortexFields.GetCount() - 1);
    aVortexFields.RemoveAll();
}

// This and the field setters below ignore an index past the end, so a stale index is harmless to
// write through. The matching getters do not check.
void ObjectSfxAttributes::SetParticleAttractorFieldShapeType( uint32_t i, uint8_t iShape )
{
    if (i < aAttractorFields.GetCount()) aAttractorFields[i]->SetShape(iShape);
}

void ObjectSfxAttributes::SetParticleAttractorFieldStrength( uint32_t i, float f )
{
    if (i < aAttractorFields.GetCount()) aAttractorFields[i]->SetStrength(f);
}

// Stores the local vector; the global one follows when OnObjectRunOneFrame next runs with an
// owner.
void ObjectSfxAttributes::SetAttractorVectorA( uint32_t i, const Vector3 &v )
{
    if (i < aAttractorFields.GetCount()) aAttractorFields[i]->SetLocalVectorA(v);
}

void ObjectSfxAttributes::SetAttractorVectorB( uint32_t i, const Vector3 &v )
{
    if (i < aAttractorFields.GetCount()) aAttractorFields[i]->SetLocalVectorB(v);
}

// Position and direction are local to the owner and reach global space in the next
// OnObjectRunOneFrame that has an owner.
void ObjectSfxAttributes::SetParticleVortexFieldLocalPosition( uint32_t i, const Vector3 &v )     { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetLocalPosition(v); }
void ObjectSfxAttributes::SetParticleVortexFieldLocalDirection( uint32_t i, const Vector3 &v )    { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetLocalDirection(v); }
void ObjectSfxAttributes::SetParticleVortexFieldStrength( uint32_t i, float f )                   { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetStrength(f); }
void ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeed( uint32_t i, float f )               { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetOrbitalSpeed(f); }
void ObjectSfxAttributes::SetParticleVortexFieldRadialPull( uint32_t i, float f )                 { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetRadialPull(f); }
void ObjectSfxAttributes::SetParticleVortexFieldAxialDrop( uint32_t i, float f )                  { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetAxialDrop(f); }
// Damping is kept at zero or above: -0.5 becomes 0 and 0.3 stays. A NaN also becomes 0, because
// the comparison with it is false; writing the test as f < 0 would let it through.
void ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeedDamping( uint32_t i, float f )        { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetOrbitalSpeedDamping(f > 0.0f ? f : 0.0f); }
void ObjectSfxAttributes::SetParticleVortexFieldRadialPullDamping( uint32_t i, float f )          { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetRadialPullDamping(f > 0.0f ? f : 0.0f); }
void ObjectSfxAttributes::SetParticleVortexFieldAxialDropDamping( uint32_t i, float f )           { if (i < aVortexFields.GetCount()) aVortexFields[i]->SetAxialDropDamping(f > 0.0f ? f : 0.0f); }

// The getters from here on index the array directly, so the caller must keep i below the field
// count.
uint8_t ObjectSfxAttributes::GetParticleAttractorFieldShapeType( uint32_t i ) const  { return aAttractorFields[i]->GetShape(); }
float   ObjectSfxAttributes::GetParticleAttractorFieldStrength( uint32_t i ) const   { return aAttractorFields[i]->GetStrength(); }
// The reference points into the field, so it must not be kept beyond the removal of that field.
const Vector3 &ObjectSfxAttributes::AttractorVectorA( uint32_t i ) const             { return aAttractorFields[i]->GetLocalVectorA(); }
const Vector3 &ObjectSfxAttributes::AttractorVectorB( uint32_t i ) const             { return aAttractorFields[i]->GetLocalVectorB(); }

float ObjectSfxAttributes::GetParticleVortexFieldStrength( uint32_t i ) const              { return aVortexFields[i]->GetStrength(); }
float ObjectSfxAttributes::GetParticleVortexFieldRadialPull( uint32_t i ) const            { return aVortexFields[i]->GetRadialPull(); }
float ObjectSfxAttributes::GetParticleVortexFieldRadialPullDamping( uint32_t i ) const     { return aVortexFields[i]->GetRadialPullDamping(); }
float ObjectSfxAttributes::GetParticleVortexFieldAxialDrop( uint32_t i ) const             { return aVortexFields[i]->GetAxialDrop(); }
float ObjectSfxAttributes::GetParticleVortexFieldAxialDropDamping( uint32_t i ) const      { return aVortexFields[i]->GetAxialDropDamping(); }
float ObjectSfxAttributes::GetParticleVortexFieldOrbitalSpeed( uint32_t i ) const          { return aVortexFields[i]->GetOrbitalSpeed(); }
float ObjectSfxAttributes::GetParticleVortexFieldOrbitalSpeedDamping( uint32_t i ) const   { return aVortexFields[i]->GetOrbitalSpeedDamping(); }
const Vector3 &ObjectSfxAttributes::GetParticleVortexFieldLocalPosition( uint32_t i ) const { return aVortexFields[i]->GetLocalPosition(); }
const Vector3 &ObjectSfxAttributes::GetParticleVortexFieldLocalDirection( uint32_t i ) const { return aVortexFields[i]->GetLocalDirection(); }

// ------------------------------------------------------------------------------------------------
// Per frame

void ObjectSfxAttributes::OnObjectRunOneFrame( float fSeconds )
{
    // Cleared before the owner test, so an attribute without an owner reports nothing to draw.
    bSomethingToDraw = false;
    Object *pOwner = GetObject();
    if (pOwner == nullptr) return;
    const Transform &t = pOwner->GetTransform();
    // Fields are converted before the emitters run, so that emitters stepping in this frame see
    // them where the owner is now and not where it was a frame ago.
    for (GFXParticleAttractorField *p : aAttractorFields)
    {
        if (p->GetVectorCount() > 0)
        {
            Vector3 v = p->GetLocalVectorA();
            t.LocalToGlobal(v, true, true, true, true);
            p->SetGlobalVectorA(v);
        }
        // Vector B is converted for fields that use two vectors; for the others its global value
        // is left as it was.
        if (p->GetVectorCount() > 1)
        {
            Vector3 v = p->GetLocalVectorB();
            t.LocalToGlobal(v, true, true, true, true);
            p->SetGlobalVectorB(v);
        }
    }
    for (GFXParticleVortexField *p : aVortexFields)
    {
        Vector3 vPosition = p->GetLocalPosition(), vDirection = p->GetLocalDirection();
        t.LocalToGlobal(vPosition, true, true, true, true);
        // The first argument is false because a direction must not be translated. With the owner
        // at (10, 0, 0), unrotated and at unit scale, a local position (1, 0, 0) becomes (11, 0,
        // 0) while a direction (0, 0, 1) stays the same.
        t.LocalToGlobal(vDirection, false, true, true, true);
        p->SetGlobalPosition(vPosition);
        p->SetGlobalDirection(vDirection);
    }
    for (GFXParticleSystemInstance *p : aParticleEmitters)
        if (p->RunOneFrame(fSeconds, pOwner->GetScene()))
        {
            // The live particles' box is part of ComputeBoundingBox, so the owner's bounds are out
            // of date once an emitter reports activity.
            pOwner->InvalidateBoundingVolumes(false);
            bSomethingToDraw = true;
        }
    for (GFXPolygonTrailInstance *p : aPolygonTrails)
        if (p->RunOneFrame(fSeconds))
        {
            pOwner->InvalidateBoundingVolumes(false);
            bSomethingToDraw = true;
        }
}

// Restarts the instances in place, keeping the lists and their settings. The draw flag stays false
// until the next frame finds something active.
void ObjectSfxAttributes::OnObjectReinit( )
{
    for (GFXParticleSystemInstance *p : aParticleEmitters) p->Reinit();
    for (GFXPolygonTrailInstance *p : aPolygonTrails) p->Reinit();
    bSomethingToDraw = false;
}

// Replaces emitters and trails with new instances built on the same particle systems and trail
// resources. A source that is null or has no such attributes leaves both lists empty and still
// counts as success.
bool ObjectSfxAttributes::Copy( const Object *pSource )
{
    DestroyAllParticleEmitters();
    DestroyAllPolygonTrails();
    const ObjectSfxAttributes *s = pSource ? pSource->GetSfxAttributes() : nullptr;
    if (s == nullptr || s == this) return true;
    for (GFXParticleSystemInstance *p : s->aParticleEmitters)
    {
        GFXParticleSystemInstance *q = CreateParticleEmitter(p->GetParticleSystem());
        // An instance that cannot be created is skipped, so the copy may hold fewer than the
        // source while the result is still true.
        if (q == nullptr) continue;
        // CreateParticleEmitter has already bound the new emitter to this owner's transform, so
        // what remains is its placement relative to that owner. Live particles are not carried
        // over.
        q->SetEmitterPosition(p->GetEmitterPosition());
        q->SetEmitterOrientation(p->GetEmitterOrientation());
    }
    for (GFXPolygonTrailInstance *p : s->aPolygonTrails)
    {
        GFXPolygonTrailInstance *q = CreatePolygonTrail(p->GetPolygonTrail());
        if (q == nullptr) continue;
        q->SetAnchorPosition0(p->GetAnchorPosition0());
        q->SetAnchorPosition1(p->GetAnchorPosition1());
    }
    return true;
}

// The |= form calls every instance even after one has added something; a short-circuiting || would
// stop at the first and leave later resources out of aOut.
bool ObjectSfxAttributes::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool ) const
{
    bool bAdded = false;
    for (const GFXParticleSystemInstance *p : aParticleEmitters) bAdded |= p->SearchReferencedResources(eType, aOut, bOnlyModified);
    for (const GFXPolygonTrailInstance *p : aPolygonTrails) bAdded |= p->SearchReferencedResources(eType, aOut, bOnlyModified);
    return bAdded;
}

// ------------------------------------------------------------------------------------------------
// Section of the object record: emitter count (byte) and emitters; trail count and trails from
// version 25. Fields are not stored.

bool ObjectSfxAttributes::Load( File &oFile, uint8_t iVersion )
{
    if (!oFile.TryBeginReadSection()) return false;
    const auto ReadCount = [&oFile]( )
    {
        // A section that ends early reads as a count of zero, so its loop is skipped. The literal
        // is 0u because both returns of the lambda must deduce the same type.
        if (oFile.GetReadBytesLeft() < 1) return 0u;
        unsigned char i = 0;
        oFile >> i;
        return uint32_t(i);
    };
    // Loaded emitters are appended to those already in the list.
    const uint32_t iEmitters = ReadCount();
    for (uint32_t i = 0; i < iEmitters; ++i)
    {
        GFXParticleSystemInstance *p = Memory::New<GFXParticleSystemInstance>();
        if (p == nullptr) break;
        // Load runs first and the add is tried only if it succeeds. Either failure deletes the
        // instance and moves on to the next, so one bad emitter does not discard those already
        // loaded.
        if (!p->Load(oFile) || aParticleEmitters.Add(p) == Array<GFXParticleSystemInstance *, kMemDefault>::kInvalidIndex)
        {
            Memory::Delete(p);
            continue;
        }
        // The parent transform belongs to the running object and not to the record, so it is set
        // after loading.
        p->SetEmitterParentTransform(OwnerTransform());
    }
    // Records up to version 24 end after the emitters; reading a trail count from them would take
    // in data that is not there.
    if (iVersion > 24)
    {
        const uint32_t iTrails = ReadCount();
        for (uint32_t i = 0; i < iTrails; ++i)
        {
            GFXPolygonTrailInstance *p = Memory::New<GFXPolygonTrailInstance>();
            if (p == nullptr) break;
            if (!p->Load(oFile) || aPolygonTrails.Add(p) == Array<GFXPolygonTrailInstance *, kMemDefault>::kInvalidIndex)
            {
                Memory::Delete(p);
                continue;
            }
            p->SetParentTransform(OwnerTransform());
        }
    }
    oFile.EndReadSection();
    // True even if some instances were dropped: false is kept for a section that could not be
    // opened.
    return true;
}

bool ObjectSfxAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    uint32_t iEmitters = aParticleEmitters.GetCount(), iTrails = aPolygonTrails.GetCount();
    // Counts are stored in one byte. Unclamped, 300 emitters would be written as 300 - 256 = 44,
    // and Load would take the start of the 45th emitter for the trail count. The warning comes
    // before the clamp so that it shows the real number.
    if (iEmitters > kMaxSavedPerList)
    {
        Log::WarningF(3, "Too many particle emitters on an object: only the first 255 of %u are saved", iEmitters);
        iEmitters = kMaxSavedPerList;
    }
    if (iTrails > kMaxSavedPerList)
    {
        Log::WarningF(3, "Too many polygon trails on an object: only the first 255 of %u are saved", iTrails);
        iTrails = kMaxSavedPerList;
    }
    oFile << (unsigned char)iEmitters;
    for (uint32_t i = 0; i < iEmitters; ++i) aParticleEmitters[i]->Save(oFile);
    // The trail count is written even when it is zero, since Load expects it from version 25 on.
    oFile << (unsigned char)iTrails;
    for (uint32_t i = 0; i < iTrails; ++i) aPolygonTrails[i]->Save(oFile);
    return oFile.EndWriteSection();
}

// ------------------------------------------------------------------------------------------------
// Bounding box in global space: emitter positions and anchors, and the boxes of what is alive

bool ObjectSfxAttributes::ComputeBoundingBox( Box &oBox ) const
{
    // With neither emitters nor trails there is no point to bound, so oBox is left untouched and
    // false is returned. Fields do not count.
    if (aParticleEmitters.IsEmpty() && aPolygonTrails.IsEmpty()) return false;
    bool bFirst = true;
    // Takes the point by value because LocalToGlobal changes it in place. The first point assigns
    // oBox, whose incoming content is unknown, and later ones extend it.
    const auto Add = [&]( Vector3 v )
    {
        if (GetObject()) GetObject()->GetTransform().LocalToGlobal(v, true, true, true, true);
        if (bFirst) oBox = Box(v, v);
        else        oBox.Extend(v);
        bFirst = false;
    };
    for (const GFXParticleSystemInstance *p : aParticleEmitters)
    {
        // Add must come before AddBox: for the first emitter it is what gives oBox a valid start.
        // It also keeps an emitter with no live particles inside the bounds.
        Add(p->GetEmitterPosition());
        if (p->GetParticleAliveCount() != 0) oBox.AddBox(p->GetBoundingBox());
    }
    for (const GFXPolygonTrailInstance *p : aPolygonTrails)
    {
        // Both ends of the trail count even with no live segments. Anchors (0, 0, 0) and (0, 0, 2)
        // on an unrotated, unit-scale owner at (5, 0, 0) give a box from (5, 0, 0) to (5, 0, 2).
        Add(p->GetAnchorPosition0());
        Add(p->GetAnchorPosition1());
        if (p->GetSegmentAliveCount() != 0) oBox.AddBox(p->GetBoundingBox());
    }
    return true;
}

}} // namespace Corvane::EngineCore
