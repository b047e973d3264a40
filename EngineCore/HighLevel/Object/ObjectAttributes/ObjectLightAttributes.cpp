/*
 * Works out a light's range and box from its owner's transform chain, and copies, reads and writes
 * its settings. GetRange feeds ComputeBoundingBox, so scaling an ancestor up also grows a point
 * light's box. Load gathers values in locals and assigns them together at the end, while Save
 * first normalises the flags and then writes the newest layout that Load understands.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

ObjectLightAttributes::ObjectLightAttributes( )
{
    oColor.SetR8G8B8A8(0xFFFFFFFFu);
}

float ObjectLightAttributes::GetRange( ) const
{
    float fRange = fBaseRange;
    for (const Object *p = GetObject(); p; p = p->GetParent())
    {
        const Vector3 &s = p->GetTransform().GetScale();
        // Example: a base range of 1, an owner scaled (1, 2, 3) with mean 2 and a parent scaled
        // evenly by 3 give 6.
        fRange *= (s.x + s.y + s.z) / 3.0f;
    }
    return fRange;
}

bool ObjectLightAttributes::ComputeBoundingBox( Box &oBox ) const
{
    if (!IsPoint())
    {
        oBox = Box(Vector3(0.0f), Vector3(0.0f));
        return false;
    }
    const Object *pOwner = GetObject();
    const Vector3 c = pOwner ? pOwner->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f);
    // The range is the half extent on each axis: a centre of (10, 0, 0) with range 2 spans x from
    // 8 to 12.
    const Vector3 h(GetRange());
    oBox = Box(c - h, c + h);
    return true;
}

bool ObjectLightAttributes::Copy( const Object *pSource )
{
    const ObjectLightAttributes *p = pSource ? pSource->GetLightAttributes() : nullptr;
    if (p == nullptr || p == this) return true;
    oColor                      = p->oColor;
    iLightType                  = p->iLightType;
    iFlags                      = p->iFlags;
    oClipMask                   = p->oClipMask;
    fComplexLinearAttenuation   = p->fComplexLinearAttenuation;
    fComplexSquareAttenuation   = p->fComplexSquareAttenuation;
    fComplexAttenuationCutoff   = p->fComplexAttenuationCutoff;
    return true;
}

// The section: type and clip mask (two u16 above version 44, else a u32 whose low half is the
// type), colour, flags, then the complex attenuation values when the flags ask for them (the
// cutoff above version 51). Every field is read only when the section still holds it: a short
// section changes nothing.
bool ObjectLightAttributes::Load( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    const auto Fail = [&oFile]( )
    {
        Log::Warning(3, "Corrupted light attributes section");
        oFile.EndReadSection();
        return false;
    };
    // Both layouts need 12 bytes: four for type and mask or the single u32, four for the colour
    // and four for the flags.
    if (oFile.GetReadBytesLeft() < 12) return Fail();
    uint16_t iType = 0;
    // Starts as the current mask, since none is taken from records up to version 44.
    BitField16 oMask = oClipMask;
    if (v > 44)
    {
        unsigned short t = 0, m = 0;
        oFile >> t >> m;
        iType = t;
        oMask.SetBits(m);
    }
    else
    {
        unsigned int t = 0;
        oFile >> t;
        iType = uint16_t(t & 0xFFFF);
    }
    GFXColor oNewColor;
    unsigned int iNewFlags = 0;
    oFile >> oNewColor >> iNewFlags;
    // Older records are adjusted: below 24 the complex bit is dropped, so no attenuation values
    // are read; below 18 the light counts as active.
    if (v < 24) iNewFlags &= ~kFlagComplexAttenuation;
    if (v < 18) iNewFlags |= kFlagActive;
    float fLinear = fComplexLinearAttenuation, fSquare = fComplexSquareAttenuation, fCutoff = fComplexAttenuationCutoff;
    if (iNewFlags & kFlagComplexAttenuation)
    {
        if (oFile.GetReadBytesLeft() < (v > 51 ? 12u : 8u)) return Fail();
        oFile >> fLinear >> fSquare;
        if (v > 51) oFile >> fCutoff;
    }
    iLightType                  = iType;
    oClipMask                   = oMask;
    oColor                      = oNewColor;
    iFlags                      = iNewFlags;
    fComplexLinearAttenuation   = fLinear;
    fComplexSquareAttenuation   = fSquare;
    fComplexAttenuationCutoff   = fCutoff;
    return oFile.EndReadSection();
}

bool ObjectLightAttributes::Save( File &oFile ) const
{
    // Only static lights use complex attenuation, only dynamic ones cast dynamic shadows.
    if (iFlags & kFlagDynamic) iFlags &= ~kFlagComplexAttenuation;
    else                       iFlags &= ~kFlagProjectDynamicShadows;

    if (!oFile.BeginWriteSection()) return false;
    oFile << (unsigned short)iLightType << (unsigned short)oClipMask.GetBits() << oColor << (unsigned int)iFlags;
    // Written under the same flag test that Load uses, with the cutoff included, so reading it
    // back in full needs a record version above 51.
    if (iFlags & kFlagComplexAttenuation)
        oFile << fComplexLinearAttenuation << fComplexSquareAttenuation << fComplexAttenuationCutoff;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
