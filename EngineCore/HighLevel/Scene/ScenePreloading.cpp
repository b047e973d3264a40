// Scene preloading: the scene file, then the object-model files named by the caller, then the
// resources both reference are brought in a few per step through the file manager's background
// queue, so that the later Load finds them at hand.

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Timer.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kReferenceMinSize = 5;                           // type byte and an empty name
// Length of the two per-type statistics arrays. A resource whose type is 25 or more is still
// preloaded, but it is left out of the counts and times.
constexpr uint32_t kStatTypes        = 25;

FileManager *Files( )
{
    return Kernel::GetInstance()->pFileManager;
}

// A loaded resource of one of these types closes the batch early: with a batch size of 4, a step
// whose first load is a texture loads nothing more.
bool EndsTheStep( uint32_t iType )
{
    return iType == Resource::kTypeTexture || iType == Resource::kTypeSound || iType == Resource::kTypeMusic;
}

} // namespace

// Refusals return false before any preload state is touched, so a preload already running is not
// disturbed. Otherwise this only sets up the work: StepPreloading must then be called repeatedly
// to carry it out.
bool Scene::StartPreloading( const Array<String, 0> &aModelNames, uint8_t iMode )
{
    if (IsLoaded())
    {
        Log::Warning(3, "Trying to preload a scene that is already loaded");
        return false;
    }
    if (!sPreloadPath.IsEmpty())
    {
        Log::Warning(3, "Trying to preload a scene that is already preloading");
        return false;
    }
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to preload a scene with an empty file name");
        return false;
    }
    String sPath;
    if (!GetLoadPath(sPath))
    {
        Log::WarningF(3, "Refused to preload scene '%s': its name leaves the work folder", sName.GetSafeBuffer());
        return false;
    }

    bool bResult = true;
    FileManager *pFiles = Files();
    // A non-empty sPreloadPath is the mark that the scene file is still awaited. StepPreloading,
    // GetPreloadingStatus and the guard above all test it, so it is set only when the file manager
    // accepted the request.
    if (pFiles && pFiles->PreloadFile(sPath)) sPreloadPath = sPath;
    else
    {
        // The queue is full: the file is read at once.
        sPreloadPath.Empty();
        bResult = OpenForLoadAndCheckHeader(oSceneFile, iPreloadFileVersion, kFileVersion)
               && LoadReferencedResources(oSceneFile, iPreloadFileVersion);
    }

    aPreloadModels.RemoveAll(true);
    aPreloadModelsToKeep.RemoveAll(true);
    for (const String &s : aModelNames)
    {
        // The steps eat up aPreloadModels from its end, while the second list stays whole until
        // StopPreloading or the next start.
        aPreloadModels.Add(s);
        aPreloadModelsToKeep.Add(s);
    }
    iPreloadSortDone = 0;
    // A batch size of zero would allow neither loads nor refills, and the resource stage would
    // never end, so mode 0 becomes 1. Mode 3 gives at most 3 loads per step and a look-ahead of 6.
    iPreloadBatchSize = iMode ? iMode : 1;
    for (uint32_t t = 0; t < kStatTypes; ++t)
    {
        afPreloadSeconds[t] = 0.0f;
        aiPreloadCounts[t] = 0;
    }
    return bResult;
}

// Also serves as the failure path of StepPreloading. It leaves every work list empty and the path
// cleared, so a new StartPreloading is accepted afterwards.
void Scene::StopPreloading( bool bReleaseModels )
{
    // Each entry owns one reference, taken when the resource was loaded, which has to be given
    // back before the pointers are dropped.
    for (Resource *p : aPreloadLoaded) p->Release();
    aPreloadLoaded.RemoveAll(true);
    aPreloadPending.RemoveAll(true);
    aPreloadQueued.RemoveAll(true);
    aPreloadModels.RemoveAll(true);
    aPreloadModelsToKeep.RemoveAll(true);
    sPreloadPath.Empty();
    oSceneFile.Close();
    if (bReleaseModels)
    {
        for (ObjectModel *p : aPreloadedModels) p->Release();
        aPreloadedModels.RemoveAll(true);
    }
    iPreloadBatchSize = 1;
    iPreloadSortDone = 0;
}

