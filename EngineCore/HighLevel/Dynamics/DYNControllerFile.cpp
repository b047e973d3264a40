// The dynamics section of the object record, the copy between controllers and reinitialisation.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <cfloat>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint8_t kFirstVersion = 31;           // older records hold no dynamics fields
constexpr uint8_t kFilterVersion = 50;          // collision category and mask
// Size fields of one saved part: 4 for the section's own header, 1 type, 2 value, and two vectors
// of three floats, 31 in all. It must follow what Save writes for a part.
constexpr uint32_t kPartBytes = 4 + 1 + 2 + 24; // one part section at the least

// Values from the file: a non-finite one leaves the field as it was
void ReadFloat( File &f, float &fTarget )
{
    float v = 0.0f;
    // The value is consumed before it is tested, so a refused one still leaves the stream at the
    // next field.
    f >> v;
    if (std::isfinite(v)) fTarget = v;
}

void ReadVector( File &f, Vector3 &vTarget )
{
    Vector3 v;
    f >> v;
    // One bad component refuses the whole vector, so old and new components are not mixed.
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) vTarget = v;
}

} // namespace

bool DYNController::Reinit( )
{
    vLinearVelocity.SetNull();
    vAngularVelocity.SetNull();
    vPonctualForce.SetNull();
    vPonctualTorque.SetNull();
    vConstantForce.SetNull();
    vConstantTorque.SetNull();
    vPreviousStepTranslation.SetNull();
    vNextStepTranslation.SetNull();
    vCurrentTranslation.SetNull();
    qPreviousStepRotation.SetNeutral();
    qNextStepRotation.SetNeutral();
    qCurrentRotation.SetNeutral();
    // Raises every pending bit, kPendingNewJoint included, so the joints kept here can be built
    // again on the next body.
    iPendingChanges = 0xFFFFFFFFu;
    iSkippedFrames = 0;
    DestroyBody(false, false);                  // shape, joints and parts stay
    return true;
}

// Copies settings and parts, not motion, forces or joints. A null source is refused with nothing
// changed.
bool DYNController::Copy( const DYNController *pSource )
{
    if (pSource == nullptr) return false;
    // Needed for more than speed: RemoveAll below would empty the source's own part list before
    // the loop reads it.
    if (pSource == this) return true;
    const DYNController &o = *pSource;
    iBodyType = o.iBodyType;
    vBodySize = o.vBodySize;
    vBodyOffset = o.vBodyOffset;
    iStateFlags = o.iStateFlags;
    oCollisionCategory = o.oCollisionCategory;
    oCollisionMask = o.oCollisionMask;
    fMass = o.fMass;
    fFriction = o.fFriction;
    fSoftness = o.fSoftness;
    fBounce = o.fBounce;
    fBounceThreshold = o.fBounceThreshold;
    vLinearDamping = o.vLinearDamping;
    vAngularDamping = o.vAngularDamping;
    fLinearVelocityLimit = o.fLinearVelocityLimit;
    fAngularVelocityLimit = o.fAngularVelocityLimit;
    fAutoIdleLinearThreshold = o.fAutoIdleLinearThreshold;
    fAutoIdleAngularThreshold = o.fAutoIdleAngularThreshold;
    fAutoIdleTime = o.fAutoIdleTime;
    oGuardBox = o.oGuardBox;
    aGeoms.RemoveAll();
    for (uint32_t i = 0, n = o.aGeoms.GetCount(); i < n; ++i) aGeoms.Add(o.aGeoms[i]);
    vCenterOfMassOffset = o.vCenterOfMassOffset;
    iPendingChanges = 0xFFFFFFFFu;
    return true;
}

