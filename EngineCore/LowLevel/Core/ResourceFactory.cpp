/*
 * Maps a resource type and name to one shared object, creating and loading it on first request.
 * GetResource searches the tables and adds a reference, or lets LoadResource build the object
 * through the type's registered create function, load it and register it. Persistent resources
 * live in one table per type, keyed by name; temporaries live in lists, with a count per name that
 * lets most failed lookups skip the list. Work finished later waits in two further lists, which
 * hold a reference and are polled by the flush calls. Create functions are static and shared by
 * all factories, while folders, extensions and tables belong to the instance.
 */
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// One row of the fixed type table. The constructor copies folder and extensions into the instance,
// where folders can be changed; priority and reference flag are read straight from here by static
// calls.
struct TypeEntry
{
    const char *pDirectory;
    // Unused slots are null and end the list early. Textures fill all eight, so a loop also needs
    // the kMaxExtensions bound.
    const char *aExtensions[ResourceFactory::kMaxExtensions];
    // In the table below, types that can refer to others hold 0 to 10 and the rest 11 to 22, with
    // no value used twice; 255 marks the two rows without a folder.
    uint8_t     iPriority;
    bool        bReferences;
};

// Index = type; 0 and 7 have no folder and no extension.
const TypeEntry kTypes[Resource::kTypeCount] = {
    { "",              { },                                                       255, false },
    { "Textures/",     { "tga", "jpg", "dds", "ddz", "pvr", "etc", "atc", "tpl" }, 22, false },
    { "Meshes/",       { "msh" },                                                   4, true  },
    { "Materials/",    { "mat" },                                                   1, true  },
    { "Fonts/",        { "fnt" },                                                   5, true  },
    { "Scripts/",      { "lua", "lub" },                                           11, false },
    { "XML/",          { "xml" },                                                  12, false },
    { "",              { },                                                       255, true  },
    { "AIModels/",     { "aim" },                                                   8, true  },
    { "AnimClips/",    { "ani" },                                                  13, false },
    { "AnimBanks/",    { "anb" },                                                   9, true  },
    { "Skeletons/",    { "ske" },                                                  14, false },
    { "Sounds/",       { "snd" },                                                  20, false },
    { "Musics/",       { "mus" },                                                  21, false },
    { "Particles/",    { "par" },                                                   6, true  },
    { "Cursors/",      { "cur" },                                                  15, false },
    { "Movies/",       { "ogg" },                                                  16, false },
    { "TextureClips/", { "txc" },                                                   7, true  },
    { "SoundBanks/",   { "snb" },                                                  10, true  },
    { "HUD/",          { "hud" },                                                   0, true  },
    { "Trails/",       { "tra" },                                                   2, true  },
    { "TextureCubes/", { "tcm" },                                                   3, true  },
    { "RenderMaps/",   { "rmp" },                                                  17, false },
    { "HeightMaps/",   { "hmp" },                                                  18, false },
    { "PixelMaps/",    { "pmp" },                                                  19, false },
};

// Extensions in the order in which a lookup compares them.
const struct { const char *pExtension; uint32_t iType; } kExtensionOrder[] = {
    { "tga", 1 }, { "jpg", 1 }, { "dds", 1 }, { "ddz", 1 }, { "pvr", 1 }, { "etc", 1 }, { "atc", 1 }, { "tpl", 1 },
    { "msh", 2 }, { "mat", 3 }, { "fnt", 4 }, { "lua", 5 }, { "lub", 5 }, { "ske", 11 }, { "aim", 8 }, { "ani", 9 },
    { "anb", 10 }, { "snd", 12 }, { "mus", 13 }, { "par", 14 }, { "cur", 15 }, { "ogg", 16 }, { "txc", 17 },
    { "snb", 18 }, { "hud", 19 }, { "xml", 6 }, { "tra", 20 }, { "tcm", 21 }, { "rmp", 22 }, { "hmp", 23 }, { "pmp", 24 },
};

const char *kRule = "========================================================";   // 56

} // namespace

// Empty until the layers of the classes register their types as the engine library loads (the
// kernel object has them register): the factory knows no class of its own.
constinit ResourceFactory::CreateFunction ResourceFactory::aCreateFunctions[Resource::kTypeCount] = { };

