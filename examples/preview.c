/* A complete host: shows a camera for a few seconds, records it and takes a snapshot. The preview starts on
 * the relay, which answers first, and the library moves it to P2P without losing a picture.
 *
 *     preview FOLDER      writes FOLDER/recording.mp4 and FOLDER/snapshot.jpg
 */
#define _POSIX_C_SOURCE 200809L

#include "window.h"

#include <vantrel/vantrel.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* How QV_MSG_PLAY_STARTED names the relay. */
static const char kRelayRoute[] = "8";

/* A real host gets these from its account service. */
static const char kClientId[] = "demo-client";
static const char kDevice[] =
    "{\"Serial\": \"DEMO00001\", \"Channel\": 1, \"IsEncrypt\": false, \"OldP2PSwitch\": 1}";
static const char kServers[] =
    "{\"vtmIP\": \"192.0.2.1\", \"vtmPort\": 8554, \"casIP\": \"192.0.2.2\", \"casPort\": 6500}";

enum
{
    kPreviewSeconds = 2,
    kPatienceSeconds = 60,
    kPathSize = 4096
};

/* The callbacks run on the library's threads, and tell the main thread what has happened. */
enum
{
    kStarted = 1,
    kDisplayed = 2,
    kStopped = 4,
    kFailed = 8,
    kMoved = 16
};
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_changed = PTHREAD_COND_INITIALIZER;
static int g_events;

static void Raise(int event)
{
    pthread_mutex_lock(&g_lock);
    g_events |= event;
    pthread_cond_broadcast(&g_changed);
    pthread_mutex_unlock(&g_lock);
}

/* False when the play has failed, or the event takes too long. */
static bool Await(int event, const char* what)
{
    const struct timespec deadline = {time(NULL) + kPatienceSeconds, 0};
    pthread_mutex_lock(&g_lock);
    while (!(g_events & (event | kFailed)) && pthread_cond_timedwait(&g_changed, &g_lock, &deadline) == 0)
        continue;
    const bool happened = (g_events & (event | kFailed)) == event;
    pthread_mutex_unlock(&g_lock);
    if (!happened)
        fprintf(stderr, "Gave up waiting for %s.\n", what);
    return happened;
}

static void OnMessage(int session, int type, int error, const char* text, void* user)
{
    (void)session;
    (void)user;
    switch (type)
    {
    case QV_MSG_PLAY_PROGRESS:
        printf("  %s\n", text);
        break;
    case QV_MSG_PLAY_STARTED:
        if (strcmp(text, kRelayRoute) == 0)
            printf("The preview runs, on the relay.\n");
        else
            printf("The preview runs, on route %s.\n", text);
        Raise(kStarted);
        break;
    case QV_MSG_SWITCH_REPORT:
        printf("The preview has moved from the relay to P2P.\n");
        Raise(kMoved);
        break;
    case QV_MSG_PREVIEW_REPORT:
        printf("  A report on the attempt has come, with error %d.\n", error);
        break;
    case QV_MSG_PLAY_EXCEPTION:
        printf("The preview has failed with error %d.\n", error);
        Raise(kFailed);
        break;
    case QV_MSG_PLAY_RECONNECTING:
        printf("The stream is lost; trying to get it back.\n");
        break;
    case QV_MSG_PLAY_RECONNECT_FAILED:
        printf("That try has failed with error %d.\n", error);
        break;
    case QV_MSG_PLAY_STOPPED:
        printf("The preview has stopped.\n");
        Raise(kStopped);
        break;
    default:
        printf("Message %d, with error %d: %s\n", type, error, text);
    }
}

static void OnFirstPicture(int session, const char* buffer, int size, int width, int height, int64_t stamp,
                           int type, void* user)
{
    (void)session, (void)buffer, (void)size, (void)width, (void)height, (void)stamp, (void)type, (void)user;
    Raise(kDisplayed);
}

/* The relay wants a token for every stream. The simulated one takes any. */
static int OnTokens(const char* clientId, int count, char* out, void* user)
{
    (void)clientId, (void)count, (void)user;
    snprintf(out, QV_TOKEN_ANSWER_SIZE, "{\"tokenArray\": [\"demo-token\"]}");
    return 0;
}

static bool Check(int result, const char* what)
{
    if (result < 0)
        fprintf(stderr, "%s has failed with error %d.\n", what, QV_GetLastError());
    return result >= 0;
}

static bool Preview(int session, void* window, const char* recording, const char* snapshot)
{
    QV_SetDisplayCallBack(session, OnFirstPicture, NULL);
    if (!Check(QV_Play_V17(session, window, kClientId, QV_PLAY_LIVE, kDevice, kServers, NULL, NULL,
                           QV_ROUTE_AUTO),
               "The play") ||
        !Await(kStarted, "the stream") || !Await(kDisplayed, "the first picture") ||
        !Check(QV_StartSave(session, recording, QV_PACK_MP4), "Starting the recording"))
        return false;

    Await(kMoved, "the move to P2P"); /* without it the preview simply stays on the relay */
    sleep(kPreviewSeconds);

    return Check(QV_JPEGCapture(session, snapshot), "The snapshot") &&
           Check(QV_StopSave(session), "Completing the recording") &&
           Check(QV_Stop_V17(session), "The stop") && Await(kStopped, "the stop");
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
        return EXIT_FAILURE;
    }
    char recording[kPathSize];
    char snapshot[kPathSize];
    snprintf(recording, sizeof recording, "%s/recording.mp4", argv[1]);
    snprintf(snapshot, sizeof snapshot, "%s/snapshot.jpg", argv[1]);

    if (!Check(QV_InitLib(NULL), "Starting the library"))
        return EXIT_FAILURE;
    QV_SetMessageHandler(OnMessage, NULL);
    QV_SetFnGetTokenCallBack(OnTokens, NULL);

    void* window = OpenWindow("Vantrel");
    const int session = QV_AllocSession();
    const bool done = Check(session, "Getting a session") && Preview(session, window, recording, snapshot);

    QV_SetMessageHandler(NULL, NULL); /* freeing a session reports one more stop */
    QV_FreeSession(session);
    QV_FiniLib();
    CloseWindow();

    if (!done)
        return EXIT_FAILURE;
    printf("Recording: %s\nSnapshot:  %s\n", recording, snapshot);
    return EXIT_SUCCESS;
}