// Stays at 0 until the scene file and the models are done, because before that the number of
// resources is not known. After that it is the loaded share of the list: 30 loaded with 10 still
// waiting gives 0.75.
float Scene::GetPreloadingStatus( ) const
{
    if (IsLoaded()) return 1.0f;
    if (!sPreloadPath.IsEmpty() || !aPreloadModels.IsEmpty()) return 0.0f;
    const uint32_t p = aPreloadPending.GetCount() + aPreloadQueued.GetCount();
    const uint32_t n = aPreloadLoaded.GetCount();
    // Entries that failed to load leave the queue without being counted as loaded, so the end is
    // recognised by empty lists and not by the ratio.
    if (p == 0) return 1.0f;
    const float f = float(n) / float(p + n);
    // 199 loaded and 1 waiting would give 0.995. The cap keeps 1.0 for the moment when nothing
    // waits any more.
    return f < 0.99f ? f : 0.99f;
}

// Fills the pending list from a section of type and name pairs, then puts the file back where it
// was, so that reading can go on as if the section had not been touched. Files before version 24
// succeed without a list.
bool Scene::LoadReferencedResources( File &oFile, uint8_t v )
{
    if (v < 24) return true;
    const uint32_t iPosition = oFile.GetOffset();
    if (!oFile.TryBeginReadSection()) return false;
    unsigned int n = 0;
    if (oFile.GetReadBytesLeft() >= 4) oFile >> n;
    // A new list replaces the old one entirely, so the references held for the old one are
    // released first.
    for (Resource *p : aPreloadLoaded) p->Release();
    aPreloadLoaded.RemoveAll();
    aPreloadPending.RemoveAll();
    aPreloadQueued.RemoveAll();
    // The count comes from the file and is cut to what the remaining bytes could hold before
    // memory is reserved: with 103 bytes left, at most 20 entries are expected.
    const uint32_t iRoom = oFile.GetReadBytesLeft() / kReferenceMinSize;
    if (n > iRoom) n = iRoom;
    aPreloadPending.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        unsigned char iType = 0;
        String sResource;
        oFile >> iType;
        // A name that cannot be read ends the list, but the entries before it are kept and the
        // call still succeeds.
        if (!oFile.GetBoundedString(sResource)) break;
        aPreloadPending.Add(ResourceRef(iType, sResource));
    }
    oFile.EndReadSection();
    oFile.Goto(iPosition);
    return true;
}

