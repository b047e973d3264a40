#pragma once
// Plays an object's sounds from a sound bank. The object creates and destroys it and
// calls the members below; its data and behaviour come with the sound controller itself.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;

class SoundController
{
public:
                SoundController ( )                                 { }
               ~SoundController ( )                                 { }
                SoundController ( const SoundController & )           = delete;
    SoundController &operator=( const SoundController & ) = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner

    bool        RunOneFrame     ( float fTime );                    // the playing sounds follow the object
    void        OnObjectUpdate  ( );                               // positions follow the object
    void        AutoPauseAllSounds( bool bPause );                  // pauses (true) or resumes (false) the automatic sounds
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const;// the bank and its sounds
    bool        Reinit          ( );
    bool        Copy            ( const SoundController *pSource );
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    Object     *pObject         = nullptr;
};

}} // namespace Corvane::EngineCore
