#pragma once

#include "units/PlayerSnapshot.h"

#include <Rendix.h>
#include <wpx.h>

#include <string>

// Makes the cover picture of one local video, by playing it on a port of its own without a window.
class CVideoUtil
{
public:
    // Writes the cover beside the video, which takes the calling thread 2 to 22 seconds. 0; or else the
    // player's error number or -1, and then `coverPath` and any earlier cover stay as they were.
    int GetCorverFormLocalVideo(const std::string& videoPath, std::string& coverPath);

private:
    int CaptureCover(int port, const std::string& videoPath, JpegPicture& cover);
    int CaptureFromOpenFile(int port, JpegPicture& cover);
    static void DecodeCallBack(int port, const uint8_t* data, int size, const Rndx_FrameInfo* info,
                               int32_t user, int32_t reserved);

    WPX_Event m_frameSeen;
};
