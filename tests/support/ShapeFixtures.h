#pragma once
// Shapes for tests of package shape (and the script-call fuzz target and benchmarks): a skinned
// mesh of two subsets (8 vertices without indices, 4 vertices with 6 indices) over a three-joint
// chain "Root" -> "Mid" -> "Tip", each joint 1 up along Y from its parent; MakeSkinnedShape gives
// an object the shape attribute and a mesh instance of it.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "support/MeshFixtures.h"

namespace ShapeFixtures {

using namespace Corvane::EngineCore;

// Named resources of the kernel's factory, one reference for the caller
inline GFXSkeleton *MakeChain( )
{
    ResourceFactory *f = Resource::GetFactory();
    GFXSkeleton *s = f ? static_cast<GFXSkeleton *>(f->CreatePersistantResource(Resource::kTypeSkeleton, String("Chain"))) : nullptr;
    if (s == nullptr) return nullptr;
    const char *aNames[] = { "Root", "Mid", "Tip" };
    for (const char *n : aNames) s->AddEmptyJoint(String(n));
    for (uint8_t i = 0; i < 3; ++i)
    {
        uint8_t j = 0;
        s->GetJointIndex(String(aNames[i]), j);
        s->SetJointRelativeTranslationAt(j, Vector3(0.0f, 1.0f, 0.0f));
        if (i > 0) s->SetJointParent(j, String(aNames[i - 1]));
    }
    s->ComputeAbsoluteValues();
    return s;
}

// One reference for the caller; skinned unless bSkinned is false
inline GFXMesh *MakeTwoSubsetMesh( bool bSkinned = true, const char *pName = "TwoSubsets" )
{
    ResourceFactory *f = Resource::GetFactory();
    GFXMesh *m = f ? static_cast<GFXMesh *>(f->CreatePersistantResource(Resource::kTypeMesh, String(pName))) : nullptr;
    if (m == nullptr) return nullptr;
    const std::vector<uint32_t> aIndices = { 0, 1, 2, 0, 2, 3 };
    GFXMeshSubset *a = m->CreateSubset(), *b = m->CreateSubset();
    if (a) MeshFixtures::Fill(*a, GFXVertexBuffer::kVertexFormatPNT, std::vector<MeshFixtures::P3>(8, MeshFixtures::P3{ 0, 0, 0 }));
    if (b) MeshFixtures::Fill(*b, GFXVertexBuffer::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } }, &aIndices);
    if (bSkinned)
    {
        GFXSkeleton *s = MakeChain();
        m->SetSkeleton(s);
        if (s) s->Release();
    }
    return m;
}

// Gives the object the shape attribute and an instance of the mesh (the instance takes a reference)
inline bool ShowMesh( Object *p, GFXMesh *m )
{
    if (p == nullptr || (p->GetShapeAttributes() == nullptr && !p->CreateShapeAttributes())) return false;
    return p->GetShapeAttributes()->CreateMeshInstance(m);
}

inline bool MakeSkinnedShape( Object *p, bool bSkinned = true )
{
    GFXMesh *m = MakeTwoSubsetMesh(bSkinned);
    const bool b = m && ShowMesh(p, m);
    if (m) m->Release();
    return b;
}

} // namespace ShapeFixtures
