#pragma once
// Animation banks for controller tests, built through the animation classes' own interface: clips
// under identifiers, channels addressed by the CRC-32 of their names (joints: their skeleton key),
// keyed or constant translation, rotation and scale tracks, and baked tracks (the clip saved to and
// reloaded from the kernel's work folder, as the player loads clips; needs a ResourceSandbox).
//
//   AnimBankBuilder b;
//   AnimClip *c = b.Clip(1);
//   b.Translation(c, "hip", { { 0, Vector3(0.0f) }, { 10, Vector3(10.0f, 0.0f, 0.0f) } });
//   b.Finish(c);                                       // key-frame range
//   controller.SetAnimBank(b.Bank());

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VelmoTest {

class ResourceSandbox;

class AnimBankBuilder
{
public:
    using AnimBank = Corvane::EngineCore::AnimBank;
    using AnimClip = Corvane::EngineCore::AnimClip;
    using AnimChannel = Corvane::EngineCore::AnimChannel;
    using Vector3 = Corvane::EngineCore::Vector3;
    using Quaternion = Corvane::EngineCore::Quaternion;
    using VKeys = std::vector<std::pair<uint32_t, Vector3>>;
    using QKeys = std::vector<std::pair<uint32_t, Quaternion>>;

                AnimBankBuilder ( );                            // an empty bank, one reference held
               ~AnimBankBuilder ( );                            // lets the bank go
                AnimBankBuilder ( const AnimBankBuilder & )     = delete;
    AnimBankBuilder &operator=  ( const AnimBankBuilder & )     = delete;

    AnimBank   *Bank            ( ) const                       { return pBank; }
    AnimClip   *Clip            ( uint32_t iID );               // a new clip stored under the identifier
    AnimClip   *NamedClip       ( uint32_t iID, const std::string &sName ); // one of the kernel's factory, for Bake

    // Channels: by name (identifier = CRC-32 of the name) or by identifier; created on first use
    static AnimChannel *Channel ( AnimClip *c, const std::string &sName );
    static AnimChannel *Channel ( AnimClip *c, uint32_t iID );
    static uint32_t ChannelID   ( const std::string &sName );

    // Tracks of a channel (a single key makes a constant track)
    static void Translation     ( AnimChannel *p, const VKeys &a );
    static void Rotation        ( AnimChannel *p, const QKeys &a );
    static void Scale           ( AnimChannel *p, const VKeys &a );
    static void Translation     ( AnimClip *c, const std::string &sChannel, const VKeys &a ) { Translation(Channel(c, sChannel), a); }
    static void Rotation        ( AnimClip *c, const std::string &sChannel, const QKeys &a ) { Rotation(Channel(c, sChannel), a); }
    static void Scale           ( AnimClip *c, const std::string &sChannel, const VKeys &a ) { Scale(Channel(c, sChannel), a); }

    static void Finish          ( AnimClip *c )                 { c->ComputeKeyFrameRange(); }
    // Saves a named clip into the sandbox's work folder and loads it back: in client mode the
    // translation, rotation and scale tracks of more than two keys gain their baked copies
    static bool Bake            ( ResourceSandbox &oBox, AnimClip *c );

private:
    AnimBank   *pBank           = nullptr;
};

} // namespace VelmoTest
