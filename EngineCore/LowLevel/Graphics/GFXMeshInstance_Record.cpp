// The mesh instance record inside object records: read by the object record's version, written at
// the current one. Records come from downloaded packs: every count is bounded by the bytes its
// section holds, and buffers that do not fit what the instance draws are fixed or dropped.
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

// Reads and writes one mesh instance as a run of plain fields followed by sections for the mesh
// name, materials, vertex colours and lightmap UVs. Load walks them in that order because the
// buffer loaders compare their data with the mesh set just before. Array position is the link
// between parts: entry i of each array goes with subset i, so an entry that cannot be used becomes
// a null rather than being skipped. The arrays own one reference per non-null entry. Save first
// tidies the live instance, then writes the parts in the order Load expects.
constexpr int       kLogLoadSave    = 3;
// Save writes this value before a present entry, but the loaders take any non-zero byte as
// present.
constexpr uint8_t   kEntryPresent   = 255;
constexpr uint8_t   kEntryNone      = 0;

// Looks a resource up by name under the current pack; the caller owns the reference returned.
Resource *FindResource( Resource::Type eType, const String &sName )
{
    ResourceFactory *pFactory = Resource::GetFactory();
    if (pFactory == nullptr) return nullptr;
    // The pack name is put directly in front of the resource name with no separator added, so the
    // lookup key is the two strings joined.
    String sFull = Kernel::GetInstance()->GetPackName();
    sFull += sName;
    Resource *p = pFactory->GetResource(eType, sFull);
    // Callers cast the result straight to the mesh or material class, so a resource of another
    // type must not get through. Its reference is given back here because the caller sees only
    // null.
    if (p != nullptr && p->GetType() != eType)
    {
        p->Release();
        return nullptr;
    }
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Load

bool GFXMeshInstance::Load( File &oFile, uint8_t iVersion )
{
    const uint8_t v = iVersion;
    // Each field is tied to the version that introduced it. A record too old to hold a field
    // consumes no bytes for it and leaves the member as it was.
    if (v >= 2)
    {
        uint32_t iOptions = 0;
        oFile >> iOptions;
        // Older records carry only the billboard options.
        iRenderOptions = v <= 32 ? (iOptions & (kRenderOptionPointBillboard | kRenderOptionAxisBillboard)) : iOptions;
    }
    // From version 11 the opacity is read straight into the member. Versions 9 and 10 hold two
    // floats: the first goes through SetOpacity, and the second is read only to move past it.
    if (v >= 11) oFile >> iOpacity;
    else if (v >= 9)
    {
        float fOpacity = 0.0f, fIgnored = 0.0f;
        oFile >> fOpacity >> fIgnored;
        SetOpacity(fOpacity);
    }
    // Steps over bytes that only these versions hold: two in 11 to 13, one in 14, none from 15 on.
    // Without the skip, every later read would be out of step.
    if (v >= 11 && v <= 13) oFile.Forward(2);
    else if (v == 14) oFile.Forward(1);
    if (v >= 46) { uint16_t m = 0; oFile >> m; oLightMask.SetBits(m); }
    if (v >= 48) { uint16_t m = 0; oFile >> m; oProjectorMask.SetBits(m); }
    // One check covers all the plain fields above, before any section is opened.
    if (oFile.HasReadError())
    {
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
        return false;
    }

    // The mesh comes first because the buffer loaders use its subset count and vertex counts.
    if (v >= 5 && !LoadMesh(oFile, v))              return false;
    if (!LoadMaterials(oFile, v))                   return false;
    if (!LoadColorVBs(oFile, v))                    return false;
    if (v >= 23 && !LoadLightMapVBs(oFile, v))      return false;

    // Must follow both the materials and the colours, since promotion pairs the two arrays by
    // index.
    if (v <= 23)
    {
        PromoteVertexColorMaterials();
        Optimize();
    }

    const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    // Comes last, when the mesh and the per-subset buffers are in place. It is skipped without a
    // mesh or a device, or when the device caps do not ask for it.
    if (pMesh && pDevice && pDevice->GetCaps()->bInterleaveAtLoad)
        for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i) GetRuntimeInterleavedVB(i);
    return true;
}

