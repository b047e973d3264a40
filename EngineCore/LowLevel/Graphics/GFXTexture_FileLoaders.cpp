// Loaders of the texture file formats. The formats are read by the image loaders; until they are
// here no texture file is read and Load reports the texture as missing.
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

bool GFXTexture::CreateFromFileDDS( const String & ) { return false; }
bool GFXTexture::CreateFromFileDDZ( const String & ) { return false; }
bool GFXTexture::CreateFromFileETC( const String & ) { return false; }
bool GFXTexture::CreateFromFileATC( const String & ) { return false; }
bool GFXTexture::CreateFromFilePVR( const String & ) { return false; }
bool GFXTexture::CreateFromFileTGA( const String & ) { return false; }
bool GFXTexture::CreateFromFileJPG( const String & ) { return false; }

}} // namespace Corvane::EngineCore
