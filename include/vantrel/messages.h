/* The types of the messages that Vantrel hands to the host's message handler. A message also carries a
 * session, an error and a text.
 *
 * The error means something only in a type that reports a failure, where it is a code of errors.h unless the
 * type says otherwise, and in a type that says what its error holds. Every other message carries 0 or the
 * sending thread's last error as it stood, which can be the code of an earlier failure that has nothing to do
 * with this one. Ignore it there.
 *
 * Where a type, or the function of vantrel.h that it answers, says what its text holds, it holds that; else
 * the text is empty, or a short label for the log, such as "Play Stop" or "auth failed". */
#ifndef VANTREL_MESSAGES_H
#define VANTREL_MESSAGES_H

/* Plays. The session is the session index. */
enum
{
    /* The play has failed or broken off; the host stops it. The one that follows the fourth try of a
     * reconnect carries the error 0. With QV_ERROR_CAS_960 it can also come from the stream of a cache
     * download (see QV_SetNextRecordInfo), and then its session is -1. */
    QV_MSG_PLAY_EXCEPTION = 0,
    /* The stream was lost, and a try to get it back starts. */
    QV_MSG_PLAY_RECONNECTING = 1,
    /* That try has failed; another one may follow. */
    QV_MSG_PLAY_RECONNECT_FAILED = 2,
    /* The stream runs. The text is the route's number, in decimal: 5 direct in the LAN, 6 direct to the
     * device's Internet address, 7 P2P, 8 the relay, 9 cloud storage, 10 a pre-connection, 11 reverse direct,
     * 12 any other. It is empty when a cloud replay has been moved. */
    QV_MSG_PLAY_STARTED = 3,
    /* The play has stopped, and none of its data or display callbacks runs any more. It follows each stop,
     * and also the end of a play that ends by itself: a playback or cloud replay with a window, after
     * QV_MSG_PLAYBACK_ENDED or QV_MSG_PLAYBACK_ENDED_EARLY, and a local file, after QV_MSG_FILE_ENDED (see
     * "How a play ends" in vantrel.h). */
    QV_MSG_PLAY_STOPPED = 4,
    /* A playback or cloud replay with a window has ended by itself, and QV_MSG_PLAY_STOPPED follows; one
     * without a window sends neither. Over P2P a playback with a window sends it also at a recording's end
     * mark (QV_DATA_END), and then goes on until the host stops it. The text is empty, or a JSON object with
     * "LastOSDTime". */
    QV_MSG_PLAYBACK_ENDED = 5,
    /* A local file has been played to its end. */
    QV_MSG_FILE_ENDED = 27,
    /* At a recording's end mark (QV_DATA_END), the last picture shown by a playback with a window was 3
     * seconds or more before the end of the playback's range; over P2P such a mark gives
     * QV_MSG_PLAYBACK_ENDED instead. The end of all that such a playback asked for (QV_DATA_FINAL_END)
     * gives QV_MSG_PLAYBACK_ENDED with an empty text, however far its range runs past the recording. */
    QV_MSG_PLAYBACK_ENDED_EARLY = 28,
    /* A local file is open. The error field holds its length in seconds. */
    QV_MSG_FILE_OPENED = 34,
    /* The relay's time limit stopped the play. The error field holds the limit in seconds. It comes again for
     * each packet that arrives before the stop has taken effect. */
    QV_MSG_RELAY_TIME_LIMIT = 50,
    /* An older device was found in the LAN, or its password passed the test. */
    QV_MSG_DEVICE_IN_LAN = 60,
    /* A running cloud replay could not be moved to the given offset. */
    QV_MSG_CLOUD_SEEK_FAILED = 61,
    /* The key of an encrypted stream was accepted, or found in the key store. */
    QV_MSG_KEY_RESOLVED = 70,
    /* A step of starting a play, named by the text. */
    QV_MSG_PLAY_PROGRESS = 90,
    /* The stream of a playback without a window could not be resumed. */
    QV_MSG_RESUME_FAILED = 98,
    /* A request for a record cover, or its link, has failed. Where QV_GetlocalRecordCoverEx finds no link,
     * the error is the calling thread's last error as it stood. */
    QV_MSG_COVER_FAILED = 200,
    /* The device did not answer a seek. */
    QV_MSG_SEEK_TIMEOUT = 203
};

/* Notices of a play's transport. The session is the session index, or -1 for the stream of a cache download
 * (see QV_SetNextRecordInfo). */
enum
{
    /* The cloud access client's message 10030, with its error id. */
    QV_MSG_CAS_NOTICE_10030 = 100,
    /* The cloud access client's statistics for step 13 of a link, with its error id. */
    QV_MSG_CAS_STAGE_13 = 106,
    /* The cloud access client's message 10020, with its error id. */
    QV_MSG_CAS_NOTICE_10020 = 115,
    /* The relay got no stream from the device for 15 seconds. */
    QV_MSG_RELAY_STREAM_TIMEOUT = 201,
    /* The device closed its connection to the relay. */
    QV_MSG_RELAY_DEVICE_CLOSED = 202
};

