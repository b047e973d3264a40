#pragma once
// The exported client interface: plain C functions through which a host drives the engine library
// (create the client, hand it packs, run frames, set options and callbacks, forward events, read
// pixel maps). Texts are 8-bit C texts, bool is one byte, integers are 32-bit unless stated, window
// handles are windows of the platform layer passed as opaque pointers. Before VLMClient_Init and
// after VLMClient_Shutdown every function returns its neutral result at once.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
namespace VLMX { class AIVariable; struct AIFunction; }
typedef VLMX::AIVariable VLMClient_AIVariable;
typedef VLMX::AIFunction VLMClient_AIFunction;
#define VLMCLIENT_API extern "C" __attribute__((visibility("default")))
#else
typedef struct VLMClient_AIVariable VLMClient_AIVariable;
typedef struct VLMClient_AIFunction VLMClient_AIFunction;
#define VLMCLIENT_API extern __attribute__((visibility("default")))
#endif

typedef void (*VLMClient_LogCallback)               ( int iCategory, const char *pText );
typedef void (*VLMClient_OpenURLCallback)           ( const char *pURL, const char *pTarget, void *pUserData );
typedef bool (*VLMClient_WakeUpConnectionCallback)  ( void *pUserData );
typedef bool (*VLMClient_PlayOverlayMovieCallback)  ( const char *pMovie, void *pUserData );
typedef void (*VLMClient_StopOverlayMovieCallback)  ( void *pUserData );
typedef bool (*VLMClient_DisplayBindCallback)       ( uint8_t iDisplay, void *pUserData );
typedef void (*VLMClient_EventHook)                 ( uint8_t iArgumentCount, const VLMClient_AIVariable *pArguments, void *pUserData );

// Client
VLMCLIENT_API bool          VLMClient_Init                      ( const char *pWorkFolder );
VLMCLIENT_API void          VLMClient_LoadPack                  ( const char *pStartupPack, const char *pDataPack, const char *pConfig );
VLMCLIENT_API void          VLMClient_DisplayOption             ( const char *pOptionsPack );
VLMCLIENT_API void          VLMClient_DisplayAbout              ( const char *pAboutPack );
VLMCLIENT_API bool          VLMClient_RunOneFrame               ( void );
VLMCLIENT_API void          VLMClient_Pause                     ( bool bPause );
VLMCLIENT_API void          VLMClient_Stop                      ( void );
VLMCLIENT_API void          VLMClient_Shutdown                  ( void );
VLMCLIENT_API bool          VLMClient_Stopped                   ( void );
// Why the client stopped on its own (a pack that did not download or load, a game that did not
// load): one line for the host to show; empty while there is none, and without a client
VLMCLIENT_API const char   *VLMClient_GetFailure                ( void );
// While the client's pack downloads (once its connection is made): true, with
// the bytes received and expected so far (expected 0 while the server has not said); false otherwise
VLMCLIENT_API bool          VLMClient_GetPackDownload           ( uint32_t *pReceived, uint32_t *pExpected );
VLMCLIENT_API bool          VLMClient_IsFullScreen              ( void );
VLMCLIENT_API bool          VLMClient_GetWakeLock               ( void );
VLMCLIENT_API void          VLMClient_SetClientType             ( int32_t iType );
VLMCLIENT_API void          VLMClient_SetGraphicContainer       ( void *pWindow, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom );
VLMCLIENT_API void          VLMClient_SetInputContainer         ( void *pWindow, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom );
VLMCLIENT_API void          VLMClient_SetOption                 ( uint32_t iKind, int32_t iValue );
VLMCLIENT_API void          VLMClient_SetGameOption             ( uint32_t iOption, float fValue );
VLMCLIENT_API bool          VLMClient_SetFullscreen             ( bool bFullscreen );
VLMCLIENT_API bool          VLMClient_OnGraphicContextLost      ( void );
VLMCLIENT_API void          VLMClient_SetOpenURLCallback        ( VLMClient_OpenURLCallback pCallback, void *pUserData );
VLMCLIENT_API void          VLMClient_SetWakeUpConnectionCallback( VLMClient_WakeUpConnectionCallback pCallback, void *pUserData );

// Events, HUD actions and host functions
VLMCLIENT_API bool          VLMClient_CallHUDAction             ( const char *pTag, uint16_t iArgumentCount, const char *const *pArguments );
VLMCLIENT_API bool          VLMClient_InstallCurrentUserEventHook  ( const char *pModel, const char *pHandler, VLMClient_EventHook pHook, void *pUserData );
VLMCLIENT_API void          VLMClient_UninstallCurrentUserEventHook( const char *pModel, const char *pHandler );
VLMCLIENT_API bool          VLMClient_SendEventToCurrentUser    ( const char *pModel, const char *pHandler, uint32_t iArgumentCount, const VLMClient_AIVariable *pArguments );
VLMCLIENT_API bool          VLMClient_FlushEvents               ( void );
VLMCLIENT_API bool          VLMClient_RegisterFunction          ( const char *pName, VLMClient_AIFunction *pFunction );
VLMCLIENT_API void          VLMClient_UnregisterFunction        ( const char *pName );

// Overlay movies and the virtual keyboard
VLMCLIENT_API void          VLMClient_SetPlayOverlayMovieCallback( VLMClient_PlayOverlayMovieCallback pCallback, void *pUserData );
VLMCLIENT_API void          VLMClient_SetStopOverlayMovieCallback( VLMClient_StopOverlayMovieCallback pCallback, void *pUserData );
VLMCLIENT_API void          VLMClient_OnOverlayMovieStopped     ( void );
VLMCLIENT_API bool          VLMClient_IsVirtualKeyboardNeeded   ( void );
VLMCLIENT_API void          VLMClient_OnVirtualKeyboardTextChanged( const char *pText );
VLMCLIENT_API const char   *VLMClient_GetVirtualKeyboardText    ( void );
VLMCLIENT_API void          VLMClient_OnVirtualKeyboardValidate ( void );

// Pixel maps (a map from VLMClient_GetPixelMapHandle; lock, set, unlock to write)
VLMCLIENT_API void         *VLMClient_GetPixelMapHandle         ( const char *pName );
VLMCLIENT_API bool          VLMClient_LockPixelMap              ( void *pPixelMap );
VLMCLIENT_API uint16_t      VLMClient_GetPixelMapWidth          ( void *pPixelMap );
VLMCLIENT_API uint16_t      VLMClient_GetPixelMapHeight         ( void *pPixelMap );
VLMCLIENT_API void          VLMClient_GetPixelMapPixel          ( void *pPixelMap, uint16_t x, uint16_t y, uint8_t *pRed, uint8_t *pGreen, uint8_t *pBlue, uint8_t *pAlpha );
VLMCLIENT_API void          VLMClient_SetPixelMapPixel          ( void *pPixelMap, uint16_t x, uint16_t y, uint8_t iRed, uint8_t iGreen, uint8_t iBlue, uint8_t iAlpha );
VLMCLIENT_API void          VLMClient_SetPixelMapPixels         ( void *pPixelMap, const uint8_t *pPixels );
VLMCLIENT_API void          VLMClient_UnlockPixelMap            ( void *pPixelMap );

// Log and display binding
VLMCLIENT_API void          VLMClient_SetLogCallbacks           ( VLMClient_LogCallback pMessage, VLMClient_LogCallback pWarning, VLMClient_LogCallback pError );
VLMCLIENT_API void          VLMClient_SetDisplayBindCallback    ( VLMClient_DisplayBindCallback pCallback, void *pUserData );
