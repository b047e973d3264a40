#pragma once
// A fake host cache, installed as the Kernel's cache hooks and the file layer's cache opener for
// its lifetime: files by name (the part after the last "/", so names read the same whatever the
// Kernel puts in front), the calls in order ("create T", "send T <uri>", "add T <uri> [<header>]",
// "status T", "send status T", "open T", "delete T"; T for a temporary document file), and the
// statuses the test sets.

#include <map>
#include <string>

namespace VelmoTest {

class FakeHostCache
{
public:
                FakeHostCache   ( );
                ~FakeHostCache  ( );
                FakeHostCache   ( const FakeHostCache & ) = delete;
    FakeHostCache &operator=    ( const FakeHostCache & ) = delete;

    std::string TakeCalls       ( );                            // the calls since last taken, " | " between
    std::string Sent            ( ) const;                      // the text of the only file; "<files>" otherwise
    void        Fill            ( const std::string &s );       // every file gets that text, as a finished download

    std::map<std::string, std::string> aFiles;
    std::string sCalls;
    float       fStatus         = 0.5f;                         // what the receive status query answers
    float       fSendStatus     = 0.25f;
};

} // namespace VelmoTest
