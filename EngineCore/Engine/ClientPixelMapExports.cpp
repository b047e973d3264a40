// The exported pixel-map functions. No map can be obtained yet: the look-up finds no loaded pixel
// map, and every other entry treats its map as absent.

#include "EngineCore/Engine/VLMClient.h"

void *VLMClient_GetPixelMapHandle( const char * )
{
    return nullptr;
}

bool VLMClient_LockPixelMap( void * )
{
    return false;
}

uint16_t VLMClient_GetPixelMapWidth( void * )
{
    return 0;
}

uint16_t VLMClient_GetPixelMapHeight( void * )
{
    return 0;
}

void VLMClient_GetPixelMapPixel( void *, uint16_t, uint16_t, uint8_t *, uint8_t *, uint8_t *, uint8_t * )
{
}

void VLMClient_SetPixelMapPixel( void *, uint16_t, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t )
{
}

void VLMClient_SetPixelMapPixels( void *, const uint8_t * )
{
}

void VLMClient_UnlockPixelMap( void * )
{
}