// Only a section that cannot be opened fails the load. An unreadable, empty or unknown name is
// logged, SetMesh is not called, and the rest of the record is still read.
bool GFXMeshInstance::LoadMesh( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection())
    {
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
        return false;
    }
    String sName;
    if (!oFile.GetBoundedString(sName))
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
    else if (sName.IsEmpty())
        Log::Warning(kLogLoadSave, "Trying to load a mesh instance with empty mesh name");
    else if (Resource *p = FindResource(Resource::kTypeMesh, sName))
    {
        SetMesh(static_cast<GFXMesh *>(p));
        // Gives back the reference that FindResource handed over, now that SetMesh has been given
        // the mesh.
        p->Release();
    }
    else
        Log::Warning(kLogLoadSave, "Trying to load a mesh instance with unknown mesh name");
    oFile.EndReadSection();
    return true;
}

// The reference from FindResource passes into the array, so a successful entry is not released
// here. Records before version 4 have no material list and end up with an empty one.
bool GFXMeshInstance::LoadMaterials( File &oFile, uint8_t v )
{
    ClearMaterials();
    if (v < 4) return true;
    if (!oFile.TryBeginReadSection())
    {
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
        return false;
    }
    uint32_t n = 0;
    // The count is not used to reserve memory. With a count of 1,000,000 and ten bytes left in the
    // section, the loop makes at most ten passes.
    oFile >> n;
    // Each entry takes at least a byte: the count cannot exceed what the section holds.
    for (uint32_t k = 0; k < n && oFile.GetReadBytesLeft() > 0 && !oFile.HasReadError(); ++k)
    {
        uint8_t iEntry = kEntryNone;
        oFile >> iEntry;
        GFXMaterial *p = nullptr;
        if (iEntry != kEntryNone)
        {
            String sName;
            // An unreadable name ends the list without adding an entry, whereas an empty or
            // unknown name adds a null and goes on.
            if (!oFile.GetBoundedString(sName)) break;
            if (sName.IsEmpty())
                Log::Warning(kLogLoadSave, "Null material name, discarding it.");
            else if (!(p = static_cast<GFXMaterial *>(FindResource(Resource::kTypeMaterial, sName))))
                Log::WarningF(kLogLoadSave, "Invalid material '%s', discarding it.", sName.GetSafeBuffer());
        }
        if (aMaterials.Add(p) == MaterialArray::kInvalidIndex)
        {
            // The array did not take the entry, so the reference is still held here and has to be
            // released.
            if (p) p->Release();
            break;
        }
        // Keeps the per-material counts in step with the array. TrimToMesh rebuilds them when it
        // removes materials.
        CountMaterial(p, 1);
    }
    oFile.EndReadSection();
    return true;
}

// Before version 4 the list has no section around it, so its end is known only by reading it
// correctly.
bool GFXMeshInstance::LoadColorVBs( File &oFile, uint8_t v )
{
    ClearColorVBs();
    const bool bSection = v >= 4;
    if (bSection && !oFile.TryBeginReadSection())
    {
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
        return false;
    }
    const char *pMeshName = pMesh ? pMesh->GetName().GetSafeBuffer() : "";
    uint32_t n = 0;
    oFile >> n;
    for (uint32_t k = 0; k < n && oFile.GetReadBytesLeft() > 0 && !oFile.HasReadError(); ++k)
    {
        uint8_t iEntry = kEntryNone;
        oFile >> iEntry;
        GFXVertexBuffer *p = nullptr;
        bool bStop = false, bLoaded = false;
        if (iEntry != kEntryNone)
        {
            if (!GFXVertexBuffer::CreateEmpty(&p))
            {
                bStop = true;
                // Stopping here still lets the null entry be added below before the loop ends.
                Log::WarningF(kLogLoadSave, "Could not load mesh instance vertex colors (%s.msh)", pMeshName);
            }
            else if (!(bLoaded = p->Load(oFile)) || p->GetVertexFormat() != GFXVertexBuffer::kVertexFormatC)
            {
                // A record that did not read leaves the position unknown: the rest is not read.
                bStop = !bLoaded;
                p->Release();
                p = nullptr;
                Log::WarningF(kLogLoadSave, "Could not load mesh instance vertex colors (%s.msh)", pMeshName);
            }
            else if (pMesh)
            {
                // With a mesh of two subsets, buffers at k = 0 and 1 are matched to their subset,
                // and one at k = 2 is released and stored as null. Without a mesh, buffers are
                // kept as read.
                if (k < pMesh->GetSubsetCount())
                {
                    const GFXVertexBuffer *pVB = pMesh->GetSubsetAt(k)->GetVB();
                    if (pVB && pVB->GetVertexCount() != p->GetVertexCount())
                    {
                        // For example, 100 colours for a subset of 120 vertices are resized to
                        // 120, so the buffer covers the subset's vertices.
                        p->Resize(pVB->GetVertexCount());
                        Log::WarningF(kLogLoadSave, "Invalid mesh instance vertex colors : fixed (%s.msh)", pMeshName);
                    }
                }
                else
                {
                    p->Release();
                    p = nullptr;
                    Log::WarningF(kLogLoadSave, "Invalid mesh instance vertex colors : discarded (%s.msh)", pMeshName);
                }
            }
        }
        if (aColorVBs.Add(p) == VBArray::kInvalidIndex)
        {
            if (p) p->Release();
            break;
        }
        iState |= kStateColorVBs;
        if (bStop) break;
    }
    // With a section, a read error inside it is tolerated and the section is closed. Without one,
    // the start of whatever follows is lost, so the error fails the load.
    if (bSection) oFile.EndReadSection();
    else if (oFile.HasReadError())
    {
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
        return false;
    }
    return true;
}

