#pragma once
// Package "debug": the engine's memory and drawing statistics, the lists of GPU programs made so
// far, programs compiled ahead, dumps of the loaded resources and models to the log, and the
// occlusion-volume display filter. None needs a running game.
//
// The operations below hold the work of each script function, for the Lua and native bindings;
// without a graphics device the statistics are 0 and the lists empty.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Debug : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Debug)
    static constexpr uint32_t kDisplayFilterOcclusionVolumes = 1;

    // Statistics
    static uint32_t     GetTotalMemoryUsed              ( );        // counted allocator, bytes
    static uint32_t     GetGraphicMemoryUsed            ( );        // graphics device, bytes
    static uint32_t     GetLastFrameTotalDrawCalls      ( );
    static uint32_t     GetLastFrameTotalTriangles      ( );
    static uint32_t     GetLastFrameTotalVertices       ( );
    static uint32_t     GetLastFrameTotalCompiledShaders( );
    static uint32_t     GetLastFrameTotalLinkedShaders  ( );
    static float        GetLastFrameTotalShaderCompileTime( );      // seconds
    static float        GetLastFrameTotalShaderLinkTime ( );        // seconds

    // GPU programs, in the device's list format
    static String       GetFailedToCompileShaderList    ( );
    static String       GetCompiledShaderList           ( );
    static String       GetEstimatedShaderVariations    ( const String &sList );
    static void         CompileShaderList               ( const String &sList );
    static void         DestroyAllShaders               ( );        // made again when next drawn

    // Log dumps and display
    static void         DumpLoadedResources             ( );
    static void         DumpLoadedModels                ( );
    static void         SetDisplayFilter                ( uint32_t iFilter, bool bEnable );   // only the occlusion volumes
};

}} // namespace Corvane::EngineCore