// The table is constant-initialised, so a registration made during another file's static
// initialisation finds it ready and is not wiped afterwards. A second registration for a type
// replaces the first.
void ResourceFactory::SetCreateFunction( uint32_t iType, CreateFunction p )
{
    if (IsKnownType(iType) && iType != Resource::kTypeUnused) aCreateFunctions[iType] = p;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

ResourceFactory::ResourceFactory( )
{
    // Needs its trailing slash: BuildFilePath appends the type's folder directly behind it.
    sRootDirectory = "Resources/";
    sDefaultDirectory = "Unknown/";
    sDefaultExtension = "xxx";
    for (uint32_t t = 0; t < Resource::kTypeCount; ++t)
    {
        aDirectories[t] = kTypes[t].pDirectory;
        // Stops at the first null slot or after eight. A type with no extension never enters the
        // loop and keeps the count of 0 from the header.
        for (uint32_t s = 0; s < kMaxExtensions && kTypes[t].aExtensions[s]; ++s)
        {
            aExtensions[t][s] = kTypes[t].aExtensions[s];
            // Rewritten on each pass, so the last one leaves the total: "lua" then "lub" gives 1,
            // then 2.
            aExtensionCounts[t] = s + 1;
        }
    }
}

ResourceFactory::~ResourceFactory( )
{
    // Resources still registered are not released: every one must be gone by now.
}

// ---------------------------------------------------------------------------------------------
// Folders, extensions and type questions

const String &ResourceFactory::GetDirectory( uint32_t iType ) const
{
    // Hands out a reference to the stored string, so a later SetDirectory shows through it.
    if (IsKnownType(iType)) return aDirectories[iType];
    Log::Warning(0, "Unknown resource type");
    return sDefaultDirectory;
}

void ResourceFactory::SetDirectory( uint32_t iType, const String &s )
{
    // Changes this factory's copy; kTypes keeps the default folder.
    if (IsKnownType(iType)) aDirectories[iType] = s;
    else Log::Warning(0, "Unknown resource type");
}

const String &ResourceFactory::GetExtension( uint32_t iType, uint32_t iSlot ) const
{
    // A valid slot past the type's count returns a String that was never filled, not "xxx": Meshes
    // has one extension, so slot 1 is such a case. Use GetExtensionCount to stay within the real
    // ones.
    if (IsKnownType(iType) && iSlot < kMaxExtensions) return aExtensions[iType][iSlot];
    Log::Warning(0, "Unknown resource type");
    return sDefaultExtension;
}

uint32_t ResourceFactory::GetExtensionCount( uint32_t iType ) const
{
    return IsKnownType(iType) ? aExtensionCounts[iType] : 0;
}

uint32_t ResourceFactory::GetResourceTypeFromExtension( const String &sExtension ) const
{
    // The comparison below reads exactly three bytes, so the length has to be settled first. A
    // wrong length is logged, whereas an unknown extension quietly gives 0.
    if (sExtension.GetLength() != 3)
    {
        Log::WarningF(3, "Invalid file extension ( '%s' )", sExtension.GetSafeBuffer());
        return 0;
    }
    // Each extension occurs once in the table, so the order affects the number of comparisons but
    // not the answer.
    for (const auto &e : kExtensionOrder)
        if (std::memcmp(sExtension.GetBuffer(), e.pExtension, 3) == 0) return e.iType;
    return 0;
}

uint32_t ResourceFactory::GetResourceTypeFromFileName( const String &sFileName ) const
{
    const uint32_t n = sFileName.GetLength();
    // Five is the shortest valid length: "a.tga" passes, ".tga" does not. Testing it first also
    // keeps the unsigned n - 4 from wrapping.
    if (n < 5 || sFileName.GetAt(n - 4) != '.')
    {
        Log::WarningF(3, "Invalid file name ( '%s' ) : format must be 'filename.ext'", sFileName.GetSafeBuffer());
        return 0;
    }
    char a[4];
    for (uint32_t i = 0; i < 3; ++i)
    {
        const char c = sFileName.GetAt(n - 3 + i);
        // Lowers ASCII letters and leaves other bytes alone. "Hero.TGA" has length 8 and its dot
        // at 4; positions 5 to 7 become "tga", which gives type 1.
        a[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    a[3] = 0;
    return GetResourceTypeFromExtension(String(a));
}

uint8_t ResourceFactory::GetResourceTypeLoadingPriority( uint32_t iType )
{
    return iType < Resource::kTypeCount ? kTypes[iType].iPriority : 255;
}

bool ResourceFactory::CanResourceTypeHaveReferences( uint32_t iType )
{
    // An index beyond the table counts as able to hold references, whereas type 0 inside it does
    // not.
    return iType < Resource::kTypeCount ? kTypes[iType].bReferences : true;
}

// ---------------------------------------------------------------------------------------------
// Lookup and creation

Resource *ResourceFactory::GetResource( uint32_t iType, const String &sName )
{
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Bad resource file name");
        return nullptr;
    }
    // The search covers temporaries too, so a temporary carrying this name is returned instead of
    // loading the file.
    if (Resource *p = SearchResource(iType, sName))
    {
        // SearchResource lends its pointer; this reference is the one the caller must release.
        p->AddRef();
        return p;
    }
    // No AddRef here: a new resource starts with a count of 1, and that reference passes to the
    // caller.
    if (Resource *p = LoadResource(iType, sName)) return p;
    Log::WarningF(3, "Could not load resource '%s'", sName.GetSafeBuffer());
    return nullptr;
}

Resource *ResourceFactory::SearchResource( uint32_t iType, const String &sName ) const
{
    if (iType >= Resource::kTypeCount) return nullptr;
    // A persistent resource wins over a temporary of the same name.
    if (Resource *const *pp = aPersistent[iType].Get(sName)) return *pp;
    // The list keeps the first match; the name counts only say whether there is one.
    if (!aTemporaryScan[iType] && !aTemporaryNames[iType].Contains(sName)) return nullptr;
    for (uint32_t i = 0; i < aTemporary[iType].GetCount(); ++i)
        if (aTemporary[iType][i]->GetName() == sName) return aTemporary[iType][i];
    return nullptr;
}

Resource *ResourceFactory::LoadResource( uint32_t iType, const String &sName )
{
    Kernel *pKernel = Kernel::GetInstance();
    if (pKernel->WillShutdown())
    {
        Log::Warning(3, "Cancelled resource loading because engine will shutdown");
        return nullptr;
    }
    // Type 0 is what the extension lookups return when they recognise nothing, hence the wording
    // of the message.
    if (iType == 0)
    {
        Log::Warning(3, "Could not load resource : unknown file extension");
        return nullptr;
    }
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Bad resource file name");
        return nullptr;
    }
    Resource *p = CreateGenericResource(iType);
    if (p == nullptr) return nullptr;
    // The name must be set before registration, since AddPersistantResource uses it as the key.
    p->SetName(sName);
    p->iFlags |= Resource::kFlagPersistent;

    // Names read inside the file resolve against the pack of this resource.
    pKernel->PushPackName(p->ExtractPackName(false));
    // Registration waits for success, so a resource whose load failed never enters the table
    // through this method.
    if (p->Load())
    {
        // Set before the callback, so the host is told about a resource already marked ready and
        // registered.
        p->iFlags |= Resource::kFlagReady;
        AddPersistantResource(p);
        if (pLoadedCallback) pLoadedCallback(p->GetType(), sName, pLoadedUserData);
    }
    else
    {
        // Gives back the reference from creation; the caller gets null and owns nothing.
        p->Release();
        p = nullptr;
    }
    // Both outcomes reach this line. An early return added after the push would leave the pack
    // name on the kernel's stack.
    pKernel->PopPackName();
    return p;
}

Resource *ResourceFactory::CreateGenericResource( uint32_t iType )
{
    Resource *p = nullptr;
    if (IsKnownType(iType) && aCreateFunctions[iType]) p = aCreateFunctions[iType]();
    // Logged as well when the type is unknown or has no create function, not just when the creator
    // returns null.
    if (p == nullptr) Log::Warning(0, "Cannot allocate memory for a resource");
    return p;
}

Resource *ResourceFactory::CreatePersistantResource( uint32_t iType, const String &sName )
{
    return CreatePersistantResource(iType, sName, true);
}

Resource *ResourceFactory::CreatePersistantResource( uint32_t iType, const String &sName, bool bRegister )
{
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Bad resource file name");
        return nullptr;
    }
    Resource *p = CreateGenericResource(iType);
    if (p == nullptr) return nullptr;
    p->SetName(sName);
    p->iFlags |= Resource::kFlagPersistent;
    // Without registration SearchResource cannot find the resource by name, though it still
    // carries the persistent flag.
    if (bRegister) AddPersistantResource(p);
    return p;
}

