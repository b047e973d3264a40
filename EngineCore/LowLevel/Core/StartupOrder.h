#pragma once
// The one list of the order in which the engine's statics with construction code or a destructor
// are set up before the program's main code runs; they are destroyed in the reverse order at
// exit. Translation units give no order of their own, so every such static names its step here:
//     VELMO_STARTUP(VELMO_STARTUP_STEP_KERNEL) Kernel Kernel::oTheKernel;
// The string manager comes first: every later static may hold strings, and all of them are gone
// before its pools are freed. Statics whose first state is constant data need no step.

#define VELMO_STARTUP(iStep)                    __attribute__((init_priority(iStep)))

#define VELMO_STARTUP_STEP_STRINGMANAGER        102     // StringManager::oTheStringManager (its thread owns the pools)
#define VELMO_STARTUP_STEP_KERNEL               103     // Kernel::oTheKernel
#define VELMO_STARTUP_STEP_CORE                 104     // core statics whose destruction does nothing
#define VELMO_STARTUP_STEP_AUDIO_EXTERNAL       105     // the external audio back-end object
#define VELMO_STARTUP_STEP_AUDIO_TIMER          106     // the Timer of the external audio back-end (first Timer: calibrates)
#define VELMO_STARTUP_STEP_AUDIO_BUFFER         107     // the Buffer of the OpenAL audio back-end
#define VELMO_STARTUP_STEP_AI_RUNNING_STACK     108     // AIInstance::aRunningInstanceStack
#define VELMO_STARTUP_STEP_SCRIPT_PACKAGES      109     // the 36 script package objects, in package order
#define VELMO_STARTUP_STEP_PLUGIN_PACKAGES      110     // constant objects of the plug-in API packages
#define VELMO_STARTUP_STEP_MESH_GENERATOR       111     // GFXMeshGenerator::oTheMeshGenerator
#define VELMO_STARTUP_STEP_LAST                 112     // anything that must come after all of the above
