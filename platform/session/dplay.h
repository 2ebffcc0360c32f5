// Peer-to-peer session service: the interfaces, records, flags, system
// messages and result codes the session component works with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/guid.h"

namespace kordalt::dplay {

using HRESULT = int32_t;
using DPID = uint32_t;

using GUID = TGUID;
// Compares with a value-initialized GUID, so it is true for any GUID left at its `{}` default.
inline bool IsNullGuid(const GUID& g) { return g == GUID{}; }

// Result codes.
constexpr HRESULT MakeError(uint32_t code) { return static_cast<HRESULT>(code); }
// Success is zero. Every error code below has its high bit set, so once MakeError casts it to the
// signed HRESULT it is negative, and a result below zero marks a failure.
constexpr HRESULT DP_OK = 0;
constexpr HRESULT DPERR_ACCESSDENIED = MakeError(0x8877000A);  // another node's player
constexpr HRESULT DPERR_BUFFERTOOSMALL = MakeError(0x8877001E);
constexpr HRESULT DPERR_USERCANCEL = MakeError(0x88770118);
constexpr HRESULT DPERR_CANCELLED = MakeError(0x887701A4);
constexpr HRESULT DPERR_ALREADYINITIALIZED = MakeError(0x88770201);
constexpr HRESULT DPERR_INVALIDPARAMS = MakeError(0x88770202);
constexpr HRESULT DPERR_INVALIDFLAGS = MakeError(0x88770203);
constexpr HRESULT DPERR_INVALIDPLAYER = MakeError(0x88770204);
constexpr HRESULT DPERR_NOCONNECTION = MakeError(0x88770205);  // no provider bound
constexpr HRESULT DPERR_NOSESSIONS = MakeError(0x88770206);    // no session open
constexpr HRESULT DPERR_NOMESSAGES = MakeError(0x88770207);
constexpr HRESULT DPERR_NONEWPLAYERS = MakeError(0x88770208);  // session full
constexpr HRESULT DPERR_CANTCREATEPLAYER = MakeError(0x88770209);
constexpr HRESULT DPERR_CONNECTIONLOST = MakeError(0x8877020A);
constexpr HRESULT DPERR_UNSUPPORTED = MakeError(0x8877020B);
constexpr HRESULT DPERR_NOINTERFACE = MakeError(0x8877020C);
constexpr HRESULT DPERR_NOTLOBBIED = MakeError(0x8877020D);
constexpr HRESULT DPERR_CANTCREATESESSION = MakeError(0x8877020E);  // address in use
constexpr HRESULT DPERR_TIMEOUT = MakeError(0x8877020F);

// Flags.
constexpr uint32_t DPSESSION_MIGRATEHOST = 0x4;
constexpr uint32_t DPSESSION_KEEPALIVE = 0x40;
constexpr uint32_t DPSESSION_DIRECTPLAYPROTOCOL = 0x2000;
// The in-memory Open takes exactly one of these two values as dwFlags; any other value, both bits
// together included, gives DPERR_INVALIDFLAGS.
constexpr uint32_t DPOPEN_JOIN = 1;
constexpr uint32_t DPOPEN_CREATE = 2;
// With this flag the in-memory EnumSessions leaves out sessions whose member count has reached a
// nonzero dwMaxPlayers; any other flag bit is refused.
constexpr uint32_t DPENUMSESSIONS_AVAILABLE = 1;
// Passed with a null description once after each full pass over the sessions; a callback that
// returns true starts another pass.
constexpr uint32_t DPESC_TIMEDOUT = 1;
// Leaves the caller's own local player out of EnumPlayers; it is the only flag EnumPlayers
// accepts.
constexpr uint32_t DPENUMPLAYERS_REMOTE = 0x10;
// The only flag Send accepts. It changes nothing in the in-memory service, where each message goes
// straight into the receiver's queue.
constexpr uint32_t DPSEND_GUARANTEED = 1;
// SendEx refuses this flag with DPERR_UNSUPPORTED, so no DPMSG_SENDCOMPLETE follows a send.
constexpr uint32_t DPSEND_ASYNC = 0x200;
constexpr uint32_t DPRECEIVE_ALL = 1;
constexpr uint32_t DPRECEIVE_PEEK = 8;  // the message stays queued
// The in-memory GetCaps clears every flag, so this bit does not appear there.
constexpr uint32_t DPCAPS_ASYNCSUPPORTED = 0x10000;
constexpr uint32_t DPPLAYERTYPE_PLAYER = 1;
// Given to an EnumPlayers callback: the player is on the session's host.
constexpr uint32_t DPPLAYER_SESSIONHOST = 1;
// Both ids are zero, and the position decides the meaning: as a sender it marks a system message,
// as Send's receiver it means every player but the sender. Send refuses 0 as idFrom.
constexpr DPID DPID_SYSMSG = 0;
constexpr DPID DPID_ALLPLAYERS = 0;

// System message types (the first word of a message from DPID_SYSMSG).
constexpr uint32_t DPSYS_CREATEPLAYERORGROUP = 3;
constexpr uint32_t DPSYS_DESTROYPLAYERORGROUP = 5;
constexpr uint32_t DPSYS_SESSIONLOST = 0x31;
constexpr uint32_t DPSYS_HOST = 0x101;
constexpr uint32_t DPSYS_SENDCOMPLETE = 0x10D;

// Well-known identifiers.
extern const GUID DPSPGUID_TCPIP;
extern const GUID DPSPGUID_MODEM;
extern const GUID DPAID_ServiceProvider;
extern const GUID DPAID_INet;      // host name or IPv4 text, zero-terminated
extern const GUID DPAID_INetPort;  // 16-bit port
extern const GUID DPAID_Modem;
extern const GUID DPAID_Phone;
extern const GUID IID_IUnknown;
extern const GUID IID_IDirectPlay;
extern const GUID IID_IDirectPlay4A;
extern const GUID IID_IDirectPlayLobby;
extern const GUID IID_IDirectPlayLobby2A;

// Records.
struct DPNAME {
    // The in-memory EnumPlayers fills dwSize with sizeof(DPNAME), passes a null short name for an
    // empty name and leaves the long name null.
    uint32_t dwSize;
    uint32_t dwFlags;
    const char* lpszShortNameA;
    const char* lpszLongNameA;
};

struct DPSESSIONDESC2 {
    uint32_t dwSize;  // sizeof(DPSESSIONDESC2)
    uint32_t dwFlags;
    GUID guidInstance;
    GUID guidApplication;
    uint32_t dwMaxPlayers;  // 0 = no limit
    // The in-memory EnumSessions fills this with the session's player count at the moment of the
    // pass; the stored description's value is not used.
    uint32_t dwCurrentPlayers;
    const char* lpszSessionNameA;
    uint32_t dwReserved1;
    uint32_t dwReserved2;
    uint32_t dwUser1;
    uint32_t dwUser2;
    uint32_t dwUser3;
    uint32_t dwUser4;
};
static_assert(sizeof(DPSESSIONDESC2) == 80);

// GetCaps requires dwSize to equal sizeof(DPCAPS) before writing. In the in-memory service only
// dwSize, dwMaxBufferSize and dwMaxLocalPlayers come back nonzero.
struct DPCAPS {
    uint32_t dwSize;  // sizeof(DPCAPS)
    uint32_t dwFlags;
    uint32_t dwMaxBufferSize;
    uint32_t dwMaxQueueSize;
    uint32_t dwMaxPlayers;
    uint32_t dwHundredBaud;
    uint32_t dwLatency;
    uint32_t dwMaxLocalPlayers;
    uint32_t dwHeaderLength;
    uint32_t dwTimeout;
};
static_assert(sizeof(DPCAPS) == 40);

// One typed part of a compound address: guidDataType says how to read the dwDataSize bytes at
// lpData, for example DPAID_INetPort for a 16-bit port.
struct DPCOMPOUNDADDRESSELEMENT {
    GUID guidDataType;
    uint32_t dwDataSize;
    const void* lpData;
};

// System messages as Receive writes them; name pointers point into the same buffer.
struct DPMSG_GENERIC {
    // Every system message starts with this word. A receiver reads dwType through DPMSG_GENERIC
    // first, and only then treats the buffer as the record its DPSYS_ value names.
    uint32_t dwType;
};
struct DPMSG_CREATEPLAYERORGROUP {
    uint32_t dwType;
    uint32_t dwPlayerType;
    DPID dpId;
    uint32_t dwCurrentPlayers;
    DPNAME dpnName;
};
struct DPMSG_DESTROYPLAYERORGROUP {
    uint32_t dwType;
    uint32_t dwPlayerType;
    DPID dpId;
    DPNAME dpnName;
};
using DPMSG_SESSIONLOST = DPMSG_GENERIC;
using DPMSG_HOST = DPMSG_GENERIC;
struct DPMSG_SENDCOMPLETE {  // never produced: sends are not asynchronous
    uint32_t dwType;
    DPID idFrom;
    DPID idTo;
    uint32_t dwFlags;
    uint32_t dwPriority;
    uint32_t dwTimeout;
    void* lpvContext;
    uint32_t dwMsgID;
    HRESULT hr;
    uint32_t dwSendTime;
};

// Callbacks; a true result continues the enumeration.
using LPDPENUMDPCALLBACKA = bool (*)(const GUID* lpguidSP, const char* lpSPName, uint32_t dwMajorVersion,
                                     uint32_t dwMinorVersion, void* lpContext);
using LPDPENUMSESSIONSCALLBACK2 = bool (*)(const DPSESSIONDESC2* lpThisSD, uint32_t* lpdwTimeOut,
                                           uint32_t dwFlags, void* lpContext);
using LPDPENUMPLAYERSCALLBACK2 = bool (*)(DPID dpId, uint32_t dwPlayerType, const DPNAME* lpName,
                                          uint32_t dwFlags, void* lpContext);
using LPDPENUMADDRESSCALLBACK = bool (*)(const GUID& guidDataType, uint32_t dwDataSize, const void* lpData,
                                         void* lpContext);

// The signalling object given with a local player: set (from the service's
// own thread) whenever a message for that player is queued.
class IDPSignal {
public:
    virtual void Set() = 0;

protected:
    // Protected and not virtual: nothing holding only an IDPSignal* can delete the object, so its
    // lifetime stays with whoever made it.
    ~IDPSignal() = default;
};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& riid, void** ppvObj) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Protected, so an object cannot be deleted through an interface pointer; Release is the way
    // to give it up.
    virtual ~IUnknown() = default;
};

