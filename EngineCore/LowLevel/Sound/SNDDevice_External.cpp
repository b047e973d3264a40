// The host callbacks of the External back-end, set through the device at any time.

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_External.h"

namespace Corvane { namespace EngineCore {

// Stores the host's functions for the External back-end, each as a pair of function pointer and
// user pointer in its own slot of pExternalBackend. Nothing is called back from here: a setter
// only overwrites its slot, so a second call replaces both halves of the pair, and a null function
// is stored as given. There is no Guards() check, unlike in the recording calls, so the write
// happens whatever Guards() would return, but pExternalBackend must already point to a live
// object. The user pointer is kept as a bare address, so what it points to stays the host's to
// manage.
void SNDDevice::SetExternalSoundDeviceInitializeCallback( ExternalDeviceInitializeCallback pfn, void *pUser ) { pExternalBackend->oDeviceInitialize = { pfn, pUser }; }
void SNDDevice::SetExternalSoundDeviceShutdownCallback  ( ExternalDeviceShutdownCallback pfn, void *pUser )   { pExternalBackend->oDeviceShutdown   = { pfn, pUser }; }
void SNDDevice::SetExternalSoundDeviceSuspendCallback   ( ExternalDeviceSuspendCallback pfn, void *pUser )    { pExternalBackend->oDeviceSuspend    = { pfn, pUser }; }
// Sounds and music share the load callback type but not the slot, so one host function can serve
// both, told apart by a different pUser.
void SNDDevice::SetExternalSoundLoadCallback            ( ExternalLoadCallback pfn, void *pUser )             { pExternalBackend->oSoundLoad        = { pfn, pUser }; }
void SNDDevice::SetExternalSoundUnloadCallback          ( ExternalUnloadCallback pfn, void *pUser )           { pExternalBackend->oSoundUnload      = { pfn, pUser }; }
void SNDDevice::SetExternalSoundPlayCallback            ( ExternalPlayCallback pfn, void *pUser )             { pExternalBackend->oSoundPlay        = { pfn, pUser }; }
// Pause, resume and stop take the same callback type, so a mix-up of their slots would still
// compile.
void SNDDevice::SetExternalSoundPauseCallback           ( ExternalHandleCallback pfn, void *pUser )           { pExternalBackend->oSoundPause       = { pfn, pUser }; }
void SNDDevice::SetExternalSoundResumeCallback          ( ExternalHandleCallback pfn, void *pUser )           { pExternalBackend->oSoundResume      = { pfn, pUser }; }
void SNDDevice::SetExternalSoundStopCallback            ( ExternalHandleCallback pfn, void *pUser )           { pExternalBackend->oSoundStop        = { pfn, pUser }; }
// Volume and pitch also share a type; only the slot name keeps them apart.
void SNDDevice::SetExternalSoundSetVolumeCallback       ( ExternalHandleFloatCallback pfn, void *pUser )      { pExternalBackend->oSoundSetVolume   = { pfn, pUser }; }
void SNDDevice::SetExternalSoundSetPitchCallback        ( ExternalHandleFloatCallback pfn, void *pUser )      { pExternalBackend->oSoundSetPitch    = { pfn, pUser }; }
void SNDDevice::SetExternalSoundSetLoopingCallback      ( ExternalHandleBoolCallback pfn, void *pUser )       { pExternalBackend->oSoundSetLooping  = { pfn, pUser }; }
// Setting a sound callback leaves its music counterpart untouched, so a host that wants both
// registers twice.
void SNDDevice::SetExternalMusicLoadCallback            ( ExternalLoadCallback pfn, void *pUser )             { pExternalBackend->oMusicLoad        = { pfn, pUser }; }
void SNDDevice::SetExternalMusicUnloadCallback          ( ExternalUnloadCallback pfn, void *pUser )           { pExternalBackend->oMusicUnload      = { pfn, pUser }; }
void SNDDevice::SetExternalMusicPlayCallback            ( ExternalPlayCallback pfn, void *pUser )             { pExternalBackend->oMusicPlay        = { pfn, pUser }; }
void SNDDevice::SetExternalMusicPauseCallback           ( ExternalHandleCallback pfn, void *pUser )           { pExternalBackend->oMusicPause       = { pfn, pUser }; }
void SNDDevice::SetExternalMusicResumeCallback          ( ExternalHandleCallback pfn, void *pUser )           { pExternalBackend->oMusicResume      = { pfn, pUser }; }
void SNDDevice::SetExternalMusicStopCallback            ( ExternalHandleCallback pfn, void *pUser )           { pExternalBackend->oMusicStop        = { pfn, pUser }; }
// The music set ends with volume: pitch and looping have setters for sounds only.
void SNDDevice::SetExternalMusicSetVolumeCallback       ( ExternalHandleFloatCallback pfn, void *pUser )      { pExternalBackend->oMusicSetVolume   = { pfn, pUser }; }

}} // namespace Corvane::EngineCore