Resource *ResourceFactory::CreateTemporaryResource( uint32_t iType )
{
    Resource *p = CreateGenericResource(iType);
    if (p == nullptr) return nullptr;
    // Named before it is listed, because listing counts the current name. Three temporaries that
    // keep this name share one entry with a count of 3.
    p->SetName(String("Temporary resource"));
    AddTemporaryResource(p);
    return p;
}

bool ResourceFactory::BuildFilePath( uint32_t iType, const String &sName, String &sPath ) const
{
    // With the default folders, type 2 and the name "tank" give the work path followed by
    // "Resources/Meshes/tank.msh".
    String sFolder = Kernel::GetInstance()->GetWorkPath();
    sFolder += sRootDirectory;
    sFolder += GetDirectory(iType);
    // The names come from scripts: the copy must stay below the type's folder.
    if (!FileUtils::JoinConfined(sFolder, sName, sPath))
    {
        Log::WarningF(3, "Refusing resource file name '%s'", sName.GetSafeBuffer());
        return false;
    }
    sPath += '.';
    // The first extension is the one used, so a texture path ends in "tga" whatever other formats
    // the type lists.
    sPath += GetExtension(iType, 0);
    return true;
}

Resource *ResourceFactory::DuplicatePersistantResource( uint32_t iType, const String &sSource, const String &sTarget )
{
    if (sSource == sTarget) return nullptr;
    // AI models copy themselves through Duplicate. If the source cannot be obtained or Duplicate
    // fails, control falls through to the plain file copy below.
    if (iType == Resource::kTypeAIModel)
    {
        if (Resource *pSource = GetResource(iType, sSource))
        {
            const bool bDone = pSource->Duplicate(sTarget);
            // Balances the GetResource above, whether or not the duplication worked.
            pSource->Release();
            if (bDone) return GetResource(iType, sTarget);
        }
    }
    String sFrom, sTo;
    if (!BuildFilePath(iType, sSource, sFrom) || !BuildFilePath(iType, sTarget, sTo)) return nullptr;
    if (!FileUtils::CopyFileA(sFrom, sTo, false)) return nullptr;
    // Returns the target with a reference for the caller: the registered resource if that name is
    // already in use, otherwise one loaded from the new file.
    return GetResource(iType, sTarget);
}

