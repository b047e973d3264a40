#pragma once
// Waves of hostile peers for a relay server on this program's loopback host 1: every connection of
// a wave sends a voice-frame header announcing a large block and then most of the block, never the
// rest. With the hello switch each first says a version-2 hello for the game and waits for the
// server's reply (it is admitted then) before its voice. Non-blocking and single-threaded: the caller pumps it
// between the server's updates. It tells which connections the server cut off, and the local port
// of each (the server names its peers by address and port). The payload is one shared block of
// zeros, so that the flood itself holds little memory. With the silent switch each connection is
// admitted and then neither reads nor sends: a peer that stops reading, its receive buffer as
// small as the plan asks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VelmoTest {

class RelayFlood
{
public:
    struct Plan
    {
        uint16_t    iPort           = 0;
        size_t      iConnections    = 700;
        bool        bHello          = false;
        uint32_t    iGameID         = 0;                        // the game the hellos name
        uint32_t    iAnnounced      = 1u << 20;                 // audio bytes the header announces
        uint32_t    iSent           = (1u << 20) - 4096;        // audio bytes sent of them
        bool        bSilent         = false;                    // with bHello: admitted, then never reads nor sends
        int         iReceiveBuffer  = 0;                        // SO_RCVBUF set before the connect (0: the system's)
    };

                RelayFlood          ( )                         { }
               ~RelayFlood          ( )                         { Close(); }
                RelayFlood          ( const RelayFlood & ) = delete;
    RelayFlood &operator=           ( const RelayFlood & ) = delete;

    // A wave: its connections started (the last wave's closed first); false when a socket cannot be made
    bool        Open                ( const Plan &o );
    // Waits at most the time for the sockets, then moves each connection on by a piece
    void        Pump                ( int iMilliseconds );
    // Every connection sent all it would or was cut off
    bool        IsSettled           ( ) const;
    size_t      CountCutOff         ( ) const;                  // closed or reset by the server
    size_t      CountHolding        ( ) const;                  // sent all it would, still open
    size_t      CountAdmitted       ( ) const;                  // its hello was answered
    uint64_t    GetBytesSent        ( ) const                   { return iBytesSent; }    // by this wave
    std::vector<uint16_t> GetLocalPorts( ) const;
    std::vector<uint32_t> GetUserIDs( ) const;                  // the ids the server gave the admitted connections
    void        Close               ( );                        // every socket of the wave

private:
    enum Stage { kConnecting, kAwaitingReply, kSending, kHolding, kCutOff };
    struct Peer
    {
        int         iSocket     = -1;
        Stage       eStage      = kConnecting;
        uint64_t    iOffset     = 0;                            // into the voice frame
        uint32_t    iSender     = 40;
        uint16_t    iLocalPort  = 0;
        bool        bAdmitted   = false;
        std::vector<uint8_t> aReceived;
    };
    void        Connected           ( Peer &p );
    void        Read                ( Peer &p );
    void        Write               ( Peer &p );
    void        CutOff              ( Peer &p );

    Plan        oPlan;
    std::vector<Peer> aPeers;
    std::vector<uint8_t> aZeros;                                // the shared payload piece
    uint64_t    iBytesSent          = 0;
};

} // namespace VelmoTest
