#pragma once
// A relay peer for tests, written from the protocol's byte tables with none of the engine's
// classes: its own frame and request codec, and a peer that plays a client or a server of protocol
// version 1 or 2 on local sockets (socket pairs or loopback addresses: this program's own unless
// given, tests/support/net/ProgramLoopback.h). It answers hello, channel list, join and ping from a
// table the tests extend; as a server it assigns user ids and forwards 'M', 'B', 'C' and 'N' frames
// to the connections of those ids. It also sends raw bytes (malformed, oversized, split or spoofed
// frames) and records every frame it receives. Single-threaded: the test calls Pump, which waits
// at most the given time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VelmoTest {

typedef std::vector<uint8_t> RelayBytes;

struct RelayFrame
{
    std::string sTag;                                       // "QXS5" or "QXN5"
    char        cKind       = 0;
    uint32_t    iSender     = 0;
    uint32_t    iTarget     = 0;                            // user, scene, 0 or the request code
    RelayBytes  aPayload;
    size_t      iConnection = 0;                            // where it came from
};

namespace RelayCodec
{
    // Request codes
    enum : uint32_t { kJoin = 1, kLeave = 2, kChannelList = 4, kScene = 16, kPresent = 32, kVoiceListeners = 64,
                      kPing = 256, kPingReply = 512, kRefused = 1024, kHello = 4096, kHello2 = 0x4000 };

    // A header with any length field, and a whole frame
    RelayBytes  Header      ( const std::string &sTag, char cKind, uint32_t iLength, uint32_t iSender, uint32_t iTarget );
    RelayBytes  Frame       ( const std::string &sTag, char cKind, uint32_t iSender, uint32_t iTarget, const RelayBytes &aPayload );
    // Complete frames from the front of the bytes (tags searched as the engine does); consumed ones are removed
    void        Split       ( RelayBytes &aBytes, std::vector<RelayFrame> &aOut, size_t iConnection );

    // An AI message record argument: tag and value bytes
    struct Argument { uint8_t iTag; RelayBytes aValue; };
    Argument    Text        ( const std::string &s );      // tag 9, with the terminator
    Argument    Number      ( float f );                   // tag 8
    Argument    Boolean     ( bool b );                    // tag 1
    // A record: u16 size, type, u32 target, model name, argument count, handler name (argument 0), arguments
    RelayBytes  Record      ( uint8_t iType, uint32_t iTarget, const std::string &sModel, const std::string &sHandler,
                              const std::vector<Argument> &aArguments );
    // A voice block payload: D, format, the samples
    RelayBytes  VoiceBlock  ( uint32_t iFormat, const RelayBytes &aSamples );

    // Little-endian helpers
    void        PutU32      ( RelayBytes &a, uint32_t v );
    uint32_t    GetU32      ( const RelayBytes &a, size_t iOffset );    // 0 past the end
    std::string Hex         ( const RelayBytes &a );       // lower case, no spaces
    RelayBytes  FromHex     ( const std::string &s );      // spaces ignored
}

class RelayPeer
{
public:
    enum Role { kClient, kServer };
    struct Connection
    {
        int         iSocket     = -1;
        RelayBytes  aReceived;                              // bytes not yet split into frames
        std::vector<uint32_t> aUsers;                       // ids assigned on it (server)
        bool        bOpen       = true;
    };
    // Answers a session frame; the default table holds hello, channel list, join and ping
    typedef std::function<void( RelayPeer &, size_t iConnection, const RelayFrame & )> Answer;

                RelayPeer       ( Role eRole, uint8_t iVersion, std::string sTag = "QXS5" );
               ~RelayPeer       ( );                        // closes every socket it holds
                RelayPeer       ( const RelayPeer & ) = delete;
    RelayPeer  &operator=       ( const RelayPeer & ) = delete;

    // Connections: a socket it owns from now on (one end of a pair, or connected to a loopback address)
    size_t      Attach          ( int iSocket );
    static int  ConnectLoopback ( uint16_t iPort );         // to this program's host 1; -1 on failure; it and blocking sends bounded by the hang bound
    static int  ConnectLoopback ( const char *pAddress, uint16_t iPort );   // to a loopback address ("127.A.B.N") likewise
    // Likewise from the loopback address pFrom ("127.A.B.M"): a peer on another host as the server sees it
    static int  ConnectLoopback ( const char *pAddress, uint16_t iPort, const char *pFrom );
    int         Listen          ( );                        // this program's host 1, a port the system picks; the port or -1
    // On a loopback address ("127.A.B.N") and a port (0: the system picks); the port or -1
    int         Listen          ( const char *pAddress, uint16_t iPort );
    bool        AcceptOne       ( int iMilliseconds );      // one pending connection of the listener

    // Traffic: reads what arrives for at most the time given (stops early once iUntilFrames frames
    // were recorded in all), answers session frames, forwards message and voice frames (server)
    void        Pump            ( int iMilliseconds, size_t iUntilFrames = size_t(-1) );
    bool        SendRaw         ( size_t iConnection, const RelayBytes &a, size_t iPiece = 0 ); // 0: at once, else in pieces
    // Sends all of a without blocking, running fStep while the socket is full, as a player keeps
    // updating while its socket drains (the server's update may be what lets it read on); false
    // when the connection fails or the socket takes no byte for the time given (the frame is then cut)
    bool        SendStepping    ( size_t iConnection, const RelayBytes &a, const std::function<void( )> &fStep, int iMilliseconds = 60000 );
    bool        SendFrame       ( size_t iConnection, char cKind, uint32_t iSender, uint32_t iTarget, const RelayBytes &aPayload );
    bool        SendRequest     ( size_t iConnection, uint32_t iCode, uint32_t iSender, const RelayBytes &aPayload ); // letter by role and version
    void        Close           ( size_t iConnection );
    // Closes it with a reset (SO_LINGER 0): the other end's next read fails, reset by the peer
    void        Reset           ( size_t iConnection );

    // Table and state
    void        SetAnswer       ( uint32_t iCode, Answer p ){ aAnswers[iCode] = std::move(p); }
    void        SetGameID       ( uint32_t i )              { iGameID = i; }
    uint32_t    AssignUser      ( size_t iConnection );     // next id (from 5 on), recorded on the connection
    char        RequestLetter   ( ) const;                  // 'S' for version 1, else 'T' (client) or 'Y' (server)
    const std::vector<RelayFrame> &Received( ) const        { return aFrames; }
    std::vector<RelayFrame> ReceivedOfKind( char cKind ) const;
    void        ClearReceived   ( )                         { aFrames.clear(); }
    Connection &GetConnection   ( size_t i )                { return aConnections[i]; }
    size_t      GetConnectionCount( ) const                 { return aConnections.size(); }
    const std::string &GetTag   ( ) const                   { return sTag; }

private:
    void        Handle          ( size_t iConnection, const RelayFrame &f );
    void        Forward         ( size_t iFrom, const RelayFrame &f );

    Role        eRole;
    uint8_t     iVersion;
    std::string sTag;
    uint32_t    iGameID         = 0;
    uint32_t    iNextUser       = 5;
    int         iListener       = -1;
    std::vector<Connection> aConnections;
    std::vector<RelayFrame> aFrames;
    std::map<uint32_t, Answer> aAnswers;
};

} // namespace VelmoTest
