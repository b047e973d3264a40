#pragma once
// A music (resource type 13): streamed by the audio back-end while it plays. Its file (no engine
// header) is read whole and kept while the music exists, unless the back-end opens musics by name.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDMusic : public Resource
{
public:
    // Creation and references
    static bool     Create              ( SNDMusic **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;

    // Queries
    uint32_t        GetDeviceObject     ( ) const                   { return iStreamHandle; }   // 0 when none
    float           GetLength           ( ) const                   { return fLength; }         // seconds
    float           GetCursor           ( ) const;                  // seconds played; 0 without a stream
    uint32_t        ComputeSystemMemoryUsed( ) const override       { return 28 + oFileBytes.GetDataSize(); }

    // File
    bool            Load                ( ) override;               // false without an initialised device
    bool            Reload              ( ) override;               // closes the stream, loads
    bool            Save                ( ) override                { return true; }

protected:
                    SNDMusic            ( )                         : Resource(kTypeMusic) { }
                   ~SNDMusic            ( ) override;               // closes the stream

    Buffer          oFileBytes;
    uint32_t        iStreamHandle       = 0;
    float           fLength             = 0.0f;

private:
    friend class Memory;

    void            CloseStream         ( );                        // the back-end stops reading the file bytes
};

}} // namespace Corvane::EngineCore