// ---------------------------------------------------------------------------------------------
// Registration

void ResourceFactory::AddTemporaryResource( Resource *p )
{
    if (p == nullptr || p->GetType() >= Resource::kTypeCount) return;
    // If the list cannot store it, the flag and the name count stay untouched, so all three keep
    // agreeing.
    if (aTemporary[p->GetType()].Add(p) == Array<Resource *, 19>::kInvalidIndex) return;
    p->bListedTemporary = true;
    // Must follow the Add: CountTemporaryName takes an empty list as a signal to reset, and would
    // drop the first name counted.
    CountTemporaryName(p->GetType(), p->GetName(), true);
}

void ResourceFactory::RemoveTemporaryResource( Resource *p )
{
    if (p == nullptr || p->GetType() >= Resource::kTypeCount) return;
    // Removal comes before counting, so that when the last entry goes CountTemporaryName sees an
    // empty list and clears everything.
    if (!aTemporary[p->GetType()].Remove(p)) return;
    p->bListedTemporary = false;
    CountTemporaryName(p->GetType(), p->GetName(), false);
}

void ResourceFactory::OnTemporaryResourceRenamed( Resource *p, const String &sNew )
{
    const uint32_t t = p->GetType();
    if (t >= Resource::kTypeCount || !aTemporary[t].Search(p)) return;     // listed by another factory
    // GetName must still return the old name here, which is why the call has to come before the
    // rename. With two listed as "A", renaming one to "B" leaves A at 1 and B at 1.
    CountTemporaryName(t, p->GetName(), false);
    CountTemporaryName(t, sNew, true);
}