// Does one stage per call, in a fixed order: scene file, then one model, then a batch of
// resources. It returns the progress from 0 to 1, or -1 after a failure, in which case everything
// has already been stopped and released.
float Scene::StepPreloading( )
{
    FileManager *pFiles = Files();

    // 1. The scene file
    if (!sPreloadPath.IsEmpty())
    {
        if (pFiles == nullptr || pFiles->IsFileRejected(sPreloadPath))
        {
            StopPreloading(true);
            return -1.0f;
        }
        if (pFiles->IsFilePreloading(sPreloadPath)) return 0.0f;
        // Neither rejected, nor waiting, nor loaded: the request is gone, and waiting longer would
        // never end.
        if (!pFiles->IsFilePreloaded(sPreloadPath))
        {
            StopPreloading(true);
            return -1.0f;
        }
        // A bad header is reported by Load, which opens the file again.
        if (OpenForLoadAndCheckHeader(oSceneFile, iPreloadFileVersion, kFileVersion)
            && !LoadReferencedResources(oSceneFile, iPreloadFileVersion))
        {
            StopPreloading(true);
            return -1.0f;
        }
        // Clearing the path is what lets the next call move on to the models.
        sPreloadPath.Empty();
        return GetPreloadingStatus();
    }

    // 2. Object models, from the last name
    if (!aPreloadModels.IsEmpty())
    {
        PreloadNextModel();
        return GetPreloadingStatus();
    }

    // 3. Resources
    if (aPreloadPending.IsEmpty() && aPreloadQueued.IsEmpty()) return GetPreloadingStatus();
    ResourceFactory *pFactory = Resource::GetFactory();
    if (pFactory == nullptr) return GetPreloadingStatus();
    // Sorting waits until the last model has added its references, since entries merged later
    // would miss their place. The flag keeps it to one time per preload.
    if (!iPreloadSortDone)
    {
        // Ascending priority; entries are taken from the end, so the highest values load first.
        Array<ResourceRef, 0> aSorted;
        aSorted.Reserve(aPreloadPending.GetCount());
        // One pass per priority keeps entries of equal priority in their listed order.
        for (uint32_t iPriority = 0; iPriority <= 255; ++iPriority)
            for (const ResourceRef &r : aPreloadPending)
                if (ResourceFactory::GetResourceTypeLoadingPriority(r.GetType()) == iPriority) aSorted.Add(r);
        aPreloadPending = aSorted;
        iPreloadSortDone = 1;
    }
    Kernel *pKernel = Kernel::GetInstance();
    // The names are relative to the scene's pack, and IsPreloadEntryReady reads the pack name from
    // the kernel. The push must therefore come before both loops, and no path may leave before the
    // matching pop.
    pKernel->PushPackName(ExtractPackName(false));
    const String sPack = pKernel->GetPackName();

    const uint32_t iLoads = aPreloadQueued.GetCount() < iPreloadBatchSize ? aPreloadQueued.GetCount() : iPreloadBatchSize;
    for (uint32_t i = 0; i < iLoads && !aPreloadQueued.IsEmpty(); ++i)
    {
        // A copy, because the entry is removed from the queue before its type is looked at again.
        const ResourceRef oRef = aPreloadQueued[0];
        // Stops at the first entry whose file has not arrived instead of skipping it, which keeps
        // the priority order.
        if (!IsPreloadEntryReady(oRef)) break;
        if (pFiles) pFiles->Update();
        Timer oTimer;
        oTimer.Reset();
        Resource *p = pFactory->GetResource(oRef.GetType(), sPack + oRef.GetName());
        oTimer.Update();
        if (p)
        {
            if (oRef.GetType() < kStatTypes)
            {
                aiPreloadCounts[oRef.GetType()] += 1;
                afPreloadSeconds[oRef.GetType()] += oTimer.GetElapsed();
            }
            // The list takes over the reference from GetResource, and this is what keeps the
            // resource alive for Load. If the list cannot grow, the reference is given back at
            // once.
            if (aPreloadLoaded.Add(p) == Array<Resource *, 0>::kInvalidIndex) p->Release();
        }
        // Removed whether or not it loaded, so a broken resource is tried once and cannot block
        // the queue.
        aPreloadQueued.RemoveAt(0);
        if (pFiles) pFiles->Update();
        if (p && EndsTheStep(oRef.GetType())) break;
    }

    // The queue is filled to twice the batch so that files are requested before their turn: with a
    // batch of 4, up to 8 entries wait there.
    const uint32_t iAhead = 2 * iPreloadBatchSize;
    const uint32_t iRefills = aPreloadPending.GetCount() < iAhead ? aPreloadPending.GetCount() : iAhead;
    for (uint32_t i = 0; i < iRefills && aPreloadQueued.GetCount() < iAhead && !aPreloadPending.IsEmpty(); ++i)
    {
        const ResourceRef oRef = aPreloadPending[aPreloadPending.GetCount() - 1];
        // Called for its side effect of requesting the file. The answer does not matter yet, as
        // the entry is asked again when its turn comes.
        IsPreloadEntryReady(oRef);
        aPreloadQueued.Add(oRef);
        aPreloadPending.RemoveLast();
        if (pFiles) pFiles->Update();
    }
    pKernel->PopPackName();
    return GetPreloadingStatus();
}