// The order of fields is the file format, and Load reads them in the same order. A field added
// here needs a version test there.
bool DYNController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << iBodyType << vBodySize;
    if (iBodyType == kBodyTypeComposite)
    {
        oFile << uint16_t(aGeoms.GetCount());
        // The mask keeps the loop in step with the 16-bit count: 65537 parts write a count of 1
        // and one section, so what follows still lines up.
        for (uint32_t i = 0, n = aGeoms.GetCount() & 0xFFFF; i < n; ++i)
        {
            const Geom &g = aGeoms[i];
            oFile.BeginWriteSection();
            oFile << g.iType << g.iValue << g.vSize << g.vOffset;
            oFile.EndWriteSection();
        }
    }
    // The zero vector holds a place in the format; Load reads it into vReserved and drops it.
    oFile << vBodyOffset << Vector3(0.0f, 0.0f, 0.0f) << iStateFlags;
    oFile << fMass << fFriction << fSoftness << fBounce << fBounceThreshold;
    oFile << vLinearDamping << vAngularDamping << fLinearVelocityLimit;
    oFile << fAutoIdleLinearThreshold << fAutoIdleAngularThreshold << fAutoIdleTime;
    oFile << oGuardBox.min << oGuardBox.max;
    oFile << uint16_t(oCollisionCategory.GetBits()) << uint16_t(oCollisionMask.GetBits());
    return oFile.EndWriteSection();
}

// Returns true once the section opens, even if single values were refused or the record predates
// these fields. A section that does not open gives false, with the body already destroyed.
bool DYNController::Load( File &oFile, uint8_t iVersion )
{
    DestroyBody();
    if (!oFile.TryBeginReadSection()) return false;
    if (iVersion >= kFirstVersion)
    {
        uint8_t iType = 0;
        oFile >> iType;
        iBodyType = iType <= kBodyTypeComposite ? iType : uint8_t(kBodyTypeNone);   // an unknown shape builds nothing
        ReadVector(oFile, vBodySize);
        // Tests the raw type, not the corrected iBodyType: the part list is in the file just when
        // Save wrote the composite type. A type above it becomes kBodyTypeNone and no list is
        // read.
        if (iType == kBodyTypeComposite)
        {
            uint16_t n = 0;
            oFile >> n;
            // Bounds the count by the bytes present: with 100 left, 100 / 31 allows 3 parts, even
            // if the file claims 65535.
            const uint32_t iFits = oFile.GetReadBytesLeft() / kPartBytes;
            for (uint32_t i = 0, iCount = n < iFits ? n : iFits; i < iCount; ++i)
            {
                if (!oFile.TryBeginReadSection()) break;
                Geom g;
                oFile >> g.iType >> g.iValue;
                Vector3 vSize, vOffset;
                oFile >> vSize >> vOffset;
                // A part with a bad vector or a short read is dropped, but its section is still
                // closed so that begin and end stay paired.
                if (IsFinite(vSize) && IsFinite(vOffset) && !oFile.HasReadError())
                {
                    g.vSize = vSize;
                    g.vOffset = vOffset;
                    aGeoms.Add(g);
                }
                oFile.EndReadSection();
            }
        }
        Vector3 vReserved;
        ReadVector(oFile, vBodyOffset);
        oFile >> vReserved >> iStateFlags;
        ReadFloat(oFile, fMass);
        ReadFloat(oFile, fFriction);
        ReadFloat(oFile, fSoftness);
        ReadFloat(oFile, fBounce);
        ReadFloat(oFile, fBounceThreshold);
        ReadVector(oFile, vLinearDamping);
        ReadVector(oFile, vAngularDamping);
        float fLimit = 0.0f;
        oFile >> fLimit;
        // Unlike ReadFloat this lets infinity through, so an unlimited velocity survives saving
        // and loading.
        if (!std::isnan(fLimit)) fLinearVelocityLimit = fLimit;
        ReadFloat(oFile, fAutoIdleLinearThreshold);
        ReadFloat(oFile, fAutoIdleAngularThreshold);
        ReadFloat(oFile, fAutoIdleTime);
        ReadVector(oFile, oGuardBox.min);
        ReadVector(oFile, oGuardBox.max);
        if (iVersion >= kFilterVersion)
        {
            uint16_t iCategory = 0, iMask = 0;
            oFile >> iCategory >> iMask;
            oCollisionCategory = BitField16(iCategory);
            oCollisionMask = BitField16(iMask);
        }
        // Must come after both reads, since reading iStateFlags would overwrite the bit. FLT_MAX
        // is finite and so passes ReadFloat.
        if (fMass == FLT_MAX) iStateFlags |= kStateKinematic;
    }
    iPendingChanges = 0xFFFFFFFFu;
    oFile.EndReadSection();
    return true;
}

}} // namespace Corvane::EngineCore
