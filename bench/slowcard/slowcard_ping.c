// slowcard-ping: asks a window "are you there?" every few milliseconds, as a window manager does with
// _NET_WM_PING, and writes how long each answer took. A Qt window answers from its main thread's
// event loop, so an answer comes late by as long as that thread was away from the loop.
//
// usage: slowcard-ping WINDOW_ID OUT_FILE [INTERVAL_MS]   (WINDOW_ID decimal or 0x hex; DISPLAY set)
// Each line of OUT_FILE: the wall-clock time the ping was sent (ms since 1970), then the ms until its
// answer. On SIGTERM or SIGINT, pings still unanswered are written with the time they have waited
// followed by " unanswered". Without a window manager the answers reach the root window, where this
// program listens: Qt sends them to the clients that select StructureNotify or SubstructureRedirect
// there, others SubstructureNotify; any number of clients may select the two notify masks.
#define _GNU_SOURCE

#include <errno.h>
#include <inttypes.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

enum { kMaxPings = 1 << 20 };

static volatile sig_atomic_t s_stop;

static void onSignal(int signal) {
    (void)signal;
    s_stop = 1;
}

static int64_t wallMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static double monotonicMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return value;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: slowcard-ping WINDOW_ID OUT_FILE [INTERVAL_MS]\n");
        return 2;
    }
    const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
    const double interval = argc > 3 ? atof(argv[3]) : 20.0;
    FILE* out = fopen(argv[2], "w");
    if (out)
        setvbuf(out, NULL, _IOLBF, 0);
    if (!window || interval <= 0 || !out) {
        fprintf(stderr, "slowcard-ping: bad window, interval or output file\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "slowcard-ping: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);

    // Send times by sequence number; answered ones are set to a negative value.
    double* sentAt = calloc(kMaxPings, sizeof *sentAt);
    int64_t* sentWall = calloc(kMaxPings, sizeof *sentWall);
    if (!sentAt || !sentWall)
        return 1;
    uint32_t next = 0;
    double due = monotonicMs();
    while (!s_stop && !xcb_connection_has_error(connection)) {
        if (monotonicMs() >= due && next < kMaxPings) {
            xcb_client_message_event_t message;
            memset(&message, 0, sizeof message);
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] = XCB_CURRENT_TIME;
            message.data.data32[2] = window;
            message.data.data32[3] = next; // returned as it was sent
            sentAt[next] = monotonicMs();
            sentWall[next] = wallMs();
            ++next;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
            xcb_flush(connection);
            due += interval;
            if (due < monotonicMs())
                due = monotonicMs() + interval; // after a pause of this program itself: no burst
        }
        struct pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
        const double wait = due - monotonicMs();
        if (poll(&fd, 1, wait > 0 ? (int)wait + 1 : 0) < 0 && errno != EINTR)
            break;
        for (xcb_generic_event_t* event = xcb_poll_for_event(connection); event;
             event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const xcb_client_message_event_t* answer = (const xcb_client_message_event_t*)event;
                const uint32_t sequence = answer->data.data32[3];
                if (answer->window == root && answer->data.data32[0] == ping &&
                    answer->data.data32[2] == window && sequence < next && sentAt[sequence] >= 0) {
                    fprintf(out, "%" PRId64 " %.1f\n", sentWall[sequence], monotonicMs() - sentAt[sequence]);
                    sentAt[sequence] = -1;
                }
            }
            free(event);
        }
    }
    const double now = monotonicMs();
    for (uint32_t i = 0; i < next; ++i) {
        if (sentAt[i] >= 0)
            fprintf(out, "%" PRId64 " %.1f unanswered\n", sentWall[i], now - sentAt[i]);
    }
    fclose(out);
    xcb_disconnect(connection);
    return 0;
}