void ResourceFactory::CountTemporaryName( uint32_t t, const String &sName, bool bAdd )
{
    StringHashTable<uint32_t, 19> &oNames = aTemporaryNames[t];
    if (aTemporary[t].IsEmpty())
    {
        // Every count is back to zero: a type that lost one counts again.
        oNames.RemoveAll();
        aTemporaryScan[t] = false;
        return;
    }
    // The counts are incomplete in this state, so they are left alone; lookups walk the list
    // instead.
    if (aTemporaryScan[t]) return;
    uint32_t *pCount = oNames.Get(sName);
    if (bAdd)
    {
        // A count that cannot be stored would make lookups miss a listed resource, so the type
        // switches to scanning.
        if (pCount) ++*pCount;
        else if (!oNames.Add(sName, 1u)) aTemporaryScan[t] = true;
    }
    else if (pCount && --*pCount == 0) oNames.Remove(sName);
}

void ResourceFactory::AddPersistantResource( Resource *p )
{
    if (p && p->GetType() < Resource::kTypeCount) aPersistent[p->GetType()].Add(p->GetName(), p);
}

void ResourceFactory::RemovePersistantResource( Resource *p )
{
    if (p == nullptr || p->GetType() >= Resource::kTypeCount) return;
    // A duplicate that never got into the table must not take the live resource's entry with it.
    StringHashTable<Resource *, 19> &oTable = aPersistent[p->GetType()];
    uint32_t i;
    // The name finds the entry and the pointer comparison confirms that it is this object's own.
    if (oTable.GetIndex(p->GetName(), i) && *oTable.GetAt(i) == p) oTable.RemoveAt(i);
    if (pUnloadedCallback) pUnloadedCallback(p->GetType(), p->GetName(), pUnloadedUserData);
}

void ResourceFactory::OnResourceModified( uint32_t iType, const String &sName )
{
    if (pModifiedCallback) pModifiedCallback(Resource::Type(iType), sName, pModifiedUserData);
}

// ---------------------------------------------------------------------------------------------
// Work finished later

void ResourceFactory::AddLoadPendingResource( Resource *p )
{
    if (p == nullptr || aLoadPending.Contains(p)) return;
    // The reference is taken only if the entry was stored, and duplicates were turned away above,
    // so each entry matches exactly one release.
    if (aLoadPending.Add(p) != Array<Resource *, 19>::kInvalidIndex) p->AddRef();
}

void ResourceFactory::RemoveLoadPendingResource( Resource *p )
{
    // Off the list first, since the release may destroy the object.
    if (aLoadPending.Remove(p)) p->Release();
}

uint32_t ResourceFactory::FlushLoadPendingResources( )
{
    for (uint32_t i = 0; i < aLoadPending.GetCount(); ++i)
    {
        Resource *p = aLoadPending[i];
        // Unfinished loads are passed over, so one slow load does not block those behind it. With
        // A unfinished and B and C finished, this call removes B, leaves C for a later one and
        // returns 2.
        if (!p->FinishLoading()) continue;
        aLoadPending.RemoveAt(i);
        p->Release();
        break;
    }
    return aLoadPending.GetCount();
}

void ResourceFactory::ReleaseLoadPendingResources( )
{
    // The list is emptied before the releases: a destructor that reaches the factory finds it clean.
    Array<Resource *, 19> aPending;
    aPending.Copy(aLoadPending);
    aLoadPending.RemoveAll();
    for (Resource *p : aPending) p->Release();
}

void ResourceFactory::AddProcessingResource( Resource *p )
{
    if (p == nullptr || aProcessing.Contains(p)) return;
    if (aProcessing.Add(p) != Array<Resource *, 19>::kInvalidIndex) p->AddRef();
}

void ResourceFactory::RemoveProcessingResource( Resource *p )
{
    if (aProcessing.Remove(p)) p->Release();
}

uint32_t ResourceFactory::FlushProcessingResources( )
{
    // The index advances only past unfinished entries; after a removal another entry occupies slot
    // i and must be tested too. Unlike the loading flush, one call can clear several.
    for (uint32_t i = 0; i < aProcessing.GetCount(); )
    {
        Resource *p = aProcessing[i];
        if (!p->FinishProcessing()) { ++i; continue; }
        aProcessing.RemoveAt(i);
        p->Release();
    }
    return aProcessing.GetCount();
}