// Adds no methods. IID_IDirectPlay names this type, and IDirectPlay4A derives from it.
class IDirectPlay : public IUnknown {};

class IDirectPlay4A : public IDirectPlay {
public:
    virtual HRESULT InitializeConnection(const void* lpConnection, uint32_t dwFlags) = 0;
    // The in-memory version scans again and again until the callback returns false, so the timeout
    // alone does not end it.
    virtual HRESULT EnumSessions(DPSESSIONDESC2* lpsd, uint32_t dwTimeout,
                                 LPDPENUMSESSIONSCALLBACK2 lpCallback, void* lpContext, uint32_t dwFlags) = 0;
    // Needs a bound connection. With DPOPEN_CREATE the service assigns guidInstance itself; with
    // DPOPEN_JOIN both guidInstance and guidApplication must match an existing session.
    virtual HRESULT Open(DPSESSIONDESC2* lpsd, uint32_t dwFlags) = 0;
    virtual HRESULT Close() = 0;
    // In the in-memory service each object holds at most one local player. hEvent is the signal
    // that is set when a message for that player is queued.
    virtual HRESULT CreatePlayer(DPID* lpidPlayer, const DPNAME* lpPlayerName, IDPSignal* hEvent,
                                 const void* lpData, uint32_t dwDataSize, uint32_t dwFlags) = 0;
    // Only the session's host may destroy another node's player, and doing so cuts that node off;
    // any other caller gets DPERR_ACCESSDENIED.
    virtual HRESULT DestroyPlayer(DPID idPlayer) = 0;
    virtual HRESULT EnumPlayers(const GUID* lpguidInstance, LPDPENUMPLAYERSCALLBACK2 lpCallback,
                                void* lpContext, uint32_t dwFlags) = 0;
    virtual HRESULT GetCaps(DPCAPS* lpDPCaps, uint32_t dwFlags) = 0;
    virtual HRESULT GetPlayerAddress(DPID idPlayer, void* lpData, uint32_t* lpdwDataSize) = 0;
    virtual HRESULT Send(DPID idFrom, DPID idTo, uint32_t dwFlags, const void* lpData,
                         uint32_t dwDataSize) = 0;
    virtual HRESULT SendEx(DPID idFrom, DPID idTo, uint32_t dwFlags, const void* lpData, uint32_t dwDataSize,
                           uint32_t dwPriority, uint32_t dwTimeout, void* lpContext, uint32_t* lpdwMsgID) = 0;
    virtual HRESULT Receive(DPID* lpidFrom, DPID* lpidTo, uint32_t dwFlags, void* lpData,
                            uint32_t* lpdwDataSize) = 0;
};

