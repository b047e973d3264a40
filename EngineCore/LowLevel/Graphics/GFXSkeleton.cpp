/*
 * Holds the joints that skinned meshes are posed against, reads and writes them, and derives their
 * bind pose in skeleton space. Loading fills the table one section per joint and derives the
 * absolute pose only at the end, because a parent may come after its child. Saving writes just the
 * relative values, so the absolute ones are rebuilt on each load. Joints added or edited by hand
 * need a call to ComputeAbsoluteValues before their absolute pose is read.
 */
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// Bytes of the shortest joint body of each file version: key or name, fourteen floats, parent.
uint32_t MinimumJointBody( uint8_t iVersion )
{
    // The fourteen floats are translation 3, rotation 4, orientation 4 and scale 3. That makes 68
    // bytes for version 3 and 64 for the older ones, with strings counted as their length field
    // alone.
    if (iVersion >= 3) return 4 + 14 * 4 + 4 + 4;                  // key, floats, parent key, name length
    if (iVersion >= 2) return 4 + 14 * 4 + 4;
    return 4 + 14 * 4 + 4;                                          // name length, floats, parent name length
}

inline Quaternion BindRotation( const GFXSkeletonJoint &j )
{
    // Orientation stands on the left, as in GFXSkinningData::Recompute; swapping the factors in
    // one place would make the bind pose and the animated pose disagree.
    Quaternion q = j.qRelativeOrientation * j.qRelativeRotation;
    q.Normalize();
    return q;
}

} // namespace

GFXSkeleton::GFXSkeleton( )
    : Resource(kTypeSkeleton)
{
    iFlags |= kFlagSavable;
}

GFXSkeleton::~GFXSkeleton( )
{
    aJoints.RemoveAll(true);
}

bool GFXSkeleton::Create( GFXSkeleton **ppOut )
{
    GFXSkeleton *p = Memory::New<GFXSkeleton>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate skeleton");
        return false;
    }
    return true;
}

void GFXSkeleton::Release( )
{
    if (!DropReference()) return;
    GFXSkeleton *p = this;
    Memory::Delete(p);
}

uint32_t GFXSkeleton::ComputeJointKey( const String &sName )
{
    return Crc32::Compute(sName.GetLength(), sName.GetSafeBuffer(), 0);
}

bool GFXSkeleton::GetJointIndex( uint32_t iKey, uint8_t &iIndex ) const
{
    uint32_t i;
    // A position past the limit is refused rather than cast, since 256 would wrap to index 0 and
    // 255 would read as no joint.
    if (!aJoints.GetIndex(iKey, i) || i >= kMaxJoints) return false;
    iIndex = uint8_t(i);
    return true;
}

bool GFXSkeleton::GetJointIndex( const String &sName, uint8_t &iIndex ) const
{
    return GetJointIndex(ComputeJointKey(sName), iIndex);
}

bool GFXSkeleton::AddEmptyJoint( const String &sName )
{
    // Indices are one byte and 255 means none: a 256th joint would wrap every index.
    const uint32_t iKey = ComputeJointKey(sName);
    if (aJoints.Contains(iKey) || aJoints.GetCount() >= kMaxJoints) return false;
    // The new joint is a root with a neutral pose until the caller sets it. As the table is sorted
    // by key, adding it can shift the indices of joints with higher keys, so indices fetched
    // earlier must be looked up again.
    Joint oJoint;
    oJoint.sName = sName;
    return aJoints.Add(iKey, oJoint);
}

void GFXSkeleton::ComputeAbsoluteValues( )
{
    const uint32_t n = aJoints.GetCount();
    // Each joint first takes its own relative pose, which is already the final answer for a root.
    // Scale is not inherited from parents here.
    for (uint32_t i = 0; i < n; ++i)
    {
        Joint &j = *aJoints.GetAt(i);
        j.vAbsoluteTranslation = j.vRelativeTranslation;
        j.qAbsoluteRotation = BindRotation(j);
        j.vAbsoluteScale = j.vRelativeScale;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        Joint &j = *aJoints.GetAt(i);
        if (j.iParentKey == kNoJoint) continue;
        // A chain longer than the joint count loops (A -> B -> A, or a joint its own parent): such a
        // joint keeps its relative pose, as a root.
        uint32_t iSteps = 0;
        // A chain without a loop has at most n - 1 ancestors, so counting past n proves one. With
        // two joints that are each other's parent, the count runs to 3 and stops. A parent key
        // that is not in the table simply ends the chain.
        for (const Joint *a = aJoints.Get(j.iParentKey); a && iSteps <= n; a = (a->iParentKey == kNoJoint) ? nullptr : aJoints.Get(a->iParentKey)) ++iSteps;
        if (iSteps > n)
        {
            Log::WarningF(3, "Skeleton '%s': the parents of joint %u form a loop; the joint is taken as a root", sName.GetSafeBuffer(), *aJoints.GetKeyAt(i));
            continue;
        }
        // Climbs from the parent to the root using relative values only, so the result does not
        // depend on the order in which joints are visited. With no rotation, a child at (0,2,0)
        // under a root at (0,1,0) ends at (0,3,0).
        for (const Joint *a = aJoints.Get(j.iParentKey); a; a = (a->iParentKey == kNoJoint) ? nullptr : aJoints.Get(a->iParentKey))
        {
            const Quaternion qa = BindRotation(*a);
            j.qAbsoluteRotation = qa * j.qAbsoluteRotation;
            j.qAbsoluteRotation.Normalize();
            j.vAbsoluteTranslation = a->vRelativeTranslation + qa.GetInverse().TransformVector(j.vAbsoluteTranslation);
        }
    }
}

