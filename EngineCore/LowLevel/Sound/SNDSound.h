#pragma once
// A short sound (resource type 12): its file (no engine header) loaded whole into the audio back-end
// as a sample and played on sound channels. Ogg Vorbis is decoded by the engine on a thread of its
// own unless the back-end decodes sounds itself; other files go to the back-end's loader as they are.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDSound : public Resource
{
public:
    static constexpr uint32_t kBigFileSize      = 102400;                   // larger files load with a warning
    static constexpr uint32_t kMaxDecodedSize   = 64u << 20;                // Ogg Vorbis decoded at load, at most

    // Creation and references
    static bool     Create              ( SNDSound **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;

    // Queries
    uint32_t        GetDeviceObject     ( ) const                   { return iSampleHandle; }   // 0 when none
    float           GetLength           ( ) const                   { return fLength; }         // seconds
    uint32_t        ComputeSystemMemoryUsed( ) const override       { return 28; }

    // File
    bool            Load                ( ) override;               // false without an initialised device
    bool            Reload              ( ) override;               // waits for a decoding, frees the sample, loads
    bool            Save                ( ) override                { return true; }
    bool            IsLoading           ( ) const override          { return pDecoder != nullptr; }
    bool            FinishLoading       ( ) override;               // false while the decoding runs

protected:
                    SNDSound            ( )                         : Resource(kTypeSound) { }
                   ~SNDSound            ( ) override;               // waits for a decoding, frees the sample

    uint32_t        iSampleHandle       = 0;
    float           fLength             = 0.0f;
    SNDDevice::OGGDecompressor *pDecoder = nullptr;                 // while an Ogg Vorbis decoding runs

private:
    friend class Memory;

    bool            LoadBytes           ( SNDDevice &oDevice, const char *pData, uint32_t iSize );
    bool            StartDecoding       ( const char *pData, uint32_t iSize, uint32_t iChannels, uint32_t iRate,
                                          uint32_t iDecodedSize );   // false when refused or decoded here without a sample
    bool            TakeDecoded         ( );                        // the finished decoding to a sample; true when loaded
    void            Unload              ( );                        // waits for a decoding, frees the sample
};

}} // namespace Corvane::EngineCore