// Works like LoadColorVBs but expects UV buffers and always has a section. A buffer beyond the
// mesh's last subset is kept here, and TrimToMesh removes it when the instance is saved.
bool GFXMeshInstance::LoadLightMapVBs( File &oFile, uint8_t )
{
    ClearLightMapVBs();
    if (!oFile.TryBeginReadSection())
    {
        Log::Warning(kLogLoadSave, "Truncated mesh instance record");
        return false;
    }
    const char *pMeshName = pMesh ? pMesh->GetName().GetSafeBuffer() : "";
    uint32_t n = 0;
    oFile >> n;
    for (uint32_t k = 0; k < n && oFile.GetReadBytesLeft() > 0 && !oFile.HasReadError(); ++k)
    {
        uint8_t iEntry = kEntryNone;
        oFile >> iEntry;
        GFXVertexBuffer *p = nullptr;
        bool bStop = false, bLoaded = false;
        if (iEntry != kEntryNone)
        {
            if (!GFXVertexBuffer::CreateEmpty(&p))
            {
                bStop = true;
                Log::Warning(kLogLoadSave, "Could not load mesh instance lightmap UVs.");
            }
            else if (!(bLoaded = p->Load(oFile)) || p->GetVertexFormat() != GFXVertexBuffer::kVertexFormatT)
            {
                // A buffer that read fully but has the wrong format leaves the file just past its
                // record, so the loop goes on. Only a failed read stops it.
                bStop = !bLoaded;
                p->Release();
                p = nullptr;
                Log::Warning(kLogLoadSave, "Could not load mesh instance lightmap UVs.");
            }
            else if (pMesh && k < pMesh->GetSubsetCount())
            {
                // The device reads the lightmap stream over the subset's vertex range.
                const GFXVertexBuffer *pVB = pMesh->GetSubsetAt(k)->GetVB();
                if (pVB && pVB->GetVertexCount() != p->GetVertexCount())
                {
                    p->Resize(pVB->GetVertexCount());
                    Log::WarningF(kLogLoadSave, "Invalid mesh instance lightmap UVs : fixed (%s.msh)", pMeshName);
                }
            }
        }
        if (aLightMapVBs.Add(p) == VBArray::kInvalidIndex)
        {
            if (p) p->Release();
            break;
        }
        iState |= kStateLightMapVBs;
        if (bStop) break;
    }
    oFile.EndReadSection();
    return true;
}

