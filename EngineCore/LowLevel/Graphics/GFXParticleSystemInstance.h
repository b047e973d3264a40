#pragma once
// One running particle system. Here: the setting shared by all of them; the instances join with the
// particle systems.

namespace Corvane { namespace EngineCore {

class GFXParticleSystemInstance
{
public:
    static void SetRotationsEnabled( bool b )                       { bRotationsEnabled = b; }
    static bool GetRotationsEnabled( )                              { return bRotationsEnabled; }

private:
    static inline bool bRotationsEnabled = true;
};

}} // namespace Corvane::EngineCore