bool GFXSkeleton::Load( )
{
    File oFile;
    if (!OpenForLoad(oFile, true, nullptr, false)) return false;
    return LoadFromFile(oFile);
}

bool GFXSkeleton::LoadFromFile( File &oFile )
{
    uint8_t iVersion = 0;
    if (!CheckHeader(oFile, iVersion, kFileVersion)) return false;
    unsigned int iFileFlags = 0, iCount = 0;
    oFile >> iFileFlags >> iCount;
    // A bad header leaves the old joints in place; from here on, a failure leaves the skeleton
    // empty.
    aJoints.RemoveAll(true);
    // With the four extra bytes per joint counted below, a version 3 joint takes at least 72
    // bytes, so 720 bytes left allow a count of 10 at most.
    const uint32_t iMinBody = MinimumJointBody(iVersion);
    auto Corrupted = [&]( ) {
        Log::WarningF(3, "Corrupted skeleton file '%s'", sName.GetSafeBuffer());
        aJoints.RemoveAll(true);
        return false;
    };
    // The count comes from the file: no more joints than the bytes left can hold.
    if (oFile.HasReadError() || iCount > oFile.GetReadBytesLeft() / (4 + iMinBody)) return Corrupted();
    // A count of 300 reserves 255 places, yet the loop still reads all 300 sections.
    if (!aJoints.Reserve(std::min<uint32_t>(iCount, kMaxJoints))) return Corrupted();

    bool bWarnedLimit = false;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        if (!oFile.TryBeginReadSection()) return Corrupted();
        if (oFile.GetReadBytesLeft() < iMinBody)
        {
            oFile.EndReadSection();
            return Corrupted();
        }
        Joint oJoint;
        uint32_t iKey = 0;
        bool bRead = true;
        if (iVersion >= 2)
        {
            unsigned int k = 0, p = 0;
            oFile >> k >> oJoint.vRelativeTranslation >> oJoint.qRelativeRotation >> oJoint.qRelativeOrientation >> oJoint.vRelativeScale >> p;
            iKey = k;
            oJoint.iParentKey = p;
            if (iVersion >= 3) bRead = oFile.GetBoundedString(oJoint.sName);
        }
        else
        {
            // Older bodies name the joint and its parent; the keys are their checksums.
            String sJointName, sParentName;
            bRead = oFile.GetBoundedString(sJointName);
            oFile >> oJoint.vRelativeTranslation >> oJoint.qRelativeRotation >> oJoint.qRelativeOrientation >> oJoint.vRelativeScale;
            bRead = bRead && oFile.GetBoundedString(sParentName);
            iKey = ComputeJointKey(sJointName);
            oJoint.iParentKey = ComputeJointKey(sParentName);
        }
        // The section is closed before the checks, so no way out of the loop leaves it open.
        oFile.EndReadSection();
        if (!bRead || oFile.HasReadError()) return Corrupted();
        // The scale has to be read to stay in step with the file, but its value is replaced by 1.
        oJoint.vRelativeScale.Set(1.0f, 1.0f, 1.0f);
        if (aJoints.Contains(iKey)) continue;                       // the first joint of a key stays
        if (aJoints.GetCount() >= kMaxJoints)
        {
            if (!bWarnedLimit) Log::WarningF(3, "Skeleton '%s' has more than %u joints: the others are dropped", sName.GetSafeBuffer(), kMaxJoints);
            bWarnedLimit = true;
            continue;
        }
        if (!aJoints.Add(iKey, oJoint)) return Corrupted();
    }
    // Set only after every joint was read, so a corrupted file does not change the flags.
    iSkeletonFlags = iFileFlags;
    ComputeAbsoluteValues();
    return true;
}

bool GFXSkeleton::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    return SaveToFile(oFile);
}

bool GFXSkeleton::SaveToFile( File &oFile ) const
{
    oFile << (unsigned int)iSkeletonFlags << (unsigned int)aJoints.GetCount();
    for (uint32_t i = 0; i < aJoints.GetCount(); ++i)
    {
        const Joint &j = *aJoints.GetAt(i);
        oFile.BeginWriteSection();
        // The order of fields must match the version 3 branch of LoadFromFile; a change here needs
        // a new kFileVersion and a branch to read it.
        oFile << (unsigned int)*aJoints.GetKeyAt(i) << j.vRelativeTranslation << j.qRelativeRotation << j.qRelativeOrientation
              << j.vRelativeScale << (unsigned int)j.iParentKey << j.sName;
        oFile.EndWriteSection();
    }
    return true;
}

}} // namespace Corvane::EngineCore