// Looks at the last model name only. The name stays listed while its file is on the way, and is
// removed once its references are merged or the model is given up.
void Scene::PreloadNextModel( )
{
    const String sModel = aPreloadModels[aPreloadModels.GetCount() - 1];
    FileManager *pFiles = Files();
    String sPath;
    if (pFiles == nullptr || !ObjectModel::GetReadPath(sModel, sPath) || pFiles->IsFileRejected(sPath))
    {
        aPreloadModels.RemoveLast();
        return;
    }
    if (pFiles->IsFilePreloading(sPath)) return;
    if (pFiles->IsFilePreloaded(sPath))
    {
        File oFile;
        if (oFile.OpenForLoad(sPath.GetBuffer(), true))
        {
            Array<ResourceRef, 0> aRefs;
            ObjectModel::ReadReferencedResources(oFile, aRefs);
            // Models often share resources with each other and with the scene, so a reference
            // already listed is not added twice.
            for (const ResourceRef &r : aRefs)
                if (!aPreloadPending.Contains(r)) aPreloadPending.Add(r);
            oFile.Close();
        }
        aPreloadModels.RemoveLast();
        return;
    }
    // After a successful request the name is kept, and a later step finds the file preloading or
    // preloaded. A refused request drops the model from preloading.
    if (!pFiles->PreloadFile(sPath)) aPreloadModels.RemoveLast();
}

// True means there is nothing to wait for: the resource exists, its file is in memory, or no
// single file can be requested for it. False means the file is on its way or has just been asked
// for.
bool Scene::IsPreloadEntryReady( const ResourceRef &oRef )
{
    ResourceFactory *pFactory = Resource::GetFactory();
    FileManager *pFiles = Files();
    if (pFactory == nullptr || pFiles == nullptr) return true;
    Kernel *pKernel = Kernel::GetInstance();
    const uint32_t iType = oRef.GetType();
    if (pFactory->SearchResource(iType, pKernel->GetPackName() + oRef.GetName())) return true;

    String sFolder = pKernel->GetWorkPath() + pKernel->GetPackName() + pFactory->GetRootDirectory() + pFactory->GetDirectory(iType);
    String sBase;
    // A name that would leave the work folder is left to normal loading, which refuses it.
    if (!FileUtils::JoinConfined(sFolder, oRef.GetName(), sBase)) return true;
    sBase += '.';
    String sPath;
    const uint32_t iExtensions = pFactory->GetExtensionCount(iType);
    if (iExtensions == 1) sPath = sBase + pFactory->GetExtension(iType, 0);
    else if (iExtensions > 1 && pKernel->GetMode() == Kernel::kModeClient)
    {
        // With several possible extensions, only a candidate listed in the pack file counts, and
        // there must be exactly one. If two are found, the choice is left to normal loading.
        uint32_t iFound = 0;
        for (uint32_t e = 0; e < iExtensions; ++e)
        {
            const String sCandidate = sBase + pFactory->GetExtension(iType, e);
            if (pFiles->GetCRCInPackFile(sCandidate) != 0)
            {
                ++iFound;
                sPath = sCandidate;
            }
        }
        if (iFound != 1) return true;
    }
    else return true;

    if (pFiles->IsFileRejected(sPath)) return true;
    if (pFiles->IsFilePreloading(sPath)) return false;
    if (pFiles->IsFilePreloaded(sPath)) return true;
    // If the queue is full the request is lost, but the false answer makes the caller ask again in
    // a later step.
    pFiles->PreloadFile(sPath);
    return false;
}

// Prints what was gathered since the last StartPreloading, which is where the counters are reset.
void Scene::LogPreloadingStatistics( ) const
{
    const ResourceFactory *pFactory = Resource::GetFactory();
    if (pFactory == nullptr) return;
    Log::Message(3, "Preloading statistics:");
    uint32_t iTotal = 0;
    float fTotal = 0.0f;
    for (uint32_t t = 0; t < kStatTypes; ++t)
    {
        if (aiPreloadCounts[t] == 0) continue;
        String sLabel(pFactory->GetDirectory(t));
        // The directory name serves as label. Its slashes become colons and it is padded to 16
        // characters, so the counts line up with the total below.
        for (uint32_t i = 0; i < sLabel.GetLength(); ++i) if (sLabel.GetAt(i) == '/') sLabel.SetAt(i, ':');
        while (sLabel.GetLength() < 16) sLabel += ' ';
        Log::MessageF(3, "- %s%4d files, %.2f seconds", sLabel.GetSafeBuffer(), int(aiPreloadCounts[t]), double(afPreloadSeconds[t]));
        iTotal += aiPreloadCounts[t];
        fTotal += afPreloadSeconds[t];
    }
    if (iTotal) Log::MessageF(3, "- Total:          %4d files, %.2f seconds", int(iTotal), double(fTotal));
}

}} // namespace Corvane::EngineCore
