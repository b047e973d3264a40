#pragma once
// A short sound (resource type 12): loaded whole into the audio back-end as a sample and played on
// sound channels. Decoding and loading come with the sound back-ends; until then a load fails.

#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDSound : public Resource
{
public:
    // Creation and references
    static bool     Create              ( SNDSound **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;

    // Queries
    uint32_t        GetDeviceObject     ( ) const                   { return iSampleHandle; }   // 0 when none
    float           GetLength           ( ) const                   { return fLength; }         // seconds
    uint32_t        ComputeSystemMemoryUsed( ) const override       { return 28; }

    // File
    bool            Load                ( ) override                { return false; }
    bool            Reload              ( ) override                { return Load(); }
    bool            Save                ( ) override                { return true; }

protected:
                    SNDSound            ( )                         : Resource(kTypeSound) { }
                   ~SNDSound            ( ) override                { }

    uint32_t        iSampleHandle       = 0;
    float           fLength             = 0.0f;

private:
    friend class Memory;
};

}} // namespace Corvane::EngineCore