class IDirectPlayLobby : public IUnknown {};

class IDirectPlayLobby2A : public IDirectPlayLobby {
public:
    virtual HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* lpElements, uint32_t dwElementCount,
                                          void* lpAddress, uint32_t* lpdwAddressSize) = 0;
    virtual HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK lpEnumAddressCallback, const void* lpAddress,
                                uint32_t dwAddressSize, void* lpContext) = 0;
    // There is no lobby launch: always DPERR_NOTLOBBIED.
    virtual HRESULT GetConnectionSettings(uint32_t dwAppID, void* lpData, uint32_t* lpdwDataSize) = 0;
};

}  // namespace kordalt::dplay

// The three entry points, looked up by name in the service library.
extern "C" {
kordalt::dplay::HRESULT DirectPlayCreate(const kordalt::dplay::GUID* lpGUIDSP,
                                         kordalt::dplay::IDirectPlay** lplpDP,
                                         kordalt::dplay::IUnknown* pUnk);
kordalt::dplay::HRESULT DirectPlayEnumerateA(kordalt::dplay::LPDPENUMDPCALLBACKA lpEnumDPCallback,
                                             void* lpContext);
kordalt::dplay::HRESULT DirectPlayLobbyCreateA(const kordalt::dplay::GUID* lpGUIDSP,
                                               kordalt::dplay::IDirectPlayLobby** lplpDPL,
                                               kordalt::dplay::IUnknown* lpUnk, void* lpData,
                                               uint32_t dwDataSize);
}