// Old records kept pre-computed vertex lighting in the colour buffers without saying so in the
// material. The material is the shared resource: promoting it changes every instance that uses it,
// as it always has for these records.
void GFXMeshInstance::PromoteVertexColorMaterials( )
{
    // Only indices present in both arrays can be paired: three colour buffers and two materials
    // give i = 0 and 1.
    const uint32_t n = aColorVBs.GetCount() < aMaterials.GetCount() ? aColorVBs.GetCount() : aMaterials.GetCount();
    for (uint32_t i = 0; i < n; ++i)
    {
        GFXVertexBuffer *pColors = aColorVBs[i];
        GFXMaterial *m = aMaterials[i];
        // Null entries are normal in both arrays. Materials that receive dynamic lighting are left
        // unchanged.
        if (pColors == nullptr || m == nullptr || m->IsDynLightingReceiver()) continue;
        bool bAnyColor = false, bAnyTranslucent = false;
        pColors->AnalyzeColorValues(bAnyColor, bAnyTranslucent);
        if (!bAnyColor) continue;
        m->SetPreLightingReceiver(true);
        m->SetPreLightingType(GFXMaterial::kPreLightingTypeVertexColors);
    }
}

// ---------------------------------------------------------------------------------------------
// Save

void GFXMeshInstance::TrimToMesh( )
{
    if (pMesh == nullptr) return;
    const uint32_t n = pMesh->GetSubsetCount();
    bool bMaterials = false;
    while (aMaterials.GetCount() > n)
    {
        // Dropping only null entries does not set the flag, so no rebuild follows.
        if (GFXMaterial *p = aMaterials.GetLast()) { p->Release(); bMaterials = true; }
        aMaterials.RemoveLast();
    }
    // The counts follow the materials that remain.
    if (bMaterials) RebuildDynShadowProperties();
    for (VBArray *a : { &aColorVBs, &aLightMapVBs })
        while (a->GetCount() > n)
        {
            if (GFXVertexBuffer *p = a->GetLast()) p->Release();
            a->RemoveLast();
        }
}

// Changes the live instance as well as writing it: Optimize and the trim run first so that the
// counts written match the mesh. The result is always true, even when a buffer fails to save.
bool GFXMeshInstance::Save( File &oFile )
{
    Optimize();
    TrimToMesh();
    // Order and widths must match what Load reads at version 48 and above, where all four fields
    // are present.
    oFile << iRenderOptions << iOpacity << oLightMask.GetBits() << oProjectorMask.GetBits();
    SaveMesh(oFile);
    SaveMaterials(oFile);
    SaveColorVBs(oFile);
    SaveLightMapVBs(oFile);
    return true;
}

bool GFXMeshInstance::SaveMesh( File &oFile )
{
    oFile.BeginWriteSection();
    // A mesh that is absent or not persistent is written as an empty name, which LoadMesh logs and
    // then carries on without setting a mesh.
    oFile << (pMesh && pMesh->IsPersistant() ? pMesh->GetNameForSave() : String());
    oFile.EndWriteSection();
    return true;
}

bool GFXMeshInstance::SaveMaterials( File &oFile )
{
    oFile.BeginWriteSection();
    oFile << aMaterials.GetCount();
    for (const GFXMaterial *p : aMaterials)
    {
        const String sName = p ? p->GetNameForSave() : String();
        // A material with no name to save is written as none, the same as a null. It comes back as
        // a null at the same index, so later materials keep their place.
        if (sName.IsEmpty()) oFile << kEntryNone;
        else                 oFile << kEntryPresent << sName;
    }
    oFile.EndWriteSection();
    return true;
}

namespace {

// Per entry: 255 and the buffer's record, or 0. A buffer that cannot be written ends the section.
void SaveBuffers( File &oFile, const Array<GFXVertexBuffer *, kMemDefault> &a, const char *pWarning )
{
    oFile.BeginWriteSection();
    // The count goes out before the buffers, so a failed save leaves fewer entries than it states.
    // The loaders cope because they also stop at the end of the section or at a buffer that does
    // not read.
    oFile << a.GetCount();
    for (GFXVertexBuffer *p : a)
    {
        if (p == nullptr) { oFile << kEntryNone; continue; }
        oFile << kEntryPresent;
        if (!p->Save(oFile))
        {
            Log::Warning(kLogLoadSave, pWarning);
            break;
        }
    }
    oFile.EndWriteSection();
}

} // namespace

bool GFXMeshInstance::SaveColorVBs( File &oFile )
{
    SaveBuffers(oFile, aColorVBs, "Could not save mesh instance vertex colors.");
    return true;
}

bool GFXMeshInstance::SaveLightMapVBs( File &oFile )
{
    SaveBuffers(oFile, aLightMapVBs, "Could not save mesh instance lightmap UVs.");
    return true;
}

}} // namespace Corvane::EngineCore