/* Reports. The text is a JSON object, and the session is the session index. */
enum
{
    /* How an attempt to fetch a live stream went. The error is 0, or the code of an attempt that failed. */
    QV_MSG_PREVIEW_REPORT = 91,
    /* How an attempt to fetch a playback, or a cache download, went. The error is 0, or the code of an
     * attempt that failed. */
    QV_MSG_PLAYBACK_REPORT = 92,
    /* How a series of attempts at a P2P pre-connection went. The error is 0. The text's "r" is 0 when the
     * series ended with the link standing, and else the code of its failure, which QV_StartPreConnection
     * fails with. */
    QV_MSG_PRECONNECTION_REPORT = 97,
    /* A preview has moved from the relay to P2P. The error is 0. */
    QV_MSG_SWITCH_REPORT = 99,
    /* The client's NAT type is known, or has changed. The session and the error are 0. */
    QV_MSG_NAT_REPORT = 101
};

/* Downloads and uploads. The session is the slot that the start returned, or the session index for a
 * download through a play session. */
enum
{
    /* The download has started. */
    QV_MSG_DOWNLOAD_STARTED = 13,
    /* The file is complete or was there already, or the download was stopped. */
    QV_MSG_DOWNLOAD_ENDED = 14,
    /* The download has failed. The error is 0 where the answer to a URL announces no length, and where the
     * stream of an encrypted recording in cloud storage breaks off. */
    QV_MSG_DOWNLOAD_FAILED = 15,
    /* The data is stored. The text is its file id. */
    QV_MSG_UPLOAD_DONE = 62,
    /* The upload has failed, or QV_FiniLib has stopped it, which gives the error 0. */
    QV_MSG_UPLOAD_FAILED = 63,
    /* A play session's download is closed: by QV_StopDownloadCloudFile_V17, before each range, and by a free.
     * QV_Stop and QV_Stop_V17 close it without this message. */
    QV_MSG_DOWNLOAD_STOPPED = 108
};

/* Record searches. The session is the session index. */
enum
{
    /* One page of a search by time. The text is an XML "FileList" document. The error is 1 when the device
     * flagged its answer behind the page as the last, else 0; "BeFinish" tells when the search is done. */
    QV_MSG_SEARCH_PAGE = 20,
    /* A search by time has failed. */
    QV_MSG_SEARCH_FAILED = 22,
    /* The days of a month that hold recordings. The text is a JSON object. */
    QV_MSG_MONTH_SEARCH_DONE = 44,
    /* A search by month has failed. */
    QV_MSG_MONTH_SEARCH_FAILED = 45
};

/* Voice talk. The session is the window id that was given to QV_StartVoiceTalk_V17, or, where a second start
 * overtakes the first, the second one's. */
enum
{
    /* The talk runs. The text holds its statistics as JSON. */
    QV_MSG_TALK_STARTED = 16,
    /* The talk has stopped. When the talk client ended it with a code, the error is QV_ERROR_BASE_TALK plus
     * that code. */
    QV_MSG_TALK_STOPPED = 17,
    /* The talk, or one step of its start, has failed. Where the talk server or the audio failed, the text
     * holds the statistics as JSON, as for QV_MSG_TALK_STARTED; else it is empty. */
    QV_MSG_TALK_FAILED = 18
};

/* Device commands. The session is the operation id that the command returned. */
enum
{
    /* The device is armed or disarmed. */
    QV_MSG_DEFENCE_DONE = 23,
    /* Arming or disarming has failed. */
    QV_MSG_DEFENCE_FAILED = 24,
    /* The device has accepted the format; ask for its progress from now on. */
    QV_MSG_FORMAT_STARTED = 25,
    /* The format could not be sent, or went wrong later. */
    QV_MSG_FORMAT_FAILED = 26,
    /* The storage medium failed during the format. */
    QV_MSG_FORMAT_MEDIUM_ERROR = 31,
    /* The format was refused: no medium, a format running already, or another reason. */
    QV_MSG_FORMAT_REFUSED = 32,
    /* The device has started its firmware upgrade. */
    QV_MSG_UPGRADE_DONE = 36,
    /* The firmware upgrade could not be started. */
    QV_MSG_UPGRADE_FAILED = 37,
    /* The alarm sound is set. */
    QV_MSG_ALARM_SOUND_DONE = 38,
    /* The alarm sound could not be set. */
    QV_MSG_ALARM_SOUND_FAILED = 39,
    /* The indicator light configuration. The text is a JSON object. */
    QV_MSG_GET_LIGHT_DONE = 40,
    /* The indicator light configuration could not be read. */
    QV_MSG_GET_LIGHT_FAILED = 41,
    /* The indicator light configuration is written. */
    QV_MSG_SET_LIGHT_DONE = 42,
    /* The indicator light configuration could not be written. */
    QV_MSG_SET_LIGHT_FAILED = 43,
    /* The pan, tilt or zoom command was carried out. */
    QV_MSG_PTZ_DONE = 46,
    /* The pan, tilt or zoom command has failed. */
    QV_MSG_PTZ_FAILED = 47,
    /* The preset command was carried out. */
    QV_MSG_PRESET_DONE = 48,
    /* The preset command has failed. */
    QV_MSG_PRESET_FAILED = 49,
    /* The image display command was carried out. */
    QV_MSG_DISPLAY_DONE = 51,
    /* The image display command has failed. */
    QV_MSG_DISPLAY_FAILED = 52,
    /* The device's switch is set. */
    QV_MSG_SWITCH_ENABLE_DONE = 53,
    /* The device's switch could not be set. */
    QV_MSG_SWITCH_ENABLE_FAILED = 54,
    /* Follows the failure of a command. The text holds the details as JSON. */
    QV_MSG_COMMAND_ERROR_REPORT = 93
};

#endif
