#pragma once

#include "rendix/Decoder.h"
#include "rendix/Pacer.h"
#include "rendix/Screen.h"
#include "rendix/SourceBuffer.h"
#include "streamformat/Input.h"

#include <Rendix.h>
#include <wpx.h>

namespace rendix {

template <class Function, class User>
struct Callback
{
    Function function = nullptr;
    User user{};
};

struct Callbacks
{
    Callback<Rndx_DecodeCallBack, int32_t> decode;
    Callback<Rndx_DrawCallBack, int32_t> draw;
    Callback<Rndx_DisplayCallBack, void*> display;
    Callback<Rndx_EncTypeChangeCallBack, int32_t> encodingChange;
    Callback<Rndx_FileEndCallBack, void*> fileEnd;
    Callback<Rndx_FileRefCallBack, void*> fileReady;
};

// An open file. Once it is open, only the port's thread touches the input.
struct File
{
    streamformat::Input input;
    Millis length{0};
    std::optional<Millis> start; // on the wall clock
};

// The picture that was shown last.
struct Shown
{
    Picture picture;
    Millis position{0};
    std::optional<Millis> time; // on the wall clock
    uint32_t frameRate = 0;
};

// What the callers of a port and its thread share. `changed` tells the thread of every change.
struct PortState
{
    static constexpr uint32_t kDefaultMaxBacklog = 10;

    explicit PortState(int portNumber) : number(portNumber) {}

    const int number;
    WPX_Mutex lock;
    WPX_Condition changed;

    // At most one of these is open.
    std::optional<SourceBuffer> stream GUARDED_BY(lock);
    std::shared_ptr<File> file GUARDED_BY(lock);

    streamformat::Cipher cipher GUARDED_BY(lock);
    bool paced GUARDED_BY(lock) = false;
    uint32_t maxBacklog GUARDED_BY(lock) = kDefaultMaxBacklog;
    Regions regions GUARDED_BY(lock);
    Callbacks callbacks GUARDED_BY(lock);

    bool paused GUARDED_BY(lock) = false;
    int steps GUARDED_BY(lock) = 0; // pictures to show although paused
    int speed GUARDED_BY(lock) = 0; // a power of two
    Pacer pacer GUARDED_BY(lock);
    bool redraw GUARDED_BY(lock) = false;
    std::optional<Millis> seek GUARDED_BY(lock);
    uint64_t resets GUARDED_BY(lock) = 0; // counts the seeks and resets, which make a frame under way stale

    bool audible GUARDED_BY(lock) = false;
    uint16_t volume GUARDED_BY(lock) = UINT16_MAX;

    Shown shown GUARDED_BY(lock);
};

} // namespace rendix
