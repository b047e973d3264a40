#pragma once
// An OpenAL loopback device: stereo signed 16-bit at 44100 Hz, with no sound card. Sources advance
// only when Render mixes frames, so what plays can be measured exactly.

#include "Platform/OpenAL/OpenALDevice_Alut.h"

namespace Corvane { namespace EngineCore {

class OpenALDevice_Loopback : public OpenALDevice_Alut
{
public:
    static constexpr uint32_t kFrequency = 44100;

    bool        Open        ( ) override;                       // freealut without a context, then the loopback device
    void        Close       ( ) override;
    bool        Render      ( int16_t *pOut, uint32_t iFrames ); // iFrames stereo frames mixed into pOut; false when closed
};

}} // namespace Corvane::EngineCore
