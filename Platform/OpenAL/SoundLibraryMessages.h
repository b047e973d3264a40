#pragma once
// The sound libraries' own messages, kept off standard error (which carries the player's failures,
// progress and script errors only). ALSA's (the device probing of OpenAL's ALSA driver, or of any
// other user of ALSA in the process) go to the log, category 7, worded as ALSA words them. OpenAL
// Soft offers no route into the log: its messages are silenced (ALSOFT_LOGLEVEL=0, which child
// processes inherit), unless the user set ALSOFT_LOGLEVEL or ALSOFT_LOGFILE. OpenAL reads these
// settings at its first call, so Prepare comes before it; ALSA keeps the handler for the life of
// the process.

namespace Corvane { namespace EngineCore {

class SoundLibraryMessages
{
public:
    static void         Prepare         ( );                // once a process; later calls do nothing
};

}} // namespace Corvane::EngineCore
