#pragma once
// Memory categories: the last template argument of every container. A category names whose budget
// a container's storage belongs to; it is part of the type and has no effect at run time (no field,
// no count, never registered). Only these numbers are in use.

#include <cstdint>

namespace Corvane { namespace EngineCore {

constexpr uint8_t kMemDefault           = 0;    // everything without a category of its own
constexpr uint8_t kMemAI                = 11;   // AI models, instances and the AI stack
constexpr uint8_t kMemAnimation         = 12;   // animation banks, clips, tracks and channels
constexpr uint8_t kMemDynamics          = 13;   // rigid-body dynamics
constexpr uint8_t kMemNavigation        = 16;   // navigation nodes and node lists
constexpr uint8_t kMemGameTable         = 17;   // the game's table of unsigned int to unsigned int
constexpr uint8_t kMemSceneObject       = 18;   // objects in scenes and the object pool
constexpr uint8_t kMemResourceFactory   = 19;   // resource lists and the table of resources by name
constexpr uint8_t kMemSceneSector       = 20;   // sectors and their split points
constexpr uint8_t kMemSoundBank         = 22;   // sound banks
constexpr uint8_t kMemStringManager     = 23;   // the string buffer pools
constexpr uint8_t kMemTerrain           = 24;   // terrain chunks, layers, maps and caches
constexpr uint8_t kMemParticleUpdater   = 26;   // the particle-system job list
constexpr uint8_t kMemHUD               = 28;   // HUD trees and elements
constexpr uint8_t kMemOceanUpdater      = 29;   // the ocean updater's queue of scenes
constexpr uint8_t kMemFile              = 32;   // the file manager, file sections, scene resource lists
constexpr uint8_t kMemXML               = 33;   // XML attribute and child lists
constexpr uint8_t kMemGame              = 34;   // the game, its players and two tables of the scene

}} // namespace Corvane::EngineCore
