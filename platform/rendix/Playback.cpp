#include "rendix/Playback.h"

#include <cmath>

namespace rendix {
namespace {

constexpr size_t kStackSize = 0x200000;
constexpr double kIntervalSmoothing = 8;

bool HaveSameEncoding(const AVFrame& a, const AVFrame& b)
{
    return a.width == b.width && a.height == b.height && a.format == b.format;
}

} // namespace

Playback::Playback(std::shared_ptr<PortState> port, std::shared_ptr<File> file)
    : m_port(std::move(port)), m_file(std::move(file))
{}

std::shared_ptr<Playback> Playback::Start(const std::shared_ptr<PortState>& port, std::shared_ptr<File> file)
{
    using Reference = std::shared_ptr<Playback>;
    auto playback = std::make_shared<Playback>(port, std::move(file));
    auto reference = std::make_unique<Reference>(playback);
    const auto run = [](void* argument) {
        (*std::unique_ptr<Reference>(static_cast<Reference*>(argument)))->Run();
    };
    playback->m_thread = WPX_Thread_Create(run, reference.get(), kStackSize, "rendix");
    if (!playback->m_thread)
        return nullptr;
    std::ignore = reference.release();
    return playback;
}

void Playback::Cancel()
{
    m_cancelled = true;
    m_port->changed.NotifyAll();
    m_screen.Interrupt();
}

void Playback::Join()
{
    WPX_Thread_Wait(m_thread);
}

void Playback::Run()
{
    for (Job job = AwaitJob(); job.kind != Job::Quit; job = AwaitJob())
    {
        if (job.resets != std::exchange(m_resets, job.resets))
            m_decoder.Reset();

        if (job.kind == Job::Redraw)
            Draw();
        else if (job.kind == Job::Seek)
            SeekFile(job.sample.position);
        else if (job.kind == Job::ReadFile)
            ReadFile();
        else if (job.kind == Job::Play)
            Play(job);
        else
            EndFile(job);
    }
}

Playback::Job Playback::AwaitJob()
{
    PortState& port = *m_port;
    WPX_Guard guard(&port.lock);
    while (!m_cancelled)
    {
        auto wakeUp = WPX_Clock::time_point::max();
        if (auto job = NextJob(port, wakeUp))
        {
            job->resets = port.resets;
            return *job;
        }
        port.changed.WaitUntil(port.lock, wakeUp);
    }
    return {Job::Quit};
}

std::optional<Playback::Job> Playback::NextJob(PortState& port, WPX_Clock::time_point& wakeUp)
{
    if (std::exchange(port.redraw, false))
        return Job{Job::Redraw};
    if (const auto position = std::exchange(port.seek, std::nullopt))
        return Job{Job::Seek, {.position = *position}};
    if (m_file && !m_fileSample && !m_fileExhausted)
        return Job{Job::ReadFile};
    if (m_fileEnded || (port.paused && port.steps == 0))
        return std::nullopt;
    if (m_fileExhausted)
        return Job{Job::EndFile};

    const Sample* sample = m_file ? &*m_fileSample : port.stream->Front();
    if (!sample)
    {
        port.pacer.NoteStarved();
        return std::nullopt;
    }

    // A file's sound may lie well ahead of its pictures, and must not hold them up; it goes with them.
    const bool waits =
        (m_file ? sample->frame.IsVideo() : port.paced) && !port.paused && sample->position >= m_hiddenBefore;
    if (waits)
    {
        wakeUp = port.pacer.Due(sample->position, port.speed);
        if (wakeUp > WPX_Clock::now())
            return std::nullopt;
    }
    return Job{Job::Play, *sample};
}

void Playback::SeekFile(Millis position)
{
    m_fileExhausted = !m_file->input.Seek(position);
    m_fileEnded = false;
    m_fileSample.reset();
    m_hiddenBefore = position;
    m_lastPosition.reset();
}

void Playback::ReadFile()
{
    auto frame = m_file->input.Read();
    m_fileExhausted = !frame;
    if (!frame)
        return;

    const auto stamp = m_file->input.LastStamp();
    const Millis position = std::exchange(frame->time, stamp ? stamp->time : Millis(0));
    m_fileSample = {.frame = std::move(*frame), .position = position, .timed = stamp.has_value()};
}

void Playback::Play(const Job& job)
{
    const Sample& sample = job.sample;
    m_fileSample.reset();
    if (sample.frame.IsVideo())
    {
        if (const auto last = std::exchange(m_lastPosition, sample.position))
        {
            const auto interval = static_cast<double>((sample.position - *last).count());
            m_meanInterval += (interval - m_meanInterval) / (m_meanInterval > 0 ? kIntervalSmoothing : 1);
        }
        m_clockOffset = sample.timed ? std::optional(sample.frame.time - sample.position) : std::nullopt;
        m_decoder.Send(*sample.frame.payload, sample.position + sample.frame.displayDelay);
        ShowDecoded(job);
    }
    else
    {
        PlaySound(sample);
    }

    PortState& port = *m_port;
    WPX_Guard guard(&port.lock);
    if (!m_file && IsCurrent(port, job))
        port.stream->Pop();
}

void Playback::PlaySound(const Sample& sample)
{
    PortState& port = *m_port;
    WPX_Guard guard(&port.lock);
    const bool audible = port.audible;
    const bool atNormalPace = port.speed == 0 && !port.paused && sample.position >= m_hiddenBefore;
    const uint16_t volume = port.volume;
    guard.Release();

    if (!audible)
        m_speaker.reset();
    else if (atNormalPace)
        (m_speaker ? *m_speaker : m_speaker.emplace()).Play(*sample.frame.payload, volume);
}

void Playback::EndFile(const Job& job)
{
    m_decoder.Drain();
    ShowDecoded(job);
    m_fileEnded = true;

    PortState& port = *m_port;
    WPX_Guard guard(&port.lock);
    const auto callback = port.callbacks.fileEnd;
    port.steps = IsCurrent(port, job) ? 0 : port.steps;
    if (!IsCurrent(port, job) || !callback.function)
        return;
    guard.Release();
    callback.function(port.number, callback.user);
}

void Playback::ShowDecoded(const Job& job)
{
    while (auto picture = m_decoder.Receive())
    {
        // Of the pictures before the target of a seek, the last is the one that stands at that moment.
        const Millis end = Millis(picture->pts + std::llround(m_meanInterval));
        if (picture->pts >= m_hiddenBefore.count() || end > m_hiddenBefore || job.kind == Job::EndFile)
            Show(std::move(picture), job);
    }
}

void Playback::Show(const Picture& picture, const Job& job)
{
    PortState& port = *m_port;
    const Millis position(picture->pts);
    WPX_Guard guard(&port.lock);
    if (!IsCurrent(port, job))
        return;
    const bool encodingChanged = port.shown.picture && !HaveSameEncoding(*port.shown.picture, *picture);
    const bool isBehind = !m_file && !port.paced && port.stream->Pictures() > port.maxBacklog;
    const bool mustDraw = !isBehind || !port.shown.picture || port.paused || picture->key_frame;
    port.shown = {picture, position, m_clockOffset ? std::optional(*m_clockOffset + position) : std::nullopt,
                  m_meanInterval > 0 ? static_cast<uint32_t>(std::lround(std::milli::den / m_meanInterval))
                                     : 0};
    port.steps = std::max(port.steps - 1, 0);
    guard.Release();

    const Rndx_FrameInfo info{picture->width, picture->height, static_cast<int32_t>(position.count()),
                              RNDX_FRAME_YUV};
    const int size = picture->linesize[0] * picture->height;
    if (const auto change = CurrentCallbacks().encodingChange; encodingChanged && change.function)
        change.function(port.number, change.user);
    if (const auto decode = CurrentCallbacks().decode; decode.function)
        decode.function(port.number, picture->data[0], size, &info, decode.user, 0);
    if (mustDraw)
        Draw();
    if (const auto display = CurrentCallbacks().display; display.function)
    {
        const Rndx_DisplayInfo shown{port.number,  picture->data[0], size,       info.nWidth,
                                     info.nHeight, info.nStamp,      info.nType, display.user};
        display.function(&shown);
    }
}

void Playback::Draw()
{
    PortState& port = *m_port;
    WPX_Guard guard(&port.lock);
    const Picture picture = port.shown.picture;
    const Regions regions = port.regions;
    guard.Release();
    if (!picture)
        return;

    m_screen.Draw(*picture, regions);
    if (const auto draw = CurrentCallbacks().draw; draw.function)
        draw.function(port.number, regions.front().window, draw.user);
}

bool Playback::IsCurrent(const PortState& port, const Job& job) const
{
    return !m_cancelled && port.resets == job.resets;
}

Callbacks Playback::CurrentCallbacks() const
{
    PortState& port = *m_port;
    WPX_Guard guard(&port.lock);
    return m_cancelled ? Callbacks{} : port.callbacks;
}

} // namespace rendix
