#pragma once
// Drives an object's animation from an animation bank. The object creates and destroys it and
// calls the members below; its data and behaviour come with the animation controller itself.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;

class AnimController
{
public:
                AnimController  ( )                                 { }
               ~AnimController  ( )                                 { }
                AnimController  ( const AnimController & )           = delete;
    AnimController &operator=( const AnimController & ) = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner

    bool        RunOneFrame     ( float fTime, const Object *pCamera, bool bForce );// advances the animation
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const;// the bank and its clips
    bool        Reinit          ( );
    bool        Copy            ( const AnimController *pSource );
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    Object     *pObject         = nullptr;
};

}} // namespace Corvane::EngineCore
