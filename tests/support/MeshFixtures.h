#pragma once
// Small builders for mesh tests: vertex and index buffer records as bytes, subsets filled from
// plain arrays, and a memory file over bytes.
//
//   ByteWriter w; MeshFixtures::PCRecord(w, { {0,0,0}, {1,0,0}, {0,1,0} }); MeshFixtures::IndexRecord(w, 2, { 0, 1, 2 });

#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/ByteWriter.h"

#include <array>
#include <memory>
#include <vector>

namespace MeshFixtures {

using namespace Corvane::EngineCore;
using P3 = std::array<float, 3>;

struct Releaser { void operator()( RefCounter *p ) const { if (p) p->Release(); } };
using MeshPtr = std::unique_ptr<GFXMesh, Releaser>;

inline MeshPtr NewMesh( )
{
    GFXMesh *p = nullptr;
    GFXMesh::Create(&p);
    return MeshPtr(p);
}

// A raw format-5 record (position, colour 0xAABBCCDD), never quantised by the writer.
inline VelmoTest::ByteWriter &PCRecord( VelmoTest::ByteWriter &w, const std::vector<P3> &a )
{
    w.U32(0xFFFFFFFFu).U8(2).U32(uint32_t(a.size())).U8(16).U8(5);
    if (!a.empty()) w.U8(0);
    for (const P3 &p : a) w.F32(p[0]).F32(p[1]).F32(p[2]).U32(0xAABBCCDDu);
    return w;
}

inline VelmoTest::ByteWriter &IndexRecord( VelmoTest::ByteWriter &w, uint8_t iSize, const std::vector<uint32_t> &a )
{
    w.U32(0xFFFFFFFFu).U8(1).U32(uint32_t(a.size())).U8(iSize);
    for (uint32_t v : a) { if (iSize == 2) w.U16(uint16_t(v)); else w.U32(v); }
    return w;
}

// The record of a buffer as its own writer gives it.
template<class B> std::vector<uint8_t> RecordOf( B &b )
{
    File o;
    o.OpenForSave("", true);
    b.Save(o);
    std::vector<uint8_t> a(o.GetStream().GetData(), o.GetStream().GetData() + o.GetLength());
    o.Discard();
    return a;
}

// A vertex buffer of the format with the positions set (other components zero).
inline GFXVertexBuffer *MakeVB( GFXVertexBuffer::VertexFormat e, const std::vector<P3> &a )
{
    GFXVertexBuffer *p = nullptr;
    if (!GFXVertexBuffer::Create(e, GFXVertexBuffer::kUsageStatic, 0, uint32_t(a.size()), &p)) return nullptr;
    if (!a.empty() && p->GetPositionOffset() >= 0 && p->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        for (uint32_t i = 0; i < a.size(); ++i) p->SetPosition(i, a[i][0], a[i][1], a[i][2]);
        p->Unlock();
    }
    return p;
}

inline GFXIndexBuffer *MakeIB( uint8_t iSize, const std::vector<uint32_t> &a )
{
    GFXIndexBuffer *p = nullptr;
    if (!GFXIndexBuffer::Create(iSize, GFXIndexBuffer::kUsageStatic, 0, uint32_t(a.size()), &p)) return nullptr;
    if (!a.empty() && p->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        for (uint32_t i = 0; i < a.size(); ++i) p->SetIndex(i, a[i]);
        p->Unlock();
    }
    return p;
}

// Gives the subset a new vertex buffer (and index buffer when indices are given).
inline void Fill( GFXMeshSubset &s, GFXVertexBuffer::VertexFormat e, const std::vector<P3> &a, const std::vector<uint32_t> *pIndices = nullptr )
{
    GFXVertexBuffer *v = MakeVB(e, a);
    s.SetVB(v);
    if (v) v->Release();
    if (pIndices)
    {
        GFXIndexBuffer *b = MakeIB(a.size() < 65536 ? 2 : 4, *pIndices);
        s.SetIB(b);
        if (b) b->Release();
    }
}

inline std::vector<uint32_t> Indices( GFXIndexBuffer *p )
{
    std::vector<uint32_t> a;
    if (p == nullptr || p->GetIndexCount() == 0 || !p->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < p->GetIndexCount(); ++i) a.push_back(p->GetIndex(i));
    p->Unlock();
    return a;
}

inline std::vector<uint8_t> VertexBytes( GFXVertexBuffer *p )
{
    const uint8_t *d = p ? p->GetSystemData() : nullptr;
    return d ? std::vector<uint8_t>(d, d + p->GetBufferSize()) : std::vector<uint8_t>();
}

} // namespace MeshFixtures
