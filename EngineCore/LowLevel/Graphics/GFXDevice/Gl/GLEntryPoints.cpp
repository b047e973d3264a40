/*
 * Defines the single shared table and its two group clears, which expand the entry lists so that
 * each listed member becomes null, leaving the other groups as they were.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

namespace Corvane { namespace EngineCore {

GLEntryPoints GLEntryPoints::oTable;

#define VELMO_GL_CLEAR_ENTRY(ret, name, params, args) name = nullptr;

void GLEntryPoints::ClearCore( )
{
    VELMO_GL_CORE_ENTRY_POINTS(VELMO_GL_CLEAR_ENTRY)
    VELMO_GL_WINDOW_SYSTEM_ENTRY_POINTS(VELMO_GL_CLEAR_ENTRY)
}

void GLEntryPoints::ClearExtensions( )
{
    VELMO_GL_EXTENSION_ENTRY_POINTS(VELMO_GL_CLEAR_ENTRY)
    VELMO_GL_WINDOW_SYSTEM_EXTENSION_ENTRY_POINTS(VELMO_GL_CLEAR_ENTRY)
}

#undef VELMO_GL_CLEAR_ENTRY

}} // namespace Corvane::EngineCore
