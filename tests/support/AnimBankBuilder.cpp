/*
 * Clips made here are handed to the bank with SetClip and come back as borrowed pointers, good
 * only while the bank keeps them. The Channel overloads look a channel up by identifier and add it
 * when absent; the track functions then append keys to its curves through one shared helper. Bake
 * stores the clip under its own name, so it goes with clips from NamedClip.
 */
#include "support/AnimBankBuilder.h"
#include "support/ResourceSandbox.h"
#include "EngineCore/HighLevel/Animation/AnimTrack.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"

using namespace Corvane::EngineCore;

namespace VelmoTest {

AnimBankBuilder::AnimBankBuilder( )
{
    // The result is not examined here; Clip and NamedClip test pBank and return null without a
    // bank.
    AnimBank::Create(&pBank);
}

AnimBankBuilder::~AnimBankBuilder( )
{
    if (pBank) pBank->Release();
}

AnimClip *AnimBankBuilder::Clip( uint32_t iID )
{
    AnimClip *c = nullptr;
    if (pBank == nullptr || !AnimClip::Create(&c)) return nullptr;
    pBank->SetClip(iID, c);
    c->Release();                                               // the bank holds it
    return c;
}

AnimClip *AnimBankBuilder::NamedClip( uint32_t iID, const std::string &sName )
{
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    // The factory returns a base Resource; the downcast below relies on the type requested here.
    Resource *r = f ? f->CreatePersistantResource(Resource::kTypeAnimClip, String(sName.c_str())) : nullptr;
    if (pBank == nullptr || r == nullptr) return nullptr;
    AnimClip *c = static_cast<AnimClip *>(r);
    pBank->SetClip(iID, c);
    c->Release();
    return c;
}

uint32_t AnimBankBuilder::ChannelID( const std::string &sName )
{
    return AnimClip::ComputeChannelID(String(sName.c_str()));
}

AnimChannel *AnimBankBuilder::Channel( AnimClip *c, const std::string &sName )
{
    // The identifier is computed from the name, so a second call with the same name finds the
    // first call's channel.
    if (!c->HasChannel(ChannelID(sName))) c->AddChannel(String(sName.c_str()));
    return c->GetChannel(ChannelID(sName));
}

AnimChannel *AnimBankBuilder::Channel( AnimClip *c, uint32_t iID )
{
    if (!c->HasChannel(iID)) c->AddChannel(iID, String());
    return c->GetChannel(iID);
}

namespace {

// The track is added before GetTrack asks for it, and the key type is set before the callers
// append keys of that type.
AnimCurve &TrackCurve( AnimChannel *p, AnimTrack::Type e, AnimCurve::KeyType eKey )
{
    p->AddTrack(e);
    AnimCurve &oCurve = p->GetTrack(e)->GetCurve();
    oCurve.SetKeyType(eKey);
    return oCurve;
}

} // namespace

void AnimBankBuilder::Translation( AnimChannel *p, const VKeys &a )
{
    AnimCurve &o = TrackCurve(p, AnimTrack::kTypeTranslation, AnimCurve::kKeyTypeVector3);
    for (const auto &k : a) o.AddKey(k.first, k.second);
}

void AnimBankBuilder::Rotation( AnimChannel *p, const QKeys &a )
{
    AnimCurve &o = TrackCurve(p, AnimTrack::kTypeRotation, AnimCurve::kKeyTypeQuaternion);
    for (const auto &k : a) o.AddKey(k.first, k.second);
}

void AnimBankBuilder::Scale( AnimChannel *p, const VKeys &a )
{
    AnimCurve &o = TrackCurve(p, AnimTrack::kTypeScale, AnimCurve::kKeyTypeVector3);
    for (const auto &k : a) o.AddKey(k.first, k.second);
}


bool AnimBankBuilder::Bake( ResourceSandbox &oBox, AnimClip *c )
{
    // A placeholder file makes the type's folder that the save writes into
    oBox.AddResourceFile(Resource::kTypeAnimClip, c->GetName().GetSafeBuffer(), std::string());
    // Load runs only when Save succeeded, so false covers a failure of either.
    return c->Save() && c->Load();
}

} // namespace VelmoTest
