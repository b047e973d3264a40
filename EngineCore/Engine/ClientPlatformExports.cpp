// Entry points that hosts on other platforms call. They are exported so that such hosts link,
// and do nothing here; the two multi-touch queries answer false.

#include "EngineCore/Engine/VLMClient.h"

// Gives each foreign-platform host function an empty body, so a call returns at once and changes
// no state in the client. The functions take no parameters, hence no event data, callback or
// device value can reach the client through them. They do not depend on one another and may be
// called in any order and any number of times.
VLMCLIENT_API void VLMClient_iPhone_OnMouseMoved( void ) { }
VLMCLIENT_API void VLMClient_iPhone_OnMouseButtonPressed( void ) { }
VLMCLIENT_API void VLMClient_iPhone_OnMouseButtonReleased( void ) { }
VLMCLIENT_API void VLMClient_iPhone_OnDeviceMoved( void ) { }
// A constant answer, whatever the hardware can do; it agrees with the touch notification below,
// which drops its event.
VLMCLIENT_API bool VLMClient_iPhone_IsMultiTouchEnabled( void ) { return false; }
VLMCLIENT_API void VLMClient_iPhone_OnTouchesChanged( void ) { }
// No function pointer is accepted, so the sound callback setters from here on keep nothing that
// could be called later.
VLMCLIENT_API void VLMClient_Android_SetSoundDeviceInitializeCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundDeviceShutdownCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundLoadCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundUnloadCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundPlayCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundPauseCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundResumeCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundStopCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundSetVolumeCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundSetPitchCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSoundSetLoopingCallback( void ) { }
// Opens no device and reports no result, so a caller cannot take its return as proof that sound is
// available.
VLMCLIENT_API void VLMClient_Android_InitializeSoundDevice( void ) { }
// Has nothing to release, with or without an initialize call before it.
VLMCLIENT_API void VLMClient_Android_ShutdownSoundDevice( void ) { }
VLMCLIENT_API void VLMClient_Android_SetVibrateCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetEnableLocationCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetEnableHeadingCallback( void ) { }
// Takes no flag, so calling it does not mark location as supported.
VLMCLIENT_API void VLMClient_Android_SetLocationSupported( void ) { }
VLMCLIENT_API void VLMClient_Android_SetHeadingSupported( void ) { }
// The device name, model, address and identifier setters take no value, so none of these details
// is stored here.
VLMCLIENT_API void VLMClient_Android_SetDeviceName( void ) { }
VLMCLIENT_API void VLMClient_Android_SetDeviceModel( void ) { }
VLMCLIENT_API void VLMClient_Android_SetDeviceIPAddress( void ) { }
VLMCLIENT_API void VLMClient_Android_SetDeviceUUID( void ) { }
VLMCLIENT_API void VLMClient_Android_SetSystemLanguage( void ) { }
// Carries no coordinates; no position is kept between calls.
VLMCLIENT_API void VLMClient_Android_UpdateLocation( void ) { }
VLMCLIENT_API void VLMClient_Android_UpdateHeading( void ) { }
VLMCLIENT_API void VLMClient_Android_OnKeyboardKeyPressed( void ) { }
VLMCLIENT_API void VLMClient_Android_OnKeyboardKeyReleased( void ) { }
VLMCLIENT_API void VLMClient_Android_SetCameraDeviceCaptureStartCallback( void ) { }
VLMCLIENT_API void VLMClient_Android_SetCameraDeviceCaptureStopCallback( void ) { }
// Receives no pixels, so no image is copied or held.
VLMCLIENT_API void VLMClient_Android_SetCameraDeviceCapturedImage( void ) { }
VLMCLIENT_API void VLMClient_Android_SetCameraDeviceCount( void ) { }
VLMCLIENT_API void VLMClient_Android_SetCameraDeviceName( void ) { }
// Registers no file; file lookup is the same before and after the call.
VLMCLIENT_API void VLMClient_Android_AddFileAccessibleFromAPK( void ) { }
VLMCLIENT_API void VLMClient_Wii_SetHomeButtonCallback( void ) { }
// Keeps no module instance, so the NaCl input functions below have no state to rely on.
VLMCLIENT_API void VLMClient_NaCl_SetModuleInstance( void ) { }
VLMCLIENT_API void VLMClient_NaCl_OnMouseMoved( void ) { }
VLMCLIENT_API void VLMClient_NaCl_OnMouseButtonPressed( void ) { }
VLMCLIENT_API void VLMClient_NaCl_OnMouseButtonReleased( void ) { }
VLMCLIENT_API void VLMClient_NaCl_OnMouseWheel( void ) { }
VLMCLIENT_API void VLMClient_NaCl_OnKeyboardKeyPressed( void ) { }
VLMCLIENT_API void VLMClient_NaCl_OnKeyboardKeyReleased( void ) { }
// Does not move or record the input focus.
VLMCLIENT_API void VLMClient_NaCl_SetFocus( void ) { }
VLMCLIENT_API void VLMClient_Flash_OnMouseMoved( void ) { }
VLMCLIENT_API void VLMClient_Flash_OnMouseButtonPressed( void ) { }
VLMCLIENT_API void VLMClient_Flash_OnMouseButtonReleased( void ) { }
VLMCLIENT_API void VLMClient_Flash_OnMouseWheel( void ) { }
VLMCLIENT_API void VLMClient_Flash_OnKeyboardKeyPressed( void ) { }
VLMCLIENT_API void VLMClient_Flash_OnKeyboardKeyReleased( void ) { }
VLMCLIENT_API void VLMClient_Flash_SetFocus( void ) { }
// The same fixed answer as the iPhone query, and like it independent of any earlier call.
VLMCLIENT_API bool VLMClient_XNA_IsMultiTouchEnabled( void ) { return false; }
VLMCLIENT_API void VLMClient_XNA_OnMouseMoved( void ) { }
VLMCLIENT_API void VLMClient_XNA_OnMouseButtonPressed( void ) { }
VLMCLIENT_API void VLMClient_XNA_OnMouseButtonReleased( void ) { }
VLMCLIENT_API void VLMClient_XNA_OnKeyboardKeyPressed( void ) { }
VLMCLIENT_API void VLMClient_XNA_OnKeyboardKeyReleased( void ) { }
VLMCLIENT_API void VLMClient_XNA_OnMouseWheel( void ) { }
VLMCLIENT_API void VLMClient_XNA_OnDeviceMoved( void ) { }
// The touch event ends here and is not turned into mouse input.
VLMCLIENT_API void VLMClient_XNA_OnTouchesChanged( void ) { }