void ResourceFactory::ReleaseAllResources( )
{
    // Copied out first: each release may run a destructor that edits the same list.
    for (uint32_t t = 0; t < Resource::kTypeCount; ++t)
    {
        Array<Resource *, 19> aAll;
        // Temporaries go in first, so they are also released first within each type.
        aAll.Append(aTemporary[t]);
        for (uint32_t i = 0; i < aPersistent[t].GetCount(); ++i) aAll.Add(*aPersistent[t].GetAt(i));
        // Cleared while the list still gives access to the objects, so none stays marked as listed
        // once the list is emptied.
        for (uint32_t i = 0; i < aTemporary[t].GetCount(); ++i) aTemporary[t][i]->bListedTemporary = false;
        aTemporary[t].RemoveAll(true, true);
        aTemporaryNames[t].RemoveAll();
        aTemporaryScan[t] = false;
        aPersistent[t].RemoveAll(true);
        // Drops one reference each. A resource held elsewhere lives on, but lookups no longer find
        // it.
        for (uint32_t i = 0; i < aAll.GetCount(); ++i) aAll[i]->Release();
    }
}

// ---------------------------------------------------------------------------------------------
// Counts and report

uint32_t ResourceFactory::GetLoadedPersistantResourceCount( ) const
{
    uint32_t n = 0;
    // The same range that IsKnownType accepts.
    for (uint32_t t = 1; t <= 24; ++t) n += aPersistent[t].GetCount();
    return n;
}

uint32_t ResourceFactory::GetLoadedPersistantResourceCount( uint32_t iType ) const
{
    return iType < Resource::kTypeCount ? aPersistent[iType].GetCount() : 0;
}

uint32_t ResourceFactory::GetLoadedTemporaryResourceCount( ) const
{
    uint32_t n = 0;
    for (uint32_t t = 1; t <= 24; ++t) n += aTemporary[t].GetCount();
    return n;
}

uint32_t ResourceFactory::GetLoadedTemporaryResourceCount( uint32_t iType ) const
{
    return iType < Resource::kTypeCount ? aTemporary[iType].GetCount() : 0;
}

String ResourceFactory::GetLabel( uint32_t iType ) const
{
    // The type is not checked here, so callers must pass a valid index; DumpContent stays within 1
    // to 24.
    String s(aDirectories[iType]);
    // "Meshes/" becomes "Meshes:" and is then padded with 9 spaces to 16 characters. A longer
    // folder name is kept whole and shifts its column.
    for (uint32_t i = 0; i < s.GetLength(); ++i) if (s.GetAt(i) == '/') s.SetAt(i, ':');
    while (s.GetLength() < 16) s += ' ';
    return s;
}

void ResourceFactory::DumpContent( ) const
{
    Log::Message(1, kRule);
    Log::Message(1, "Dumping Resource Factory :");
    Log::Message(1, kRule);
    // Runs on across all types, so the last number printed is one less than the total listed.
    uint32_t iNumber = 0;
    for (uint32_t t = 1; t <= 24; ++t)
    {
        const String sLabel = GetLabel(t);
        auto Line = [&]( const Resource *p )
        {
            // The precision pads with zeros to three digits: entry 7 prints as 007.
            Log::MessageF(1, "    [%.3d] %s'%s' (ref:%d)", int(iNumber++), sLabel.GetSafeBuffer(),
                          p->GetName().IsEmpty() ? "Unknown" : p->GetName().GetSafeBuffer(), int(p->GetRefCount()));
        };
        for (uint32_t i = 0; i < aTemporary[t].GetCount(); ++i) Line(aTemporary[t][i]);
        for (uint32_t i = 0; i < aPersistent[t].GetCount(); ++i) Line(*aPersistent[t].GetAt(i));
    }
    Log::Message(1, kRule);
    for (uint32_t t = 1; t <= 24; ++t)
    {
        const uint32_t n = aTemporary[t].GetCount() + aPersistent[t].GetCount();
        // Types with nothing loaded are left out. The temporary label lives until the full
        // expression ends, so its buffer stays valid during the call.
        if (n > 0) Log::MessageF(1, "Total %s%d", GetLabel(t).GetSafeBuffer(), int(n));
    }
    Log::Message(1, kRule);
}

}} // namespace Corvane::EngineCore
