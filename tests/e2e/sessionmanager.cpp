// A stand-in for the desktop's session manager (XSMP, as xfce4-session or
// ksmserver speak it), for one client. It prints the address to put in
// SESSION_MANAGER, then "registered" when the client has joined. A line
// "logout" on its input ends the session as a logout does: save-yourself of
// both kinds with shutdown and any interaction (which it grants at once),
// then die once the client has saved. It prints "saved", then "closed" when the client has
// gone, and exits.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {
// Serves session management from a single thread, with one poll loop in main. Each pass reads the
// input, accepts new connections, then lets the ICE library process messages on the older ones,
// which calls the callbacks that newClient filled in. Callbacks and loop share two variables:
// g_client, set on registration and needed for a logout, and g_closed, which ends the loop. A
// logout runs from SmsSaveYourself through saveYourselfDone and SmsDie to closeConnection.
SmsConn g_client = nullptr;
bool g_closed = false;

// Output to a pipe is buffered in blocks; without the flush a reader waiting for the line would
// not get it in time.
void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// The previous ID belongs to this callback, hence the free; it is null for a new client. Any
// earlier ID is accepted but replaced by a fresh one.
Status registerClient(SmsConn conn, SmPointer, char* previousId)
{
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    g_client = conn;
    say("registered");
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }
void interactDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    if (cancelShutdown)
        say("cancelled");
}
// Does nothing, but fills its slot so that a client asking for a save finds a callback.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 waits for other clients to finish saving; with one client it can be granted at once.
void saveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }
// The success flag is ignored, so "saved" means that the client has answered, whatever the result.
void saveYourselfDone(SmsConn conn, SmPointer, Bool)
{
    say("saved");
    SmsDie(conn);
}
// SmsCleanUp frees conn, which g_client may still point to; g_closed ends the loop before input
// could use it again.
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    g_closed = true;
}
// The callback owns the properties and the array that holds them; nothing is kept, so
// getProperties returns none.
void setProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

// The mask must name each callback set here, and a nonzero result accepts the client.
Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
{
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Without an ICE authority file the client proposes no authentication: let it in.
Bool anyHost(char*) { return True; }
} // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("quillery-test", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    char* ids = IceComposeNetworkIdList(count, listeners);
    say(ids);
    std::free(ids);

    std::vector<IceConn> connections;
    std::string input;
    while (!g_closed) {
        // Rebuilt on each pass in a fixed order: input, listeners, connections. With two listeners
        // the first connection is at index 3.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 30000) <= 0)
            return 2; // nothing for half a minute: the test has gone
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            // A read may end inside a line, so the pieces are collected: "log" and then "out\n"
            // still count.
            input.append(buffer, std::size_t(n));
            if (input.find("logout\n") != std::string::npos && g_client) {
                input.clear();
                SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleAny, False);
            }
        }
        // Connections accepted below have no entry in fds yet. With two listeners and one known
        // connection fds ends at index 3, and a new one would be looked up at 4.
        const std::size_t known = connections.size();
        for (int i = 0; i < count; ++i) {
            if (!(fds[1 + i].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            IceConn c = IceAcceptConnection(listeners[i], &status);
            if (!c)
                continue;
            // Accepting only starts the ICE handshake, which needs messages processed until the
            // status changes. After ten silent seconds or an I/O error the connection is closed
            // below.
            while (IceConnectionStatus(c) == IceConnectPending) {
                pollfd p{IceConnectionNumber(c), POLLIN, 0};
                if (::poll(&p, 1, 10000) <= 0 || IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError)
                    break;
            }
            if (IceConnectionStatus(c) == IceConnectAccepted)
                connections.push_back(c);
            else
                IceCloseConnection(c);
        }
        for (std::size_t i = 0; i < known; ++i) {
            if (!(fds[1 + std::size_t(count) + i].revents & (POLLIN | POLLHUP)))
                continue;
            const IceProcessMessagesStatus s = IceProcessMessages(connections[i], nullptr, nullptr);
            if (s == IceProcessMessagesIOError) {
                // The peer can no longer answer, so the connection is closed without negotiating.
                IceSetShutdownNegotiation(connections[i], False);
                IceCloseConnection(connections[i]);
                g_closed = true;
            } else if (s == IceProcessMessagesConnectionClosed) {
                // Here the library has already closed the connection, so it must not be closed
                // again.
                g_closed = true;
            }
        }
    }
    say("closed");
    IceFreeListenObjs(count, listeners);
    return 0;
}
