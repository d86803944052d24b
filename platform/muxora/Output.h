#pragma once

#include "streamformat/Frame.h"

#include <functional>
#include <string>

namespace muxora {

// Where the bytes of one container go: to a listener, and to a file if there is one.
class Output
{
public:
    using Listener = std::function<void(streamformat::Bytes)>;

    // Without a path there is no file. Null if the file cannot be created.
    static std::unique_ptr<Output> Create(const char* path, Listener listener);

    explicit Output(Listener listener) : m_listener(std::move(listener)) {}
    ~Output() { Close(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool HasFile() const { return m_file >= 0; }
    bool IsAt(const char* path) const;

    // The listener hears only of what makes the output longer. After one failure every write fails.
    bool Write(streamformat::Bytes bytes);
    void Seek(uint64_t position) { m_position = position; }

    // False if anything could not be written.
    bool Close();

private:
    const Listener m_listener;
    std::string m_path;
    int m_file = -1;
    uint64_t m_position = 0;
    uint64_t m_size = 0;
    bool m_failed = false;
};

} // namespace muxora
